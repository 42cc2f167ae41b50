/*
 * Emits start on a left press, a move signal for each mouse move while pressed, and finished on
 * release; it moves nothing itself.
 */
#include "view/headview/DragBaseLabel.h"

#include <QMouseEvent>

DragBaseLabel::DragBaseLabel(QWidget *parent)
    : QLabel(parent)
{
}

void DragBaseLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressPoint_ = event->pos();
        emit signal_move_start();
    }
    QLabel::mousePressEvent(event);
}

void DragBaseLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed_) {
        // Cursor minus grab point is the label's corner on screen; taking off pos() gives its
        // parent's corner. For example, (500, 300) - (10, 5) - (20, 8) = (470, 287).
        const QPoint topLeft = event->globalPos() - pressPoint_ - pos();
        moved_ = true;
        emit signal_move(topLeft.x(), topLeft.y());
    }
    QLabel::mouseMoveEvent(event);
}

void DragBaseLabel::mouseReleaseEvent(QMouseEvent *event)
{
    pressed_ = false;
    // A click without movement emits start but no finished.
    if (moved_) {
        moved_ = false;
        emit signal_move_finished();
    }
    QLabel::mouseReleaseEvent(event);
}

void DragBaseLabel::enterEvent(QEvent *event)
{
    emit signal_mouse_position_changed(MouseEnter);
    QLabel::enterEvent(event);
}

void DragBaseLabel::leaveEvent(QEvent *event)
{
    emit signal_mouse_position_changed(MouseLeave);
    QLabel::leaveEvent(event);
}
