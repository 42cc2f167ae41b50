#pragma once
// The process-wide wrapper of the TRTC SDK's shared cloud: the device lists and choices by name,
// previews, remote views and screen capture, and the SDK's events (on SDK threads) posted as
// window messages to every window registered for them.
#include "app/ContextRecords.h"
#include "mfc/CString.h"

#include "media/trtc/TRTCCloud.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tessaly {

struct MediaDeviceInfo
{
    CString name;
    CString kind; // "camera", "mic" or "speaker"
    CString id;
    int index = 0;
    bool selected = false;
};

// Message ids of the engine's events; a text in wParam or lParam is a new std::string the
// receiving window deletes.
enum TRTCMessage : UINT {
    WM_USER_TRTC_ENTER_ROOM = 1025,
    WM_USER_TRTC_EXIT_ROOM = 1026,
    WM_USER_TRTC_ERROR = 1029,
    WM_USER_TRTC_DEVICE_CHANGE = 1031,
    WM_USER_TRTC_CONNECTION_LOST = 1037,
    WM_USER_TRTC_TRY_RECONNECT = 1038,
    WM_USER_TRTC_CONNECTION_RECOVERY = 1039,
    WM_USER_TRTC_USER_AUDIO = 1073,
    WM_USER_TRTC_USER_SUBSTREAM = 1074,
    WM_USER_TRTC_USER_VIDEO = 1075,
    WM_USER_TRTC_SCREEN_STARTED = 1076,
    WM_USER_TRTC_SCREEN_STOPPED = 1077,
    WM_USER_TRTC_NETWORK_QUALITY = 1084,
    WM_USER_TRTC_FIRST_VIDEO_FRAME = 1085,
    WM_USER_TRTC_FIRST_LOCAL_VIDEO = 1087,
    WM_USER_TRTC_FIRST_LOCAL_AUDIO = 1088,
    WM_USER_TRTC_SCREEN_COVERED = 1094,
};

class TRTCCloudCore : public trtc::ITRTCCloudCallback, public trtc::ITRTCLogCallback
{
public:
    static TRTCCloudCore *instance();
    static void destroyInstance();

    void init();
    void uninit();
    void stopMedia();
    trtc::ITRTCCloud *cloud() const { return m_cloud; }

    void registerMessage(UINT id, HWND window);
    void unregisterWindow(HWND window);

    const std::vector<MediaDeviceInfo> &cameraDevices();
    const std::vector<MediaDeviceInfo> &micDevices();
    const std::vector<MediaDeviceInfo> &speakerDevices();
    void selectCamera(const CString &name);
    void selectMic(const CString &name);
    // selectMic under the name the publish-mode teacher window calls it by.
    void selectMicrophone(const CString &name) { selectMic(name); }
    void selectSpeaker(const CString &name);
    void setMicVolume(std::uint32_t volume);
    std::uint32_t micVolume();
    std::uint32_t speakerVolume();
    void setSpeakerVolume(std::uint32_t volume);
    // The playout volume: setSpeakerVolume under the name the publish-mode teacher window calls it by.
    void setPlayoutVolume(std::uint32_t volume) { setSpeakerVolume(volume); }

    void startLocalPreview(TXView window);
    void stopLocalPreview();
    void startRemoteView(std::uint32_t userId, TRTCVideoStreamType type, TXView window);
    void updateRemoteView(std::uint32_t userId, TRTCVideoStreamType type, TXView window);
    void stopRemoteView(std::uint32_t userId, TRTCVideoStreamType type);
    // The SDK's sources with 120 x 70 thumbnails and 20 x 20 icons; the caller releases the list
    // (null without a cloud).
    trtc::ITRTCScreenCaptureSourceList *screenCaptureSources();
    void selectScreenCaptureTarget(const TRTCScreenCaptureSourceInfo &source, const RECT &rect, bool captureMouse,
                                   bool highlight);
    void startScreenCapture(TXView window, TRTCVideoStreamType type, TRTCVideoEncParam *param);
    void stopScreenCapture();

    // SDK events.
    void onError(TXLiteAVError code, const char *message, void *extra) override;
    void onWarning(TXLiteAVWarning code, const char *message, void *extra) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId, TRTCVideoStreamType type, int width, int height) override;
    void onSendFirstLocalVideoFrame(TRTCVideoStreamType type) override;
    void onSendFirstLocalAudioFrame() override;
    void onNetworkQuality(TRTCQualityInfo local, TRTCQualityInfo *remotes, std::uint32_t count) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state) override;
    void onScreenCaptureStarted() override;
    void onScreenCaptureStoped(int reason) override;
    void onScreenCaptureCovered() override;
    // The SDK writes its own files; its lines are not kept here.
    void onLog(const char *, int, const char *) override {}

    ~TRTCCloudCore() override;

private:
    TRTCCloudCore();
    const std::vector<MediaDeviceInfo> &deviceList(TRTCDeviceType type);
    void selectDevice(TRTCDeviceType type, const CString &name);
    // Posts to every window registered for `id`; `text` makes one new copy per message, carried
    // in wParam (or lParam when textInLParam).
    void post(UINT id, WPARAM wParam, LPARAM lParam, const char *text = nullptr, bool textInLParam = false,
              UINT registeredId = 0);

    trtc::ITRTCCloud *m_cloud = nullptr;
    trtc::ITXDeviceManager *m_devices = nullptr;
    std::vector<MediaDeviceInfo> m_lists[3]; // by TRTCDeviceType
    std::mutex m_registryLock;
    std::multimap<UINT, HWND> m_registry;
};

// The engine's encoder parameters of the context's settings (camera, publish mode or share).
TRTCVideoEncParam encoderParam(const VideoEncodeSettings &settings);

// The SDK's view of a window of this process: the native window under its handle (made native on
// first use), since the SDK draws into that and knows nothing of window handles. Null for no window.
TXView sdkView(HWND window);

} // namespace tessaly
