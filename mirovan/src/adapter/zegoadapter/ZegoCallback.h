#pragma once
// The one object behind every ZEGO SDK callback interface the client uses. On the SDK's threads
// it reads its arguments, keeps the video-availability flags and stall starts per stream,
// grades quality and writes the QoS texts, and emits the relay's signals. Samples that need
// the device controller's mute flags are queued to the main thread, which owns those flags.
#include "adapter/zegoadapter/ZegoSignalObject.h"

#include <media/zego/ZegoAVKit.h>
#include <media/zego/ZegoMediaSideInfo.h>
#include <media/zego/ZegoMixStream.h>

#include <QMap>
#include <QMutex>

class ZegoCallback : public ZEGO::AV::IZegoLiveCallback2,
                     public ZEGO::AV::IZegoDeviceStateCallback,
                     public ZEGO::MIXSTREAM::IZegoMixStreamExCallback,
                     public ZEGO::MEDIASIDEINFO::IZegoMediaSideCallback,
                     public ZEGO::AV::IZegoLiveEventCallback
{
public:
    ZegoCallback();
    ~ZegoCallback() override;

    ZegoSignalObject *signalObject() const { return m_signals; }

    // Grade 1 to 4 from the round-trip time (ms) and the loss (1/255 units).
    static StreamQuality grade(int rtt, int lost);
    // The loss as a rounded percentage.
    static int lostRatePercent(int lost);
    // A side-information block: a 4-byte big-endian type, then UTF-8 text.
    static QString decodeSideInfo(const unsigned char *data, int length, unsigned int *type);

    // IZegoLiveCallback2
    void OnLoginChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) override;
    void OnLogoutChannel(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) override;
    void OnDisconnected(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode) override;
    void OnReconnected(const char *pszUserID, const char *pszChannelID) override;
    void OnPublishStateUpdate(unsigned int eState, const char *pszStreamID, int seq,
                              const ZEGO::AV::ZegoStreamInfo &info, int channelIndex) override;
    void OnPlayStateUpdate(const char *pszUserID, const char *pszChannelID, unsigned int uiErrorCode,
                           const char *pszStreamID) override;
    void OnPublishQualityUpdate(const char *pszStreamID, const ZEGO::AV::ZegoPublishQuality &quality, int seq,
                                int channelIndex) override;
    void OnPlayQualityUpdate(const char *pszStreamID, const ZEGO::AV::ZegoPlayQuality &quality) override;
    void OnVideoSizeChanged(const char *pStreamID, int width, int height) override;
    void OnRemoteCameraStatusUpdate(const char *pStreamID, int status, int reason) override;
    void OnRemoteMicStatusUpdate(const char *pStreamID, int status, int reason) override;
    void OnRecvRemoteAudioFirstFrame(const char *pStreamID) override;
    void OnRecvRemoteVideoFirstFrame(const char *pStreamID) override;
    void OnRenderRemoteVideoFirstFrame(const char *pStreamID) override;
    void OnCaptureVideoFirstFrame(int channelIndex) override;
    void OnCaptureAudioFirstFrame() override;
    void OnAVEngineStart() override;
    void OnAVEngineStop() override;
    void OnInitSDK(int nError) override;
    void OnRenderSnapshot(void *image, int channelIndex) override;

    // IZegoDeviceStateCallback
    void OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType deviceType, const ZEGO::AV::DeviceInfo &deviceInfo,
                                   ZEGO::AV::DeviceState state) override;
    void OnVideoDeviceStateChanged(const ZEGO::AV::DeviceInfo &deviceInfo, ZEGO::AV::DeviceState state) override;
    void OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType deviceType, const char *deviceId,
                              ZEGO::AV::VolumeType volumeType, unsigned int volume, bool mute) override;
    void OnDeviceError(const char *deviceName, int errorCode) override;

    // IZegoMixStreamExCallback
    void OnMixStreamEx(const ZEGO::MIXSTREAM::ZegoMixStreamResultEx &result, const char *mixStreamID,
                       int seq) override;

    // IZegoMediaSideCallback
    void onRecvMediaSideInfo(const char *pszStreamID, const unsigned char *buf, int dataLen) override;

    // IZegoLiveEventCallback
    void OnAVKitEvent(int event, ZEGO::AV::EventInfo *info) override;

private:
    void clearVideoAvailable();
    // A stall that ends: reported once when it lasted longer than thresholdMs.
    void endStall(QMap<QString, qint64> &starts, const QString &streamId, qint64 now, qint64 thresholdMs, bool audio);

    ZegoSignalObject *m_signals;
    QMutex m_mutex; // the three maps
    QMap<QString, bool> m_videoAvailable;
    QMap<QString, qint64> m_audioStallStarts;
    QMap<QString, qint64> m_videoStallStarts;
};
