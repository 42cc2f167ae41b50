#pragma once
// The TRTC SDK's live player ("liteav.dll": createTXLivePlayer, destroyTXLivePlayer): plays a
// live stream URL into a window. The stand-in plays the stream the URL's last path part names,
// without ".flv", from the stand-in engine. Events come on the SDK's threads: 2004 playing has
// begun, 2006 the stream ended, -2301 the network is lost.
#include "media/trtc/TRTCCloud.h"

class ITXLivePlayerCallback
{
public:
    virtual ~ITXLivePlayerCallback() = default;
    virtual void onEventCallback(int eventId, int paramCount, const char **paramKeys, const char **paramValues,
                                 void *userData) = 0;
};

enum TXLivePlayType { PLAY_TYPE_LIVE_RTMP = 0, PLAY_TYPE_LIVE_FLV = 1 };

class ITXLivePlayer
{
public:
    virtual void setCallback(ITXLivePlayerCallback *callback, void *userData) = 0;
    // One line of JSON; the stand-in takes the cache keys and keeps nothing else.
    virtual void setConfig(const char *json) = 0;
    virtual void setRenderFrame(TXView view) = 0;
    // 0 when the play starts, -1 for a URL without a stream.
    virtual int startPlay(const char *url, TXLivePlayType type) = 0;
    virtual void stopPlay() = 0;
    virtual bool isPlaying() = 0;
    // 0 to 65535.
    virtual void setVolume(int volume) = 0;
    // The caller releases the collection.
    virtual trtc::ITRTCDeviceCollection *getSpeakerDevicesList() = 0;
    virtual void setSpeakerDevice(unsigned int index) = 0;

protected:
    virtual ~ITXLivePlayer() = default;
};

extern "C" {
LITEAV_API ITXLivePlayer *createTXLivePlayer();
LITEAV_API void destroyTXLivePlayer(ITXLivePlayer **player);
}
