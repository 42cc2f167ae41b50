#pragma once
// The one-page device test: a choice per device kind (camera, microphone, speaker), the
// microphone's live level, a listen button that plays the test sound on the chosen speaker, the
// speaker volume and a re-check of the devices. Everything shown comes from the DeviceController
// given to it (which must outlive it); media work goes through StreamContext. While open it
// follows plugging, mutes, device errors and system mutes (which it lifts at once).
// Usage: construct, initView, exec.
#include "model/StreamTypes.h"

#include <QDialog>
#include <QPointer>

class BackgroundDialog;
class DeviceController;
class DeviceSelectWidget;
class QLabel;
class QMovie;
class QSlider;
class QVBoxLayout;
class VolumeIndication;

class DeviceTestDialog : public QDialog
{
    Q_OBJECT
public:
    DeviceTestDialog(DeviceController *controller, QWidget *parent);

    virtual void initView();
    // Builds the sections of the listed kinds ("camera", "microphone", "speaker").
    virtual void initDeviceViews(const QStringList &deviceKinds);
    // 0 without showing when there is no main window or another modal dialog is open.
    int exec() override;

    DeviceSelectWidget *cameraChoice() const { return cameraSelect; }
    DeviceSelectWidget *microphoneChoice() const { return microphoneSelect; }
    DeviceSelectWidget *speakerChoice() const { return speakerSelect; }
    VolumeIndication *levelBar() const { return volumeIndication; }
    QSlider *speakerVolume() const { return volumeSlider; }
    bool isListening() const { return listening; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void playSpeakerToListen();
    void onDeviceSelected();
    void onRecheckDevices();
    void onCameraChanged(QString cameraId);
    void onMicrophoneChanged(QString micId);
    void onSpeakerChanged(QString speakerId);
    void onSpeakerVolumeChanged(int volume);
    void onAudioMutedChanged(bool muted);
    void onVideoMutedChanged(bool muted);
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);
    void onStreamDeviceError(int errorCode, QString errorString);
    void onMicrophoneEnabled(bool enabled);
    void onCameraEnabled(bool enabled);
    void onSpeakerMuteChanged(bool muted);
    void onMicrophoneMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);

private:
    void updateBackgroundGeometry();
    void startDeviceTest();
    void updateDeviceViews();
    void loadOptions(DeviceSelectWidget *choice, int type, void (DeviceTestDialog::*chosen)(QString));
    void loadCameraOptions();
    void loadMicrophoneOptions();
    void loadSpeakerOptions();
    void updateCameraError();
    void updateMicrophoneError();
    void updateSpeakerError();
    // The slider shows the volume without writing it back.
    void showVolume(int volume);
    // The input test on the current devices of the used kinds (the camera given, when not empty).
    void testInputs(const QString &microphoneId, const QString &cameraId);
    QString usedMicrophone() const;
    QString usedCamera() const;

    BackgroundDialog *background = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QWidget *devicesWidget = nullptr;
    DeviceSelectWidget *cameraSelect = nullptr;
    DeviceSelectWidget *microphoneSelect = nullptr;
    DeviceSelectWidget *speakerSelect = nullptr;
    VolumeIndication *volumeIndication = nullptr;
    QSlider *volumeSlider = nullptr;
    QPointer<DeviceController> deviceController;
    int timerId = -1;
    bool listening = false;
    QLabel *listenIcon = nullptr;
    QMovie *speakerMovie = nullptr;
};
