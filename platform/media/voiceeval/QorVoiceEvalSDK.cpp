#include "media/voiceeval/QorVoiceEvalSDK.h"

#include "media/engine/MediaEngine.h"

#include "voxgrade.h"

#include <QtGlobal>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const char kFacade[] = "QorVoiceEval";
// The assessment pack in the record's model folder, and the section of its check grammar.
const char kPackName[] = "assess.pack";
constexpr int kSession = 0;
constexpr int kDecodeSamples = 1600; // 100 ms at 16 kHz
constexpr int kNoDecision = -30;
constexpr int kNoSpeech = -4;

// The microphone's 48 kHz chunks, taken on the engine's thread and read by the SDK's listener.
class MicrophoneFeed : public mediaengine::PublisherListener
{
public:
    void onCaptureEvent(mediaengine::CaptureEvent) override {}
    void onPublishStats(const mediaengine::PublishStats &) override {}
    void onLocalAudio(const std::vector<std::int16_t> &samples) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    }
    // What arrived since the last call, at 16 kHz: each three samples averaged (the engine
    // hears up to 8 kHz, the box keeps the voice band and cuts most of what would fold back).
    std::vector<std::int16_t> take16k()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::int16_t> out;
        out.reserve(m_pending.size() / 3);
        std::size_t at = 0;
        for (; at + 3 <= m_pending.size(); at += 3)
            out.push_back(std::int16_t((int(m_pending[at]) + m_pending[at + 1] + m_pending[at + 2]) / 3));
        m_pending.erase(m_pending.begin(), m_pending.begin() + long(at));
        return out;
    }

private:
    std::mutex m_mutex;
    std::deque<std::int16_t> m_pending;
};

bool isFile(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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
    MicrophoneFeed feed;

    // The speech engine: the pack it holds (empty: none, the stand-in scores), the reading's
    // status and last result. The engine is process-wide and single-threaded: every call into
    // it holds engineMutex.
    std::mutex engineMutex;
    std::string loadedPack;
    std::string standInFolder; // the model folder last found without a pack
    bool useEngine = false;
    int status = kNoDecision;
    std::int64_t samplesFed = 0;
    std::vector<std::int16_t> carry; // samples short of a whole chunk
    std::vector<char> engineResult = std::vector<char>(21504 + 64, 0);

    // Loads the pack unless it is the one loaded; false (logged) when the engine refuses it.
    bool loadPackLocked(const std::string &pack)
    {
        if (pack == loadedPack)
            return true;
        if (!loadedPack.empty()) {
            AssessFree();
            loadedPack.clear();
        }
        std::string check = pack + ":checkgrammar";
        if (AssessSetParam(kSession, 6, &check[0]) != 0
            || AssessInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                             (pack + ":tree").c_str())
                != 0) {
            qWarning("QorVoiceEval: the speech engine refused the assessment pack %s", pack.c_str());
            AssessFree();
            return false;
        }
        loadedPack = pack;
        return true;
    }

    // Feeds what the microphone gave since the last call in whole chunks (the rest waits for
    // the next call, all of it goes with the last), until the engine decides. A chunk a call
    // keeps the engine's per-call output to ten a second.
    void decodeLocked(const std::vector<std::int16_t> &pcm, bool last)
    {
        carry.insert(carry.end(), pcm.begin(), pcm.end());
        std::size_t at = 0;
        while (status == kNoDecision) {
            const std::size_t n = std::min(carry.size() - at, std::size_t(kDecodeSamples));
            const bool final = last && at + n == carry.size();
            if (n < std::size_t(kDecodeSamples) && !final)
                break;
            short none[1] = {0};
            short *samples = n > 0 ? carry.data() + at : none;
            status = AssessDecode(kSession, samples, int(n), final, engineResult.data());
            samplesFed += std::int64_t(n);
            at += n;
            if (final)
                break;
        }
        carry.erase(carry.begin(), carry.begin() + long(at));
        if (status != kNoDecision || last)
            carry.clear();
    }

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
            microphone->setListener(nullptr);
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

// The value of a number member of the engine's result text; 0 when it is missing.
double numberMember(const char *text, const char *name)
{
    const std::string key = std::string("\"") + name + "\":";
    const char *at = std::strstr(text, key.c_str());
    return at ? std::strtod(at + key.size(), nullptr) : 0.0;
}

} // namespace

namespace CQorEvalInterface {

// A reading is answered through the result callback alone: the second callback is the cloud
// service's, which this SDK does not reach. With an assessment pack in the model folder the
// speech engine scores the reading; without one, the stand-in scorer does.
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
    s.initialised = false;

    const std::string pack = s.modelFolder + "/" + kPackName;
    s.useEngine = isFile(pack);
    if (!s.useEngine) {
        if (s.standInFolder != s.modelFolder) // once a folder, not once a reading
            qInfo("QorVoiceEval: no assessment pack at %s, the stand-in scorer answers", pack.c_str());
        s.standInFolder = s.modelFolder;
    } else {
        s.standInFolder.clear();
        std::lock_guard<std::mutex> engine(s.engineMutex);
        if (!s.loadPackLocked(pack))
            return ErrorModel;
        std::string text = s.refText;
        if (AssessBuild(kSession, &text[0]) != 0) {
            qWarning("QorVoiceEval: the reference text has nothing the engine can assess");
            return ErrorParameter;
        }
        s.status = kNoDecision;
        s.samplesFed = 0;
        s.carry.clear();
        std::fill(s.engineResult.begin(), s.engineResult.end(), '\0');
    }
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
    // The system's default microphone, else the first one listed.
    std::string microphoneId;
    for (const mediaengine::Device &d : engine.devices(mediaengine::DeviceKind::Microphone)) {
        if (microphoneId.empty() || d.isDefault)
            microphoneId = d.id;
        if (d.isDefault)
            break;
    }
    s.feed.take16k(); // nothing of an earlier reading
    s.microphone = engine.createPublisher();
    if (s.microphone) {
        s.microphone->setListener(&s.feed);
        s.microphone->setMicrophone(microphoneId);
        s.microphone->enableCamera(false);
        s.microphone->startPreview();
    }
    s.speechSamples = 0;
    s.listening = true;
    std::shared_ptr<mediaengine::Publisher> microphone = s.microphone;
    const bool useEngine = s.useEngine;
    s.listener = std::thread([&s, microphone, useEngine] {
        while (s.listening) {
            if (microphone && microphone->captureVolume() > 0)
                ++s.speechSamples;
            if (useEngine) {
                const std::vector<std::int16_t> pcm = s.feed.take16k();
                std::lock_guard<std::mutex> engine(s.engineMutex);
                s.decodeLocked(pcm, false);
            }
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
    std::string text = "{\"RefText\":\"" + jsonEscaped(s.refText) + "\",\"EvalType\":" + std::to_string(s.evalType);
    if (s.useEngine) {
        std::lock_guard<std::mutex> engine(s.engineMutex);
        s.decodeLocked(s.feed.take16k(), true); // the reading's last chunk
        // Speech is what the engine timed as such; without it the reading scores nothing.
        const bool spoken = s.status != kNoSpeech && numberMember(s.engineResult.data(), "speech_duration_nosil") > 0;
        const int score = spoken ? int(numberMember(s.engineResult.data(), "total_score")) : 0;
        text += std::string(",\"Speech\":") + (spoken ? "true" : "false") + ",\"total_score\":" + std::to_string(score)
            + ",\"status\":" + std::to_string(s.status) + ",\"result\":{" + s.engineResult.data() + "}}";
    } else {
        const bool spoken = s.speechSamples > 0;
        const int score = spoken ? voiceeval::Control::scoreFor(s.refText) : 0;
        text += std::string(",\"Speech\":") + (spoken ? "true" : "false") + ",\"total_score\":" + std::to_string(score)
            + "}";
    }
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
