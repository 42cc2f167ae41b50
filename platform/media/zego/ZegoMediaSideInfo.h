#pragma once
// Media side information (libzegoavkit.so): bytes sent along the own publication of a channel
// reach every player of that stream. A received block is the 4-byte big-endian type 1001
// followed by the bytes sent.
#include "media/zego/ZegoAVKit.h"

namespace ZEGO {
namespace MEDIASIDEINFO {

constexpr unsigned int kSideInfoType = 1001;

class IZegoMediaSideCallback
{
public:
    virtual ~IZegoMediaSideCallback() = default;
    virtual void onRecvMediaSideInfo(const char *pszStreamID, const unsigned char *buf, int dataLen) = 0;
};

ZEGOAVKIT_API void SetMediaSideFlags(bool start, bool onlyAudioPublish, int mediaInfoType, int seiSendType,
                                     int channelIndex);
ZEGOAVKIT_API void SetMediaSideCallback(IZegoMediaSideCallback *callback);
ZEGOAVKIT_API void SendMediaSideInfo(const unsigned char *data, int dataLen, bool packet, int channelIndex);

} // namespace MEDIASIDEINFO
} // namespace ZEGO
