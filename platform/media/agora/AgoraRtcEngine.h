#pragma once
// The Agora RTC SDK as the client calls it (libagora_rtc_sdk.so), carried by the stand-in media
// engine: one engine object per process made by the library's second export (reached by
// ordinal), a channel joined with a token and a numeric uid, the local camera or a screen region
// sent as the user's one video, remote users' videos set up by uid, engine parameters given as
// JSON texts or typed values, audio and video device managers, device tests, the echo test and
// periodic quality, statistics and volume reports. Calls come from the Qt main thread; every
// callback arrives on an SDK thread, and the texts and arrays it passes live only until it
// returns.
#include <cstdint>

#define AGORA_API __attribute__((visibility("default")))

namespace agora {
namespace rtc {

using uid_t = unsigned int;
// Native window handle (an X11 window id carried in the pointer).
using view_t = void *;

constexpr int kDeviceTextSize = 512; // device name and id buffers

enum ERROR_CODE_TYPE {
    ERR_OK = 0,
    ERR_FAILED = 1,
    ERR_INVALID_ARGUMENT = 2,
    ERR_NOT_READY = 3,
    ERR_NOT_INITIALIZED = 7,
    ERR_REFUSED = 5,
    ERR_INVALID_APP_ID = 101,
    ERR_INVALID_CHANNEL_NAME = 102,
    ERR_JOIN_CHANNEL_REJECTED = 17,
    ERR_LEAVE_CHANNEL_REJECTED = 18,
};

enum WARN_CODE_TYPE { WARN_LOOKUP_CHANNEL_TIMEOUT = 104, WARN_OPEN_CHANNEL_TIMEOUT = 106 };

enum CHANNEL_PROFILE_TYPE { CHANNEL_PROFILE_COMMUNICATION = 0, CHANNEL_PROFILE_LIVE_BROADCASTING = 1 };

enum MEDIA_DEVICE_TYPE {
    UNKNOWN_AUDIO_DEVICE = -1,
    AUDIO_PLAYOUT_DEVICE = 0,
    AUDIO_RECORDING_DEVICE = 1,
    VIDEO_RENDER_DEVICE = 2,
    VIDEO_CAPTURE_DEVICE = 3,
    AUDIO_APPLICATION_PLAYOUT_DEVICE = 4,
};

enum MEDIA_DEVICE_STATE_TYPE {
    MEDIA_DEVICE_STATE_ACTIVE = 1,
    MEDIA_DEVICE_STATE_DISABLED = 2,
    MEDIA_DEVICE_STATE_NOT_PRESENT = 4,
    MEDIA_DEVICE_STATE_UNPLUGGED = 8,
};

enum USER_OFFLINE_REASON_TYPE { USER_OFFLINE_QUIT = 0, USER_OFFLINE_DROPPED = 1, USER_OFFLINE_BECOME_AUDIENCE = 2 };

enum RENDER_MODE_TYPE { RENDER_MODE_HIDDEN = 1, RENDER_MODE_FIT = 2 };

enum FRAME_RATE {
    FRAME_RATE_FPS_1 = 1,
    FRAME_RATE_FPS_7 = 7,
    FRAME_RATE_FPS_10 = 10,
    FRAME_RATE_FPS_15 = 15,
    FRAME_RATE_FPS_24 = 24,
    FRAME_RATE_FPS_30 = 30,
    FRAME_RATE_FPS_60 = 60,
};

enum ORIENTATION_MODE { ORIENTATION_MODE_ADAPTIVE = 0 };
enum DEGRADATION_PREFERENCE { MAINTAIN_QUALITY = 0 };
enum VIDEO_MIRROR_MODE_TYPE { VIDEO_MIRROR_MODE_AUTO = 0, VIDEO_MIRROR_MODE_ENABLED = 1, VIDEO_MIRROR_MODE_DISABLED = 2 };

struct VideoDimensions
{
    int width = 640;
    int height = 360;
};

struct VideoEncoderConfiguration
{
    VideoDimensions dimensions;
    FRAME_RATE frameRate = FRAME_RATE_FPS_15;
    int minFrameRate = -1;
    int bitrate = 0;
    int minBitrate = -1;
    ORIENTATION_MODE orientationMode = ORIENTATION_MODE_ADAPTIVE;
    DEGRADATION_PREFERENCE degradationPreference = MAINTAIN_QUALITY;
    VIDEO_MIRROR_MODE_TYPE mirrorMode = VIDEO_MIRROR_MODE_AUTO;
};

// A view for a uid's video (uid 0: the local user); no view detaches it.
struct VideoCanvas
{
    view_t view = nullptr;
    int renderMode = RENDER_MODE_HIDDEN;
    uid_t uid = 0;
};

struct Rectangle
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ScreenCaptureParameters
{
    VideoDimensions dimensions{1920, 1080};
    int frameRate = 5;
    int bitrate = 0;
    bool captureMouseCursor = true;
};

struct RtcStats
{
    unsigned int duration = 0;
    unsigned int txBytes = 0;
    unsigned int rxBytes = 0;
    unsigned int userCount = 0;
};

struct LocalVideoStats
{
    int sentBitrate = 0;   // kbps
    int sentFrameRate = 0; // fps
    unsigned short txPacketLossRate = 0; // percent
};

struct RemoteVideoStats
{
    uid_t uid = 0;
    int width = 0;
    int height = 0;
    int receivedBitrate = 0;        // kbps
    int decoderOutputFrameRate = 0; // fps
    int rendererOutputFrameRate = 0;
};

struct AudioVolumeInfo
{
    uid_t uid = 0;          // 0: the local user
    unsigned int volume = 0; // 0..255
};

class IRtcEngineEventHandler
{
public:
    virtual ~IRtcEngineEventHandler() = default;
    virtual void onWarning(int, const char *) {}
    virtual void onError(int, const char *) {}
    virtual void onJoinChannelSuccess(const char *, uid_t, int) {}
    virtual void onRejoinChannelSuccess(const char *, uid_t, int) {}
    virtual void onLeaveChannel(const RtcStats &) {}
    virtual void onUserJoined(uid_t, int) {}
    virtual void onUserOffline(uid_t, USER_OFFLINE_REASON_TYPE) {}
    virtual void onLastmileQuality(int) {}
    virtual void onConnectionLost() {}
    virtual void onConnectionInterrupted() {}
    virtual void onRtcStats(const RtcStats &) {}
    // delay in ms, lost in percent.
    virtual void onAudioQuality(uid_t, int, unsigned short, unsigned short) {}
    // uid 0: the local user; qualities 0 unknown, 1 excellent .. 6 down.
    virtual void onNetworkQuality(uid_t, int, int) {}
    virtual void onLocalVideoStats(const LocalVideoStats &) {}
    virtual void onRemoteVideoStats(const RemoteVideoStats &) {}
    virtual void onAudioVolumeIndication(const AudioVolumeInfo *, unsigned int, int) {}
    virtual void onVideoStopped() {}
    virtual void onFirstLocalVideoFrame(int, int, int) {}
    virtual void onFirstRemoteVideoDecoded(uid_t, int, int, int) {}
    virtual void onFirstRemoteVideoFrame(uid_t, int, int, int) {}
    virtual void onUserMuteAudio(uid_t, bool) {}
    virtual void onUserMuteVideo(uid_t, bool) {}
    virtual void onUserEnableVideo(uid_t, bool) {}
    virtual void onAudioDeviceStateChanged(const char *, int, int) {}
    virtual void onVideoDeviceStateChanged(const char *, int, int) {}
    virtual void onAudioDeviceVolumeChanged(MEDIA_DEVICE_TYPE, int, bool) {}
    virtual void onCameraReady() {}
    virtual void onAudioRecorderException(int) {}
};

struct RtcEngineContext
{
    IRtcEngineEventHandler *eventHandler = nullptr;
    const char *appId = nullptr;
};

enum INTERFACE_ID_TYPE {
    AGORA_IID_AUDIO_DEVICE_MANAGER = 1,
    AGORA_IID_VIDEO_DEVICE_MANAGER = 2,
    AGORA_IID_RTC_ENGINE_PARAMETER = 3,
};

// Engine parameters: typed setters and a JSON text of one or more keys. Answers 0 or an error.
class IRtcEngineParameter
{
public:
    virtual void release() = 0;
    virtual int setBool(const char *key, bool value) = 0;
    virtual int setInt(const char *key, int value) = 0;
    virtual int setUInt(const char *key, unsigned int value) = 0;
    virtual int setNumber(const char *key, double value) = 0;
    virtual int setString(const char *key, const char *value) = 0;
    virtual int setObject(const char *key, const char *json) = 0;
    virtual int getBool(const char *key, bool &value) = 0;
    virtual int getInt(const char *key, int &value) = 0;
    virtual int setParameters(const char *json) = 0;

protected:
    virtual ~IRtcEngineParameter() = default;
};

class IAudioDeviceCollection
{
public:
    virtual int getCount() = 0;
    virtual int getDevice(int index, char deviceName[kDeviceTextSize], char deviceId[kDeviceTextSize]) = 0;
    virtual int setDevice(const char *deviceId) = 0;
    virtual int setApplicationMute(bool mute) = 0;
    virtual int isApplicationMute(bool &mute) = 0;
    virtual void release() = 0;

protected:
    virtual ~IAudioDeviceCollection() = default;
};

class IAudioDeviceManager
{
public:
    virtual IAudioDeviceCollection *enumeratePlaybackDevices() = 0;
    virtual IAudioDeviceCollection *enumerateRecordingDevices() = 0;
    // A null id selects the system default.
    virtual int setPlaybackDevice(const char *deviceId) = 0;
    virtual int getPlaybackDevice(char deviceId[kDeviceTextSize]) = 0;
    virtual int setRecordingDevice(const char *deviceId) = 0;
    virtual int getRecordingDevice(char deviceId[kDeviceTextSize]) = 0;
    // Volumes 0..255.
    virtual int setPlaybackDeviceVolume(int volume) = 0;
    virtual int getPlaybackDeviceVolume(int *volume) = 0;
    virtual int setRecordingDeviceVolume(int volume) = 0;
    virtual int getRecordingDeviceVolume(int *volume) = 0;
    virtual int setPlaybackDeviceMute(bool mute) = 0;
    virtual int getPlaybackDeviceMute(bool *mute) = 0;
    virtual int setRecordingDeviceMute(bool mute) = 0;
    virtual int getRecordingDeviceMute(bool *mute) = 0;
    virtual int startPlaybackDeviceTest(const char *testAudioFilePath) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    // Levels arrive as volume indications of uid 0 every interval.
    virtual int startRecordingDeviceTest(int indicationInterval) = 0;
    virtual int stopRecordingDeviceTest() = 0;
    virtual void release() = 0;

protected:
    virtual ~IAudioDeviceManager() = default;
};

class IVideoDeviceCollection
{
public:
    virtual int getCount() = 0;
    virtual int getDevice(int index, char deviceName[kDeviceTextSize], char deviceId[kDeviceTextSize]) = 0;
    virtual int setDevice(const char *deviceId) = 0;
    virtual void release() = 0;

protected:
    virtual ~IVideoDeviceCollection() = default;
};

class IVideoDeviceManager
{
public:
    virtual IVideoDeviceCollection *enumerateVideoDevices() = 0;
    // A null id selects the system default.
    virtual int setDevice(const char *deviceId) = 0;
    virtual int getDevice(char deviceId[kDeviceTextSize]) = 0;
    virtual int startDeviceTest(view_t hwnd) = 0;
    virtual int stopDeviceTest() = 0;
    virtual void release() = 0;

protected:
    virtual ~IVideoDeviceManager() = default;
};

class IRtcEngine
{
public:
    // sync: wait for the engine's threads before answering.
    virtual void release(bool sync) = 0;
    virtual int initialize(const RtcEngineContext &context) = 0;
    virtual const char *getVersion(int *build) = 0;
    virtual int queryInterface(INTERFACE_ID_TYPE iid, void **inter) = 0;
    virtual int setChannelProfile(CHANNEL_PROFILE_TYPE profile) = 0;
    virtual int enableVideo() = 0;
    virtual int disableVideo() = 0;
    // token: a dynamic key, or the application id when the project has none.
    virtual int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) = 0;
    virtual int setupLocalVideo(const VideoCanvas &canvas) = 0;
    virtual int setupRemoteVideo(const VideoCanvas &canvas) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    // interval <= 0 switches the indication off.
    virtual int enableAudioVolumeIndication(int interval, int smooth, bool reportVad) = 0;
    virtual int startEchoTest() = 0;
    virtual int stopEchoTest() = 0;
    virtual int startScreenCaptureByScreenRect(const Rectangle &screenRect, const Rectangle &regionRect,
                                               const ScreenCaptureParameters &params) = 0;
    virtual int stopScreenCapture() = 0;
    virtual int updateScreenCaptureParameters(const ScreenCaptureParameters &params) = 0;
    virtual int updateScreenCaptureRegion(const Rectangle &regionRect) = 0;
    // Server recording cannot be reproduced here: both are recorded and answer 0.
    virtual int startRecordingService(const char *recordingKey, int mode) = 0;
    virtual int stopRecordingService() = 0;

protected:
    virtual ~IRtcEngine() = default;
};

} // namespace rtc
} // namespace agora

extern "C" {
// Ordinal 1: the SDK version; ordinal 2: the engine factory (one engine per process).
AGORA_API const char *getAgoraRtcEngineVersion(int *build);
AGORA_API agora::rtc::IRtcEngine *createAgoraRtcEngine();
}

// The ordinals above, as the client calls them.
using AgoraCreateEngineFn = agora::rtc::IRtcEngine *(*)();
constexpr int kAgoraCreateEngineOrdinal = 2;
