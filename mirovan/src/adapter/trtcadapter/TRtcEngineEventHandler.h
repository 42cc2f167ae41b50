#pragma once
// The TRTC callback receiver: on SDK threads it logs each callback of interest and re-emits it,
// with owned copies, through its relay object; on the main thread (called by the engine context)
// it keeps the tables that turn periodic statistics into availability edges, quality samples and
// stall samples.
#include "adapter/trtcadapter/TRtcSignalObject.h"

#include <media/trtc/TRTCCloud.h>

#include <QHash>
#include <QString>

#include <memory>

class TRtcEngineEventHandler : public trtc::ITRTCCloudCallback
{
public:
    // Stalls counted only within this window since the last report (ms): longer gaps are
    // interruptions, not stalls.
    static constexpr quint32 kMinStallMs = 200;
    static constexpr quint32 kMaxStallMs = 3 * 2000;

    TRtcEngineEventHandler();
    ~TRtcEngineEventHandler() override;

    TRtcSignalObject *signalObject() const { return m_relay.get(); }

    // ---- main thread ----
    void clearTables();
    void firstVideoFrame(const QString &userId, int streamType);
    void networkQuality(const TRtcUserValue &local, const QVector<TRtcUserValue> &remote);
    void statistics(const TRtcStatisticsCopy &statis);

    // ---- SDK threads ----
    void onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo) override;
    void onWarning(TXLiteAVWarning warningCode, const char *warningMsg, void *extraInfo) override;
    void onEnterRoom(int result) override;
    void onExitRoom(int reason) override;
    void onRemoteUserEnterRoom(const char *userId) override;
    void onRemoteUserLeaveRoom(const char *userId, int reason) override;
    void onUserVideoAvailable(const char *userId, bool available) override;
    void onUserSubStreamAvailable(const char *userId, bool available) override;
    void onUserAudioAvailable(const char *userId, bool available) override;
    void onFirstVideoFrame(const char *userId, TRTCVideoStreamType streamType, int width, int height) override;
    void onFirstAudioFrame(const char *userId) override;
    void onSendFirstLocalVideoFrame(TRTCVideoStreamType streamType) override;
    void onSendFirstLocalAudioFrame() override;
    void onNetworkQuality(TRTCQualityInfo localQuality, TRTCQualityInfo *remoteQuality,
                          std::uint32_t remoteQualityCount) override;
    void onStatistics(const TRTCStatistics &statis) override;
    void onConnectionLost() override;
    void onTryToReconnect() override;
    void onConnectionRecovery() override;
    void onCameraDidReady() override;
    void onMicDidReady() override;
    void onUserVoiceVolume(TRTCVolumeInfo *userVolumes, std::uint32_t userVolumesCount,
                           std::uint32_t totalVolume) override;
    void onDeviceChange(const char *deviceId, TRTCDeviceType type, TRTCDeviceState state) override;
    void onTestMicVolume(std::uint32_t volume) override;
    void onTestSpeakerVolume(std::uint32_t volume) override;
    void onAudioDeviceCaptureVolumeChanged(std::uint32_t volume, bool muted) override;
    void onAudioDevicePlayoutVolumeChanged(std::uint32_t volume, bool muted) override;
    void onScreenCaptureCovered() override;
    void onScreenCaptureStarted() override;
    void onScreenCapturePaused(int reason) override;
    void onScreenCaptureResumed(int reason) override;
    void onScreenCaptureStoped(int reason) override;

private:
    void setAvailability(const QString &key, const QString &userId, int kind, bool available);
    void reportStalls(const TRtcStreamStats &record, const QString &key);

    std::unique_ptr<TRtcSignalObject> m_relay;
    // main thread only
    QHash<QString, int> m_qualityByUser;
    QHash<QString, bool> m_videoByStream;
    QHash<QString, qint64> m_audioStallByStream;
    QHash<QString, qint64> m_videoStallByStream;
    // The statistics, microphone-test and speaker-test call counters are process-wide, shared by
    // every handler (TRtcEngineEventHandler.cpp).
};
