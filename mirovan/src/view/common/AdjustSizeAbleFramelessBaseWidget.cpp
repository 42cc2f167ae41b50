/*
 * Resizes a frameless window by its edges. While no button is held, mouse moves run hitTest, which
 * stores the edges under the cursor in edges_ and sets the matching cursor shape. A left press
 * records the opposite edges as anchors, and later moves turn edges_ and the cursor position into
 * a new geometry, applied only if it stays on the screens. The release ends the drag and announces
 * a resize if one took place.
 */
#include "view/common/AdjustSizeAbleFramelessBaseWidget.h"

#include "utils/viewutility/ScreenLayout.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Takes the sum of the Edge bits: top and left give 1 + 4 = 5, bottom and right 2 + 8 = 10, and
// both lie on the same diagonal. Zero gives the arrow.
Qt::CursorShape shapeOf(int edges)
{
    switch (edges) {
    case AdjustSizeAbleFramelessBaseWidget::TopEdge:
    case AdjustSizeAbleFramelessBaseWidget::BottomEdge:
        return Qt::SizeVerCursor;
    case AdjustSizeAbleFramelessBaseWidget::LeftEdge:
    case AdjustSizeAbleFramelessBaseWidget::RightEdge:
        return Qt::SizeHorCursor;
    case AdjustSizeAbleFramelessBaseWidget::TopEdge | AdjustSizeAbleFramelessBaseWidget::LeftEdge:
    case AdjustSizeAbleFramelessBaseWidget::BottomEdge | AdjustSizeAbleFramelessBaseWidget::RightEdge:
        return Qt::SizeFDiagCursor;
    case AdjustSizeAbleFramelessBaseWidget::TopEdge | AdjustSizeAbleFramelessBaseWidget::RightEdge:
    case AdjustSizeAbleFramelessBaseWidget::BottomEdge | AdjustSizeAbleFramelessBaseWidget::LeftEdge:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

AdjustSizeAbleFramelessBaseWidget::AdjustSizeAbleFramelessBaseWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without tracking, moves arrive only while a button is held, and hovering over an edge would
    // not change the cursor.
    setMouseTracking(true);
    setMinimumSize(10, 10);
}

bool AdjustSizeAbleFramelessBaseWidget::isInFullScreen()
{
    return isFullScreen();
}

void AdjustSizeAbleFramelessBaseWidget::hitTest()
{
    if (isInFullScreen()) {
        // With edges_ at 0 a drag in full screen changes nothing.
        edges_ = 0;
        return;
    }
    const QRect frame = frameGeometry();
    const QPoint cursorPos = QCursor::pos();
    const bool nearLeft = std::abs(cursorPos.x() - frame.left()) < margin_;
    // right() is the last pixel inside the frame: for a frame from x = 0 to 199, the inner band is
    // 196 to 199.
    const bool nearRight = std::abs(cursorPos.x() - frame.right()) < margin_;
    const bool nearTop = std::abs(cursorPos.y() - frame.top()) < margin_;
    const bool nearBottom = std::abs(cursorPos.y() - frame.bottom()) < margin_;
    // Top wins over bottom and left over right on a widget narrower than two margins.
    int edges = 0;
    if (nearTop)
        edges = TopEdge | (nearLeft ? LeftEdge : nearRight ? RightEdge : 0);
    else if (nearBottom)
        edges = BottomEdge | (nearLeft ? LeftEdge : nearRight ? RightEdge : 0);
    else if (nearLeft)
        edges = LeftEdge;
    else if (nearRight)
        edges = RightEdge;
    edges_ = edges;
    QCursor shaped = cursor();
    shaped.setShape(shapeOf(edges_));
    setCursor(shaped);
}

// Every corner must lie on some screen. Corners are not counted per screen, so screens that
// overlap (mirrored displays) do not lock the resize.
bool AdjustSizeAbleFramelessBaseWidget::staysOnScreens(const QRect &rect) const
{
    const QVector<QRect> screens = ScreenLayout::current().screens;
    const QPoint corners[] = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
    for (const QPoint &corner : corners) {
        // Each corner may lie on a different screen, so a window across two adjacent screens
        // passes.
        if (std::none_of(screens.begin(), screens.end(), [&](const QRect &s) { return s.contains(corner); }))
            return false;
    }
    return true;
}

void AdjustSizeAbleFramelessBaseWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QRect frame = frameGeometry();
        dragOffset_ = event->globalPos() - frame.topLeft();
        pressed_ = true;
        // Fixed for the whole drag, so the limits for the top and left edges do not shift as the
        // window changes.
        anchorRight_ = frame.right();
        anchorBottom_ = frame.bottom();
    }
    QWidget::mousePressEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::mouseMoveEvent(QMouseEvent *event)
{
    // During a drag this handler leaves edges_ alone, so the grabbed edge stays the same even when
    // the cursor runs ahead of it.
    if (!pressed_) {
        hitTest();
    } else if (edges_ != 0) {
        const QRect frame = frameGeometry();
        int top = frame.top();
        int bottom = frame.bottom();
        int left = frame.left();
        int right = frame.right();
        const int x = event->globalPos().x();
        const int y = event->globalPos().y();
        // The top edge is limited here because setGeometry holds the top-left corner when it
        // corrects a size that is too small; a top moved too far down would push the window along.
        if (edges_ & TopEdge) {
            // At minimum height the edge may only move outwards, at maximum only inwards. With top
            // at 100 and minimum height, a cursor at 120 leaves it at 100, while one at 90 moves
            // it to 90.
            if (height() <= minimumHeight())
                top = qMin(y, top);
            else if (height() >= maximumHeight())
                top = qMax(y, top);
            else
                top = qMin(y, anchorBottom_ - minimumHeight());
        } else if (edges_ & BottomEdge) {
            if (height() <= minimumHeight())
                bottom = qMax(y, bottom);
            else if (height() >= maximumHeight())
                bottom = qMin(y, bottom);
            else
                bottom = y;
        }
        // Handled apart from the vertical edge, so a corner drag changes both directions in one
        // rectangle. With anchorRight_ at 199 and a minimum width of 10, left stops at 189 however
        // far right the cursor goes.
        if (edges_ & LeftEdge) {
            if (width() <= minimumWidth())
                left = qMin(x, left);
            else if (width() >= maximumWidth())
                left = qMax(x, left);
            else
                left = qMin(x, anchorRight_ - minimumWidth());
        } else if (edges_ & RightEdge) {
            if (width() <= minimumWidth())
                right = qMax(x, right);
            else if (width() >= maximumWidth())
                right = qMin(x, right);
            else
                right = x;
        }
        const QRect resized(QPoint(left, top), QPoint(right, bottom));
        resized_ = staysOnScreens(resized);
        // A rectangle with a corner off the screens is dropped, and the window keeps its present
        // geometry.
        if (resized_)
            setGeometry(resized);
    }
    QWidget::mouseMoveEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The edges were frozen during the drag, so edges and cursor are brought up to date with where
    // the cursor ended.
    if (edges_ != 0)
        hitTest();
    // A click on an edge without a move leaves resized_ false and announces nothing.
    if (resized_) {
        emit signal_resize_finished();
        resized_ = false;
    }
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::leaveEvent(QEvent *event)
{
    // The cursor has usually left the band by now, so this clears the edges and restores the
    // arrow.
    if (edges_ != 0)
        hitTest();
    QWidget::leaveEvent(event);
}

bool AdjustSizeAbleFramelessBaseWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Moves over a child may not reach this widget, so an edge found earlier would stay set along
    // with its resize cursor. The event is not consumed and still reaches the child.
    if (watched != this && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        edges_ = 0;
        setCursor(Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}
