#pragma once
// The audio page of the settings dialog, in its least form: the microphone list with its level
// bars and the speaker list; a choice goes to the class's device controller. The level is read
// while the page is shown.
#include <QFrame>

class VolumeIndication;
class qSetupCombobox;

class AudioTestView : public QFrame
{
    Q_OBJECT
public:
    explicit AudioTestView(QWidget *parent = nullptr);

    qSetupCombobox *microphoneList() const { return m_microphones; }
    qSetupCombobox *speakerList() const { return m_speakers; }
    VolumeIndication *levelBars() const { return m_level; }
    // Fills both lists from the device controller and selects its current devices.
    void initData();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    qSetupCombobox *m_microphones = nullptr;
    qSetupCombobox *m_speakers = nullptr;
    VolumeIndication *m_level = nullptr;
    int m_levelTimer = 0;
};
