#pragma once
// A panel that asks the user to speak and shows an animated sound wave while the microphone
// level is above zero, with a close button.
#include <QFrame>

class QLabel;
class QMovie;

class WavePanel : public QFrame
{
public:
    explicit WavePanel(QWidget *parent = nullptr);

    // Starts the wave for a positive level, stops it for zero; nothing while hidden.
    void setLevel(int level);
    bool isWaving() const;

private:
    void showSilent();

    QLabel *waveLabel = nullptr;
    QMovie *waveMovie = nullptr;
};

class MicIndicationView : public QFrame
{
    Q_OBJECT
public:
    explicit MicIndicationView(QWidget *parent = nullptr);

    WavePanel *wavePanel() const { return m_wave; }

signals:
    void signal_close();

public slots:
    void onMicVolumeChanged(int volumeLevel);
    void closeView();

private:
    WavePanel *m_wave = nullptr;
};
