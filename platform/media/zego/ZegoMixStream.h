#pragma once
// Mixing of published streams into one output (libzegoavkit.so): the output is composed from
// the inputs' played pictures at their rectangles and published under the output's stream key.
#include "media/zego/ZegoAVKit.h"

namespace ZEGO {
namespace MIXSTREAM {

struct ZegoMixStreamInput
{
    char szStreamID[512] = {};
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int soundLevelID = 0;
    int contentControl = 0;
    int volume = 100;
};

struct ZegoMixStreamOutput
{
    bool isUrl = false;
    char target[512] = {};
};

struct ZegoMixStreamConfig
{
    int nOutputFps = 0;
    int nOutputRateControlMode = 0;
    int nOutputBitrate = 0;
    int nOutputQuality = 23;
    int nOutputAudioCodecID = 0;
    int nOutputWidth = 0;
    int nOutputHeight = 0;
    int nOutputAudioConfig = 0;
    ZegoMixStreamInput *pInputStreamList = nullptr;
    int nInputStreamCount = 0;
    ZegoMixStreamOutput *pOutputList = nullptr;
    int nOutputStreamCount = 0;
    int nChannels = 0;
    int nOutputAudioBitrate = 0;
    int bWithSoundLevel = 1;
    int nOutputBackgroundColor = 0;
    const char *pOutputBackgroundImage = nullptr;
};

struct ZegoMixStreamResultEx
{
    unsigned int uiErrorCode = 0;
    int nStreamInfoCount = 0;
    const char *const *ppStreamIDs = nullptr; // the inputs that failed
};

class IZegoMixStreamExCallback
{
public:
    virtual ~IZegoMixStreamExCallback() = default;
    virtual void OnMixStreamEx(const ZegoMixStreamResultEx &result, const char *mixStreamID, int seq) = 0;
};

ZEGOAVKIT_API bool SetMixStreamExCallback(IZegoMixStreamExCallback *callback);
// Above 0 (the request's sequence) when accepted; no inputs stops the mix of the task id.
ZEGOAVKIT_API int MixStreamEx(const char *mixStreamID, const ZegoMixStreamConfig &config);

} // namespace MIXSTREAM
} // namespace ZEGO
