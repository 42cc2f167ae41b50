#pragma once
// The maker's speech-evaluation SDK ("QorVoiceEvalSDK.dll"), written for this system: the calls
// of CQorEvalInterface over the stand-in media engine and the speech engine libvoxgrade.so.
// eval_init loads the assessment pack "assess.pack" of the record's model folder into the speech
// engine and builds the reference text; eval_start hands the microphone's PCM to the engine on
// the SDK's own thread; eval_stop answers the engine's scores through the result callback on a
// thread of its own, as {"RefText", "EvalType", "Speech", "total_score", "status", "result": the
// engine's result members}. A folder without a pack is scored by a deterministic stand-in (by
// the reference text, 0 without any sound), one log line saying so. The second callback is
// never called. Tests inject failures through voiceeval::Control.
#include <cstdint>
#include <string>

namespace CQorEvalInterface {

// The SDK's start record. On 32-bit Windows it is 56 bytes of 32-bit fields; here the texts are
// 64-bit pointers, so the record keeps the field order and has a size of its own (asserted below).
#pragma pack(push, 4)
struct _SDKNEWPARA
{
    const char *reserved1 = "";
    const char *reserved2 = "";
    const char *reserved3 = "";
    std::uint8_t cloud = 0;
    std::uint8_t eval = 0;
    std::uint8_t padding[2] = {0, 0};
    const char *modelFolder = "";
    std::int32_t evalType = -1;
    const char *reserved4 = "";
    const char *refText = "";
    const char *audioFormat = "wav";
    std::int32_t sampleRate = 16000;
    std::int32_t channels = 1;
    std::int32_t bytesPerSample = 2;
    std::uint8_t flag = 0;
    std::uint8_t flagPadding[3] = {0, 0, 0};
    const char *logFolder = "";
};
#pragma pack(pop)
static_assert(sizeof(_SDKNEWPARA) == 8 * 8 + 4 * 6, "the 64-bit start record: 8 pointers and 6 words");

// context: the SDK's; text: the result; code: 0 for a result; last: the SDK's tag of the text.
using ResultCallback = void (*)(void *context, char *text, int code, const char *last);

enum ErrorCode { Ok = 0, ErrorParameter = 1, ErrorModel = 2, ErrorDevice = 3, ErrorNotStarted = 4 };

// 0 on success; an error code when the record is unusable or a failure was injected.
__attribute__((visibility("default"))) int eval_init(_SDKNEWPARA para, ResultCallback result, ResultCallback second);
__attribute__((visibility("default"))) void eval_start();
// Ends the evaluation: the score reaches the result callback on the SDK's thread.
__attribute__((visibility("default"))) void eval_stop(std::string &url, std::string &appId, std::string &appKey);
// The text of an error code into a buffer of 256 bytes.
__attribute__((visibility("default"))) void get_error_str(char *buffer, int code);

} // namespace CQorEvalInterface

namespace voiceeval {

class __attribute__((visibility("default"))) Control
{
public:
    // The next eval_init calls answer this code (0: none injected).
    static void setInitError(int code);
    // What the last eval_stop was given, and the last start record's texts, for tests.
    static std::string lastServiceUrl();
    static std::string lastRefText();
    static std::string lastModelFolder();
    static std::string lastLogFolder();
    static int stopCount();
    // The score the text would get when spoken.
    static int scoreFor(const std::string &refText);
};

} // namespace voiceeval
