/*
 * Resizes a window by its edges through an event filter. While no button is held, testEdge
 * compares the cursor with the window frame and sets the matching cursor shape. A left press
 * latches the edges found into edges_, and changeEdge then moves those edges with each mouse move.
 */
#include "view/headview/DragEdgeBase.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>

#include <cstdlib>

DragEdgeBase::DragEdgeBase(QWidget *window)
    : QWidget(window)
    , window_(window)
{
    hide();
    window->installEventFilter(this);
    // Without tracking, moves would arrive only while a button is held, and the cursor shape would
    // not follow a hovering mouse.
    window->setMouseTracking(true);
}

void DragEdgeBase::testEdge(bool latch)
{
    // While pressed, a call drops the edges instead of looking for new ones, so a press begun
    // inside the window does not become a resize when it crosses an edge.
    if (pressed_) {
        window_->setCursor(Qt::ArrowCursor);
        edges_ = 0;
        return;
    }
    qDebug() << "DragEdgeBase::testEdge" << __LINE__;
    const QPoint cursor = QCursor::pos();
    const QRect frame = window_->frameGeometry();
    // Absolute distances, so points just outside the frame count too; a distance of exactly
    // margin_ does not.
    const int dl = std::abs(cursor.x() - frame.left());
    const int dr = std::abs(cursor.x() - frame.right());
    const int dt = std::abs(cursor.y() - frame.top());
    const int db = std::abs(cursor.y() - frame.bottom());
    int set = 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners come before their sides, because a point in a corner would pass the test for the
    // single side as well.
    if (dt < margin_ && dl < margin_) {
        set = Top | Left;
        shape = Qt::SizeFDiagCursor;
    } else if (dt < margin_ && dr < margin_) {
        set = Top | Right;
        shape = Qt::SizeBDiagCursor;
    } else if (dt < margin_) {
        set = Top;
        shape = Qt::SizeVerCursor;
    } else if (db < margin_ && dl < margin_) {
        set = Bottom | Left;
        shape = Qt::SizeBDiagCursor;
    } else if (db < margin_ && dr < margin_) {
        set = Bottom | Right;
        shape = Qt::SizeFDiagCursor;
    } else if (db < margin_) {
        set = Bottom;
        shape = Qt::SizeVerCursor;
    } else if (dl < margin_) {
        set = Left;
        shape = Qt::SizeHorCursor;
    } else if (dr < margin_) {
        set = Right;
        shape = Qt::SizeHorCursor;
    }
    // Edges are set only on a press. A hover that set them would send the following moves to
    // changeEdge, and the shape would no longer be updated.
    if (latch || set == 0)
        edges_ = set;
    qDebug() << "DragEdgeBase::testEdge: cursor" << shape;
    window_->setCursor(shape);
}

void DragEdgeBase::changeEdge(QMouseEvent *event)
{
    if (!pressed_ || edges_ == 0)
        return;
    // Screen coordinates throughout: the frame geometry is in them too.
    const QPoint at = event->globalPos();
    const QRect frame = window_->frameGeometry();
    int top = frame.top();
    int bottom = frame.bottom();
    int left = frame.left();
    int right = frame.right();
    // At its minimum size the window may only grow, at its maximum only shrink. With the top at
    // 100 and minimum height, a cursor at y 120 leaves the top at 100, while y 90 moves it to 90.
    const bool minHeight = window_->height() == window_->minimumHeight();
    const bool maxHeight = window_->height() == window_->maximumHeight();
    const bool minWidth = window_->width() == window_->minimumWidth();
    const bool maxWidth = window_->width() == window_->maximumWidth();
    if (edges_ & Top)
        top = minHeight ? qMin(at.y(), top) : maxHeight ? qMax(at.y(), top) : at.y();
    else if (edges_ & Bottom)
        bottom = minHeight ? qMax(at.y(), bottom) : maxHeight ? qMin(at.y(), bottom) : at.y();
    if (edges_ & Left)
        left = minWidth ? qMin(at.x(), left) : maxWidth ? qMax(at.x(), left) : at.x();
    else if (edges_ & Right)
        right = minWidth ? qMax(at.x(), right) : maxWidth ? qMin(at.x(), right) : at.x();
    // Both corner points belong to the rectangle: left 100 and right 299 make a width of 200.
    const QRect geometry(QPoint(left, top), QPoint(right, bottom));
    qDebug() << "setGeometry " << geometry;
    window_->setGeometry(geometry);
}

bool DragEdgeBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || !resizeEnabled_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Has to run before pressed_ is set, as testEdge would otherwise clear the edges it
            // should latch.
            testEdge(true);
            pressed_ = true;
        }
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        // Cleared first, so that testEdge looks at the cursor again instead of taking its pressed
        // branch.
        pressed_ = false;
        testEdge(false);
        break;
    case QEvent::MouseMove:
        if (edges_ != 0)
            changeEdge(static_cast<QMouseEvent *>(event));
        else
            testEdge(false);
        break;
    case QEvent::HoverMove:
        testEdge(false);
        break;
    default:
        break;
    }
    // The window still gets each event for its own handling.
    return false;
}
