#pragma once
// The speaker pages of the step-by-step device test: the speaker choice with its test sound
// (started by a play button or at once) and a slider bound to the system volume, and the page of
// a missing or faulty speaker. During a remote check the slider drives the checked user's
// volume; on a client that an assistant drives, only the assistant moves it.
#include "view/device/DeviceTestStateView.h"

#include <QLabel>

class QSlider;
class QTimer;

// The play button of the speaker page: pressed once, it shows a looping level animation.
class SpeakerPlayButton : public QLabel
{
    Q_OBJECT
public:
    explicit SpeakerPlayButton(QWidget *parent = nullptr);
    void startPlaying();
    bool isPlaying() const { return playing; }
    int frame() const { return levelFrame; }

signals:
    void released();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void onTimeout();

private:
    void showPicture(const QString &path);

    bool playing = false;
    QTimer *animationTimer = nullptr;
    int levelFrame = 1;
};

class SpeakerTestNormalStateView : public DeviceTestNormalStateView
{
    Q_OBJECT
public:
    explicit SpeakerTestNormalStateView(StepDeviceTestDialog *owner);
    // Stops the volume timer and the test sound.
    ~SpeakerTestNormalStateView() override;

    void setupCoreView() override;
    void disableDeviceChoice() override;
    bool offerOtherDevice() override;
    QSlider *slider() const { return volumeSlider; }
    SpeakerPlayButton *button() const { return playButton; }

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onSpeakerChanged(QString speakerId);
    void onSpeakerVolumeChanged(int volume);
    void onDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state);
    void onVolumeChangedByRemote(QString speakerId, int volume);
    void onTestSpeaker();

private:
    // Moves the test sound to the speaker when it plays (or plays by itself).
    void followSound(const QString &speakerId);

    int volumeTimerId = -1;
    SpeakerPlayButton *playButton = nullptr;
    QSlider *volumeSlider = nullptr;
};

class SpeakerTestExceptionStateView : public DeviceTestExceptionStateView
{
    Q_OBJECT
public:
    using DeviceTestExceptionStateView::DeviceTestExceptionStateView;
    void setupCoreView() override;
};
