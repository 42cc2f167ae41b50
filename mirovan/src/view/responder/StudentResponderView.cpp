/*
 * Shows a full-size overlay whose single button first serves as the count-down picture and then as
 * the answer button. One state number from 0 to 4 picks the picture, the hover picture and whether
 * the button can be clicked. initUi must run first, because it creates the button that the state
 * changes act on. Two timers then run side by side: one steps the state each second, the other
 * closes the overlay when the time is up. Closing also deletes the object.
 */
#include "view/responder/StudentResponderView.h"

#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

StudentResponderView::StudentResponderView(QWidget *parent) : QWidget(parent)
{
    const QString dir = QStringLiteral(":/icon/images/responder/");
    // The order is the state order: setViewState uses the state as the index into this list.
    for (const char *name : {"responder_3.png", "responder_2.png", "responder_1.png", "responder_answer.png",
                             "responder_anwser_disable.png"})
        normalImages_ << dir + QLatin1String(name);
    hoverImages_ = normalImages_;
    // Only state 3 can be clicked, so only its hover picture differs from the normal one.
    hoverImages_[3] = dir + QStringLiteral("responder_answer_hover.png");
}

void StudentResponderView::initUi()
{
    // A window of its own over the classroom window: as a child widget it lay below the native
    // whiteboard and seat windows, unseen and out of the pointer's reach.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // closeView thereby ends the object's life; its owner needs a guarded pointer to notice.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // The size is read once here and fixed.
    if (QWidget *parent = parentWidget())
        setFixedSize(parent->size());
    setObjectName(QStringLiteral("StudentResponderView"));
    setStyleSheet(QStringLiteral("background-color:transparent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    answer_ = new QPushButton(this);
    answer_->setObjectName(QStringLiteral("responderAnswerButton"));
    answer_->setFixedSize(300, 260);
    layout->addWidget(answer_, 0, Qt::AlignCenter);
    // Has to follow the creation of the button, since setViewState ignores calls made while there
    // is none.
    setViewState(0);
    connect(answer_, &QPushButton::clicked, this, &StudentResponderView::slot_onClickAnswer);
}

void StudentResponderView::setViewState(int state)
{
    // Both lists hold five pictures, so a state outside 0 to 4 would index past their end.
    if (state < 0 || state > 4 || !answer_)
        return;
    viewState_ = state;
    answer_->setEnabled(state == 3);
    answer_->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;border-image:url(%1);}"
                                          "QPushButton:hover{border-image:url(%2);}")
                               .arg(normalImages_.at(state), hoverImages_.at(state)));
}

void StudentResponderView::startCountdown()
{
    step_ = 0;
    setViewState(0);
    // A count-down still running is stopped first; otherwise two timers would exist and only the
    // newer id would be known.
    if (countdownTimerId_ != 0)
        killTimer(countdownTimerId_);
    countdownTimerId_ = startTimer(1000, Qt::CoarseTimer);
    show();
    // The overlay is a top-level window, so it needs screen coordinates: the parent's top left
    // corner is mapped to global ones.
    move(parentWidget() ? parentWidget()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0));
}

// The time runs from the start of the count-down, not from the moment the button goes live: with
// 15 seconds, about 3 go to the count-down and 12 remain for answering.
void StudentResponderView::startAnswerTimer(int seconds)
{
    answerSeconds_ = seconds;
    if (answerTimerId_ == 0)
        answerTimerId_ = startTimer(seconds * 1000, Qt::CoarseTimer);
}

void StudentResponderView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == countdownTimerId_) {
        // Ticks 1 and 2 show states 1 and 2; tick 3 enables the button with state 3 and stops this
        // timer.
        ++step_;
        if (step_ >= 1 && step_ <= 3)
            setViewState(step_);
        if (step_ > 2) {
            killTimer(countdownTimerId_);
            countdownTimerId_ = 0;
        }
        return;
    }
    if (event->timerId() == answerTimerId_) {
        closeView();
        return;
    }
    QWidget::timerEvent(event);
}

void StudentResponderView::slot_onClickAnswer()
{
    if (viewState_ != 3)
        return;
    // The state changes before the signal goes out, so a second click fails the check above and
    // one question yields one signal.
    setViewState(4);
    emit signal_clickAnswer();
}

void StudentResponderView::closeView()
{
    for (int *id : {&countdownTimerId_, &answerTimerId_}) {
        if (*id != 0) {
            // Qt can reuse a killed timer's id, so each id is cleared at once; a later call then
            // cannot kill a timer it does not own.
            killTimer(*id);
            *id = 0;
        }
    }
    close();
}
