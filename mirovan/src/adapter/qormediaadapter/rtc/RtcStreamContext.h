#pragma once
// The engine context of the stream service "rtc": the maker's media SDK in its real-time mode,
// one SDK capture per local stream and one SDK player per remote stream.
#include "adapter/qormediaadapter/QorStreamContext.h"

#include <QSize>

#include <array>

class RtcCameraCaptureAdapter;
class RtcCaptureAdapter;
class RtcPlayerAdapter;
class RtcScreenCaptureAdapter;

class RtcStreamContext : public QorStreamContext
{
    Q_OBJECT
public:
    static constexpr int kMaxPlayers = 32;

    static void initialize(const QString &configJson);

    RtcStreamContext();
    ~RtcStreamContext() override;

    // Loss figure to quality: <= 0 gives 1, <= 3 gives 2, <= 9 gives 3, else 4.
    static StreamQuality qualityOfLoss(int loss);

    // Called on the SDK's threads; the figures are copied and applied on the main thread.
    void updatePublishQos(const QorMediaSdk::CaptureStatistics *stats, RtcCaptureAdapter *adapter);
    void updatePlayQos(const QorMediaSdk::PlayMediaStatistics *stats, RtcPlayerAdapter *player);
    void onPlayerAdapterDestroyed(int index);
    void onCaptureAdapterDestroyed(const RtcCaptureAdapter *adapter);
    RtcCameraCaptureAdapter *testCameraCaptureAdapter();

protected:
    void _uninitialize() override;
    bool _updateConfig(const QString &configJson) override;
    QString _makeStreamId(const QString &userId, int streamType) override;
    PlayerAdapter *_createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _setFixedCaptureResolution(int width, int height) override;
    void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) override;
    int _getCaptureSoundLevel() override;
    void _stopDeviceTest() override;
    bool _startEchoTest(bool start) override;
    bool _isMicrophoneMute() override;
    void _setMicrophoneMute(bool mute) override;
    int _isLocalStream(const QString &streamId) override;
    void _setVideoMirror(bool mirror, int mirrorMode) override;

    void updateVolumeIndication() override;
    void updateStreamQos() override;

private:
    void setLogFile();
    // The first capture (camera, screen, test camera) that publishes under a stream id.
    RtcCaptureAdapter *publishingCapture(bool withTestCamera) const;
    void applyPublishQos(RtcCaptureAdapter *adapter, const QorMediaSdk::CaptureStatistics &stats);
    void applyPlayQos(RtcPlayerAdapter *player, const QorMediaSdk::PlayMediaStatistics &stats);

    std::array<RtcPlayerAdapter *, kMaxPlayers> m_players{};
    RtcCameraCaptureAdapter *m_cameraCapture = nullptr;
    RtcScreenCaptureAdapter *m_screenCapture = nullptr;
    RtcCameraCaptureAdapter *m_testCameraCapture = nullptr;
    QString m_appId;
    QString m_userId;
    QSize m_fixedCaptureSize{0, 0};
};
