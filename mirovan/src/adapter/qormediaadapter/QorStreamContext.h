#pragma once
// The common base of the maker's media SDK engines (RTC and live mode): device lists, speaker
// selection and volumes, the speaker test, the media-room state with its volume and QoS ticks,
// and the relay of the SDK's device notices.
#include "adapter/streamcontext/StreamContext.h"

#include <media/qormedia/QorMediaSdk.h>

#include <QHash>
#include <QSize>
#include <QString>

#include <memory>

class QFrame;
class RtcDeviceStateCallback;

class QorStreamContext : public StreamContext, public QorMediaSdk::ICaptureCallback
{
    Q_OBJECT
public:
    QorStreamContext();
    ~QorStreamContext() override;

    // The SDK volume 0..100 as a level 0..8.
    static StreamVolumeLevel volumeLevelOf(int volume);

    void stopTestSpeaker();

    void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int value, void *data, void *user) override;

signals:
    // Emitted by the device state callback on the SDK's thread: 1 added, -1 removed.
    void signal_cameraDeviceChanged(int id);
    void signal_microphoneDeviceChanged(int id);
    void signal_speakerDeviceChanged(int id);
    void signal_speakerTestPlayOver();
    void signal_volumeChanged(int val);

public slots:
    void onEnterRoom(QString roomId);
    void onLeftRoom(QString roomId);
    void onCameraDeviceChanged(int id);
    void onMicrophoneDeviceChanged(int id);
    void onSpeakerDeviceChanged(int id);
    void onSpeakerTestPlayOver();
    void onDeviceError(int code, QString msg);

protected:
    // Both modes measure every volume, the system's too, and can test the speaker.
    bool _enableAudioVolumeIndication(bool) override { return true; }
    bool _supportsSystemVolume() override { return true; }
    bool _supportsSystemVolumePolling() override { return true; }
    bool _canTestSpeaker() override { return true; }
    void _uninitialize() override;
    QHash<QString, QString> _getCameraDevices() override;
    QHash<QString, QString> _getMicDevices() override;
    QHash<QString, QString> _getAudioPlayerDevices() override;
    void _setPlayVolume(int volume) override;
    bool _isStreamTypeSupported(int streamType) override;
    void _refreshDevices() override;
    QStringList _getStreamCDNs() override;
    int _getSystemVolume() override;
    void _setSystemVolume(int volume) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &speakerId) override;
    QString _getDefaultSpeaker() override;
    bool _isSpeakerMute() override;
    void _setSpeakerMute(bool mute) override;
    bool _isApplicationMute() override;
    void _setApplicationMute(bool mute) override;

    // The input-device test. While camera (the camera capture) exists it shows the test preview,
    // restarting the camera once after a device change; otherwise the test capture (testCapture()
    // makes it where runningTest is null) runs the chosen devices without sending, encoding
    // testSize when there is a preview, or a running test stops when nothing is chosen.
    template <class Camera, class MakeTest>
    void runInputDeviceTest(Camera *camera, Camera *runningTest, MakeTest testCapture, const QString &microphoneId,
                            const QString &cameraId, QFrame *preview, const QSize &testSize);

    virtual void updateVolumeIndication() = 0;
    virtual void updateStreamQos() = 0;

    void timerEvent(QTimerEvent *event) override;

    bool isInRoom() const { return m_inRoom; }

    QorMediaSdk::IRtcCapture *m_speakerTestCapture = nullptr;
    int m_testOverlayId = 0;
    QString m_currentSpeaker;
    QString m_defaultSpeaker;
    int m_playVolume = 100;
    int m_pendingSpeakerVolume = 0;
    QString m_roomId;
    int m_qosTimer = -1;
    int m_volumeTimer = -1;
    QHash<QString, QString> m_cameras;
    QHash<QString, QString> m_microphones;
    QHash<QString, QString> m_speakers;
    std::unique_ptr<RtcDeviceStateCallback> m_deviceStateCallback;
    bool m_inRoom = false;

private:
    bool m_deviceCallbackInstalled = false;

    void enumerateAll();
    QHash<QString, QString> enumerate(StreamDeviceType kind);
    void applyDeviceChange(StreamDeviceType kind, QHash<QString, QString> &cache, int id);
    void stopTimers();
    void unregisterDeviceCallback();
};

template <class Camera, class MakeTest>
void QorStreamContext::runInputDeviceTest(Camera *camera, Camera *runningTest, MakeTest testCapture,
                                          const QString &microphoneId, const QString &cameraId, QFrame *preview,
                                          const QSize &testSize)
{
    if (camera) {
        camera->setTestPreviewFrame(preview);
        if (!cameraId.isEmpty() && m_devicesNeedRetest) {
            m_devicesNeedRetest = false;
            camera->restartCamera();
        }
        return;
    }
    if (microphoneId.isEmpty() && cameraId.isEmpty()) {
        if (runningTest)
            runningTest->stop();
        return;
    }
    Camera *test = testCapture();
    test->setDeviceId(cameraId, microphoneId);
    if (preview) {
        test->setPreviewFrame(preview);
        test->setEncodedResolution(testSize);
    }
    test->enableVideo(!cameraId.isEmpty());
    test->enableAudio(!microphoneId.isEmpty());
    test->enableSendStream(false);
    test->start();
}
