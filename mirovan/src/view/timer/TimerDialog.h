#pragma once
// The count-down clock of at most 59:59 shared by the teacher's and the students' timer dialogs.
// The four digits are the only store of the remaining time; a tick every second counts down and
// the end turns the digits red and plays "timer_end.mp3" from the application folder.
#include "view/common/basedragview/BaseDragFrame.h"

#include <QMediaPlayer>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class TimerSpinBox;

class TimerDialog : public BaseDragFrame
{
    Q_OBJECT
public:
    enum State { Stopped = 0, Running = 1, Paused = 2 };

    explicit TimerDialog(QWidget *parent = nullptr);
    ~TimerDialog() override;

    void initFrame() override;
    // Keeps the frame's demo content out; each dialog lays its clock into the content window here,
    // where the frame's initFrame hands it over.
    void initContent(QWidget *content) override;

    // Only positive indices are taken.
    void setIndex(int index);
    int index() const { return index_; }
    int state() const { return state_; }
    int totalSeconds() const;
    // Clamped to 0..3599 and shown as mm:ss.
    void showSeconds(int seconds);
    QString shownText() const;

    // False, changing nothing, below one second or before initFrame.
    virtual bool start();
    virtual void pause();
    virtual void stop();
    // Stops and shows 05:00 in the normal colour.
    virtual void reset();
    virtual void closeTimer();

    TimerSpinBox *digit(int position) const { return digits_[position]; }
    QMediaPlayer *endSoundPlayer() const { return endSound_; }

signals:
    void signal_peridNotify();

public slots:
    void onTimeOut();
    void slot_play(QMediaPlayer::MediaStatus status);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void setDigitsColor(int r, int g, int b, int a);
    void setArrowsVisible(bool visible);
    // Builds the caption, the colon and the four digits (arrows shown, opening at 05:00), and
    // gives the drag bar its height and look and the close box its 18 x 18.
    void buildClock(QWidget *content, int dragBarHeight, const QString &dragBarStyle);
    QHBoxLayout *digitRow() const { return digitRow_; }

    QLabel *caption_ = nullptr;
    QLabel *colon_ = nullptr;
    TimerSpinBox *digits_[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton *startButton_ = nullptr;
    QPushButton *pauseButton_ = nullptr;
    QPushButton *resetButton_ = nullptr;
    QPushButton *restartButton_ = nullptr;
    int captionDx_ = 0;
    int captionDy_ = 4;
    int closeDy_ = 4;
    int dragBarHeight_ = 36;

private:
    QTimer *tick_ = nullptr;
    QMediaPlayer *endSound_ = nullptr;
    QHBoxLayout *digitRow_ = nullptr;
    int index_ = 0;
    int state_ = Stopped;
};
