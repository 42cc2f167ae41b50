/*
 * Turns pointer positions on the mask into a selection rectangle and passes its corners on by
 * signal. checkCursorMode settles what a drag from a point will do; applyDrag then carries it out
 * by that mode, and both ask the base class first. Resizing starts from the corners as they were
 * at the press rather than from the previous move, so a clamped move leaves no error behind for
 * the next one. The tool bar's slots end the selection, with a cancel sent as two equal points.
 */
#include "view/snapshootview/SnapMaskFrame.h"

#include "report/ReportFunctions.h"

#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QToolButton>

void SnapMaskFrame::initToolBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("tstbtnframe"));
    // The id selector keeps the style on this frame; a bare property list would cascade to the
    // buttons inside it.
    bar->setStyleSheet(QStringLiteral("QFrame#tstbtnframe{border-radius: 4px;background-color:rgba(0, 0, 0, 60%);}"));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->setFixedSize(kToolBarWidth, kToolBarHeight);
    // Without tracking, Qt delivers moves only while a mouse button is held; the bar and its
    // buttons both need it for plain hovering.
    bar->setMouseTracking(true);
    bar->hide();
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    toolBar_ = bar;
    const struct
    {
        const char *name;
        void (SnapMaskFrame::*slot)();
    } buttons[] = {{"snapsavebtn", &SnapMaskFrame::savesnap},
                   {"snapcancelbtn", &SnapMaskFrame::cancelsnap},
                   {"snapsendbtn", &SnapMaskFrame::sendsnap}};
    for (const auto &b : buttons) {
        QToolButton *button = createToolButton(QLatin1String(b.name), QString());
        button->setParent(bar);
        button->setMouseTracking(true);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        connect(button, &QToolButton::clicked, this, b.slot);
    }
}

// Returns true for every point: what the base class does not claim becomes the start of a new
// selection.
bool SnapMaskFrame::checkCursorMode(const QPoint &point)
{
    if (MaskFrameBase::checkCursorMode(point))
        return true;
    mode_ = ModeCreate;
    setCursor(Qt::CrossCursor);
    return true;
}

// False means that this move changed nothing: the drag is still too short, or the mode is not one
// handled here.
bool SnapMaskFrame::applyDrag()
{
    if (MaskFrameBase::applyDrag())
        return true;
    switch (mode_) {
    case ModeCreate: {
        const QPoint moved = currentPoint_ - pressPoint_;
        // Both axes must pass the threshold, so a long but perfectly level drag selects nothing
        // yet.
        if (qAbs(moved.x()) <= 2 * kLineWidth || qAbs(moved.y()) <= 2 * kLineWidth)
            return false;
        setSelection(pressPoint_, currentPoint_);
        return true;
    }
    case ModeEdge:
        resizeEdge();
        return true;
    case ModeCorner:
        resizeCorner();
        return true;
    default:
        return false;
    }
}

// Moves one edge by the drag distance, keeping it inside the mask and at least m pixels from the
// opposite edge, so the rectangle can't turn over.
void SnapMaskFrame::resizeEdge()
{
    const int m = 2 * kLineWidth + 1;
    QPoint d = currentPoint_ - pressPoint_;
    bool clamped = false;
    switch (edge_) {
    case 0: // left
        // For example, a left edge at 40 dragged by -60 would land on -20; d becomes -40 and the
        // edge stops at 0.
        if (d.x() > 0 && startAtPress_.x() + d.x() > endAtPress_.x() - m) {
            d.setX(endAtPress_.x() - m - startAtPress_.x());
            clamped = true;
        } else if (d.x() <= 0 && startAtPress_.x() + d.x() < 0) {
            d.setX(-startAtPress_.x());
            clamped = true;
        }
        start_.setX(startAtPress_.x() + d.x());
        break;
    case 2: // right
        if (d.x() < 0 && endAtPress_.x() + d.x() < startAtPress_.x() + m) {
            d.setX(startAtPress_.x() + m - endAtPress_.x());
            clamped = true;
        } else if (d.x() >= 0 && endAtPress_.x() + d.x() > width()) {
            d.setX(width() - endAtPress_.x());
            clamped = true;
        }
        end_.setX(endAtPress_.x() + d.x());
        break;
    case 1: // top
        if (d.y() <= 0 && startAtPress_.y() + d.y() < 0) {
            d.setY(-startAtPress_.y());
            clamped = true;
        } else if (d.y() > 0 && startAtPress_.y() + d.y() > endAtPress_.y() - m) {
            d.setY(endAtPress_.y() - m - startAtPress_.y());
            clamped = true;
        }
        start_.setY(startAtPress_.y() + d.y());
        break;
    default: // bottom
        if (d.y() < 0 && endAtPress_.y() + d.y() < startAtPress_.y() + m) {
            d.setY(startAtPress_.y() + m - endAtPress_.y());
            clamped = true;
        } else if (d.y() >= 0 && endAtPress_.y() + d.y() > height()) {
            d.setY(height() - endAtPress_.y());
            clamped = true;
        }
        end_.setY(endAtPress_.y() + d.y());
        break;
    }
    if (!clamped)
        return;
    // The cursor stays on the edge it drags.
    const bool horizontal = edge_ == 0 || edge_ == 2;
    // Uses the clamped distance on the dragged axis and the real pointer on the other. A press at
    // x 42 on that edge at 40 puts the pointer back at 2, keeping the grip's offset of two pixels.
    const QPoint onEdge = horizontal ? QPoint(pressPoint_.x() + d.x(), currentPoint_.y())
                                     : QPoint(currentPoint_.x(), pressPoint_.y() + d.y());
    QCursor::setPos(mapToGlobal(onEdge));
}

// Keeps the corner opposite the dragged one and spans the selection from there to the pointer.
// Corner 1 is the bottom left, for instance, so the top right stays.
void SnapMaskFrame::resizeCorner()
{
    QPoint fixed;
    switch (corner_) {
    case 0: fixed = endAtPress_; break;
    case 1: fixed = QPoint(endAtPress_.x(), startAtPress_.y()); break;
    case 2: fixed = QPoint(startAtPress_.x(), endAtPress_.y()); break;
    default: fixed = startAtPress_; break;
    }
    setSelection(fixed, currentPoint_);
}

void SnapMaskFrame::reportClick(const QString &button)
{
    // The click report as module "common", event "printscreen", text "snapshot_frame_btn_click": the
    // reporting layer's reportClickEvent takes a channel first and would file it under "printscreen".
    reportUserOpt(QStringLiteral("common"), QStringLiteral("51"), QStringLiteral("printscreen"),
                  {{QStringLiteral("btn_name"), button}}, QStringLiteral("snapshot_frame_btn_click"), 0);
}

void SnapMaskFrame::sendsnap()
{
    // The points go by value, so a receiver may reset the mask while handling them.
    emit selectedSnap(start_, end_);
    reportClick(QStringLiteral("send_pic"));
}

void SnapMaskFrame::savesnap()
{
    emit savepicture(start_, end_);
    reportClick(QStringLiteral("save_pic"));
}

void SnapMaskFrame::cancelsnap()
{
    qDebug() << "Snap:SnapMaskFrame::cancelsnap";
    // Equal points fail the receiver's start-before-end test, which is how it recognises a cancel.
    emit selectedSnap(QPoint(0, 0), QPoint(0, 0));
}

void SnapMaskFrame::cancelSelect()
{
    qDebug() << "Snap:SnapMaskFrame::cancelSelect";
    emit selectedSnap(QPoint(0, 0), QPoint(0, 0));
}
