#pragma once
// The live mode of the maker's media SDK: every local stream is pushed to a URL under the
// "streamServerUrl" server, every remote stream is pulled from its URL, and a teacher can push a
// mixed stream composed in the client. A second instance serves a ZEGO class as its RTMP player
// context.
#include "adapter/qormediaadapter/QorStreamContext.h"

#include <array>

class KmCameraCaptureAdapter;
class KmCaptureAdapter;
class KmMediaCallback;
class KmMixStreamProvider;
class KmPlayerAdapter;
class KmScreenCaptureAdapter;

class KmStreamContext : public QorStreamContext
{
    Q_OBJECT
public:
    static constexpr int kMaxPlayers = 32;

    KmStreamContext();
    ~KmStreamContext() override;

    // Makes the live mode current (the context manager's call).
    static void initialize();
    // A separate context that only plays the main RTMP stream next to a ZEGO context.
    static bool initializeAsRtmpContext();
    static void uninitializeRtmpContext();

    // The stream URL of a user's stream: "streamServerUrl", "/", user id, "_", stream type.
    static QString streamUrlOf(const QString &userId, int streamType);
    // Quality grades of the QoS tick.
    static int downQualityLevel(qint64 bufferingEvents);
    static int upQualityLevel(int targetBitrate, int sentBitrate);

    void onPlayerAdapterDestroyed(int index);
    void onCaptureAdapterDestroyed(KmCaptureAdapter *adapter);
    KmCameraCaptureAdapter *testCameraCaptureAdapter();

    KmScreenCaptureAdapter *mixCapture() const { return m_mixCapture; }
    KmMixStreamProvider *mixProvider() const { return m_mixProvider; }
    KmMediaCallback *cameraFrameCallback() const { return m_cameraFrameCallback; }
    KmMediaCallback *screenFrameCallback() const { return m_screenFrameCallback; }

public slots:
    void onVideoDataOutput(int width, int height);
    void onScreenDataOutput(int widht, int height);

protected:
    void _uninitialize() override;
    bool _updateConfig(const QString &configJson) override;
    QString _makeStreamId(const QString &userId, int streamType) override;
    QString _makeStreamUrl(const QString &userId, int streamType) override;
    PlayerAdapter *_createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview) override;
    int _getCaptureSoundLevel() override;
    bool _isMicrophoneMute() override;
    void _setMicrophoneMute(bool mute) override;
    int _isLocalStream(const QString &streamUrl) override;
    bool _restoresCaptureOnCameraRemoved() override { return true; }
    bool _mixStream(const MixStreamConfig &config) override;

    void updateVolumeIndication() override;
    void updateStreamQos() override;
    void timerEvent(QTimerEvent *event) override;

private:
    // The first of camera, screen and test capture that has a microphone.
    KmCaptureAdapter *microphoneCapture() const;
    void deleteOwnedObjects();
    bool startMix(const MixStreamConfig &config);
    void stopMix(const MixStreamConfig &config);

    std::array<KmPlayerAdapter *, kMaxPlayers> m_players{};
    KmCameraCaptureAdapter *m_cameraCapture = nullptr;
    KmScreenCaptureAdapter *m_screenCapture = nullptr;
    KmCameraCaptureAdapter *m_testCameraCapture = nullptr;
    KmScreenCaptureAdapter *m_mixCapture = nullptr;
    KmMixStreamProvider *m_mixProvider = nullptr;
    bool m_separateRtmpContext = false;
    KmMediaCallback *m_cameraFrameCallback = nullptr;
    KmMediaCallback *m_screenFrameCallback = nullptr;
};
