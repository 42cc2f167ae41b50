#pragma once
// The live mode of the maker's media SDK (RTMP push and pull) in libQorMedia.so: the live capture,
// the live player and the raw frame callback. Calls come from the Qt main thread; callbacks arrive
// on the engine's threads. Texts are UTF-8.
#include "media/qormedia/QorMediaSdk.h"

namespace QorMediaSdk {

// Capture events of the live capture (OnCaptureEvent of ICaptureCallback).
enum LiveCaptureEvent {
    LIVE_EVENT_CAMERA_CLOSED = 1002,
    LIVE_EVENT_PUBLISH_STARTED = 1003,
    LIVE_EVENT_PUBLISH_STOPPED = 1004,
    LIVE_EVENT_CAMERA_OPENED = 1005,
    LIVE_EVENT_MICROPHONE_OPENED = 1006,
    LIVE_EVENT_OVERLAY_FILE_COMPLETION = 1010,
    LIVE_EVENT_NETWORK_ERROR = 2001,
    LIVE_EVENT_NETWORK_RESUMED = 2002,
    LIVE_EVENT_CODEC_INIT_ERROR = 2008,
    LIVE_EVENT_CAMERA_OPEN_FAILED = 2012,
    LIVE_EVENT_MICROPHONE_OPEN_FAILED = 2013,
};

// Statuses of the live player (OnPlayStatus).
enum LivePlayStatus {
    LIVE_PLAY_CONNECTING = 2001,
    LIVE_PLAY_END_OF_STREAM = 2002,
    LIVE_PLAY_CONNECTED = 2003,
    LIVE_PLAY_STOPPED = 2004,
    LIVE_PLAY_BUFFERING = 2008,
    LIVE_PLAY_BUFFERED = 2009,
    LIVE_PLAY_FIRST_VIDEO_FRAME = 2010,
};

// Video sources of the live capture: the camera (the virtual camera "FakeCamera-RV32" takes the
// pushed pictures) or a region of the desktop.
enum LiveVideoSource { LIVE_SOURCE_CAMERA = 1, LIVE_SOURCE_SCREEN = 2 };

// The camera that receives the pictures given to PushVideoFrame.
constexpr const char *kVirtualCamera = "FakeCamera-RV32";

// Frame kinds of the raw frame callback and of pushed pictures.
enum MediaSourceKind { MEDIA_SOURCE_SCREEN = 3, MEDIA_SOURCE_CAMERA = 4 };
enum MediaVideoFormat { MEDIA_FORMAT_I420 = 1 };

// One raw video frame. On 32-bit Windows the record is 112 bytes with the plane addresses as
// 4-byte fields at 20, 24 and 28 and the strides at 32, 36 and 40. Here an address takes 8 bytes:
// the fields keep their order, the planes sit at 24, 32 and 40 and the strides at 48, 52 and 56,
// and the record is 128 bytes.
struct MediaFrame
{
    std::int32_t sourceKind;
    std::int32_t videoFormat;
    std::int32_t width;
    std::int32_t height;
    std::int32_t reserved16[2];
    const std::uint8_t *planes[3];
    std::int32_t strides[3];
    std::uint8_t reserved60[68];
};
static_assert(sizeof(MediaFrame) == 128 && offsetof(MediaFrame, planes) == 24 && offsetof(MediaFrame, strides) == 48,
              "MediaFrame layout");

class IMediaCallBack
{
public:
    virtual ~IMediaCallBack() = default;
    virtual void OnMediaCallBack(MediaFrame frame, void *user) = 0;
    virtual void OnMediaAudio(const std::uint8_t *, int, void *) {}
};

// The live player's callback: the notifications of IPlayerCallback and the played volume.
class ILivePlayerCallback : public IPlayerCallback
{
public:
    // The played stream's audio level, 0 to 100.
    virtual void OnPlayVolume(int volume) = 0;
};

// Live capture statistics use the 660-byte CaptureStatistics record with these floats: sent
// audio and video kbps at 4 and 72, target audio and video kbps at 8 and 76, frame rate at 80;
// the recent loss at 92.
// Live player statistics use the 644-byte PlayMediaStatistics record: received total kbps (a
// float) at 0, audio and video kbps at 4 and 64, frame rate at 60, losses at 24 and 84.

// One pushed RTMP stream. The callbacks must stay alive until Release() returns; no callback runs
// after that.
class ILiveCapture
{
public:
    virtual void SetCaptureCallback(ICaptureCallback *callback, void *user) = 0;
    virtual int SetCamera(const char *cameraId) = 0;
    // Null or empty: the default microphone.
    virtual int SetMicrophone(const char *microphoneId) = 0;
    virtual int EnableCamera(bool enable) = 0;
    virtual int SetCaptureSize(int width, int height, int fps) = 0;
    virtual int SetVideoEncodeParam(int width, int height, int fps) = 0;
    virtual int SetVideoBitrate(int kbps) = 0;
    virtual int SetVideoSource(int source) = 0;
    virtual int SetScreenRegion(int x, int y, int width, int height, int fps) = 0;
    // speakerId null: the default speaker.
    virtual int EnableSpeakerCapture(bool enable, const char *speakerId) = 0;
    virtual int SetPreviewWindow(WindowHandle window) = 0;
    virtual int StartPreview() = 0;
    virtual int StopPreview(int flags) = 0;
    virtual int SetPublishUrl(const char *url) = 0;
    virtual int StartPublish() = 0;
    virtual int StopPublish() = 0;
    virtual int DisconnectPublish() = 0;
    virtual int MuteVideo(const char *url, bool mute) = 0;
    virtual int MuteAudio(bool mute) = 0;
    virtual int EnablePushMode(bool enable) = 0;
    virtual int EnableBeauty(bool enable) = 0;
    virtual int SetBeautyLevel(float level) = 0;
    // Raw frames of the given kind (MediaSourceKind) go to the callback, with user as its data.
    virtual int SetMediaCallback(IMediaCallBack *callback, int kind, void *user) = 0;
    // An I420 picture for the virtual camera.
    virtual int PushVideoFrame(const MediaFrame &frame) = 0;
    virtual int GetCaptureVolume() = 0;
    virtual int GetStatistics(CaptureStatistics *statistics) = 0;
    virtual int GetMicrophoneState(bool &mute, int &volume) = 0;
    virtual int SetMicrophoneState(bool mute, int volume) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ILiveCapture() = default;
};

// One pulled RTMP stream, drawn into a native window.
class ILivePlayer
{
public:
    virtual int SetPlayerParam(int bufferMs) = 0;
    virtual void SetPlayerCallback(ILivePlayerCallback *callback) = 0;
    virtual int SetRenderWindow(WindowHandle window, int x, int y, int width, int height) = 0;
    virtual int SetUrl(const char *url) = 0;
    virtual int Play() = 0;
    virtual int Stop() = 0;
    virtual int SetScaleMode(int mode) = 0;
    virtual int SetVolume(int volume) = 0;
    virtual int GetStatistics(PlayMediaStatistics *statistics) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ILivePlayer() = default;
};

QORMEDIA_API ILiveCapture *CreateLiveCapture();
QORMEDIA_API ILivePlayer *CreateLivePlayer(void *parent, int x, int y, int width, int height);

} // namespace QorMediaSdk
