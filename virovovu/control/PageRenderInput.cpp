// The local user's input on a page: dispatch by tool, the free-hand pen, the smart eraser, the
// selection tool with its move, resize and rubber band, deleting and clearing.
#include "control/PageRender.h"

#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "model/DeleteCommand.h"
#include "model/DrawCommand.h"
#include "model/MoveCommand.h"
#include "model/ResizeCommand.h"
#include "user/BoardBackend.h"
#include "user/EventDispatcher.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/MouseAction.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/VirovovuArea.h"

#include <QUndoStack>

#include <algorithm>
#include <cmath>

// Turns the local user's pointer events into strokes, selection changes and undo commands.
// onMouseEvent picks a handler by the room's pen type, and the steps of one gesture share state:
// m_pressMode says what the gesture does, m_pressPoint where it began, m_dragStarted whether it
// has gone far enough to count as a drag. The press has to come first, since moves and the release
// measure from it. Finished work goes to m_undoStack, and finished moves and resizes are also
// passed to sendCommand with the changed records.
bool PageRender::isOwnLive(const StrokePtr &stroke) const
{
    return stroke && stroke->data() && stroke->data()->isLive() && stroke->data()->userId() == localUserId();
}

// No view here: a frame takes the view at its first draw; only a click selection hands it over
// at once, so that the pressed frame answers its hit test before it has been painted.
IAuthorPtr PageRender::makeFrame(const StrokePtr &stroke) const
{
    IAuthorPtr frame = m_anchorFactory.createAnchor(stroke->data()->pen().type, stroke->boundingRect());
    frame->setStroke(stroke);
    return frame;
}

void PageRender::repaintTop(const QRect &rect)
{
    repaintStrokes(nullptr, &rect, BaseLayer);
    requestUpdate(&rect);
}

StrokePtr PageRender::beginStroke(const BrushDataPtr &record, const Point &point, const QSize &size)
{
    initBrushData(record);
    record->setAction(ActionStart);
    record->appendPoint(point);
    if (size.isValid()) {
        record->setWidth(short(size.width()));
        record->setHeight(short(size.height()));
    }
    StrokePtr stroke = m_strokeFactory.CreateStroke(record, m_pageData);
    if (!stroke)
        VLOG("stroke is null");
    return stroke;
}

void PageRender::dropSelection()
{
    QRect r;
    takeSelection(&r);
    repaintTop(r);
}

bool PageRender::dragDistanceReached(const Point &point) const
{
    const int dx = point.x - m_pressPoint.x;
    const int dy = point.y - m_pressPoint.y;
    // The distance is cut to a whole number before the comparison, so it must reach DragThreshold
    // + 1: an offset of (3, 4) gives 5, which passes a threshold of 4 but not one of 5.
    return int(std::sqrt(double(dx) * dx + double(dy) * dy)) > DragThreshold;
}

bool PageRender::onMouseEvent(const MouseAction &event)
{
    // A copy, because onDrawPen writes the time into the point's extra field and the event is
    // const.
    Point point = event.point;
    if (event.action == MouseDoubleClick && editTextAt(point))
        return true;
    const int penType = m_roomData ? m_roomData->getPen().type : PenNone;
    // These tools keep the selection at a press, because their gestures can move or resize what is
    // already selected. For the others the old frames go first.
    if (event.action == MousePress && penType != PenSelect && penType != PenTriangle && penType != PenRect
        && penType != PenEllipse && penType != PenText)
        clearSelection();
    if (event.action == MouseMove)
        offerCursorPosition(point);
    switch (penType) {
    case PenSelect: onSelectTool(event); break;
    case PenPen: onDrawPen(point, event.action); break;
    case PenLine: onDrawLine(point, event.action); break;
    case PenLineArrow: onDrawLineArrow(point, event.action); break;
    case PenTriangle: onDrawTriangle(point, event.action); break;
    case PenRect: onDrawRect(point, event.action); break;
    case PenEllipse: onDrawEllipse(point, event.action); break;
    case PenText: onDrawText(point, event.action); break;
    case PenEraser: onDrawSmartEraser(point, event.action); break;
    default: break;
    }
    return true;
}

void PageRender::followSmartPen(const Point &point)
{
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    // The cast also yields null for a null view. The scroll offset turns the page's y into the
    // area's: 500 with an offset of 200 becomes 300.
    if (area && area->isSmartPenWriting())
        area->smartpenCursorMoveEvent(point.x, point.y - area->scrollOffset());
}

// A call adds at most one record to the open DrawCommand: start at the press, continue for a move,
// end at the release. The function also calls itself, directly and through splitPenStrokeBefore,
// so the order in which it sets and clears its members matters.
void PageRender::onDrawPen(Point &point, int action)
{
    BrushDataPtr record(new BrushData);
    if (action == MousePress) {
        if (m_drawCommand) {
            VLOG("DrawCommand leak, timerId=: %d", m_drawCommand->timerId());
            // A command still open at a press means that the last stroke got no release. The
            // nested call closes and pushes it; if m_drawing was already false that call adds
            // nothing, and the command is deleted below.
            onDrawPen(point, MouseRelease);
            if (m_drawCommand) {
                delete m_drawCommand;
                m_drawCommand = nullptr;
            }
        }
        m_drawing = true;
        m_penClock.restart();
        // The first point carries no time, later ones the milliseconds since the point before:
        // points taken at 0, 8 and 20 ms carry 0, 8 and 12.
        point.extra = 0;
        m_currentStroke = beginStroke(record, point);
        if (!m_currentStroke) {
            // Not started: its release must not report a draw that never began.
            m_drawing = false;
            return;
        }
        m_currentStroke->setView(m_view);
        addStroke(m_currentStroke);
        m_drawCommand = new DrawCommand(this, m_currentStroke);
        m_drawCommand->add(record);
        BoardBackend *room = backend();
        m_penStrokeBytes = room && room->strokeByteLimit() > 0 ? room->strokeWireBytes(*record) : 0;
        sendMouseMoveData(point);
        startDrawReport(true, m_roomData ? m_roomData->getPen() : Pen());
    } else if (action == MouseMove) {
        // Moves that come in a burst within one millisecond are points of the stroke all the
        // same; only one that repeats the last point then adds nothing.
        if (m_drawing && !(m_penClock.elapsed() <= 0 && repeatsLastPenPoint(point))) {
            point.extra = qint16(m_penClock.restart());
            // Must come before the record is added: a split replaces m_currentStroke and
            // m_drawCommand, and this record then belongs to the new stroke. If that stroke could
            // not be started, m_drawCommand is null, hence the test below.
            splitPenStrokeBefore(point);
            record->setAction(ActionContinue);
            record->appendPoint(point);
            if (m_drawCommand)
                m_drawCommand->add(record);
        }
    } else if (action == MouseRelease && m_drawing) {
        point.extra = qint16(m_penClock.restart());
        if (!repeatsLastPenPoint(point))
            splitPenStrokeBefore(point);
        // Cleared only after the split, because the press inside a split sets it to true again.
        m_drawing = false;
        record->setAction(ActionEnd);
        // No second copy of a point the last move ended at: a stroke split at the room's byte
        // limit closes full at that point, and the copy would take it past the limit. A click
        // keeps it, so that its dot has a segment to be hit by.
        const bool dot = !m_currentStroke || m_currentStroke->data()->points().size() < 2;
        if (dot || !repeatsLastPenPoint(point))
            record->appendPoint(point);
        if (m_drawCommand) {
            m_drawCommand->add(record);
            // A pushed command belongs to the QUndoStack, which runs its redo at once. The member
            // is cleared first, so that nothing called from there finds the stroke still open.
            DrawCommand *command = m_drawCommand;
            m_drawCommand = nullptr;
            m_undoStack->push(command);
        }
        finishDrawReport(true);
    }
    // Also where the pen adds nothing: a lifted smart pen still owns the pointer.
    followSmartPen(point);
}

// Keeps a stroke within the room's byte limit by closing it at its last point and starting the
// next one there, so the line has no gap. With a limit of 1000 and 995 bytes counted, a point of 5
// bytes still fits; one of 8 would make 1003 and opens a new stroke.
void PageRender::splitPenStrokeBefore(const Point &next)
{
    BoardBackend *room = backend();
    const int limit = room ? room->strokeByteLimit() : 0;
    if (limit <= 0 || !m_currentStroke)
        return;
    const int added = room->pointWireBytes(next);
    if (m_penStrokeBytes + added <= limit || m_currentStroke->data()->points().size() < 2) {
        m_penStrokeBytes += added;
        return;
    }
    VLOG("free-hand stroke full at %d points, going on in a new one",
        m_currentStroke->data()->points().size());
    // A copy, since both calls below write its extra field and the press replaces the stroke it
    // came from. The release finds it equal to the last point, so it neither splits again nor adds
    // the point twice.
    Point last = m_currentStroke->data()->lastPoint();
    onDrawPen(last, MouseRelease);
    onDrawPen(last, MousePress);
    m_penStrokeBytes += room->pointWireBytes(next);
}

bool PageRender::repeatsLastPenPoint(const Point &point) const
{
    if (!m_currentStroke || m_currentStroke->data()->points().isEmpty())
        return false;
    const Point last = m_currentStroke->data()->lastPoint();
    return last.x == point.x && last.y == point.y;
}

void PageRender::onDrawSmartEraser(Point &point, int action)
{
    const Pen pen = m_roomData ? m_roomData->getPen() : Pen();
    if (action == MousePress) {
        m_pressMode = PressErase;
        updateSmartEraserCursor(true);
        eraseAt(point, pen);
    } else if (action == MouseMove) {
        if (m_pressMode == PressErase)
            eraseAt(point, pen);
    } else if (action == MouseRelease) {
        m_pressMode = PressNone;
        updateSmartEraserCursor(false);
    }
}

void PageRender::eraseAt(Point &point, const Pen &pen)
{
    // Half the side of a square centred on the point. Size 6 falls to the default 15, so a point
    // at (100, 100) erases from 85 to 115 on both axes, 31 pixels in all.
    const int half = pen.eraserSize == 9 ? 19 : pen.eraserSize == 3 ? 13 : 15;
    selectForEraser(QRect(point.x, point.y, 1, 1).adjusted(-half, -half, half, half));
    deleteSelected();
}

// Puts the local user's live strokes under the square into m_selection, from which deleteSelected
// takes them. onMouseEvent clears the selection at an eraser press, so strokes selected before are
// not deleted with them.
void PageRender::selectForEraser(QRect square)
{
    square = square.normalized();
    const Point corners[] = {Point(square.left(), square.top()), Point(square.right(), square.top()),
                             Point(square.left(), square.bottom()), Point(square.right(), square.bottom())};
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        if (!isOwnLive(stroke))
            continue;
        bool hit = false;
        // A stroke of kind 1 is hit when a corner of the square lies in it, the others when they
        // meet the square anywhere. Pictures are left out of that second test.
        if (stroke->kind() == 1)
            hit = std::any_of(std::begin(corners), std::end(corners), [&](const Point &c) { return stroke->containsPoint(c); });
        else if (stroke->data()->pen().type != PenImage)
            hit = stroke->intersects(square);
        if (hit)
            m_selection.insert(stroke, makeFrame(stroke));
    }
}

void PageRender::deleteSelected()
{
    if (m_selection.isEmpty())
        return;
    m_undoStack->push(new DeleteCommand(this, m_selection.keys(), DeleteCommand::Delete));
    dropSelection();
}

void PageRender::deleteOwnStroke(int strokeId)
{
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        if (stroke->data()->strokeId() != strokeId || stroke->data()->userId() != localUserId())
            continue;
        // Read before the push, which applies the deletion at once through redo. The return below
        // ends the walk over a list the command may change.
        const QRect r = stroke->boundingRect();
        m_undoStack->push(new DeleteCommand(this, {stroke}, DeleteCommand::Delete));
        repaintTop(r);
        return;
    }
}

void PageRender::clearPage()
{
    QList<StrokePtr> live;
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        if (stroke->data()->isLive())
            live.append(stroke);
    }
    // A page without live strokes keeps its undo history: once the strokes have been deleted one
    // by one, a clear does nothing and those deletions can still be undone.
    if (live.isEmpty())
        return;
    removeStrokesNotLive();
    // Older commands go together with the strokes just removed, since undoing them could need
    // strokes the page no longer holds. The clear itself is pushed afterwards and so stays
    // undoable. A remote clear empties this stack too.
    m_undoStack->clear();
    if (m_owner && m_owner->getGlobalManager() && m_owner->getGlobalManager()->getEventDispatcher())
        m_owner->getGlobalManager()->getEventDispatcher()->finishPendingDraw();
    clearUserCache();
    clearSelection();
    m_undoStack->push(new DeleteCommand(this, live, DeleteCommand::Clear));
    repaint(nullptr);
    // Shown again even while the page is hidden.
    if (m_view)
        m_view->updateRect(nullptr);
}

void PageRender::onSelectTool(const MouseAction &event)
{
    switch (event.action) {
    case MousePress: onSelectPress(event.point); break;
    case MouseMove: onSelectMove(event.point); break;
    case MouseRelease: onSelectRelease(event.point); break;
    default: break;
    }
}

// The order of the tests decides what a press on overlapping parts means: the delete handle first,
// which deletes at the press itself, then the other handles, then the strokes. hitHandle and
// hitOwnStroke also store what they hit for the steps that follow.
void PageRender::onSelectPress(const Point &point)
{
    if (hitDeleteHandle(point)) {
        m_pressMode = PressNew;
    } else if (hitHandle(point)) {
        m_pressMode = PressResize;
    } else if (hitOwnStroke(point)) {
        m_pressMode = PressMove;
        QRect r;
        // A press on a stroke that is already selected keeps the others, so a drag moves them
        // together; an unselected stroke replaces the selection.
        if (!m_selection.contains(m_hitStroke))
            takeSelection(&r);
        IAuthorPtr frame = makeFrame(m_hitStroke);
        frame->setView(m_view);
        m_selection.insert(m_hitStroke, frame);
        r = r.united(frame->outerRect());
        frame->update();
        repaintTop(r);
    } else {
        m_pressMode = PressNew;
    }
    m_dragStarted = false;
    m_pressPoint = point;
}

// Offsets run from the press, not from the last move. The distance is tested last, so the move
// that first passes it only sets the flag and the next one acts, with the whole offset. Coming
// back near the press point does not end the drag.
void PageRender::onSelectMove(const Point &point)
{
    const int dx = point.x - m_pressPoint.x;
    const int dy = point.y - m_pressPoint.y;
    if (m_dragStarted) {
        if (m_pressMode == PressMove)
            moveSelection(dx, dy, false);
        else if (m_pressMode == PressResize)
            resizeSelection(dx, dy, false);
        else if (m_pressMode == PressNew)
            bandSelect(point, false);
        else if (!hitHandle(point) && m_view)
            m_view->setCursorShape(hitOwnStroke(point) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
    if (dragDistanceReached(point))
        m_dragStarted = true;
}

void PageRender::onSelectRelease(const Point &point)
{
    // Every select press sets a mode: none left means no press came, and such a release does
    // nothing (the hover moves since the last gesture may have set the drag flag).
    if (m_pressMode == PressNone)
        return;
    const int dx = point.x - m_pressPoint.x;
    const int dy = point.y - m_pressPoint.y;
    if (m_dragStarted) {
        if (m_pressMode == PressMove)
            moveSelection(dx, dy, true);
        else if (m_pressMode == PressResize)
            resizeSelection(dx, dy, true);
        else if (m_pressMode == PressNew)
            bandSelect(point, true);
        else
            dropSelection();
    } else if (m_pressMode == PressNew) {
        dropSelection();
    }
    m_pressMode = PressNone;
}

bool PageRender::hitOwnStroke(const Point &point)
{
    // Walked from the end, so of overlapping strokes the one latest in the list wins.
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        const StrokePtr &stroke = m_strokes.at(i);
        if (isOwnLive(stroke) && stroke->hitTest(point)) {
            m_hitStroke = stroke;
            return true;
        }
    }
    return false;
}

// The search overwrites m_hitHandle even with HitNothing, but m_hitAnchor only on a hit.
// resizeSelection works from both.
bool PageRender::hitHandle(const Point &point)
{
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        if (!isOwnLive(it.key()))
            continue;
        m_hitHandle = it.value()->hitTest(point);
        if (m_hitHandle != IAuthor::HitNothing) {
            m_hitAnchor = it.value();
            return true;
        }
    }
    return false;
}

bool PageRender::hitDeleteHandle(const Point &point)
{
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        if (!isOwnLive(it.key()))
            continue;
        if (it.value()->hitTest(point) == IAuthor::HitDelete) {
            // The deletion changes the selection: the walk ends here.
            const int id = it.key()->data()->strokeId();
            deleteOwnStroke(id);
            return true;
        }
    }
    return false;
}

// Shows a step of a drag, or ends it when finish is set. The first step puts the strokes into
// m_inProgress and redraws the base layer without them; later steps skip that while
// m_moveLiftPending is false, and the finish sets it again for the next drag.
void PageRender::moveSelection(int dx, int dy, bool finish)
{
    if (!finish && m_moveLiftPending) {
        // Lifted before they move: the base layer lets go of them only where it shows them.
        QList<StrokePtr> lifting;
        for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
            if (const StrokePtr stroke = it.value()->stroke()) {
                lifting.append(stroke);
                m_inProgress.insert(stroke);
            }
        }
        m_moveLiftPending = false;
        redrawBaseLayer(&lifting);
    }
    QRect r;
    QList<BrushDataPtr> records;
    QList<StrokePtr> moved;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const IAuthorPtr &frame = it.value();
        const StrokePtr stroke = frame->stroke();
        if (!stroke)
            continue;
        r = r.united(frame->outerRect());
        records.append(stroke->data());
        moved.append(stroke);
        const float s = stroke->scaleFactor();
        // The offset is divided by the stroke's scale and cut toward zero: 30 at a scale of 1.5
        // becomes 20, and 25 at a scale of 2 becomes 12.
        frame->moveBy(int(dx / s), int(dy / s), finish);
        // The frame's handles reach beyond its rectangle: all of it is shown where it went.
        r = r.united(frame->outerRect());
    }
    if (finish) {
        for (const StrokePtr &stroke : qAsConst(moved))
            m_inProgress.remove(stroke);
        if (m_moveLiftPending) {
            // Not lifted since the base layer was last painted (released at the first step, or a
            // repaint during the drag): it is painted again where they were and are.
            repaint(&r);
        } else {
            repaintDropped(moved);
            repaintStrokes(nullptr, &r, BaseLayer);
            setLiftPending();
        }
        requestUpdate(&r);
        m_undoStack->push(new MoveCommand(this, m_selection.values(), dx, dy));
        // Carries the whole records rather than an offset: applyRemoteCommand replaces a stroke's
        // data with the record it gets.
        CmdData command;
        command.setType(CmdMove);
        command.setStrokes(records);
        sendCommand(&command);
        m_moveLiftPending = true;
        return;
    }
    repaintTop(r);
}

void PageRender::resizeSelection(int dx, int dy, bool finish)
{
    if (!m_hitAnchor || !m_hitAnchor->stroke())
        return;
    const StrokePtr stroke = m_hitAnchor->stroke();
    ResizeParam param;
    param.dx = dx;
    param.dy = dy;
    param.handle = m_hitHandle;
    param.finished = finish;
    QRect r = m_hitAnchor->outerRect();
    m_hitAnchor->resize(param);
    r = r.united(m_hitAnchor->outerRect());
    if (finish) {
        m_inProgress.remove(stroke);
        repaint(&r);
        requestUpdate(&r);
        m_undoStack->push(new ResizeCommand(this, m_hitAnchor, param));
        CmdData command;
        command.setType(CmdChange);
        command.setStrokes({stroke->data()});
        sendCommand(&command);
        m_resizeLiftPending = true;
        return;
    }
    // Runs once per drag, at its first step; the finish above sets the flag again. Without it the
    // base layer would be redrawn at each move.
    if (m_resizeLiftPending) {
        m_inProgress.insert(stroke);
        m_resizeLiftPending = false;
        const QList<StrokePtr> lifted{stroke};
        redrawBaseLayer(&lifted);
    }
    repaintTop(r);
}

// A drag only tracks the band. The strokes it touches are selected at the release, when they
// replace the old selection.
void PageRender::bandSelect(const Point &point, bool finish)
{
    const QRect band = QRect(QPoint(m_pressPoint.x, m_pressPoint.y), QPoint(point.x, point.y)).normalized();
    // The previous band is included, so that a shrinking band leaves no trace outside the new one.
    QRect area = m_bandRect ? band.united(*m_bandRect) : band;
    if (finish) {
        QRect old;
        takeSelection(&old);
        for (const StrokePtr &stroke : qAsConst(m_strokes)) {
            if (!isOwnLive(stroke) || !stroke->intersects(band))
                continue;
            IAuthorPtr frame = makeFrame(stroke);
            m_selection.insert(stroke, frame);
            area = area.united(frame->outerRect());
        }
        if (!old.isEmpty())
            area = area.united(old);
        m_bandRect.reset();
    } else {
        m_bandRect.reset(new QRect(band));
    }
    repaintTop(area.adjusted(-1, -1, 1, 1));
}

// The drag step for shapes. A gesture that began on a selected frame moves or resizes it; PressNew
// here means growing the new shape, not a rubber band.
void PageRender::onShapeDragMove(const Point &point)
{
    const int dx = point.x - m_pressPoint.x;
    const int dy = point.y - m_pressPoint.y;
    if (m_dragStarted) {
        if (m_pressMode == PressMove) {
            moveSelection(dx, dy, false);
        } else if (m_pressMode == PressResize) {
            resizeSelection(dx, dy, false);
        } else if (m_pressMode == PressNew && m_drawing && m_currentStroke) {
            BrushDataPtr step(new BrushData);
            step->appendPoint(point);
            QRect r = m_currentStroke->boundingRect();
            m_currentStroke->compoundStoke(step, true);
            r = r.united(m_currentStroke->boundingRect());
            m_inProgress.insert(m_currentStroke);
            repaintTop(r);
        }
    }
    if (dragDistanceReached(point))
        m_dragStarted = true;
}

// Whatever part of a selected frame answers the hit test starts a move: unlike the select tool,
// this never resizes or deletes.
void PageRender::onCursorMousePressSelectForText(const Point &point)
{
    if (hitHandle(point)) {
        VLOG("hit click stoke!!");
        m_pressMode = PressMove;
    } else {
        m_pressMode = PressNone;
    }
    m_dragStarted = false;
    m_pressPoint = point;
}

void PageRender::onCursorMouseMoveSelectForText(const Point &point)
{
    if (m_dragStarted && m_pressMode == PressMove)
        moveSelection(point.x - m_pressPoint.x, point.y - m_pressPoint.y, false);
    if (dragDistanceReached(point))
        m_dragStarted = true;
}

void PageRender::onCursorMouseReleaseSelectForText(const Point &point)
{
    if (m_dragStarted && m_pressMode == PressMove)
        moveSelection(point.x - m_pressPoint.x, point.y - m_pressPoint.y, true);
    m_pressMode = PressNone;
}

// Needs a text with at least one point, which both callers test. The room takes over the text's
// pen and font, but the pen's size and eraser size stay the room's own.
void PageRender::openTextEditor(const StrokePtr &text)
{
    m_currentStroke = text;
    const BrushDataPtr &data = text->data();
    if (m_roomData) {
        Pen pen = data->pen();
        const Pen roomPen = m_roomData->getPen();
        pen.size = roomPen.size;
        pen.eraserSize = roomPen.eraserSize;
        m_roomData->setPen(pen);
        m_roomData->setFont(Font(data->text().size, data->text().family));
    }
    if (m_view)
        m_textOrigin = m_view->beginTextEdit(data->points().first(), data->text().text);
    if (m_roomData)
        emit m_roomData->enterTextEdit();
}

bool PageRender::editTextAt(const Point &point)
{
    for (int i = m_strokes.size() - 1; i >= 0; --i) {
        const StrokePtr stroke = m_strokes.at(i);
        if (!isOwnLive(stroke) || stroke->data()->pen().type != PenText || !stroke->hitTest(point))
            continue;
        // Only a text that is already selected opens. An unselected one ends the search, so a text
        // lying under it is not edited in its place.
        if (!m_selection.contains(stroke))
            return false;
        if (stroke->data()->points().isEmpty())
            continue;
        openTextEditor(stroke);
        return true;
    }
    return false;
}

bool PageRender::editCurrentText(const Point &point)
{
    if (!isEditableTextAt(point) || m_currentStroke->data()->points().isEmpty())
        return false;
    openTextEditor(m_currentStroke);
    return true;
}

bool PageRender::isEditableTextAt(const Point &point)
{
    return isOwnLive(m_currentStroke) && m_currentStroke->data()->pen().type == PenText
        && m_currentStroke->hitTest(point) && m_selection.contains(m_currentStroke);
}
