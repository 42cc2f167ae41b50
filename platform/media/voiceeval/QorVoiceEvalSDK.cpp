#include "media/voiceeval/QorVoiceEvalSDK.h"

#include "media/engine/MediaEngine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const char kFacade[] = "QorVoiceEval";

struct Evaluation
{
    std::mutex mutex;
    int injectedInitError = 0;
    bool initialised = false;
    CQorEvalInterface::ResultCallback result = nullptr;
    std::string refText;
    std::string modelFolder;
    std::string logFolder;
    std::string serviceUrl;
    int evalType = -1;
    int stops = 0;
    std::thread listener;
    // The thread that answers the last reading; joined before the next one is set up, so a
    // reading's callbacks are over once the next evaluation begins.
    std::thread answer;
    std::atomic<bool> listening{false};
    std::atomic<int> speechSamples{0};
    std::shared_ptr<mediaengine::Publisher> microphone;

    void endAnswer()
    {
        if (!answer.joinable())
            return;
        if (answer.get_id() == std::this_thread::get_id())
            answer.detach(); // called from the answer itself
        else
            answer.join();
    }

    void endListener()
    {
        listening = false;
        if (listener.joinable())
            listener.join();
        if (microphone) {
            microphone->release();
            microphone.reset();
            mediaengine::Engine::instance().stopFor(kFacade);
        }
    }
};

// Never destroyed: a listener still running at exit must not meet a destroyed state.
Evaluation &state()
{
    static Evaluation *evaluation = new Evaluation;
    return *evaluation;
}

std::string jsonEscaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

namespace CQorEvalInterface {

// A reading is answered through the result callback alone: the second callback is the cloud
// service's, which this SDK does not reach.
int eval_init(_SDKNEWPARA para, ResultCallback result, ResultCallback)
{
    Evaluation &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.endAnswer();
    if (s.injectedInitError != 0)
        return s.injectedInitError;
    if (!para.refText || !para.modelFolder || !result)
        return ErrorParameter;
    s.refText = para.refText;
    s.modelFolder = para.modelFolder;
    s.logFolder = para.logFolder ? para.logFolder : "";
    s.evalType = para.evalType;
    s.result = result;
    s.initialised = true;
    return Ok;
}

void eval_start()
{
    Evaluation &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialised || s.listening)
        return;
    mediaengine::Engine &engine = mediaengine::Engine::instance();
    engine.startFor(kFacade);
    const std::vector<mediaengine::Device> microphones = engine.devices(mediaengine::DeviceKind::Microphone);
    s.microphone = engine.createPublisher();
    if (s.microphone) {
        s.microphone->setMicrophone(microphones.empty() ? std::string() : microphones.front().id);
        s.microphone->enableCamera(false);
        s.microphone->startPreview();
    }
    s.speechSamples = 0;
    s.listening = true;
    std::shared_ptr<mediaengine::Publisher> microphone = s.microphone;
    s.listener = std::thread([&s, microphone] {
        while (s.listening) {
            if (microphone && microphone->captureVolume() > 0)
                ++s.speechSamples;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

void eval_stop(std::string &url, std::string &, std::string &)
{
    Evaluation &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.stops;
    s.serviceUrl = url;
    if (!s.initialised)
        return;
    s.endListener();
    s.initialised = false;
    const bool spoken = s.speechSamples > 0;
    const int score = spoken ? voiceeval::Control::scoreFor(s.refText) : 0;
    std::string text = "{\"RefText\":\"" + jsonEscaped(s.refText) + "\",\"EvalType\":" + std::to_string(s.evalType) +
                       ",\"Speech\":" + (spoken ? "true" : "false") + ",\"total_score\":" + std::to_string(score) + "}";
    ResultCallback result = s.result;
    s.endAnswer();
    // The SDK's own thread answers, as the real service's reply would.
    s.answer = std::thread([text, result]() mutable {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        if (result)
            result(nullptr, buffer.data(), 0, "result");
    });
}

void get_error_str(char *buffer, int code)
{
    if (!buffer)
        return;
    const char *text = "unknown error";
    switch (code) {
    case Ok: text = "ok"; break;
    case ErrorParameter: text = "invalid parameter"; break;
    case ErrorModel: text = "assessment model not found"; break;
    case ErrorDevice: text = "no recording device"; break;
    case ErrorNotStarted: text = "evaluation not started"; break;
    default: break;
    }
    std::snprintf(buffer, 256, "%d: %s", code, text);
}

} // namespace CQorEvalInterface

namespace voiceeval {

void Control::setInitError(int code)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().injectedInitError = code;
}

std::string Control::lastServiceUrl()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().serviceUrl;
}

std::string Control::lastRefText()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().refText;
}

std::string Control::lastModelFolder()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().modelFolder;
}

std::string Control::lastLogFolder()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().logFolder;
}

int Control::stopCount()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().stops;
}

int Control::scoreFor(const std::string &refText)
{
    unsigned sum = 0;
    for (unsigned char c : refText)
        sum = sum * 31 + c;
    return 60 + int(sum % 41);
}

} // namespace voiceeval
