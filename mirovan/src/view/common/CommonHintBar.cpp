/*
 * Builds a bar as wide as its parent and hides it when the countdown started on showing runs out,
 * or when the button is clicked. Both ways end in closeWidget, which also stops the timer, so the
 * timer id is nonzero only while a countdown runs. The bar is hidden and not deleted, so a later
 * show starts a new countdown.
 */
#include "view/common/CommonHintBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimerEvent>
#include <QToolButton>

namespace {

const int kBarHeight = 28;
const int kAutoHideMs = 2000;

} // namespace

CommonHintBar::CommonHintBar(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CommonHintBar"));
    resize(401, 157);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setWindowTitle(QCoreApplication::translate("CommonHintBar", "Form"));
    QMetaObject::connectSlotsByName(this);

    // The parent's width is read once, here; without a parent the width of 401 set above stays.
    resize(parent ? parent->width() : width(), kBarHeight);
    // Stays a child widget of its parent.
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("border:none;background-color: rgba(95,152,238, 153); color:black;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), QBrush(QColor(95, 152, 238)));
    setPalette(palette);
    setAutoFillBackground(true);

    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("asklabel"));
    // Shown literally: a text with "<" in it must not be guessed to be markup.
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    textLabel_->setFixedHeight(kBarHeight);
    textLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(textLabel_);

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("TIPCLOSE"));
    closeButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    closeButton_->setFixedSize(kBarHeight, kBarHeight);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setCursor(Qt::PointingHandCursor);
    connect(closeButton_, &QToolButton::clicked, this, &CommonHintBar::closeWidget);
    layout->addWidget(closeButton_);
}

void CommonHintBar::setText(const QString &text)
{
    textLabel_->setText(text);
}

QString CommonHintBar::text() const
{
    return textLabel_->text();
}

void CommonHintBar::closeWidget()
{
    hide();
    // The timer repeats until it is killed. Clearing the id as well is what lets the next show
    // start a new one.
    if (timerId_) {
        killTimer(timerId_);
        timerId_ = 0;
    }
}

void CommonHintBar::showEvent(QShowEvent *event)
{
    // A show event during a countdown does not extend it: the bar still hides two seconds after
    // the first one.
    if (!timerId_)
        timerId_ = startTimer(kAutoHideMs, Qt::CoarseTimer);
    QWidget::showEvent(event);
}

void CommonHintBar::timerEvent(QTimerEvent *event)
{
    if (timerId_ && event->timerId() == timerId_)
        closeWidget();
}
