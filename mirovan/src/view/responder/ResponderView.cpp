/*
 * Drives the question dialog between two states. A click on the button starts the timer, enters
 * the running state and signals the start; then either a student's name or the timer ends the
 * question, and both ways pass through showResult(), which returns to idle and offers the button
 * again. initContent() has to run before a click, a name or a time-out is handled, because it
 * creates the labels and the button that these use unchecked.
 */
#include "view/responder/ResponderView.h"

#include "utils/uisettings/UISettings.h"

#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

const char kLabelStyle[] = "QLabel{background:transparent;color:#52606e;font-size:14px;}";
const char kButtonStyle[] =
    "QPushButton{background-color:#5fa2ee;border-radius:6px;color:white;font-size:14px;}"
    "QPushButton:hover{background-color:#84beff;}QPushButton:pressed{background-color:#5088c8;}";

} // namespace

ResponderView::ResponderView(QWidget *parent) : BaseDragFrame(parent)
{
    // Set in the constructor so that the values stand before initFrame() is called.
    frameWidth_ = 300;
    frameHeight_ = 200;
    showCloseButton_ = true;
}

ResponderView::~ResponderView()
{
    qDebug() << "life-cycle:ResponderView::~ResponderView";
}

void ResponderView::initContent(QWidget *content)
{
    // The bar and the close box may each be null, and then only their styling is skipped.
    if (QFrame *bar = dragBar()) {
        bar->setFixedHeight(50);
        bar->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;"
                                          "border-bottom:1px solid rgb(237,237,237);margin-left:10px;margin-right:10px;}"));
    }
    if (QFrame *box = closeBox()) {
        box->setFixedSize(20, 20);
        box->setStyleSheet(QStringLiteral("QFrame{background:transparent;}"));
    }
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(text("responder"), content);
    title_->setObjectName(QStringLiteral("responderTitle"));
    // The text takes its seconds from the constant that also sets the timer, so the two cannot
    // disagree.
    hint_ = new QLabel(text("responderinithint").arg(kDurationSeconds), content);
    hint_->setObjectName(QStringLiteral("responderHint"));
    title_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_->setFixedHeight(50);
    // The title keeps its 50 pixels, so the hint takes the height left over.
    hint_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QLabel *label : {title_, hint_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QLatin1String(kLabelStyle));
        layout->addWidget(label);
    }
    layout->addSpacing(10);
    option_ = new QPushButton(text("timerStartButton"), content);
    option_->setObjectName(QStringLiteral("responderbtn"));
    option_->setFixedSize(180, 32);
    option_->setStyleSheet(QLatin1String(kButtonStyle));
    option_->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(option_);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(18);
    connect(option_, &QPushButton::clicked, this, &ResponderView::slot_onClickOptBtn);
}

QString ResponderView::title() const
{
    // Empty until initContent() has created the label.
    return title_ ? title_->text() : QString();
}

QString ResponderView::hint() const
{
    return hint_ ? hint_->text() : QString();
}

void ResponderView::slot_onClickOptBtn(bool)
{
    // The button is hidden while a question runs, but the slot is public, so a direct call must
    // not restart the clock.
    if (state_ == Responser_Process) {
        qDebug() << "ResponderView::slot_onClickOptBtn:already in process";
        return;
    }
    title_->setText(text("responderprocesstitle"));
    option_->hide();
    hint_->setText(text("responderprocesshint"));
    setCloseButtonVisible(false);
    startTime_ = QDateTime::currentMSecsSinceEpoch();
    // An id of 0 means no timer, which keeps a second one from starting. The interval is 10 * 1000
    // ms; a coarse timer may be about 5% off, so roughly 9.5 to 10.5 seconds.
    if (questionTimerId_ == 0)
        questionTimerId_ = startTimer(kDurationSeconds * 1000, Qt::CoarseTimer);
    state_ = Responser_Process;
    // Emitted last, because directly connected slots run inside the emit and should find the state
    // and start time already set.
    emit signal_startResponder();
}

void ResponderView::showResult(const QString &hint)
{
    title_->setText(text("responderresulttitle"));
    option_->setText(text("responderrestarthint"));
    option_->show();
    hint_->setText(hint);
    setCloseButtonVisible(true);
    // Zero marks that no question runs, so whoever needs the answering time must read it before
    // the result is shown.
    startTime_ = 0;
    state_ = Idle;
}

void ResponderView::dealResponderTimeOut()
{
    qDebug() << "ResponderView::timerEvent:responder time out";
    // The dialog is idle again before the signal goes out, so a handler may start the next
    // question.
    showResult(text("respondernoackhint"));
    emit signal_responderTimeOut();
}

void ResponderView::firstStudentAck(const QString &username)
{
    // An empty name leaves the question running until a later name or the time-out.
    if (username.isEmpty() || state_ != Responser_Process) {
        qDebug() << "ResponderView::firstStudentAck:responder state is not Responser_Process";
        return;
    }
    // A timer left running would cut the next question short: with an answer after 3 s and a
    // restart at 5 s, it would fire 5 s into the new question.
    if (questionTimerId_ != 0) {
        killTimer(questionTimerId_);
        questionTimerId_ = 0;
    }
    // Long names are cut with an ellipsis to 120 pixels, measured in the hint's font.
    const QString name = QFontMetrics(hint_->font()).elidedText(username, Qt::ElideRight, 120);
    showResult(text("responderresulthint").arg(name));
}

void ResponderView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == questionTimerId_) {
        // startTimer() repeats until killed, so it is stopped on its first tick to act as a single
        // shot.
        killTimer(questionTimerId_);
        questionTimerId_ = 0;
        if (state_ == Responser_Process)
            dealResponderTimeOut();
        else
            qDebug() << "ResponderView::timerEvent:responder is not in process";
    }
    // The base class gets each timer event, since other ids may belong to it.
    BaseDragFrame::timerEvent(event);
}
