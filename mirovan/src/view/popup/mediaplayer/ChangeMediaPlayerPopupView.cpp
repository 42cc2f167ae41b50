/*
 * Builds a frameless bubble with a text, a link and a close button, places it over a control and
 * hides it when its time is up. The texts have to be set before setup(), which measures them and
 * fixes the size that the placing relies on. Both show() overloads just move and raise the window;
 * making it visible is left to setVisible(). The close button, the link and the timer all end in
 * hide(), so the same bubble can be used again.
 */
#include "view/popup/mediaplayer/ChangeMediaPlayerPopupView.h"

#include <QDebug>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

// Starts with the right-tailed picture; the child widgets do not exist until setup() has run.
ChangeMediaPlayerPopupView::ChangeMediaPlayerPopupView(QWidget *parent)
    : QDialog(parent)
    , background_(QStringLiteral(":/bkg/images/mic_mute_popup_r.9.png"))
{
}

// Meant to run once, since every call creates another frame with its own label and buttons.
void ChangeMediaPlayerPopupView::setup()
{
    qDebug() << "ChangeMediaPlayerPopupView::setup";
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // close() would delete the bubble, which is why the handlers below call hide().
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("snappopupframe"));
    frame->setVisible(true);
    frame->setStyleSheet(QStringLiteral("#snappopupframe {background-color:transparent;}"));
    auto *layout = new QHBoxLayout(frame);

    auto *label = new QLabel(frame);
    label->setObjectName(QStringLiteral("changeMediaPlayerLabel"));
    // Shown literally: a text with "<" in it must not be guessed to be markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(labelText_);
    label->setStyleSheet(QStringLiteral(
        "QLabel{font-family:Microsoft YaHei;font-size:12px;color:#343434;background-color:transparent;}"));
    // The label is sized to its text and then pinned to that width, because the bubble's size is
    // computed from it below.
    label->adjustSize();
    label->setFixedWidth(label->width());

    auto *link = new QPushButton(frame);
    link->setObjectName(QStringLiteral("changeMediaPlayerLink"));
    link->setFocusPolicy(Qt::NoFocus);
    link->setText(linkText_);
    link->setStyleSheet(QStringLiteral(
        "QPushButton{font-family:Microsoft YaHei;font-size:12px;color:#5fa2ee;background-color:transparent;}"));
    // Cuts the button to the bare width of its text, without the padding a push button would
    // normally ask for.
    link->setFixedWidth(QFontMetrics(link->font()).horizontalAdvance(linkText_));
    connect(link, &QPushButton::clicked, this, &ChangeMediaPlayerPopupView::onChangeMediaPlayerBtnClicked);

    auto *close = new QPushButton(frame);
    close->setObjectName(QStringLiteral("changeMediaPlayerClose"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setFixedSize(10, 10);
    close->setStyleSheet(QStringLiteral("QPushButton{background-image:url(:/bkg/images/mic_mute_popup_btn_close.png);"
                                        "background-repeat: none;background-position: center;}"));
    connect(close, &QPushButton::clicked, this, &ChangeMediaPlayerPopupView::onCloseBtnClicked);

    // The extra 50 pixels are the margins and gaps set below: 20 + 15 at the sides, 5 before the
    // link and 10 before the close button. A label of 200 and a link of 24 give 200 + 24 + 10 + 50
    // = 284.
    const QSize bubble(label->width() + link->width() + close->width() + 50, 50);
    setFixedSize(bubble);
    frame->setFixedSize(bubble);

    layout->setContentsMargins(20, 5, 15, 10);
    layout->setSpacing(0);
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addSpacing(5);
    layout->addWidget(link, 0, Qt::AlignCenter);
    layout->addSpacing(10);
    layout->addWidget(close, 0, Qt::AlignCenter);
}

void ChangeMediaPlayerPopupView::show(const QWidget *controlWidget, bool resetTimer)
{
    // Without a control the position and a running timer stay as they are.
    if (!controlWidget)
        return;
    const QPoint global = controlWidget->mapToGlobal(QPoint(0, 0));
    // The tail near the bubble's right end points at the control's middle.
    int x = global.x() + controlWidget->width() / 2 - width() + 23;
    // The bubble overlaps the control by 5 pixels: with its height of 50 and a control at 300 it
    // spans 255 to 305.
    const int y = global.y() - height() + 5;
    // The bubble would start left of the screen coordinate 0, so it is hung to the right of the
    // control instead. For a control at 10, 40 wide, and a bubble of 284, x is 10 + 20 - 284 + 23
    // = -231 and becomes 33.
    if (x < 0) {
        x = global.x() + 23;
        // The switch goes one way: the left-tailed picture is loaded once and kept for later
        // calls.
        if (!leftTail_) {
            background_.load(QStringLiteral(":/bkg/images/mic_mute_popup_l.9.png"));
            leftTail_ = true;
        }
    }
    move(x, y);
    raise();
    if (resetTimer) {
        // The old timer must go first; once its id is overwritten nothing here could stop it.
        if (timerId_ != 0)
            killTimer(timerId_);
        timerId_ = startTimer(showInterval_, Qt::CoarseTimer);
    }
}

// Leaves the hide timer alone, so a running showing time simply goes on.
void ChangeMediaPlayerPopupView::show(QPoint pos)
{
    move(pos + QPoint(7, 7));
    raise();
}

void ChangeMediaPlayerPopupView::setShowInterval(int showInterval)
{
    // Takes effect when the timer is next started; one already running keeps its interval.
    showInterval_ = showInterval;
}

void ChangeMediaPlayerPopupView::setLabelText(QString labelText)
{
    labelText_ = labelText;
}

void ChangeMediaPlayerPopupView::setLinkText(QString linkText)
{
    linkText_ = linkText;
}

void ChangeMediaPlayerPopupView::onCloseBtnClicked()
{
    hide();
}

void ChangeMediaPlayerPopupView::onChangeMediaPlayerBtnClicked()
{
    // Hidden before the signal goes out, so directly connected receivers already find the bubble
    // gone.
    hide();
    emit signal_changeMediaPlayer();
}

void ChangeMediaPlayerPopupView::timerEvent(QTimerEvent *event)
{
    // Foreign timers go to the base class. The test for 0 keeps an event from matching when no
    // hide timer is running.
    if (event->timerId() != timerId_ || timerId_ == 0) {
        QDialog::timerEvent(event);
        return;
    }
    // Qt timers repeat, so it has to be stopped here or it would hide the bubble again at every
    // interval.
    killTimer(timerId_);
    timerId_ = 0;
    hide();
}

void ChangeMediaPlayerPopupView::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Drawn over the window's whole size; the frame and labels on top are transparent and let it
    // show through.
    background_.paint(painter, size(), "ChangeMediaPlayerPopupView::paintEvent:");
}
