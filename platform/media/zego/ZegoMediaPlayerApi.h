#pragma once
// The ZEGO SDK's media player: four player slots (indexes 0 to 3), each playing a file or
// address through the stand-in engine's media-file player, with an event interface of fifteen
// reports and decoded frames in one buffer or in planes. Reports and frames come on the
// player's own thread. Calls with an index outside 0 to 3, or on a slot not initialised, do
// nothing.
#include "media/zego/ZegoAVKit.h"

namespace ZEGO {
namespace MEDIAPLAYER {

enum ZegoMediaPlayerVideoPixelFormat {
    PIXEL_FORMAT_UNKNOWN = 0,
    PIXEL_FORMAT_I420 = 1,
    PIXEL_FORMAT_NV12 = 2,
    PIXEL_FORMAT_NV21 = 3,
    PIXEL_FORMAT_BGRA32 = 4,
    PIXEL_FORMAT_RGBA32 = 5,
    PIXEL_FORMAT_ARGB32 = 6,
    PIXEL_FORMAT_ABGR32 = 7,
};

struct ZegoMediaPlayerVideoDataFormat
{
    int width = 0;
    int height = 0;
    int strides[4] = {0, 0, 0, 0};
    int rotation = 0;
    ZegoMediaPlayerVideoPixelFormat pixelFormat = PIXEL_FORMAT_UNKNOWN;
};

class IZegoMediaPlayerEventWithIndexCallback
{
public:
    virtual ~IZegoMediaPlayerEventWithIndexCallback() = default;
    virtual void OnPlayStart(int index) = 0;
    virtual void OnPlayError(int code, int index) = 0;
    virtual void OnVideoBegin(int index) = 0;
    virtual void OnAudioBegin(int index) = 0;
    virtual void OnPlayEnd(int index) = 0;
    virtual void OnSeekComplete(int code, long timestampMs, int index) = 0;
    virtual void OnPlayPause(int index) = 0;
    virtual void OnPlayResume(int index) = 0;
    // The player stopped by itself (not after Stop).
    virtual void OnPlayStop(int index) = 0;
    virtual void OnBufferBegin(int index) = 0;
    virtual void OnBufferEnd(int index) = 0;
    virtual void OnLoadComplete(int index) = 0;
    virtual void OnProcessInterval(long timestampMs, int index) = 0;
    virtual void OnReadEOF(int index) = 0;
    virtual void OnSnapshot(void *image, int index) = 0;
};

class IZegoMediaPlayerVideoDataWithIndexCallback
{
public:
    virtual ~IZegoMediaPlayerVideoDataWithIndexCallback() = default;
    // One frame buffer.
    virtual void OnPlayVideoData(const char *data, int length, const ZegoMediaPlayerVideoDataFormat &format,
                                 int index) = 0;
    // Planes; packed formats have one.
    virtual void OnPlayVideoData2(const char **data, int *length, const ZegoMediaPlayerVideoDataFormat &format,
                                  int index) = 0;
};

// The player type (1: the local player) is accepted and otherwise ignored.
ZEGOAVKIT_API void InitWithType(int type, int index);
ZEGOAVKIT_API void Uninit(int index);
ZEGOAVKIT_API void SetEventWithIndexCallback(IZegoMediaPlayerEventWithIndexCallback *callback, int index);
// Frames go to the callback in the given format (BGRA32 only; the planar form when asked for
// I420 still carries BGRA32 in its first plane).
ZEGOAVKIT_API void SetVideoDataWithIndexCallback(IZegoMediaPlayerVideoDataWithIndexCallback *callback,
                                                 ZegoMediaPlayerVideoPixelFormat format, int index);
// The native window (its handle as the pointer's value) the pictures are drawn into.
ZEGOAVKIT_API void SetView(void *view, int index);
ZEGOAVKIT_API void Start(const char *path, bool repeat, int index);
ZEGOAVKIT_API void Pause(int index);
ZEGOAVKIT_API void Resume(int index);
ZEGOAVKIT_API void Stop(int index);
ZEGOAVKIT_API void SeekTo(long timestampMs, int index);
ZEGOAVKIT_API void SetVolume(int volume, int index);
ZEGOAVKIT_API long GetDuration(int index);
ZEGOAVKIT_API long GetCurrentDuration(int index);

} // namespace MEDIAPLAYER
} // namespace ZEGO
