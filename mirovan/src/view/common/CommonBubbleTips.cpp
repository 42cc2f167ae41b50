/*
 * Each call makes a bubble of its own: showBubble creates it, builds its widgets, fits the width
 * to the text, places it near a global point and starts the timer that destroys it. The build has
 * to come before the text is set and measured, since both go through the label it creates.
 */
#include "view/common/CommonBubbleTips.h"

#include "view/MainWindow.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kHeight = 51;
const int kBelowPoint = 17;

} // namespace

CommonBubbleTips::CommonBubbleTips(QWidget *parent)
    : QWidget(parent)
{
}

void CommonBubbleTips::setupUi()
{
    // A second build would stack another frame and label on the first pair.
    if (setupDone_)
        return;
    setupDone_ = true;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TranslucentBackground);

    background_ = new QFrame(this);
    background_->setStyleSheet(QStringLiteral("QFrame{background-color:#454961; border-radius:6px}"));
    background_->show();
    auto *layout = new QVBoxLayout(background_);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(background_);
    label_->setObjectName(QStringLiteral("LabelBubble"));
    // Shown literally: a text with "<" in it must not be guessed to be markup.
    label_->setTextFormat(Qt::PlainText);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
    label_->setAlignment(Qt::AlignCenter);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(label_);
    hide();
}

void CommonBubbleTips::setText(const QString &text)
{
    text_ = text;
    label_->setText(text);
}

void CommonBubbleTips::showBubble(const QString &text, const QPoint &globalPoint, int flags, int durationMs)
{
    auto *bubble = new CommonBubbleTips(MainWindow::instance());
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->setupUi();
    bubble->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    bubble->setAttribute(Qt::WA_ShowWithoutActivating);
    bubble->flags_ = flags;
    bubble->setText(text);

    const int width = bubble->label_->fontMetrics().horizontalAdvance(text);
    QPoint point = globalPoint;
    // With x 500 and a text 120 wide, the bubble starts at 380 and so ends at 500.
    if (flags & kEndAtPoint)
        point.rx() -= width;
    bubble->setGeometry(QRect(bubble->mapFromGlobal(point) + QPoint(0, kBelowPoint), QSize(width, kHeight)));
    bubble->show();

    // The bubble is the timer's context, so if it is destroyed earlier, for example with the main
    // window, the call is dropped and never touches a dead pointer.
    QTimer::singleShot(durationMs, durationMs >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, bubble, [bubble] {
        bubble->close();
        bubble->deleteLater();
    });
}

void CommonBubbleTips::showEvent(QShowEvent *event)
{
    // The frame is in no layout of the bubble, so it is fitted by hand once the final size is
    // known.
    background_->setGeometry(rect());
    QWidget::showEvent(event);
}

void CommonBubbleTips::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Deleted when its time is up, hidden or not.
    hide();
}
