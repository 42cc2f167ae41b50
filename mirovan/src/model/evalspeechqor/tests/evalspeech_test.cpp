// The read-aloud evaluator over the speech-evaluation SDK: a score comes back, a failed start
// gives none, the service's id and key are never logged, and teardown stops a running
// evaluation on the worker's thread.
#include "tests/ContextFixture.h"

#include "model/evalspeechqor/EvalSpeechQor.h"

#include "media/voiceeval/QorVoiceEvalSDK.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString parameter(const QString &content, const QString &evalType = QStringLiteral("1"))
{
    return QStringLiteral(R"({"Cloud":false, "Eval":true, "EvalType":%1, "RefText":")").arg(evalType) + content +
           QStringLiteral("\"}");
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

class EvalSpeechTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        context()->setConfigValue("evalServiceUrl", "http://eval.example/aidatawork");
        context()->setConfigValue("evalAppId", "4711471147114711");
        context()->setConfigValue("evalAppKey", "0123456789abcdef0123456789abcdef");
        voiceeval::Control::setInitError(0);
    }
    void TearDown() override
    {
        voiceeval::Control::setInitError(0);
        ContextFixture::TearDown();
    }
};

TEST_F(EvalSpeechTest, AReadingReturnsAScoreAndTheServiceKeysAreNeverLogged)
{
    qortest::LogCapture log;
    EvalSpeechQor evaluator;
    QSignalSpy results(&evaluator, &EvalSpeech::signal_evelResult);
    EXPECT_TRUE(evaluator.start(parameter("Good morning")));
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("WorkerEval::startEval result= 0"); }));
    QTest::qWait(200); // the time is the reading: the microphone's samples reach the running evaluation
    EXPECT_TRUE(evaluator.stop(QString()));
    ASSERT_TRUE(results.wait(5000));
    const QJsonObject result = objectOf(results.first().first().toString());
    EXPECT_EQ(result.value("total_score").toInt(), voiceeval::Control::scoreFor("Good morning"));
    EXPECT_EQ(result.value("RefText").toString(), "Good morning");
    EXPECT_EQ(evaluator.lastResult(), results.first().first().toString());
    EXPECT_EQ(voiceeval::Control::lastServiceUrl(), "http://eval.example/aidatawork");
    EXPECT_EQ(QString::fromStdString(voiceeval::Control::lastModelFolder()), appDir() + "/s_assess");
    EXPECT_TRUE(QString::fromStdString(voiceeval::Control::lastLogFolder()).endsWith("/log/"));
    EXPECT_TRUE(QString::fromStdString(voiceeval::Control::lastLogFolder()).startsWith(dataDir()));
    EXPECT_FALSE(log.contains("4711471147114711"));
    EXPECT_FALSE(log.contains("0123456789abcdef0123456789abcdef"));
}

// The page's adapter records every result text as the student's score: a start that fails gives
// none, so nobody is recorded with a score he never read for.
TEST_F(EvalSpeechTest, AFailedStartGivesNoResult)
{
    const struct
    {
        const char *name;
        QString parameter;
        int injected;
        const char *logged;
    } cases[] = {
        {"a quote in the text", parameter("say \"hi\""), 0, "startEval  Error_Parameter 1."},
        {"a missing key", R"({"Eval":true,"EvalType":1,"RefText":"x"})", 0, "startEval  Error_Parameter 2."},
        {"the SDK refuses", parameter("fine"), CQorEvalInterface::ErrorModel, "WorkerEval::startEval result="},
    };
    for (const auto &c : cases) {
        qortest::LogCapture log;
        voiceeval::Control::setInitError(c.injected);
        EvalSpeechQor evaluator;
        QSignalSpy results(&evaluator, &EvalSpeech::signal_evelResult);
        evaluator.start(c.parameter);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(c.logged); })) << c.name;
        // A good start after it: once the worker has taken that one, anything the failed one
        // sent has been posted, and is delivered here.
        voiceeval::Control::setInitError(0);
        const int started = log.messagesWith("WorkerEval::startEval result= 0").size();
        evaluator.start(parameter("next"));
        ASSERT_TRUE(qortest::waitUntil(
            [&] { return log.messagesWith("WorkerEval::startEval result= 0").size() > started; })) << c.name;
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(results.isEmpty()) << c.name;
        // The good start's own result, which the engine hands to the current evaluator: taken
        // here, before the next case's evaluator becomes current.
        evaluator.stop(QString());
        ASSERT_TRUE(qortest::waitUntil([&] { return !results.isEmpty(); })) << c.name;
    }
}

TEST_F(EvalSpeechTest, ATextEvalTypeIsAcceptedAndASecondStartWaitsForAStop)
{
    qortest::LogCapture log;
    EvalSpeechQor evaluator;
    QSignalSpy results(&evaluator, &EvalSpeech::signal_evelResult);
    evaluator.start(parameter("one", "\"2\""));
    evaluator.start(parameter("two"));
    evaluator.stop(QString());
    ASSERT_TRUE(results.wait(5000));
    EXPECT_EQ(objectOf(results.first().first().toString()).value("RefText").toString(), "one");
    EXPECT_EQ(objectOf(results.first().first().toString()).value("EvalType").toInt(), 0);
    EXPECT_TRUE(log.contains("WorkerEval::startEval: already running, ignored"));
}

TEST_F(EvalSpeechTest, EachReadingReachesThePageOnce)
{
    EvalSpeechQor evaluator;
    QSignalSpy results(&evaluator, &EvalSpeech::signal_evelResult);
    qortest::LogCapture log;
    const auto read = [&](const QString &text) {
        const int started = log.messagesWith("WorkerEval::startEval result= 0").size();
        evaluator.start(parameter(text));
        // The stop comes while this reading's evaluation runs.
        ASSERT_TRUE(qortest::waitUntil(
            [&] { return log.messagesWith("WorkerEval::startEval result= 0").size() > started; }));
        evaluator.stop(QString());
    };
    const auto refTextAt = [&](int index) {
        return objectOf(results.at(index).first().toString()).value("RefText").toString();
    };
    ASSERT_NO_FATAL_FAILURE(read("one"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !results.isEmpty(); }));
    // The second reading begins after the first one's answer is over, so its result marks the end.
    ASSERT_NO_FATAL_FAILURE(read("two"));
    ASSERT_TRUE(qortest::waitUntil([&] { return results.count() > 1 && refTextAt(results.count() - 1) == "two"; }));
    ASSERT_EQ(refTextAt(0), "one");
    EXPECT_EQ(refTextAt(1), "two");
}

TEST_F(EvalSpeechTest, DestroyingARunningEvaluatorStopsItOnTheWorkerThread)
{
    const int stops = voiceeval::Control::stopCount();
    {
        auto evaluator = std::make_unique<EvalSpeechQor>();
        QSignalSpy results(evaluator.get(), &EvalSpeech::signal_evelResult);
        evaluator->start(parameter("bye"));
        ASSERT_TRUE(qortest::waitUntil([&] { return voiceeval::Control::lastRefText() == "bye"; }));
    }
    EXPECT_EQ(voiceeval::Control::stopCount(), stops + 1);
}

} // namespace
