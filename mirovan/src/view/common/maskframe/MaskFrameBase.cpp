/*
 * Turns mouse input on a mask into a selection between start_ and end_, in the mask's own
 * coordinates. A hover picks mode_ and the cursor from the handle squares stored by the last
 * paint; a press saves the selection, and further moves go through applyDrag() and
 * updateCaptureArea(), whose repaint stores the squares anew. The release places the tool bar and
 * hides the hint. Equal start_ and end_ mean that nothing is selected. initMask() has to run
 * first, because moves and releases are dropped while there is no hint popup.
 */
#include "view/common/maskframe/MaskFrameBase.h"

#include "utils/uisettings/UISettings.h"
#include "view/snapshootview/SnapPopupView.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

MaskFrameBase::MaskFrameBase(QWidget *parent)
    : QFrame(parent)
{
    // A plain frame takes no focus; a click on the mask gives it the keyboard focus through which
    // Escape arrives.
    setFocusPolicy(Qt::ClickFocus);
}

// Calls the virtual initToolBar(), which inside the base constructor would not reach a subclass's
// override, so this has to run after construction.
void MaskFrameBase::initMask()
{
    // Without tracking, moves arrive only while a button is held, and hovering could not choose a
    // mode or cursor.
    setMouseTracking(true);
    setObjectName(QStringLiteral("shtcenterframe"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(QStringLiteral("QFrame#shtcenterframe{background:rgba(100, 100, 100 ,0);}"));

    captureArea_ = new QFrame(this);
    captureArea_->setObjectName(QStringLiteral("captureareaframe"));
    captureArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This frame lies over the selection. With tracking on, hover moves above it are delivered too
    // and, left unhandled, pass up to the mask.
    captureArea_->setMouseTracking(true);

    // The mask filters its own events, so eventFilter() sees a key before the normal key handling
    // does.
    installEventFilter(this);

    hintPopup_ = new SnapPopupView(this);
    // initUi is the popup's one set-up operation: frameless, translucent, hidden, fixed size.
    hintPopup_->initUi();

    initToolBar();

    sizeTip_ = new QFrame(this);
    sizeTip_->setObjectName(QStringLiteral("sharebtnframe"));
    sizeTip_->setFixedSize(kSizeTipWidth, kSizeTipHeight);
    sizeTip_->setMouseTracking(true);
    auto *layout = new QHBoxLayout(sizeTip_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sizeLabel_ = new QLabel(sizeTip_);
    sizeLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sizeLabel_->setAlignment(Qt::AlignCenter);
    sizeLabel_->setStyleSheet(QStringLiteral("border-radius: 4px;color:rgba(255,255,255);background:rgba(0, 0, 0, "
                                             "60%);padding:0px 0px 0px 0px;font-size: 12px;"));
    layout->addWidget(sizeLabel_);
    sizeTip_->hide();

    ready_ = true;
    updateCaptureArea();
}

void MaskFrameBase::showMask()
{
    setCursor(Qt::CrossCursor);
    show();
    // Key presses go to the active window, so Escape depends on this.
    activateWindow();
    raise();
    if (hintPopup_) {
        hintPopup_->show();
        hintPopup_->moveToPoint(QCursor::pos());
        hintPopup_->raise();
    }
}

void MaskFrameBase::resetSelect()
{
    // All corners back at (0, 0) make start_ equal to end_, the state that the tool bar, size tip
    // and frame drawing test for.
    pressPoint_ = currentPoint_ = start_ = end_ = startAtPress_ = endAtPress_ = QPoint();
    mode_ = ModeCreate;
    edge_ = 0;
    corner_ = 0;
    selecting_ = false;
    // Left in place, the abandoned handles would turn the next new selection into a resize from (0, 0).
    handleRects_.clear();
    if (toolBar_)
        toolBar_->hide();
    // Hidden here by hand, since updateSizeTip() returns at once for an empty selection and would
    // leave the old text standing.
    if (sizeTip_)
        sizeTip_->hide();
    if (hintPopup_)
        hintPopup_->hide();
    updateCaptureArea();
    hide();
}

bool MaskFrameBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // cancelSelect() runs after the reset, so an override finds the selection already cleared
        // and the mask hidden. The key press itself is not swallowed.
        resetSelect();
        cancelSelect();
    }
    return QFrame::eventFilter(watched, event);
}

void MaskFrameBase::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    // Matches the right button held alone. A right press during a left drag has both buttons down,
    // fails this test and the next one, and leaves the drag running.
    if (event->buttons() == Qt::RightButton) {
        resetSelect();
        cancelSelect();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The mode is not chosen here: the drag does what the last hover selected.
    pressPoint_ = event->pos();
    selecting_ = true;
    // moveSelection() applies the whole distance since the press to these saved corners, so steps
    // do not add up and a move that was stopped at an edge can be taken back.
    startAtPress_ = start_;
    endAtPress_ = end_;
}

void MaskFrameBase::mouseMoveEvent(QMouseEvent *event)
{
    if (!hintPopup_)
        return;
    QFrame::mouseMoveEvent(event);
    currentPoint_ = event->pos();
    // The hint is a window of its own, placed in screen coordinates.
    hintPopup_->moveToPoint(mapToGlobal(currentPoint_));

    // Positions run from 0 to width() and height() inclusive, one past the last pixel, so a
    // selection can cover the whole mask: at a width of 800, a cursor at 805 is set back to 800.
    bool clamped = false;
    if (currentPoint_.x() <= 0 || currentPoint_.x() >= width()) {
        currentPoint_.setX(currentPoint_.x() <= 0 ? 0 : width());
        clamped = true;
    }
    if (currentPoint_.y() <= 0 || currentPoint_.y() >= height()) {
        currentPoint_.setY(currentPoint_.y() <= 0 ? 0 : height());
        clamped = true;
    }
    if (clamped)
        QCursor::setPos(mapToGlobal(currentPoint_));

    if (selecting_) {
        // The tool bar would stay at the old place during the drag; the release positions it
        // again.
        if (toolBar_)
            toolBar_->hide();
        if (applyDrag())
            updateCaptureArea();
    } else {
        checkCursorMode(currentPoint_);
    }
}

void MaskFrameBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (!hintPopup_ || event->button() != Qt::LeftButton)
        return;
    selecting_ = false;
    currentPoint_ = event->pos();
    const QPoint moved = currentPoint_ - pressPoint_;
    // A movement of up to 2 pixels in both directions is a click. With nothing to move or resize,
    // it leaves the selection and the hint as they are and merely brings back the tool bar a small
    // move may have hidden.
    const bool click = qAbs(moved.x()) <= kLineWidth && qAbs(moved.y()) <= kLineWidth;
    if (click && (mode_ == ModeCreate || mode_ == ModeToolBar)) {
        updateToolBarGeometry();
        return;
    }
    // Has to precede the tool bar's placement: it raises the capture frame, which would otherwise
    // cover a tool bar lying inside the selection.
    updateCaptureArea();
    updateToolBarGeometry();
    hintPopup_->hide();
}

void MaskFrameBase::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (hintPopup_)
        hintPopup_->show();
}

void MaskFrameBase::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (hintPopup_)
        hintPopup_->hide();
}

void MaskFrameBase::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The selection keeps its coordinates and is not scaled to the new size. Before initMask()
    // there is no capture frame and nothing happens.
    updateCaptureArea();
}

void MaskFrameBase::initToolBar()
{
}

void MaskFrameBase::updateToolBarGeometry()
{
    if (!toolBar_ || start_ == end_)
        return;
    // Right-aligned with the selection; if that would start at or left of the mask's edge, the bar
    // is aligned with the left end instead.
    int x = end_.x() - kToolBarWidth;
    if (x <= 0)
        x = start_.x();
    int y = end_.y() + 6;
    // Below needs the bar's 40 pixels plus the gap of 6. On a mask 600 high, a selection ending at
    // 590 gives 596, beyond 560, so the bar goes above the selection's top.
    if (y >= height() - kToolBarHeight)
        y = start_.y() - kToolBarHeight - 6;
    if (y <= 0) {
        // No room above or below: inside the selection's bottom-right corner.
        x -= 6;
        y = end_.y() - kToolBarHeight - 6;
    }
    toolBar_->setGeometry(x, y, kToolBarWidth, kToolBarHeight);
    toolBar_->show();
    toolBar_->raise();
}

bool MaskFrameBase::checkCursorMode(const QPoint &point)
{
    // The mode stays fixed for the length of a drag, even when the cursor crosses a handle.
    if (selecting_)
        return false;
    const QRect selection = selectionRect();
    if (selection.width() < 1 || selection.height() < 1) {
        mode_ = ModeCreate;
        setCursor(Qt::CrossCursor);
        return true;
    }
    // Tested before handles and selection, because the bar lies in front and may sit inside the
    // selection.
    if (toolBar_ && toolBar_->isVisible()) {
        const QRect bar(toolBar_->pos(), QSize(kToolBarWidth, kToolBarHeight));
        if (bar.width() > 1 && bar.height() > 1 && bar.contains(point)) {
            mode_ = ModeToolBar;
            setCursor(Qt::ArrowCursor);
            return true;
        }
    }
    // Handle number to mode, corner or edge index and cursor; the last hit wins.
    struct HandleRule
    {
        int mode;
        int index;
        Qt::CursorShape cursor;
    };
    // Indexed by handle number. Handles 1 and 2 are top-right and bottom-left, while corner_
    // counts them the other way round, hence the swapped indices.
    static const HandleRule rules[8] = {
        {ModeCorner, 0, Qt::SizeFDiagCursor}, {ModeCorner, 2, Qt::SizeBDiagCursor},
        {ModeCorner, 1, Qt::SizeBDiagCursor}, {ModeCorner, 3, Qt::SizeFDiagCursor},
        {ModeEdge, 0, Qt::SizeHorCursor},     {ModeEdge, 1, Qt::SizeVerCursor},
        {ModeEdge, 2, Qt::SizeHorCursor},     {ModeEdge, 3, Qt::SizeVerCursor},
    };
    bool hit = false;
    // QMap iterates in ascending key order, so where squares overlap an edge handle (4-7) beats a
    // corner (0-3). The margin widens a square of 10 pixels to 14.
    for (auto it = handleRects_.cbegin(); it != handleRects_.cend(); ++it) {
        if (it.key() < 0 || it.key() > 7 || !it.value().adjusted(-2, -2, 2, 2).contains(point))
            continue;
        const HandleRule &rule = rules[it.key()];
        mode_ = rule.mode;
        if (rule.mode == ModeCorner)
            corner_ = rule.index;
        else
            edge_ = rule.index;
        setCursor(rule.cursor);
        hit = true;
    }
    if (hit)
        return true;
    if (selection.contains(point)) {
        mode_ = ModeMove;
        setCursor(Qt::SizeAllCursor);
        return true;
    }
    return false;
}

bool MaskFrameBase::applyDrag()
{
    if (mode_ != ModeMove)
        return false;
    // A selection under 4 pixels in either direction is not moved.
    if (end_.x() - start_.x() < 2 * kLineWidth || end_.y() - start_.y() < 2 * kLineWidth)
        return false;
    moveSelection();
    return true;
}

void MaskFrameBase::moveSelection()
{
    // Both corners shift by the same amount, so the size is kept. With a selection from 100 to
    // 300, a press at 150 and the cursor at 20, dx is -130; the start would be -30, so dx becomes
    // -100 and the selection runs from 0 to 200.
    int dx = currentPoint_.x() - pressPoint_.x();
    int dy = currentPoint_.y() - pressPoint_.y();
    bool cut = false;
    if (dx <= 0 && startAtPress_.x() + dx < 0) {
        dx = -startAtPress_.x();
        cut = true;
    } else if (dx > 0 && endAtPress_.x() + dx > width()) {
        dx = width() - endAtPress_.x();
        cut = true;
    }
    if (dy <= 0 && startAtPress_.y() + dy < 0) {
        dy = -startAtPress_.y();
        cut = true;
    } else if (dy > 0 && endAtPress_.y() + dy > height()) {
        dy = height() - endAtPress_.y();
        cut = true;
    }
    // The cursor keeps its place on the selection.
    if (cut)
        QCursor::setPos(mapToGlobal(pressPoint_ + QPoint(dx, dy)));
    start_ = startAtPress_ + QPoint(dx, dy);
    end_ = endAtPress_ + QPoint(dx, dy);
}

void MaskFrameBase::updateCaptureArea()
{
    if (width() == 0 || height() == 0 || !captureArea_)
        return;
    // Here the end corner is exclusive: 100 to 300 gives 200 pixels, the number the size tip
    // shows, while selectionRect() counts 201.
    captureArea_->setGeometry(start_.x(), start_.y(), end_.x() - start_.x(), end_.y() - start_.y());
    if (captureArea_->isHidden())
        captureArea_->show();
    // Raised first; updateSizeTip() then lifts the tip above it.
    captureArea_->raise();
    update();
    updateSizeTip();
}

void MaskFrameBase::updateSizeTip()
{
    if (!sizeTip_ || start_ == end_)
        return;
    int x = start_.x();
    int y = start_.y() - (kSizeTipHeight + 3);
    // No room above: the tip goes directly under the selection, or, when that would run past the
    // mask's bottom, inside its top-left corner, clear of the frame line.
    if (y <= 1) {
        if (end_.y() + kSizeTipHeight + 1 < height()) {
            y = end_.y();
        } else {
            x = start_.x() + kLineWidth + 3;
            y = start_.y() + kLineWidth + 3;
        }
    }
    sizeLabel_->setText(QStringLiteral("%1*%2").arg(end_.x() - start_.x()).arg(end_.y() - start_.y()));
    sizeTip_->setGeometry(x, y, kSizeTipWidth, kSizeTipHeight);
    sizeTip_->show();
    sizeTip_->raise();
}

void MaskFrameBase::cancelSelect()
{
}

void MaskFrameBase::setSelection(const QPoint &a, const QPoint &b)
{
    // Smaller and larger values are taken per axis, so two opposite corners in whatever order give
    // the same selection.
    start_ = QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y()));
    end_ = QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y()));
}

void MaskFrameBase::orderPoints(QPoint &a, QPoint &b)
{
    // Both results are computed before a is overwritten, because the second still reads it.
    const QPoint first(qMin(a.x(), b.x()), qMin(a.y(), b.y()));
    const QPoint second(qMax(a.x(), b.x()), qMax(a.y(), b.y()));
    a = first;
    b = second;
}

bool MaskFrameBase::isOnEdge(const QPoint &point) const
{
    return point.x() <= 0 || point.y() <= 0 || point.x() >= width() || point.y() >= height();
}

QToolButton *MaskFrameBase::createToolButton(const QString &objectName, const QString &toolTipKey)
{
    // toolBar_ becomes the parent, so initToolBar() has to set it before making buttons.
    auto *button = new QToolButton(toolBar_);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(kToolButtonSize, kToolButtonSize);
    // The text is read once, so the UI strings must be loaded before the mask is built.
    button->setToolTip(UISettings::instance()->getString(toolTipKey));
    button->setStyleSheet(QStringLiteral("QToolTip{background-color:white;color:black;}"));
    return button;
}

void MaskFrameBase::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in a block of its own, so it is finished before QFrame::paintEvent()
        // paints on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect selection = selectionRect();
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath inside;
        inside.addRect(selection);
        painter.setBrush(QColor(0, 0, 0, 100));
        // The dimming leaves out the selection, whose content therefore shows at full brightness.
        painter.drawPath(outside.subtracted(inside));

        if (start_ != end_) {
            painter.setPen(QPen(QColor(82, 128, 251), kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::transparent);
            painter.drawRect(selection);

            const int left = selection.left();
            const int top = selection.top();
            const int right = selection.right();
            const int bottom = selection.bottom();
            const int halfWidth = selection.width() / 2;
            const int halfHeight = selection.height() / 2;
            // Moves the right and bottom middle handles out by 1 pixel: for (100, 100) to (300,
            // 200) their centres are (301, 150) and (200, 201).
            const int halfLine = kLineWidth / 2;
            // Drawn row by row, left to right, each stored under its handle number; on a small
            // selection a later circle lies over an earlier one's outline.
            const struct
            {
                int number;
                QPoint centre;
            } handles[8] = {
                {0, {left, top}},
                {5, {left + halfWidth, top}},
                {1, {right, top}},
                {4, {left, top + halfHeight}},
                {6, {right + halfLine, top + halfHeight}},
                {2, {left, bottom}},
                {7, {left + halfWidth, bottom + halfLine}},
                {3, {right, bottom}},
            };
            painter.setBrush(Qt::white);
            for (const auto &handle : handles) {
                const QRect square(handle.centre.x() - kHandleSize / 2, handle.centre.y() - kHandleSize / 2,
                                   kHandleSize, kHandleSize);
                painter.drawEllipse(square);
                // Replaces the square of the previous paint. The number decides which handle wins
                // a hover, independently of the drawing order above.
                handleRects_.insert(handle.number, square);
            }
        }
    }
    QFrame::paintEvent(event);
}
