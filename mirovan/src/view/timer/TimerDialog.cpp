/*
 * Counts down by reading the digits, taking one off and writing them back once a second, with
 * state_ beside them to tell stopped, running and paused apart. initFrame() has to run before
 * start(), and a derived dialog calls buildClock() from its initContent() and lays out the row
 * itself. At zero onTimeOut() stops the clock, leaves the restart button and loads the sound,
 * which slot_play() starts. Digits and buttons are checked for null because they exist only once a
 * derived dialog has made them.
 */
#include "view/timer/TimerDialog.h"

#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/timer/TimerSpinBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TimerDialog::TimerDialog(QWidget *parent) : BaseDragFrame(parent) { }

TimerDialog::~TimerDialog()
{
    if (tick_)
        tick_->stop();
}

void TimerDialog::initFrame()
{
    // The frame calls initContent() in here, so the clock is built before tick_ exists and start()
    // would still refuse.
    BaseDragFrame::initFrame();
    tick_ = new QTimer(this);
    tick_->setTimerType(Qt::PreciseTimer);
    connect(tick_, &QTimer::timeout, this, &TimerDialog::onTimeOut);
}

void TimerDialog::initContent(QWidget *) { }

void TimerDialog::buildClock(QWidget *content, int dragBarHeight, const QString &dragBarStyle)
{
    dragBarHeight_ = dragBarHeight;
    if (QFrame *bar = dragBar()) {
        bar->setFixedHeight(dragBarHeight);
        bar->setStyleSheet(dragBarStyle);
    }
    if (QFrame *box = closeBox())
        box->setFixedSize(18, 18);
    // A child of the dialog, not of content, because resizeEvent() places it by hand over the drag
    // bar.
    caption_ = new QLabel(UISettings::instance()->getString(QStringLiteral("timerCaption")), this);
    caption_->setObjectName(QStringLiteral("timerCaption"));
    caption_->setAlignment(Qt::AlignCenter);
    colon_ = new QLabel(QStringLiteral(":"), content);
    colon_->setFixedSize(20, 50);
    colon_->setAlignment(Qt::AlignCenter);
    // Tens and units of the minutes, then of the seconds; these limits make 59:59 the highest time
    // the arrows can reach.
    static const int ranges[4] = {5, 9, 5, 9};
    for (int i = 0; i < 4; ++i) {
        digits_[i] = new TimerSpinBox(content);
        // Creates the label, without which setValue() and setDigitColor() do nothing.
        digits_[i]->initUi();
        digits_[i]->setRange(0, ranges[i]);
    }
    // The other digits stay at the 0 that initUi() gave them, which makes 05:00.
    digits_[1]->setValue(5);
    setDigitsColor(38, 38, 38, 255);

    // Has no parent yet; the derived dialog must add it to its own layout, which then owns it.
    digitRow_ = new QHBoxLayout;
    digitRow_->setContentsMargins(0, 0, 0, 0);
    digitRow_->setSpacing(0);
    digitRow_->addWidget(digits_[0]);
    digitRow_->addSpacing(5);
    digitRow_->addWidget(digits_[1]);
    auto *colonColumn = new QVBoxLayout;
    colonColumn->setContentsMargins(0, 0, 0, 0);
    colonColumn->addSpacing(6);
    colonColumn->addWidget(colon_);
    colonColumn->addStretch();
    digitRow_->addLayout(colonColumn);
    digitRow_->addWidget(digits_[2]);
    digitRow_->addSpacing(5);
    digitRow_->addWidget(digits_[3]);
}

void TimerDialog::setIndex(int index)
{
    if (index > 0)
        index_ = index;
}

int TimerDialog::totalSeconds() const
{
    // 12:34 gives 1 * 600 + 2 * 60 + 3 * 10 + 4 = 754.
    static const int weights[4] = {600, 60, 10, 1};
    int total = 0;
    for (int i = 0; i < 4; ++i)
        total += digits_[i] ? digits_[i]->value() * weights[i] : 0;
    return total;
}

void TimerDialog::showSeconds(int seconds)
{
    // Without the clamp 3600 would ask for a 6 in the first digit, whose range ends at 5, and
    // setValue() would leave the old digit standing.
    seconds = qBound(0, seconds, 3599);
    const int values[4] = {seconds / 600, seconds / 60 % 10, seconds % 60 / 10, seconds % 10};
    for (int i = 0; i < 4; ++i) {
        if (digits_[i])
            digits_[i]->setValue(values[i]);
    }
}

QString TimerDialog::shownText() const
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        text += QString::number(digits_[i] ? digits_[i]->value() : 0);
        if (i == 1)
            text += QLatin1Char(':');
    }
    return text;
}

bool TimerDialog::start()
{
    if (totalSeconds() < 1 || !tick_)
        return false;
    // Begins a full new second, so the part of a second that had passed before a pause is not
    // carried over.
    tick_->start(1000);
    state_ = Running;
    return true;
}

void TimerDialog::pause()
{
    if (tick_)
        tick_->stop();
    state_ = Paused;
}

void TimerDialog::stop()
{
    if (tick_)
        tick_->stop();
    state_ = Stopped;
}

void TimerDialog::reset()
{
    stop();
    showSeconds(300);
    setDigitsColor(38, 38, 38, 255);
}

void TimerDialog::closeTimer() { }

void TimerDialog::setDigitsColor(int r, int g, int b, int a)
{
    for (TimerSpinBox *digit : digits_) {
        if (digit)
            digit->setDigitColor(r, g, b, a);
    }
    if (colon_)
        colon_->setStyleSheet(QStringLiteral("QLabel{background:transparent;font-family:\"FZLTZHJW--GB1-0\";"
                                             "font-size:46px;color:rgba(%1,%2,%3,%4);}")
                                  .arg(r)
                                  .arg(g)
                                  .arg(b)
                                  .arg(a));
}

void TimerDialog::setArrowsVisible(bool visible)
{
    for (TimerSpinBox *digit : digits_) {
        if (digit)
            digit->setArrowsVisible(visible);
    }
}

void TimerDialog::onTimeOut()
{
    const int remaining = totalSeconds() - 1;
    showSeconds(remaining);
    // A count-down found at 00:00 ends too, rather than ticking on unseen with nothing left.
    if (remaining > 0)
        return;
    // A virtual call, so a derived dialog's own work on stopping is done at the end of the count
    // too.
    stop();
    setDigitsColor(247, 74, 74, 255);
    setCloseButtonVisible(true);
    for (QPushButton *button : {startButton_, pauseButton_, resetButton_}) {
        if (button)
            button->hide();
    }
    if (restartButton_)
        restartButton_->show();
    // Made at the first end and then kept, so the signal is connected once and one load does not
    // call the slot twice.
    if (!endSound_) {
        endSound_ = new QMediaPlayer(this);
        connect(endSound_, &QMediaPlayer::mediaStatusChanged, this, &TimerDialog::slot_play);
    }
    endSound_->setMedia(QUrl::fromLocalFile(getApplicationDirPath() + QStringLiteral("/timer_end.mp3")));
}

// setMedia() loads in the background, so playing waits for LoadedMedia; a file that cannot be
// loaded reports another status and the clock ends without sound.
void TimerDialog::slot_play(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadedMedia && endSound_)
        endSound_->play();
}

void TimerDialog::resizeEvent(QResizeEvent *event)
{
    BaseDragFrame::resizeEvent(event);
    // At a width of 206 with the default offsets, the 18-pixel box in a 36-pixel bar goes to x =
    // 206 - 18 - 14 = 174 and y = 9 + 4 = 13.
    if (QFrame *box = closeBox())
        box->move(width() - box->width() - 14, (dragBarHeight_ - box->height()) / 2 + closeDy_);
    if (caption_)
        caption_->move((width() - caption_->width()) / 2 + captionDx_,
                       (dragBarHeight_ - caption_->height()) / 2 + captionDy_);
}
