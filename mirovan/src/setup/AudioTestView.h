#pragma once
// The audio page of the settings dialog: the microphone section above the speaker section.
// Showing and hiding the page starts and stops all of their work.
#include <QFrame>

class MicrophoneTestView;
class SpeakerTestView;

class AudioTestView : public QFrame
{
    Q_OBJECT
public:
    explicit AudioTestView(QWidget *parent = nullptr);
    ~AudioTestView() override;

    MicrophoneTestView *microphoneView() const { return m_microphone; }
    SpeakerTestView *speakerView() const { return m_speaker; }
    void reloadSections();

private:
    SpeakerTestView *m_speaker = nullptr;
    MicrophoneTestView *m_microphone = nullptr;
};
