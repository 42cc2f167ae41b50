/*
 * Lets a frame be dragged by its surface. A left press raises the frame and records the grip
 * point; each move subtracts that point from the pointer, clamps the result in the main window's
 * coordinates and converts it back for move(). Releasing any button ends the drag.
 */
#include "view/common/frames/MoveableFrame.h"

#include "view/MainWindow.h"

#include <QDebug>
#include <QMouseEvent>

MoveableFrame::MoveableFrame(QWidget *parent)
    : FrameBase(parent)
{
}

MoveableFrame::~MoveableFrame()
{
    qDebug() << "life-cycle:MoveableFrame::~MoveableFrame";
}

void MoveableFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    raise();
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = true;
        pressPosition_ = event->pos();
    }
    event->accept();
}

void MoveableFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    MainWindow *mainWindow = MainWindow::instance();
    if (!mainWindow)
        return;
    QPoint target = mainWindow->mapFromGlobal(event->globalPos() - pressPosition_);
    target.setX(qMax(0, target.x()));
    target.setY(qMax(0, target.y()));
    const QRect area = mainWindow->geometry();
    // The right and bottom limits come last and win when the frame is larger than the window: 500
    // wide in 400 gives x = -100.
    if (target.x() + width() > area.width())
        target.setX(area.width() - width());
    if (target.y() + height() > area.height())
        target.setY(area.height() - height());
    const QPoint global = mainWindow->mapToGlobal(target);
    // A frame that is not a window of its own moves in its parent's coordinates.
    move(isWindow() || !parentWidget() ? global : parentWidget()->mapFromGlobal(global));
    event->accept();
}

void MoveableFrame::mouseReleaseEvent(QMouseEvent *)
{
    pressed_ = false;
}
