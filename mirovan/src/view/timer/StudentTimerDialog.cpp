/*
 * Adapts the shared TimerDialog for students by setting a fixed frame size, a digit row without
 * arrows and its own starting position. initFrame() sets the size before handing over to the base
 * class, and showFrame() then places the window relative to the anchor, so the anchor must be set
 * before showFrame() is called.
 */
#include "view/timer/StudentTimerDialog.h"

#include "ClientContext.h"
#include "view/timer/TimerSpinBox.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StudentTimerDialog::StudentTimerDialog(QWidget *parent) : TimerDialog(parent)
{
    captionDx_ = 15;
    captionDy_ = 12;
    closeDy_ = 0;
}

StudentTimerDialog::~StudentTimerDialog()
{
    qDebug() << "life-cycle:StudentTimerDialog::~StudentTimerDialog";
}

void StudentTimerDialog::initFrame()
{
    frameWidth_ = 238;
    frameHeight_ = 134;
    showCloseButton_ = true;
    TimerDialog::initFrame();
    // Comes after the base initFrame() so that the button is hidden once the frame has been set
    // up.
    setCloseButtonVisible(false);
}

void StudentTimerDialog::initContent(QWidget *content)
{
    buildClock(content, 40, QStringLiteral("QFrame{background:transparent;border:none;}"));
    caption_->setFixedSize(90, 26);
    caption_->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-family:\"PingFangSCRegular\";font-size:20px;color:#262626;}"));
    setArrowsVisible(false);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(46);
    auto *row = digitRow();
    // One stretch before the digits and one after keep the row centred horizontally.
    row->insertStretch(0);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

void StudentTimerDialog::showFrame()
{
    const bool wasVisible = isVisible();
    // A dialog that is already visible, or has no anchor, is left to the base class; the corner
    // placement below applies only when a hidden one is shown.
    if (wasVisible || !anchorWidget()) {
        BaseDragFrame::showFrame();
        return;
    }
    show();
    ClientContext *context = ClientContext::instance();
    const int right = (context && context->getClassMode() == 3) ? 110 : 20;
    const QPoint corner = anchorWidget()->mapToGlobal(QPoint(anchorWidget()->width(), anchorWidget()->height()));
    // With the anchor's corner at (1000, 800) and a 238 by 134 frame, the top left lands at (742,
    // 646), or at (652, 646) in class mode 3.
    move(corner.x() - right - width(), corner.y() - 20 - height());
}
