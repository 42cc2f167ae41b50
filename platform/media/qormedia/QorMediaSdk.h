/*
 * Declares the binary interface between the client and the library: fixed-layout records, numbered
 * events, callback interfaces and the RTC stream objects. A client starts the SDK, creates a
 * capture or player, gives it a callback and settings, then starts it and finally calls Release().
 * Callbacks report progress as numbers and statistics as records read by byte offset, which is why
 * static_asserts pin the offsets. QorMediaLive.h builds its live mode on the same records and
 * callbacks.
 */
#pragma once
// The maker's media SDK as the client calls it (libQorMedia.so), carried by the stand-in media
// engine. Calls come from the Qt main thread; callbacks arrive on the engine's threads. Texts are
// UTF-8. Records have the byte layout the callers read.
#include <cstddef>
#include <cstdint>

// Keeps the function exported from the shared library even when it is built with hidden visibility
// as the default.
#define QORMEDIA_API __attribute__((visibility("default")))

namespace QorMediaSdk {

using WindowHandle = std::uint64_t;

// Both texts end with a zero within their 512 bytes, which leaves 511 for the text. The three
// reserved bytes after isDefault put kind at 1028, a multiple of 4.
struct DeviceInfo
{
    char id[512];
    char name[512];
    std::uint8_t isDefault;
    std::uint8_t reserved[3];
    std::int32_t kind; // 1 camera, 2 microphone, 3 speaker
};
static_assert(offsetof(DeviceInfo, isDefault) == 1024 && offsetof(DeviceInfo, kind) == 1028, "DeviceInfo layout");

enum DeviceState { DEVICE_ADDED = 0, DEVICE_REMOVED = 1 };

// Capture events of the RTC and live captures.
enum CaptureEvent {
    // The fallback for an engine event without a number of its own.
    CAPTURE_EVENT_NONE = 0,
    // These numbers differ from LiveCaptureEvent, though both travel through OnCaptureEvent: 1003
    // is the opened microphone here and the started publishing there. A handler must know which
    // capture it serves.
    CAPTURE_EVENT_CAMERA_OPENED = 1001,
    CAPTURE_EVENT_CAMERA_CLOSED = 1002,
    CAPTURE_EVENT_MICROPHONE_OPENED = 1003,
    CAPTURE_EVENT_PUBLISH_STARTED = 1005,
    CAPTURE_EVENT_NETWORK_RESUMED = 1006,
    CAPTURE_EVENT_OVERLAY_FILE_COMPLETION = 1010,
    CAPTURE_EVENT_PUBLISH_STOPPED = 2007,
    CAPTURE_EVENT_NETWORK_LOST = 2008,
    CAPTURE_EVENT_CAMERA_LOST = 2009,
    CAPTURE_EVENT_CAMERA_OPEN_FAILED = 2012,
    CAPTURE_EVENT_MICROPHONE_OPEN_FAILED = 2013,
};

// Player statuses of the RTC player.
enum PlayStatus {
    // LivePlayStatus uses the same range differently: 2003 means stopped here and connected there.
    PLAY_STATUS_STARTED = 2000,
    PLAY_STATUS_CONNECTING = 2001,
    PLAY_STATUS_WAITING_STREAM = 2002,
    PLAY_STATUS_STOPPED = 2003,
    PLAY_STATUS_BUFFERING = 2006,
    PLAY_STATUS_VIDEO_RENDERING = 2007,
    PLAY_STATUS_BUFFERED = 2010,
};

// The numbers beside the fields are byte offsets. The live mode uses the record too and gives some
// bytes another meaning, such as target bitrates at 8 and 76, so a reserved field is not free for
// new use.
struct CaptureStatistics
{
    std::int32_t reserved0;
    float audioKbps;  // 4
    float audioFps;   // 8
    float frameRate;  // 12
    std::int32_t reserved16[2];
    std::uint32_t lossRate;       // 24
    std::int32_t reserved28[10];
    float videoSending;           // 68: above 0 while video is sent
    float videoKbps;              // 72
    float reserved76;
    float videoFps;               // 80
    std::int32_t jitter;          // 84
    std::int32_t reserved88;
    std::uint32_t lossRateRecent; // 92
    std::uint8_t reserved96[564];
};
// Bytes 96 to 659 are reserved and complete the 660. A field added or resized in front of them
// stops the build here instead of shifting what callers read.
static_assert(sizeof(CaptureStatistics) == 660 && offsetof(CaptureStatistics, videoSending) == 68
                  && offsetof(CaptureStatistics, jitter) == 84 && offsetof(CaptureStatistics, lossRateRecent) == 92,
              "CaptureStatistics layout");

// Not interchangeable with CaptureStatistics: the two agree up to audioFps at 8 and on lossRate at
// 24, but videoKbps, for instance, is at 64 here and at 72 there.
struct PlayMediaStatistics
{
    std::int32_t reserved0;
    float audioKbps; // 4
    float audioFps;  // 8
    std::int32_t reserved12[3];
    std::uint32_t lossRate;       // 24
    std::int32_t reserved28[8];
    float frameRate;              // 60: above 0 while video arrives
    float videoKbps;              // 64
    float reserved68;
    float videoFps;               // 72
    std::int32_t jitter;          // 76
    std::int32_t reserved80;
    std::uint32_t lossRateRecent; // 84
    std::uint8_t reserved88[556];
};
static_assert(sizeof(PlayMediaStatistics) == 644 && offsetof(PlayMediaStatistics, frameRate) == 60
                  && offsetof(PlayMediaStatistics, jitter) == 76 && offsetof(PlayMediaStatistics, lossRateRecent) == 84,
              "PlayMediaStatistics layout");

// An audio file played with a capture (the speaker test), and the play parameters of the
// overlay player: the path ends before byte 4120, where the player's base volume lies.
struct OverlayInfo
{
    // May be filled to its last byte, so read it with a bound of 4120 instead of relying on a
    // terminator.
    char path[4120];
    float baseVolume;
    std::uint8_t reserved4124[12];
    float factor;
    std::uint8_t reserved[1036];
};
static_assert(sizeof(OverlayInfo) == 5176 && offsetof(OverlayInfo, baseVolume) == 4120
                  && offsetof(OverlayInfo, factor) == 4136,
              "OverlayInfo layout");

// One callback serves the whole process, and setting another replaces it. It is called with a lock
// held, so it must not call SetDeviceStateCallback.
class IQorDeviceStateCallback
{
public:
    virtual ~IQorDeviceStateCallback() = default;
    // info is valid during the call alone; copy what is needed later.
    virtual void OnMediaDeviceStateChanged(DeviceInfo *info, DeviceState state) = 0;
    // kind 1 this application's audio session, 2 speaker, 3 microphone.
    virtual void OnAudioStateChanged(int reserved, int kind, int volume, bool muted) = 0;
};

class ICaptureCallback
{
public:
    virtual ~ICaptureCallback() = default;
    virtual void OnCaptureEvent(CaptureEvent event, int value, void *data, void *user) = 0;
    // Empty by default, like OnCaptureMessage, so a client that wants events alone implements just
    // OnCaptureEvent.
    virtual void OnCaptureStatistics(const CaptureStatistics *) {}
    virtual void OnCaptureMessage(const char *, int) {}
};

class IPlayerCallback
{
public:
    virtual ~IPlayerCallback() = default;
    virtual void OnPlayError(int code) = 0;
    // The status is a plain int because the RTC player sends PlayStatus numbers and the live
    // player LivePlayStatus numbers.
    virtual void OnPlayStatus(int status, void *data) = 0;
    virtual void OnPlayerStaticInfo(PlayMediaStatistics *stats) = 0;
    virtual void OnPlayerVideoSize(int, int) {}
    virtual void OnPlayerMessage(const char *, int) {}
};

// Video sources of a capture.
enum VideoSourceKind { VIDEO_SOURCE_CAMERA = 0, VIDEO_SOURCE_EXTERNAL = 1, VIDEO_SOURCE_SCREEN = 2 };

// One local stream of the RTC mode. The callback must stay alive until Release() returns; no
// callback runs after that.
class IRtcCapture
{
public:
    // The order of the virtual methods is part of the binary interface: a method inserted or moved
    // changes the slots that already built callers use.
    virtual void SetCaptureCallback(ICaptureCallback *callback, void *user) = 0;
    virtual int SetCamera(const char *cameraId) = 0;
    virtual int SetMicrophone(const char *microphoneId) = 0;
    virtual int EnableCamera(bool enable) = 0;
    virtual int SetCaptureSize(int width, int height, int fps) = 0;
    virtual int SetVideoEncodeParam(int width, int height, int fps) = 0;
    virtual int SetVideoBitrate(int kbps) = 0;
    // Takes a VideoSourceKind, where the camera is 0. LiveVideoSource counts the camera as 1,
    // which here means the external source.
    virtual int SetVideoSource(int source) = 0;
    virtual int SetScreenRegion(int x, int y, int width, int height, int fps) = 0;
    virtual int EnableSpeakerCapture(bool enable, int mode) = 0;
    virtual int SetPreviewWindow(WindowHandle window) = 0;
    virtual int StartPreview() = 0;
    virtual int StopPreview(int flags) = 0;
    virtual int SetPublishUrl(const char *streamId) = 0;
    virtual int StartPublish() = 0;
    virtual int StopPublish() = 0;
    virtual int MuteVideo(bool mute) = 0;
    virtual int MuteAudio(bool mute) = 0;
    virtual int MuteEchoPlayback(bool mute) = 0;
    virtual int MuteLocalPlayback(bool mute) = 0;
    virtual int SetMirrorMode(int mode) = 0;
    virtual int GetCaptureVolume() = 0;
    virtual int GetMicrophoneState(bool &mute, int &volume) = 0;
    virtual int SetMicrophoneState(bool mute, int volume) = 0;
    // Returns -1 for a null overlay, otherwise the engine's result.
    virtual int AddOverlay(const OverlayInfo *overlay) = 0;
    virtual int RemoveOverlay(int id) = 0;
    virtual void Release() = 0;

protected:
    // Protected, so a client cannot delete the object and has to call Release(), which also lets
    // go of the engine's side.
    virtual ~IRtcCapture() = default;
};

// One remote stream of the RTC mode, drawn into a native window.
class IRtcPlayer
{
public:
    virtual void SetPlayerCallback(IPlayerCallback *callback) = 0;
    virtual int SetScaleMode(int mode) = 0;
    virtual int EnablePlayerOption(bool enable) = 0;
    virtual int SetRenderWindow(WindowHandle window) = 0;
    virtual int SetUrl(const char *url) = 0;
    virtual int Play() = 0;
    virtual int Stop() = 0;
    virtual int MuteVideo(bool mute) = 0;
    virtual int MuteAudio(bool mute) = 0;
    virtual int SetVolume(int volume) = 0;
    virtual int GetPlayVolume() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IRtcPlayer() = default;
};

// False means the engine did not start; the create functions return null as long as it is not
// running.
QORMEDIA_API bool InitMediaSdk();
QORMEDIA_API void UnInitMediaSdk();
QORMEDIA_API void SetMediaSdkLogPath(const char *folder);
QORMEDIA_API int SetAppId(const char *appId);
QORMEDIA_API int SetUserId(const char *userId);
QORMEDIA_API int SetUserName(const char *userName);
QORMEDIA_API int SetConfId(const char *roomId);

QORMEDIA_API int GetCameraDeviceCount();
QORMEDIA_API int GetMicrophoneCount();
QORMEDIA_API int GetSpeakerDeviceCount();
// The getters take indexes from 0 to the matching count minus 1 and return -1 for others or for a
// null info.
QORMEDIA_API int GetCameraDevice(int index, DeviceInfo *info);
QORMEDIA_API int GetMicrophone(int index, DeviceInfo *info);
QORMEDIA_API int GetSpeakerDevice(int index, DeviceInfo *info);
QORMEDIA_API int SetSpeakerDevice(const char *speakerId);
QORMEDIA_API int GetSpeakerVolume(bool &mute, int &volume);
QORMEDIA_API int SetSpeakerVolume(bool mute, int volume);
QORMEDIA_API int GetCurrentAppSessionVolume(bool &mute, int &volume);
QORMEDIA_API int SetCurrentAppSessionVolume(bool mute, int volume);
QORMEDIA_API void SetDeviceStateCallback(IQorDeviceStateCallback *callback);

// Both create functions hand over an object that the caller must end with Release().
QORMEDIA_API IRtcCapture *CreateRtcCapture();
QORMEDIA_API IRtcPlayer *CreateRtcPlayer(void *parent, int x, int y, int width, int height);

} // namespace QorMediaSdk
