#pragma once
// The ZEGO media SDK as the client calls it (libzegoavkit.so), carried by the stand-in media
// engine: start and stop, the channel, publishing on two channels (0 main, 1 auxiliary),
// playing on player indices 0 to 31, devices, volumes, error texts and error classes. Calls
// come from the Qt main thread; every callback arrives on an engine thread. Texts are UTF-8.
#include <cstdint>

#define ZEGOAVKIT_API __attribute__((visibility("default")))

namespace ZEGO {
namespace AV {

enum PublishChannelIndex { PUBLISH_CHN_MAIN = 0, PUBLISH_CHN_AUX = 1 };

enum DeviceState { Device_Added = 0, Device_Deleted = 1 };
enum AudioDeviceType { AudioDevice_Input = 0, AudioDevice_Output = 1 };
// 0: the device's volume, 1: this application's volume on it.
enum VolumeType { Volume_EndPoint = 0, Volume_Simple = 1 };

enum ZegoVideoViewMode {
    ZegoVideoViewModeScaleAspectFit = 0,
    ZegoVideoViewModeScaleAspectFill = 1,
    ZegoVideoViewModeScaleToFill = 2,
};

struct DeviceInfo
{
    char szDeviceId[512];
    char szDeviceName[512];
};

// One publish quality report; rates are per second, pktLostRate is in 1/255 units.
struct ZegoPublishQuality
{
    double cfps = 0;   // captured video frames
    double vencFps = 0;
    double fps = 0;    // sent video frames
    double kbps = 0;   // video
    double acapFps = 0;
    double afps = 0;
    double akbps = 0;
    int rtt = 0;       // ms
    int pktLostRate = 0;
    int quality = 0;
    int width = 0;
    int height = 0;
};

struct ZegoPlayQuality
{
    double fps = 0;    // received video frames
    double vdjFps = 0;
    double vdecFps = 0;
    double vrndFps = 0;
    double kbps = 0;
    double afps = 0;
    double adjFps = 0;
    double adecFps = 0;
    double arndFps = 0;
    double akbps = 0;
    int rtt = 0;
    int pktLostRate = 0;
    int quality = 0;
    int width = 0;
    int height = 0;
};

struct ZegoStreamInfo
{
    const char *const *rtmpUrls = nullptr;
    unsigned int rtmpUrlCount = 0;
};

struct ZegoStreamExtraPlayInfo;

// One CDN relay target of a published stream and its state.
struct ZegoStreamRelayCDNInfo
{
    char rtmpURL[1024];
    int state;
    int detail;
    unsigned long long stateTime;
};

class IZegoLiveCallback
{
public:
    virtual ~IZegoLiveCallback() = default;
    virtual void OnLoginChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) = 0;
    virtual void OnLogoutChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) = 0;
    virtual void OnDisconnected(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) = 0;
    virtual void OnReconnected(const char *pszUserID, const char *pszChannelID) = 0;
    virtual void OnPublishStateUpdate(unsigned int eState, const char *pszStreamID, int seq,
                                      const ZegoStreamInfo &info, int channelIndex) = 0;
    virtual void OnPlayStateUpdate(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode,
                                   const char *pszStreamID) = 0;
    virtual void OnPublishQualityUpdate(const char *pszStreamID, const ZegoPublishQuality &quality, int seq,
                                        int channelIndex) = 0;
    virtual void OnPlayQualityUpdate(const char *pszStreamID, const ZegoPlayQuality &quality) = 0;
    virtual void OnVideoSizeChanged(const char *, int, int) {}
    virtual void OnRemoteCameraStatusUpdate(const char *, int, int) {}
    virtual void OnRemoteMicStatusUpdate(const char *, int, int) {}
    virtual void OnRecvRemoteAudioFirstFrame(const char *) {}
    virtual void OnRecvRemoteVideoFirstFrame(const char *) {}
    virtual void OnRenderRemoteVideoFirstFrame(const char *) {}
    virtual void OnCaptureVideoFirstFrame(int) {}
    virtual void OnCaptureAudioFirstFrame() {}
    virtual void OnAVEngineStart() {}
    virtual void OnAVEngineStop() {}
};

class IZegoLiveCallback2 : public IZegoLiveCallback
{
public:
    virtual void OnInitSDK(int nError) = 0;
    virtual void OnRenderSnapshot(void *, int) {}
    // A custom push target's add or delete request (seq) ended with errorCode (0 success).
    virtual void OnUpdatePublishTargetState(int, const char *, int) {}
    // The CDN relay targets of a published stream.
    virtual void OnRelayCDNStateUpdate(const char *, ZegoStreamRelayCDNInfo *, unsigned int) {}
};

class IZegoDeviceStateCallback
{
public:
    virtual ~IZegoDeviceStateCallback() = default;
    virtual void OnAudioDeviceStateChanged(AudioDeviceType deviceType, const DeviceInfo &deviceInfo,
                                           DeviceState state) = 0;
    virtual void OnVideoDeviceStateChanged(const DeviceInfo &deviceInfo, DeviceState state) = 0;
    virtual void OnAudioVolumeChanged(AudioDeviceType deviceType, const char *deviceId, VolumeType volumeType,
                                      unsigned int volume, bool mute) = 0;
    virtual void OnDeviceError(const char *deviceName, int errorCode) = 0;
};

// Live events: 7 video stall begins, 8 ends, 9 audio stall begins, 10 ends.
struct EventInfo
{
    unsigned int uiInfoCount = 0;
    const char *arrInfoKey[10] = {};
    const char *arrInfoValue[10] = {};
};

class IZegoLiveEventCallback
{
public:
    virtual ~IZegoLiveEventCallback() = default;
    virtual void OnAVKitEvent(int event, EventInfo *info) = 0;
};

// ---- start and stop ----
ZEGOAVKIT_API bool SetBusinessType(int type);
ZEGOAVKIT_API bool SetLogLevel(int level, const char *logFolder, unsigned long long maxFileSize,
                               const char *subFolder);
ZEGOAVKIT_API const char *GetSDKVersion();
ZEGOAVKIT_API const char *GetSDKVersion2();
// False (refused) when the engine cannot start or the signature is not 32 bytes; else the start
// result arrives in OnInitSDK.
ZEGOAVKIT_API bool InitSDK(unsigned int appId, const unsigned char *appSignature, int signatureSize);
ZEGOAVKIT_API bool UninitSDK();
ZEGOAVKIT_API void SetUseTestEnv(bool useTestEnv);
// "key=value" settings of the SDK, such as "audio_encoder_samplerate=48000".
ZEGOAVKIT_API bool SetConfig(const char *config);
ZEGOAVKIT_API void SetLatencyMode(int mode);
ZEGOAVKIT_API void SetAudioChannelCount(int count);
ZEGOAVKIT_API bool SetVideoCodecId(int codecId, int channelIndex);
ZEGOAVKIT_API void EnableAGC(bool enable);
ZEGOAVKIT_API void EnableNoiseSuppress(bool enable);
ZEGOAVKIT_API void SetPlayQualityMoniterCycle(unsigned int cycleMs);
ZEGOAVKIT_API void SetPublishQualityMoniterCycle(unsigned int cycleMs);

// ---- callbacks (null unregisters; none runs after that returns) ----
ZEGOAVKIT_API bool SetCallback2(IZegoLiveCallback2 *callback);
ZEGOAVKIT_API bool SetDeviceStateCallback(IZegoDeviceStateCallback *callback);
ZEGOAVKIT_API bool SetLiveEventCallback(IZegoLiveEventCallback *callback);

// ---- channel ----
ZEGOAVKIT_API bool LoginChannel(const char *userId, const char *userName, const char *channelId, int role);
ZEGOAVKIT_API bool LogoutChannel();

// ---- publishing ----
ZEGOAVKIT_API bool SetPreviewView(void *view, int channelIndex = PUBLISH_CHN_MAIN);
ZEGOAVKIT_API bool SetPreviewViewMode(ZegoVideoViewMode mode, int channelIndex = PUBLISH_CHN_MAIN);
ZEGOAVKIT_API bool StartPreview(int channelIndex = PUBLISH_CHN_MAIN);
ZEGOAVKIT_API bool StopPreview(int channelIndex = PUBLISH_CHN_MAIN);
// The channel's next publications go to this URL (null or empty: the SDK's own), under the
// URL's last path segment as the stream key.
ZEGOAVKIT_API bool SetCustomPublishTarget(const char *target, int channelIndex);
ZEGOAVKIT_API bool StartPublish2(const char *title, const char *streamId, int flag, const char *params,
                                 int channelIndex);
ZEGOAVKIT_API bool StopPublish(int flag, const char *msg, int channelIndex);
ZEGOAVKIT_API bool SetVideoEncodeResolution(int width, int height, int channelIndex);
ZEGOAVKIT_API bool SetVideoCaptureResolution(int width, int height, int channelIndex);
ZEGOAVKIT_API bool SetVideoFPS(int fps, int channelIndex);
ZEGOAVKIT_API bool SetVideoBitrate(int bitrate, int channelIndex);
ZEGOAVKIT_API bool SetAudioBitrate(int bitrate);
ZEGOAVKIT_API bool SetCapturePipelineScaleMode(int mode);
ZEGOAVKIT_API bool EnableCamera(bool enable, int channelIndex);
ZEGOAVKIT_API bool EnableMic(bool enable);
ZEGOAVKIT_API bool EnablePreviewMirror(bool enable, int channelIndex);
ZEGOAVKIT_API bool SetVideoMirrorMode(int mode, int channelIndex);
ZEGOAVKIT_API bool EnableMixSystemPlayout(bool enable);
ZEGOAVKIT_API bool MixSysPlayoutWithProperty(bool enable, int property);

// ---- playing ----
// A "file://" stream on index 31 plays the file locally (the speaker test).
ZEGOAVKIT_API bool PlayStream(const char *streamId, int playerIndex, ZegoStreamExtraPlayInfo *info);
ZEGOAVKIT_API bool StopPlayStream(const char *streamId);
ZEGOAVKIT_API bool SetView(void *view, int playerIndex);
ZEGOAVKIT_API bool SetViewMode(ZegoVideoViewMode mode, int playerIndex);
ZEGOAVKIT_API bool ActivateAudioPlayStream(int playerIndex, bool active);
ZEGOAVKIT_API bool ActivateVideoPlayStream(int playerIndex, bool active, int layer);
ZEGOAVKIT_API bool SetPlayVolume(int volume, int playerIndex);
// 0..100 for the stream on the index; 0 while it plays nothing.
ZEGOAVKIT_API float GetRemoteSoundLevel(int playerIndex);

// ---- devices ----
ZEGOAVKIT_API DeviceInfo *GetAudioDeviceList(AudioDeviceType type, int &count);
ZEGOAVKIT_API DeviceInfo *GetVideoDeviceList(int &count);
ZEGOAVKIT_API void FreeDeviceList(DeviceInfo *list);
ZEGOAVKIT_API bool SetVideoDevice(const char *deviceId, int channelIndex);
ZEGOAVKIT_API bool SetAudioDevice(AudioDeviceType type, const char *deviceId);
// The length written (0: none), the id in the buffer.
ZEGOAVKIT_API void GetDefaultAudioDeviceId(AudioDeviceType type, char *deviceId, unsigned int *length);
ZEGOAVKIT_API bool SetAudioVolumeNotify(AudioDeviceType type, const char *deviceId);
ZEGOAVKIT_API bool StopAudioVolumeNotify(AudioDeviceType type, const char *deviceId);
ZEGOAVKIT_API int GetSpeakerDeviceVolume(const char *deviceId);
ZEGOAVKIT_API void SetSpeakerDeviceVolume(const char *deviceId, int volume);
ZEGOAVKIT_API bool GetSpeakerDeviceMute(const char *deviceId);
ZEGOAVKIT_API void SetSpeakerDeviceMute(const char *deviceId, bool mute);
ZEGOAVKIT_API bool GetSpeakerSimpleMute(const char *deviceId);
ZEGOAVKIT_API void SetSpeakerSimpleMute(const char *deviceId, bool mute);
ZEGOAVKIT_API bool GetMicDeviceMute(const char *deviceId);
ZEGOAVKIT_API void SetMicDeviceMute(const char *deviceId, bool mute);
ZEGOAVKIT_API int GetMicDeviceVolume(const char *deviceId);
ZEGOAVKIT_API void SetMicDeviceVolume(const char *deviceId, int volume);
ZEGOAVKIT_API bool EnableLoopback(bool enable);
// 0..100 of the main channel's microphone.
ZEGOAVKIT_API float GetCaptureSoundLevel();

} // namespace AV

namespace AUDIOAUX {
ZEGOAVKIT_API bool EnableAux(bool enable);
}

// Error texts and classes. The classes are ranges of codes of this SDK:
//   InitSDK 10001000-10001099, NotLogin 10001100-, MediaServerNetWork 10001200-,
//   LogicServerNetWrok 10001300-, MixStreamNotExist 10001400-, PlayStreamNotExist 10001500-,
//   PublishBadName 10001600-, PublishStop 10001700-, PlayForbid 10001800-, DNSResolve 10001900-,
//   NetworkUnreach 10002000-, HttpProtocol 10002100-, ReqFrequencyLimit 10002200-,
//   LiveRoom 10002300-, ManualKickout 10002400-, RoomSession 10002500-10002599 (100 codes each).
// Any other non-zero code (for example 1) belongs to no class.
namespace BASE {
constexpr unsigned int kErrorClassBase = 10001000;
constexpr unsigned int kErrorClassSize = 100;
ZEGOAVKIT_API void getErrorMsg(unsigned int errorCode, char *buffer, unsigned int bufferSize);
ZEGOAVKIT_API bool IsInitSDKError(unsigned int error);
ZEGOAVKIT_API bool IsNotLoginError(unsigned int error);
ZEGOAVKIT_API bool IsMediaServerNetWorkError(unsigned int error);
ZEGOAVKIT_API bool IsLogicServerNetWrokError(unsigned int error);
ZEGOAVKIT_API bool IsMixStreamNotExistError(unsigned int error);
ZEGOAVKIT_API bool IsPlayStreamNotExistError(unsigned int error);
ZEGOAVKIT_API bool IsPublishBadNameError(unsigned int error);
ZEGOAVKIT_API bool IsPublishStopError(unsigned int error);
ZEGOAVKIT_API bool IsPlayForbidError(unsigned int error);
ZEGOAVKIT_API bool IsDNSResolveError(unsigned int error);
ZEGOAVKIT_API bool IsNetworkUnreachError(unsigned int error);
ZEGOAVKIT_API bool IsHttpProtocolError(unsigned int error);
ZEGOAVKIT_API bool IsReqFrequencyLimitError(unsigned int error);
ZEGOAVKIT_API bool IsLiveRoomError(unsigned int error);
ZEGOAVKIT_API bool IsManualKickoutError(unsigned int error);
ZEGOAVKIT_API bool IsRoomSessionError(unsigned int error);
} // namespace BASE

} // namespace ZEGO

extern "C" ZEGOAVKIT_API void zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel(int source);
