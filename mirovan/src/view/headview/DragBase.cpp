/*
 * Filters the events of the given window and moves it by the distance the cursor has travelled
 * since the left press. Start point and origin stay fixed during a drag, so errors of single moves
 * do not add up.
 */
#include "view/headview/DragBase.h"

#include <QMouseEvent>

DragBase::DragBase(QWidget *window)
    : QWidget(window)
    , window_(window)
{
    hide();
    window->installEventFilter(this);
}

bool DragBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_)
        return false;
    // Valid only for mouse events, so it is read in the mouse cases alone.
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = true;
            pressGlobal_ = mouse->globalPos();
            // The frame's corner, which move() places: no title-bar metrics to guess.
            origin_ = window_->pos();
        }
        break;
    case QEvent::MouseMove:
        if (pressed_)
            window_->move(origin_ + (mouse->globalPos() - pressGlobal_));
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton)
            pressed_ = false;
        break;
    default:
        break;
    }
    return false;
}
