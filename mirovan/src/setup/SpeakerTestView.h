#pragma once
// The speaker section of the audio page: the speaker list, the system volume slider (mirroring
// outside changes every 500 ms) and the test sound with its button animation. As long as it
// exists it undoes any mute of the speaker or of the application's sound.
#include "setup/QDeviceTestBase.h"

class QLabel;
class QPushButton;
class QSlider;

class SpeakerTestView : public QDeviceTestBase
{
    Q_OBJECT
public:
    explicit SpeakerTestView(QWidget *parent = nullptr);
    ~SpeakerTestView() override;

    QSlider *volumeSlider() const { return m_slider; }
    QPushButton *playButton() const { return m_play; }
    QFrame *volumeFrame() const { return m_volumeFrame; }
    bool isPlaying() const { return playing; }
    void startSpeakerTest();
    void stopSpeakerTest();
    void setPlayButtonFrame(int frame);

public slots:
    void initView() override;
    void initData() override;
    void restartDeviceTest() override;
    void onDeviceStateChanged(StreamDeviceType deviceType, QString deviceId, StreamDeviceWorkingState state) override;
    void slot_deviceSelectChanged(QString id) override;
    void slot_speakerVolumeChanged(int volume);
    void slot_speakerClick();
    void onSpeakerMuteChanged(bool muted);
    void onApplicationMuteChanged(bool muted);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int volumeTimerId = 0;
    int playTimerId = 0;
    bool playing = false;
    QSlider *m_slider = nullptr;
    QPushButton *m_play = nullptr;
    QLabel *spacerLabel = nullptr;
    QLabel *hearHintLabel = nullptr;
    QFrame *m_volumeFrame = nullptr;
};
