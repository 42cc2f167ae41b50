// The speech-evaluation SDK: a reading heard by the engine's microphone gets the text's score on
// the SDK's own thread; silence scores 0; injected and parameter failures answer their codes.
#include "media/voiceeval/QorVoiceEvalSDK.h"

#include "media/engine/MediaEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Guards the values below, which the callbacks change on the SDK's thread while the test thread
// reads or resets them.
std::mutex resultMutex;
std::condition_variable resultReady;
std::string lastResult;
std::thread::id resultThread;
int results = 0;
int secondResults = 0;

void onResult(void *, char *text, int, const char *)
{
    std::lock_guard<std::mutex> lock(resultMutex);
    lastResult = text;
    ++results;
    // Remembered so that a test can show the answer did not come on the thread that called
    // eval_stop.
    resultThread = std::this_thread::get_id();
    resultReady.notify_all();
}

// Counts calls of the second callback, whose number a test expects to stay 0.
void onSecond(void *, char *, int, const char *)
{
    std::lock_guard<std::mutex> lock(resultMutex);
    ++secondResults;
}

std::string waitResult()
{
    std::unique_lock<std::mutex> lock(resultMutex);
    // Returns at once if the answer is already there. After 5 seconds without one the caller gets
    // an empty string, which its comparison then reports. The stored text is not cleared, so a
    // test that evaluates twice has to do that itself.
    resultReady.wait_for(lock, std::chrono::seconds(5), [] { return !lastResult.empty(); });
    return lastResult;
}

// The record keeps only the pointer, so the text passed in must live until eval_init has been
// called; the literals used here do.
CQorEvalInterface::_SDKNEWPARA record(const char *text)
{
    CQorEvalInterface::_SDKNEWPARA para;
    para.eval = 1;
    para.evalType = 1;
    para.modelFolder = "/app/s_assess";
    para.refText = text;
    para.logFolder = "/data/log/";
    para.flag = 1;
    return para;
}

class VoiceEval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters and the injected error are shared by the whole process, so each test starts
        // by clearing what the one before it left.
        std::lock_guard<std::mutex> lock(resultMutex);
        lastResult.clear();
        results = 0;
        secondResults = 0;
        voiceeval::Control::setInitError(0);
    }
    // Named strings, since eval_stop takes non-const references and would not accept literals.
    std::string url = "http://eval.example/aidatawork", appId = "1234567890123456", appKey = "k";
};

TEST_F(VoiceEval, AReadingHeardByTheMicrophoneGetsTheTextsScore)
{
    ASSERT_EQ(CQorEvalInterface::eval_init(record("Good \"morning\""), onResult, nullptr), 0);
    CQorEvalInterface::eval_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the time is the subject: a reading this long
    CQorEvalInterface::eval_stop(url, appId, appKey);
    const std::string result = waitResult();
    const int score = voiceeval::Control::scoreFor("Good \"morning\"");
    // Compared as whole text, which also fixes the order of the members and the escaping of the
    // quotes. The score comes from scoreFor, so the test does not depend on a number of its own.
    EXPECT_EQ(result, "{\"RefText\":\"Good \\\"morning\\\"\",\"EvalType\":1,\"Speech\":true,\"total_score\":" +
                          std::to_string(score) + "}");
    EXPECT_NE(resultThread, std::this_thread::get_id());
    EXPECT_GE(score, 60);
    EXPECT_LE(score, 100);
    EXPECT_EQ(voiceeval::Control::lastServiceUrl(), url);
}

TEST_F(VoiceEval, AReadingIsAnsweredOnceThroughTheResultCallback)
{
    // The next evaluation begins only when the last reading's answer is over: the second
    // reading's result comes after everything the first one answered.
    for (const char *text : {"once", "again"}) {
        {
            // Without clearing, waitResult would return the answer for "once" while "again" is
            // still being scored.
            std::lock_guard<std::mutex> lock(resultMutex);
            lastResult.clear();
        }
        ASSERT_EQ(CQorEvalInterface::eval_init(record(text), onResult, onSecond), 0);
        CQorEvalInterface::eval_start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the time is the subject: a short reading
        CQorEvalInterface::eval_stop(url, appId, appKey);
        ASSERT_FALSE(waitResult().empty()) << text;
    }
    std::lock_guard<std::mutex> lock(resultMutex);
    // One answer for each of the two readings. A repeated answer to the first would have arrived
    // before the second's and would make this 3.
    EXPECT_EQ(results, 2);
    EXPECT_EQ(secondResults, 0);
}

TEST_F(VoiceEval, WithoutAMicrophoneTheReadingScoresNothing)
{
    mediaengine::Engine &engine = mediaengine::Engine::instance();
    // The device list belongs to the process-wide engine, so the microphone is added again at the
    // end for the tests that follow.
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, "microphone-0");
    ASSERT_EQ(CQorEvalInterface::eval_init(record("hello"), onResult, nullptr), 0);
    CQorEvalInterface::eval_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the time is the subject: a short reading
    CQorEvalInterface::eval_stop(url, appId, appKey);
    EXPECT_EQ(waitResult(), "{\"RefText\":\"hello\",\"EvalType\":1,\"Speech\":false,\"total_score\":0}");
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "microphone-0", "Microphone");
    (void)engine;
}

TEST_F(VoiceEval, FailuresAnswerTheirCodes)
{
    voiceeval::Control::setInitError(CQorEvalInterface::ErrorModel);
    EXPECT_EQ(CQorEvalInterface::eval_init(record("x"), onResult, nullptr), CQorEvalInterface::ErrorModel);
    // The injected code holds for all further eval_init calls until it is set to 0; otherwise the
    // null text below would be answered with ErrorModel.
    voiceeval::Control::setInitError(0);
    CQorEvalInterface::_SDKNEWPARA bad = record("x");
    bad.refText = nullptr;
    EXPECT_EQ(CQorEvalInterface::eval_init(bad, onResult, nullptr), CQorEvalInterface::ErrorParameter);
    char buffer[256] = {};
    CQorEvalInterface::get_error_str(buffer, CQorEvalInterface::ErrorModel);
    EXPECT_STREQ(buffer, "2: assessment model not found");
    // A stop without an evaluation answers nothing.
    const int stops = voiceeval::Control::stopCount();
    CQorEvalInterface::eval_stop(url, appId, appKey);
    // The counter goes up even though no evaluation was running.
    EXPECT_EQ(voiceeval::Control::stopCount(), stops + 1);
}

} // namespace
