/*
 * Splits the job in two: one class implements the SDK's callback interface, and a small QObject
 * carries the signals. A user registers the handler with the SDK and connects to the object that
 * signalObject() returns. The signals carry plain values only, so nothing in them depends on
 * memory the SDK may take back.
 */
#pragma once
// The TRTC SDK's callbacks, taken on its threads: each is logged and, where the adapter needs it,
// re-emitted by the relay object, which lives on the GUI thread so its receivers run there.
#include "media/trtc/TRTCCloud.h"

#include <QObject>

#include <memory>

namespace recorder {

// Has no state or logic, just signals that the handler emits from whichever thread called it. With
// Qt's default connection type, an emit on a thread other than the receiver's is queued to the
// receiver's event loop.
class TRtcSignalObject : public QObject
{
    Q_OBJECT
signals:
    // Its argument type is the one here that Qt does not know by itself; the handler's constructor
    // registers it.
    void signal_onError(TXLiteAVError errCode);
    void signal_onEnterRoom(int result);
    void signal_onExitRoom(int reason);
    void signal_onConnectionLost();
    void signal_onTryToReconnect();
    void signal_onConnectionRecovery();
    void signal_onAudioDeviceCaptureVolumeChanged(unsigned int volume, bool muted);
    void signal_onAudioDevicePlayoutVolumeChanged(unsigned int volume, bool muted);
    void signal_onStartPublishCDNStream(int errCode);
    void signal_onStopPublishCDNStream(int errCode);
    void signal_onScreenCaptureStarted();
    void signal_onScreenCaptureStoped(int reason);
};

// The SDK is given a plain pointer to this object, so the owner must call removeCallback before
// freeing it.
class TRtcEngineEventHandler : public trtc::ITRTCCloudCallback
{
public:
    TRtcEngineEventHandler();
    ~TRtcEngineEventHandler() override;
    // The pointer is lent, not given: it is valid only while the handler lives.
    TRtcSignalObject *signalObject() const { return m_signals.get(); }

    void onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onFirstVideoFrame(const char *userId, TRTCVideoStreamType streamType, int width, int height) override;
    void onSendFirstLocalVideoFrame(TRTCVideoStreamType streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onMicDidReady() override;
    void onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state) override;
    void onAudioDeviceCaptureVolumeChanged(std::uint32_t volume, bool muted) override;
    void onAudioDevicePlayoutVolumeChanged(std::uint32_t volume, bool muted) override;
    void onScreenCaptureCovered() override;
    void onScreenCaptureStarted() override;
    void onScreenCapturePaused(int reason) override;
    void onScreenCaptureResumed(int reason) override;
    void onScreenCaptureStoped(int reason) override;
    void onStartPublishCDNStream(int errCode, const char *errMsg) override;
    void onStopPublishCDNStream(int errCode, const char *errMsg) override;

private:
    // Freed with the handler. Its destruction also ends every connection made to its signals.
    std::unique_ptr<TRtcSignalObject> m_signals;
};

} // namespace recorder
