#pragma once
// The TRTC media SDK as the client calls it (libliteav.so), carried by the stand-in media engine:
// one shared cloud object per process, a room entered with a parameter record whose business
// information names the room, the local camera and microphone sent as the main stream, the shared
// screen as the sub stream, remote views per user, devices and device tests, and periodic
// quality, statistics and volume reports. Calls come from the Qt main thread; every callback
// arrives on an SDK thread, and the texts and arrays it passes live only until it returns.
#include <cstdint>

#include "win32/Win32Types.h" // RECT

#define LITEAV_API __attribute__((visibility("default")))

// Native window handle (an X11 window id carried in the pointer).
using TXView = void *;

enum TXLiteAVError : int { ERR_NULL = 0, ERR_ROOM_ENTER_FAIL = -3301 };
enum TXLiteAVWarning : int { WARNING_NULL = 0 };

enum TRTCVideoStreamType { TRTCVideoStreamTypeBig = 0, TRTCVideoStreamTypeSmall = 1, TRTCVideoStreamTypeSub = 2 };
enum TRTCDeviceType { TRTCDeviceTypeMic = 0, TRTCDeviceTypeSpeaker = 1, TRTCDeviceTypeCamera = 2 };
enum TRTCDeviceState { TRTCDeviceStateAdd = 0, TRTCDeviceStateRemove = 1, TRTCDeviceStateActive = 2 };
enum TRTCVideoFillMode { TRTCVideoFillMode_Fill = 0, TRTCVideoFillMode_Fit = 1 };
enum TRTCQuality { TRTCQuality_Unknown = 0, TRTCQuality_Excellent = 1, TRTCQuality_Down = 6 };

// Ten 32-bit words: application, user, signature, room number, role, privilege map... and the
// business information whose "strGroupId" names the room when the number is all ones.
struct TRTCParams
{
    std::uint32_t sdkAppId = 0;
    const char *userId = nullptr;
    const char *userSig = nullptr;
    std::uint32_t roomId = 0;
    std::uint32_t role = 0;
    std::uint32_t privilegeFlags = 0;
    // The room stream's id on the CDN (UTF-8); empty: the SDK forms one.
    const char *streamId = nullptr;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    std::uint32_t reserved3 = 0;
    const char *businessInfo = nullptr;
};

struct TRTCNetworkQosParam
{
    int preference = 0;
    int controlMode = 0;
};

struct TRTCVideoEncParam
{
    int videoResolution = 0;
    int resMode = 0;
    std::uint32_t videoFps = 0;
    std::uint32_t videoBitrate = 0; // kbps
    std::uint32_t minVideoBitrate = 0;
    bool enableAdjustRes = false;
};

struct TRTCQualityInfo
{
    const char *userId = nullptr;
    int quality = 0; // 1 excellent .. 6 down, 0 unknown
};

struct TRTCVolumeInfo
{
    const char *userId = nullptr; // empty: the local user
    std::uint32_t volume = 0;     // 0..100
};

struct TRTCLocalStatistics
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameRate = 0;
    std::uint32_t videoBitrate = 0;
    std::uint32_t audioSampleRate = 0;
    std::uint32_t audioBitrate = 0;
    TRTCVideoStreamType streamType = TRTCVideoStreamTypeBig;
};

struct TRTCRemoteStatistics
{
    const char *userId = nullptr;
    std::uint32_t finalLoss = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameRate = 0;
    std::uint32_t videoBitrate = 0;
    std::uint32_t audioSampleRate = 0;
    std::uint32_t audioBitrate = 0;
    // Cumulative stall time in ms since the stream started.
    std::uint32_t audioTotalBlockTime = 0;
    std::uint32_t videoTotalBlockTime = 0;
    TRTCVideoStreamType streamType = TRTCVideoStreamTypeBig;
};

struct TRTCStatistics
{
    std::uint32_t upLoss = 0;
    std::uint32_t downLoss = 0;
    std::uint32_t appCpu = 0;
    std::uint32_t systemCpu = 0;
    std::uint32_t rtt = 0;
    TRTCLocalStatistics *localStatisticsArray = nullptr;
    std::uint32_t localStatisticsArraySize = 0;
    TRTCRemoteStatistics *remoteStatisticsArray = nullptr;
    std::uint32_t remoteStatisticsArraySize = 0;
};

enum TRTCScreenCaptureSourceType { TRTCScreenCaptureSourceTypeUnknown = -1, TRTCScreenCaptureSourceTypeWindow = 0,
                                   TRTCScreenCaptureSourceTypeScreen = 1 };

struct TRTCScreenCaptureSourceInfo
{
    int type = 0;
    // A screen's number (1-based, 0 the primary) or a window. The stand-in shows a captured window
    // as the pattern of the user "window-<handle>", a screen as the room user's.
    std::intptr_t sourceId = 0;
    const char *sourceName = nullptr;
    std::uint32_t reserved[4] = {};
};

// A picture of the SDK: BGRA pixels, rows of width * 4 bytes.
struct TRTCImageBuffer
{
    const char *buffer = nullptr;
    std::uint32_t length = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One source of getScreenCaptureSources: the screen or a window, with its thumbnail and icon.
struct TRTCScreenCaptureSourceEntry
{
    TRTCScreenCaptureSourceInfo info;
    TRTCImageBuffer thumbBGRA;
    TRTCImageBuffer iconBGRA;
};

struct TRTCScreenCaptureProperty
{
    bool enableCaptureMouse = false;
    bool enableHighLight = false;
    bool enableHighPerformance = false;
    int highLightColor = 0;
    int highLightWidth = 0;
    bool enableCaptureChildWindow = false;
};

struct TRTCRenderParams
{
    int rotation = 0;
    int fillMode = 0;
    int mirrorType = 0;
};

// A relay of the local stream to a CDN: the stream goes out under the URL's stream key.
struct TRTCPublishCDNParam
{
    std::uint32_t appId = 0;
    std::uint32_t bizId = 0;
    const char *url = nullptr;
};

namespace trtc {

class ITRTCDeviceInfo
{
public:
    virtual const char *getDevicePID() = 0;
    virtual const char *getDeviceName() = 0;
    virtual void release() = 0;

protected:
    virtual ~ITRTCDeviceInfo() = default;
};

class ITRTCDeviceCollection
{
public:
    virtual std::uint32_t getCount() = 0;
    virtual const char *getDeviceName(std::uint32_t index) = 0;
    virtual const char *getDevicePID(std::uint32_t index) = 0;
    virtual void release() = 0;

protected:
    virtual ~ITRTCDeviceCollection() = default;
};

// The SDK's device manager: one interface for cameras, microphones and speakers by type.
class ITXDeviceManager
{
public:
    // The caller releases the collection.
    virtual ITRTCDeviceCollection *getDevicesList(TRTCDeviceType type) = 0;
    virtual int setCurrentDevice(TRTCDeviceType type, const char *deviceId) = 0;
    // The caller releases the device.
    virtual ITRTCDeviceInfo *getCurrentDevice(TRTCDeviceType type) = 0;
    virtual int setCurrentDeviceVolume(TRTCDeviceType type, std::uint32_t volume) = 0;
    virtual std::uint32_t getCurrentDeviceVolume(TRTCDeviceType type) = 0;

protected:
    virtual ~ITXDeviceManager() = default;
};

// The SDK's own log lines, offered to a listener.
class ITRTCLogCallback
{
public:
    virtual ~ITRTCLogCallback() = default;
    virtual void onLog(const char *log, int level, const char *module) = 0;
};

class ITRTCScreenCaptureSourceList
{
public:
    virtual std::uint32_t getCount() = 0;
    // The entry stays valid until release().
    virtual TRTCScreenCaptureSourceEntry getSourceInfo(std::uint32_t index) = 0;
    virtual void release() = 0;

protected:
    virtual ~ITRTCScreenCaptureSourceList() = default;
};

class ITRTCCloudCallback
{
public:
    virtual ~ITRTCCloudCallback() = default;
    virtual void onError(TXLiteAVError, const char *, void *) {}
    virtual void onWarning(TXLiteAVWarning, const char *, void *) {}
    // result > 0: entered after that many ms; <= 0: failed.
    virtual void onEnterRoom(int) {}
    virtual void onExitRoom(int) {}
    virtual void onRemoteUserEnterRoom(const char *) {}
    virtual void onRemoteUserLeaveRoom(const char *, int) {}
    virtual void onUserVideoAvailable(const char *, bool) {}
    virtual void onUserSubStreamAvailable(const char *, bool) {}
    virtual void onUserAudioAvailable(const char *, bool) {}
    virtual void onFirstVideoFrame(const char *, TRTCVideoStreamType, int, int) {}
    virtual void onFirstAudioFrame(const char *) {}
    virtual void onSendFirstLocalVideoFrame(TRTCVideoStreamType) {}
    virtual void onSendFirstLocalAudioFrame() {}
    virtual void onNetworkQuality(TRTCQualityInfo, TRTCQualityInfo *, std::uint32_t) {}
    virtual void onStatistics(const TRTCStatistics &) {}
    virtual void onConnectionLost() {}
    virtual void onTryToReconnect() {}
    virtual void onConnectionRecovery() {}
    virtual void onCameraDidReady() {}
    virtual void onMicDidReady() {}
    virtual void onUserVoiceVolume(TRTCVolumeInfo *, std::uint32_t, std::uint32_t) {}
    virtual void onDeviceChange(const char *, TRTCDeviceType, TRTCDeviceState) {}
    virtual void onTestMicVolume(std::uint32_t) {}
    virtual void onTestSpeakerVolume(std::uint32_t) {}
    virtual void onAudioDeviceCaptureVolumeChanged(std::uint32_t, bool) {}
    virtual void onAudioDevicePlayoutVolumeChanged(std::uint32_t, bool) {}
    virtual void onScreenCaptureCovered() {}
    virtual void onScreenCaptureStarted() {}
    virtual void onScreenCapturePaused(int) {}
    virtual void onScreenCaptureResumed(int) {}
    virtual void onScreenCaptureStoped(int) {}
    // 0: the relay runs (or stopped); otherwise the refusal and its text.
    virtual void onStartPublishCDNStream(int, const char *) {}
    virtual void onStopPublishCDNStream(int, const char *) {}
};

class ITRTCCloud
{
public:
    virtual void addCallback(ITRTCCloudCallback *callback) = 0;
    virtual void removeCallback(ITRTCCloudCallback *callback) = 0;
    virtual const char *getSDKVersion() = 0;
    virtual void setLogDirPath(const char *path) = 0;
    virtual void setLogLevel(int level) = 0;
    virtual void setConsoleEnabled(bool enabled) = 0;
    virtual void setLogCompressEnabled(bool enabled) = 0;
    virtual void setSystemVolumeType(int type) = 0;
    virtual void setAudioQuality(int quality) = 0;
    virtual void callExperimentalAPI(const char *json) = 0;
    virtual void setNetworkQosParam(const TRTCNetworkQosParam &param) = 0;
    virtual void enterRoom(const TRTCParams &params, int scene) = 0;
    virtual void exitRoom() = 0;
    virtual void setDefaultStreamRecvMode(bool autoRecvAudio, bool autoRecvVideo) = 0;

    virtual void startLocalPreview(TXView view) = 0;
    virtual void updateLocalView(TXView view) = 0;
    virtual void stopLocalPreview() = 0;
    virtual void muteLocalVideo(bool mute) = 0;
    virtual void startLocalAudio() = 0;
    virtual void stopLocalAudio() = 0;
    virtual void muteLocalAudio(bool mute) = 0;
    virtual void setAudioCaptureVolume(int volume) = 0;
    virtual int getAudioCaptureVolume() = 0;
    virtual void setVideoEncoderParam(const TRTCVideoEncParam &param) = 0;
    virtual void setLocalViewMirror(bool mirror) = 0;
    virtual void setVideoEncoderMirror(bool mirror) = 0;
    virtual void setLocalViewRotation(int rotation) = 0;
    virtual void setVideoEncoderRotation(int rotation) = 0;

    virtual void startRemoteView(const char *userId, TXView view) = 0;
    virtual void stopRemoteView(const char *userId) = 0;
    virtual void startRemoteSubStreamView(const char *userId, TXView view) = 0;
    virtual void stopRemoteSubStreamView(const char *userId) = 0;
    virtual void updateRemoteView(const char *userId, TRTCVideoStreamType type, TXView view) = 0;
    virtual void setRemoteViewFillMode(const char *userId, TRTCVideoFillMode mode) = 0;
    virtual void setRemoteSubStreamViewFillMode(const char *userId, TRTCVideoFillMode mode) = 0;
    virtual void muteRemoteAudio(const char *userId, bool mute) = 0;
    virtual void muteRemoteVideoStream(const char *userId, bool mute) = 0;
    virtual void enableAudioVolumeEvaluation(std::uint32_t intervalMs) = 0;

    virtual ITRTCDeviceCollection *getCameraDevicesList() = 0;
    virtual ITRTCDeviceCollection *getMicDevicesList() = 0;
    virtual ITRTCDeviceCollection *getSpeakerDevicesList() = 0;
    virtual void setCurrentCameraDevice(const char *deviceId) = 0;
    virtual void setCurrentMicDevice(const char *micId) = 0;
    virtual void setCurrentSpeakerDevice(const char *speakerId) = 0;
    virtual ITRTCDeviceInfo *getCurrentSpeakerDevice() = 0;
    virtual void setCurrentSpeakerVolume(std::uint32_t volume) = 0;
    virtual std::uint32_t getCurrentSpeakerVolume() = 0;
    virtual void setCurrentSpeakerDeviceMute(bool mute) = 0;
    virtual bool getCurrentSpeakerDeviceMute() = 0;
    virtual void setCurrentMicDeviceMute(bool mute) = 0;
    virtual bool getCurrentMicDeviceMute() = 0;
    virtual void startCameraDeviceTest(TXView view) = 0;
    virtual void stopCameraDeviceTest() = 0;
    virtual void startMicDeviceTest(std::uint32_t intervalMs) = 0;
    virtual void stopMicDeviceTest() = 0;
    virtual void startSpeakerDeviceTest(const char *testAudioFilePath) = 0;
    virtual void stopSpeakerDeviceTest() = 0;

    virtual void startScreenCapture(TXView view, TRTCVideoStreamType type, TRTCVideoEncParam *params) = 0;
    virtual void stopScreenCapture() = 0;
    virtual void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &captureRect,
                                           const TRTCScreenCaptureProperty &property) = 0;
    virtual void setSubStreamEncoderParam(const TRTCVideoEncParam &param) = 0;
    virtual void addExcludedShareWindow(TXView window) = 0;
    virtual void removeExcludedShareWindow(TXView window) = 0;
    virtual void removeAllExcludedShareWindow() = 0;
    virtual void startSystemAudioLoopback(const char *path) = 0;
    virtual void stopSystemAudioLoopback() = 0;
    virtual void setSystemAudioLoopbackVolume(std::uint32_t volume) = 0;
    // Answered by onStartPublishCDNStream / onStopPublishCDNStream.
    virtual void startPublishCDNStream(const TRTCPublishCDNParam &param) = 0;
    virtual void stopPublishCDNStream() = 0;

    // Later additions, at the end so that hosts built against the table above keep their slots.
    // The same devices as the per-kind calls above; owned by the cloud.
    virtual ITXDeviceManager *getDeviceManager() = 0;
    // Null removes the listener; the stand-in SDK offers no lines of its own.
    virtual void setLogCallback(ITRTCLogCallback *callback) = 0;
    // Stops every remote view, main and sub streams.
    virtual void stopAllRemoteView() = 0;
    // style 1 smooth, levels 0..9; the stand-in records them.
    virtual void setBeautyStyle(int style, std::uint32_t beautyLevel, std::uint32_t whitenessLevel,
                                std::uint32_t ruddinessLevel) = 0;
    // 20 anchor, 21 audience.
    virtual void switchRole(int role) = 0;
    virtual void muteAllRemoteAudio(bool mute) = 0;
    virtual void setRemoteRenderParams(const char *userId, TRTCVideoStreamType type, const TRTCRenderParams &params) = 0;
    // The local stream also goes out under a second key (as the CDN relay does), while in a room.
    virtual void startPublishing(const char *streamId, TRTCVideoStreamType type) = 0;
    virtual void stopPublishing() = 0;
    // The screen ("Screen1") and the session's windows (by their titles), with thumbnails and icons
    // of the sizes asked. The caller releases the list.
    virtual ITRTCScreenCaptureSourceList *getScreenCaptureSources(const SIZE &thumbSize, const SIZE &iconSize) = 0;

protected:
    virtual ~ITRTCCloud() = default;
};

} // namespace trtc

extern "C" {
LITEAV_API trtc::ITRTCCloud *getTRTCShareInstance();
LITEAV_API void destroyTRTCShareInstance();
}
