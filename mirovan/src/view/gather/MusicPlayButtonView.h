#pragma once
// The gather view's round play and pause button with its rotating ring; a left press toggles.
#include <QFrame>

class CircleWidget;
class QLabel;

class MusicPlayButtonView : public QFrame
{
    Q_OBJECT
public:
    explicit MusicPlayButtonView(QWidget *parent = nullptr);

    void setupUI();
    void updatePlayState(bool playing);
    bool isPlaying() const { return playing_; }
    CircleWidget *ring() const { return ring_; }

signals:
    void signal_gather_playStateChanged(bool play);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int buttonSize_ = 46;
    int radius_ = 23;
    int iconSize_ = 12;
    CircleWidget *ring_ = nullptr;
    QLabel *playPauseLabel_ = nullptr;
    bool playing_ = false;
};
