#include "AreaTestSupport.h"

#include "model/DrawCommand.h"
#include "new_net/VirovovuMouseMoveMsg.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMimeData>

#include <climits>

namespace {

// A point of the view where the stroke answers a click, away from every handle its frame may
// have (corners, edge middles, line ends), as near to its middle as there is one.
QPoint hitPointOf(const StrokePtr &stroke)
{
    const QRect r = stroke->boundingRect();
    QList<QPoint> handles = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                             QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y()),
                             QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom())};
    for (const Point &p : stroke->viewPoints())
        handles.append(QPoint(p.x, p.y));
    QPoint best;
    int bestDistance = INT_MAX;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QPoint p(x, y);
            const bool nearHandle = std::any_of(handles.cbegin(), handles.cend(),
                [&](const QPoint &h) { return (h - p).manhattanLength() < 16; });
            const int distance = (p - r.center()).manhattanLength();
            if (!nearHandle && distance < bestDistance && stroke->hitTest(Point(x, y))) {
                best = p;
                bestDistance = distance;
            }
        }
    if (bestDistance == INT_MAX)
        ADD_FAILURE() << "no hit point";
    return best;
}

// The handle of a frame furthest down and right: dragging it further out grows the stroke.
QPoint lowestRightHandle(const IAuthorPtr &frame)
{
    const QRect outer = frame->outerRect();
    QPoint best;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            const int code = frame->hitTest(Point(x, y));
            if (code >= 0 && code < 8 && x + y > best.x() + best.y())
                best = QPoint(x, y);
        }
    // The middle of that handle's square.
    return best - QPoint(4, 4);
}

} // namespace

class PageInputTest : public ::testing::Test, public AreaFixture
{
};

TEST_F(PageInputTest, PenStrokeIsSentWhileDrawnAndUndoHidesItForEveryone)
{
    // Slow enough for the send timer to fire between the moves.
    drag(QPoint(100, 100), QPoint(200, 150), 6, 2 * DrawCommand::SendIntervalMs);
    ASSERT_EQ(page()->strokes().size(), 1);
    const StrokePtr stroke = page()->strokes().first();
    EXPECT_TRUE(inkAt(QPoint(150, 125)));
    EXPECT_EQ(undoStack()->count(), 1);
    EXPECT_EQ(page()->drawCommand(), nullptr);

    // The record leaves in batches: the first with action 1, the last with 4, all points once.
    const QList<SentStroke> records = sentOfType(0);
    ASSERT_GE(records.size(), 2);
    EXPECT_EQ(records.first().brush->action(), ActionStart);
    EXPECT_EQ(records.last().brush->action(), ActionEnd);
    int points = 0;
    for (const SentStroke &s : records) {
        EXPECT_EQ(s.brush->strokeId(), stroke->data()->strokeId());
        points += s.brush->points().size();
    }
    EXPECT_EQ(points, stroke->data()->points().size());
    EXPECT_TRUE(sentOfType(CmdDrawToggle).isEmpty()); // the push sends nothing

    pages()->undo();
    EXPECT_FALSE(stroke->data()->isLive());
    EXPECT_FALSE(inkAt(QPoint(150, 125)));
    ASSERT_EQ(sentOfType(CmdDrawToggle).size(), 1);
    EXPECT_FALSE(sentOfType(CmdDrawToggle).last().cmd->flag() & FlagDrawn);

    pages()->redo();
    EXPECT_TRUE(inkAt(QPoint(150, 125)));
    ASSERT_EQ(sentOfType(CmdDrawToggle).size(), 2);
    EXPECT_TRUE(sentOfType(CmdDrawToggle).last().cmd->flag() & FlagDrawn);

    // A new stroke after an undo drops the undone one on every client.
    pages()->undo();
    drag(QPoint(300, 300), QPoint(360, 320));
    EXPECT_FALSE(page()->strokes().contains(stroke));
    ASSERT_EQ(sentOfType(CmdDrop).size(), 1);
    EXPECT_EQ(sentOfType(CmdDrop).first().cmd->strokeIds(), QList<int>{stroke->data()->strokeId()});
}

TEST_F(PageInputTest, WithSyncPausedStrokesAndTheirUndoStayLocal)
{
    room->setSyncPaused(true);
    drag(QPoint(100, 100), QPoint(200, 150), 6, 2 * DrawCommand::SendIntervalMs);
    ASSERT_EQ(page()->strokes().size(), 1);
    const StrokePtr stroke = page()->strokes().first();
    pages()->undo();
    EXPECT_FALSE(stroke->data()->isLive());
    EXPECT_FALSE(inkAt(QPoint(150, 125)));
    pages()->redo();
    EXPECT_TRUE(stroke->data()->isLive());
    EXPECT_TRUE(inkAt(QPoint(150, 125)));
    pages()->undo();
    drag(QPoint(300, 300), QPoint(360, 320));
    EXPECT_FALSE(page()->strokes().contains(stroke));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PageInputTest, SecondPressWithoutReleaseEndsTheFirstStroke)
{
    qortest::LogCapture log;
    press(QPoint(100, 100));
    move(QPoint(120, 110));
    press(QPoint(300, 300)); // the release of the first stroke never came
    release(QPoint(320, 310));
    EXPECT_TRUE(log.contains(QStringLiteral("DrawCommand leak, timerId=:")));
    ASSERT_EQ(page()->strokes().size(), 2);
    EXPECT_EQ(undoStack()->count(), 2);
    int ends = 0;
    for (const SentStroke &s : sentOfType(0))
        ends += s.brush->action() == ActionEnd;
    EXPECT_EQ(ends, 2);
}

TEST_F(PageInputTest, SmartPenCursorFollowsThePenAlsoWhileItIsLifted)
{
    widget()->smartpenDownEvent(100, 100);
    widget()->smartpenDrawEvent(140, 120);
    EXPECT_EQ(QCursor::pos(), widget()->mapToGlobal(QPoint(140, 120)));
    widget()->smartpenUpEvent(150, 130);
    EXPECT_EQ(QCursor::pos(), widget()->mapToGlobal(QPoint(150, 130)));
    ASSERT_EQ(page()->strokes().size(), 1);
    // Lifted, the pen draws nothing, and its cursor still follows it.
    widget()->smartpenDrawEvent(200, 180);
    EXPECT_EQ(QCursor::pos(), widget()->mapToGlobal(QPoint(200, 180)));
    widget()->smartpenUpEvent(210, 190);
    EXPECT_EQ(QCursor::pos(), widget()->mapToGlobal(QPoint(210, 190)));
    EXPECT_EQ(page()->strokes().size(), 1);
    EXPECT_EQ(undoStack()->count(), 1);
}

TEST_F(PageInputTest, LineReleasedOnItsStartLeavesNothing)
{
    setPen(PenLine);
    press(QPoint(100, 100));
    move(QPoint(180, 140));
    move(QPoint(100, 100));
    release(QPoint(100, 100));
    EXPECT_TRUE(page()->strokes().isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(undoStack()->count(), 0);

    drag(QPoint(100, 100), QPoint(200, 160));
    ASSERT_EQ(page()->strokes().size(), 1);
    ASSERT_EQ(sent.size(), 1); // only on release
    EXPECT_EQ(sent.first().brush->points().size(), 2);
    EXPECT_EQ(undoStack()->count(), 1);
    EXPECT_TRUE(inkAt(QPoint(150, 130)));
}

TEST_F(PageInputTest, ShapeClickLeavesItsDefaultSizeUnselected)
{
    const struct
    {
        int pen;
        QSize size;
    } cases[] = {{PenRect, QSize(100, 100)}, {PenEllipse, QSize(100, 100)}, {PenTriangle, QSize(100, 86)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pen);
        setPen(c.pen);
        const int before = page()->strokes().size();
        sent.clear();
        click(QPoint(300, 200));
        ASSERT_EQ(page()->strokes().size(), before + 1);
        const StrokePtr shape = page()->strokes().last();
        EXPECT_EQ(shape->data()->width(), c.size.width());
        EXPECT_EQ(shape->data()->height(), c.size.height());
        EXPECT_EQ(sent.size(), 1);
        EXPECT_TRUE(page()->selection().isEmpty());
        EXPECT_EQ(undoStack()->count(), before + 1);
        EXPECT_TRUE(inkIn(shape->boundingRect()));
    }
}

// A new-shape press keeps the drag state of the gesture before it: after one dragged shape, the
// next one follows the pointer from its first move, even one short of the drag distance.
TEST_F(PageInputTest, ShapeAfterADraggedShapeFollowsThePointerAtOnce)
{
    setPen(PenRect);
    drag(QPoint(100, 100), QPoint(103, 102), 1);
    ASSERT_EQ(page()->strokes().size(), 1);
    EXPECT_EQ(page()->strokes().last()->data()->width(), 100); // below the drag distance

    drag(QPoint(300, 100), QPoint(400, 180));
    ASSERT_EQ(page()->strokes().size(), 2);

    drag(QPoint(100, 300), QPoint(103, 302), 1);
    ASSERT_EQ(page()->strokes().size(), 3);
    EXPECT_NE(page()->strokes().last()->data()->width(), 100);
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(undoStack()->count(), 3);
}

// Moves that arrive in one burst are all points of the stroke, and all reach the room; the
// release where the last move ended adds no copy of it, while a click keeps its second point so
// that its dot can be hit.
TEST_F(PageInputTest, BurstOfPenMovesKeepsEveryPointAndTheReleaseAddsNoCopy)
{
    QList<QPoint> expected{QPoint(100, 100)};
    press(expected.first());
    for (int i = 1; i <= 20; ++i) {
        const QPoint p(100 + 5 * i, 100 + 2 * i);
        QMouseEvent ev(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &ev);
        expected.append(p);
    }
    release(expected.last());
    ASSERT_EQ(page()->strokes().size(), 1);
    QList<QPoint> drawn;
    for (const Point &p : page()->strokes().first()->data()->points())
        drawn.append(QPoint(p.x, p.y));
    EXPECT_EQ(drawn, expected);
    QList<Point> sentPoints;
    for (const SentStroke &s : sentOfType(0))
        sentPoints += s.brush->points();
    EXPECT_EQ(sentPoints, page()->strokes().first()->data()->points());

    click(QPoint(400, 300));
    ASSERT_EQ(page()->strokes().size(), 2);
    const QList<Point> dot = page()->strokes().last()->data()->points();
    ASSERT_EQ(dot.size(), 2);
    EXPECT_EQ(QPoint(dot.last().x, dot.last().y), QPoint(400, 300));
    EXPECT_TRUE(page()->strokes().last()->hitTest(Point(400, 300)));
}

// Every kind made by the local user: drawn, selected with a click, moved, resized, deleted, each
// step undone and redone, with what reaches the room.
TEST_F(PageInputTest, EveryStrokeKindIsSelectedMovedResizedDeletedUndoneAndRedone)
{
    const int tools[] = {PenPen, PenLine, PenLineArrow, PenRect, PenEllipse, PenTriangle};
    for (int tool : tools) {
        SCOPED_TRACE(tool);
        pages()->destroyAllPages();
        area.showPage(2);
        area.showPage(1);
        ASSERT_TRUE(page()->strokes().isEmpty());
        setPen(tool);
        drag(QPoint(200, 200), QPoint(300, 280));
        ASSERT_EQ(page()->strokes().size(), 1);
        const StrokePtr stroke = page()->strokes().first();
        const QRect drawn = stroke->boundingRect();
        EXPECT_TRUE(inkIn(drawn));

        // Selected by a click.
        setPen(PenSelect);
        const QPoint hit = hitPointOf(stroke);
        click(hit);
        ASSERT_TRUE(page()->selection().contains(stroke));

        // Moved by a drag inside it.
        sent.clear();
        drag(hit, hit + QPoint(60, 40));
        EXPECT_EQ(stroke->boundingRect(), drawn.translated(60, 40));
        ASSERT_EQ(sentOfType(CmdMove).size(), 1);
        EXPECT_TRUE(inkIn(drawn.translated(60, 40)));
        EXPECT_FALSE(inkIn(QRect(drawn.topLeft(), QSize(10, 10)))); // nothing left where it was
        pages()->undo();
        EXPECT_EQ(stroke->boundingRect(), drawn);
        pages()->redo();
        EXPECT_EQ(stroke->boundingRect(), drawn.translated(60, 40));
        EXPECT_EQ(sentOfType(CmdMove).size(), 3);

        // Resized by its bottom-right handle.
        const QRect moved = stroke->boundingRect();
        const BrushData movedRecord = *stroke->data();
        const IAuthorPtr frame = page()->selection().value(stroke);
        ASSERT_TRUE(frame);
        const QPoint corner = lowestRightHandle(frame);
        drag(corner, corner + QPoint(30, 20));
        const QRect grown = stroke->boundingRect();
        EXPECT_GT(grown.width(), moved.width());
        EXPECT_GT(grown.height(), moved.height());
        ASSERT_EQ(sentOfType(CmdChange).size(), 1);
        // A shape's frame follows the handle; the reverse step gives back the exact stroke.
        if (tool == PenRect || tool == PenEllipse || tool == PenTriangle)
            EXPECT_EQ(grown, moved.adjusted(0, 0, 30, 20));
        pages()->undo();
        EXPECT_EQ(stroke->boundingRect(), moved);
        EXPECT_EQ(stroke->data()->points(), movedRecord.points());
        EXPECT_EQ(stroke->data()->width(), movedRecord.width());
        EXPECT_EQ(stroke->data()->height(), movedRecord.height());
        pages()->redo();
        EXPECT_EQ(stroke->boundingRect(), grown);
        EXPECT_EQ(sentOfType(CmdChange).size(), 3);

        // Deleted.
        area.setCmdType(Virovovu::CmdDeleteSelection);
        EXPECT_FALSE(stroke->data()->isLive());
        EXPECT_FALSE(inkIn(grown));
        ASSERT_EQ(sentOfType(CmdDelete).size(), 1);
        EXPECT_EQ(sentOfType(CmdDelete).first().cmd->flag(), CmdFlagDelete);
        pages()->undo();
        EXPECT_TRUE(stroke->data()->isLive());
        EXPECT_TRUE(inkIn(grown));
        EXPECT_EQ(sentOfType(CmdDelete).last().cmd->flag(), CmdFlagRestore);
        pages()->redo();
        EXPECT_FALSE(inkIn(grown));

        // Every step undone back to the empty page, then redone.
        while (undoStack()->canUndo())
            pages()->undo();
        EXPECT_FALSE(stroke->data()->isLive());
        EXPECT_EQ(stroke->boundingRect(), drawn);
        EXPECT_FALSE(inkIn(drawn));
        while (undoStack()->canRedo())
            pages()->redo();
        EXPECT_FALSE(stroke->data()->isLive());
        EXPECT_EQ(stroke->boundingRect(), grown);
    }
}

// A shape tool pressed on the user's own selection moves or resizes it, and that gesture ends with
// its release: the pointer passing over the page afterwards, with a line tool, leaves the stroke
// as it was and sends nothing.
TEST_F(PageInputTest, ShapeToolMovesOrResizesTheSelectionAndTheGestureEndsOnRelease)
{
    const struct
    {
        bool onHandle;
        int cmdType;
    } cases[] = {{false, CmdMove}, {true, CmdChange}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.onHandle);
        pages()->destroyAllPages();
        area.showPage(2);
        area.showPage(1);
        setPen(PenRect);
        drag(QPoint(200, 200), QPoint(300, 280));
        ASSERT_EQ(page()->strokes().size(), 1);
        const StrokePtr shape = page()->strokes().first();
        const QRect drawn = shape->boundingRect();
        setPen(PenSelect);
        click(hitPointOf(shape));
        ASSERT_TRUE(page()->selection().contains(shape));
        const QPoint at = c.onHandle ? lowestRightHandle(page()->selection().value(shape)) : hitPointOf(shape);
        {
            const QSignalBlocker quiet(roomData()); // keeps the selection across the tool change
            setPen(PenRect);
        }
        sent.clear();
        drag(at, at + QPoint(40, 30));
        ASSERT_EQ(page()->strokes().size(), 1); // no new shape
        EXPECT_NE(shape->boundingRect(), drawn);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().cmdType, c.cmdType);
        EXPECT_EQ(undoStack()->count(), 2);

        const BrushData done = *shape->data();
        setPen(PenLine);
        sent.clear();
        for (const QPoint p : {QPoint(600, 500), QPoint(640, 520)}) {
            QMouseEvent hover(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &hover);
        }
        EXPECT_EQ(shape->data()->points(), done.points());
        EXPECT_EQ(shape->data()->width(), done.width());
        EXPECT_EQ(shape->data()->height(), done.height());
        EXPECT_TRUE(sentOfType(0).isEmpty());
        EXPECT_EQ(undoStack()->count(), 2);
    }
}

// Between gestures a shape tool takes no moves: passing over the page after a click that ended a
// drag does not count as dragging, so the next shape still needs the drag distance.
TEST_F(PageInputTest, ShapeToolIgnoresMovesBetweenGestures)
{
    setPen(PenSelect);
    click(QPoint(300, 300));
    setPen(PenRect);
    QMouseEvent hover(QEvent::MouseMove, QPoint(500, 500), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(), &hover);
    drag(QPoint(100, 100), QPoint(103, 102), 1);
    ASSERT_EQ(page()->strokes().size(), 1);
    EXPECT_EQ(page()->strokes().first()->data()->width(), 100);
    EXPECT_EQ(page()->strokes().first()->data()->height(), 100);
}

TEST_F(PageInputTest, SelectionToolNeedsMoreThanFivePixelsToDrag)
{
    setPen(PenRect);
    click(QPoint(300, 200));
    const StrokePtr shape = page()->strokes().first();
    const QRect placed = shape->boundingRect();
    setPen(PenSelect);
    const QPoint hit = hitPointOf(shape);
    click(hit);
    sent.clear();
    drag(hit, hit + QPoint(3, 4), 2);
    EXPECT_EQ(shape->boundingRect(), placed);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(page()->selection().contains(shape)); // a click on a stroke keeps it selected
    click(QPoint(700, 550));
    EXPECT_TRUE(page()->selection().isEmpty()); // a click on empty paper clears it
}

// A release the select tool saw no press for (the press went to another tool or page) ends no
// gesture of its own: what a band selected before stays selected, also after the pointer roamed.
TEST_F(PageInputTest, SelectReleaseWithoutAPressKeepsTheSelection)
{
    setPen(PenLine);
    drag(QPoint(100, 100), QPoint(300, 100));
    const StrokePtr line = page()->strokes().first();
    setPen(PenSelect);
    for (bool roamed : {false, true}) {
        SCOPED_TRACE(roamed);
        drag(QPoint(150, 50), QPoint(250, 150));
        ASSERT_TRUE(page()->selection().contains(line));
        if (roamed) {
            QMouseEvent hover(QEvent::MouseMove, QPoint(600, 500), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &hover);
            QMouseEvent again(QEvent::MouseMove, QPoint(620, 520), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &again);
        }
        release(QPoint(620, 520));
        EXPECT_TRUE(page()->selection().contains(line));
    }
}

TEST_F(PageInputTest, ClickOnASelectedStrokeKeepsTheOthersAndOnAnotherSelectsItAlone)
{
    setPen(PenLine);
    for (int y : {100, 200, 300})
        drag(QPoint(100, y), QPoint(300, y));
    const QList<StrokePtr> lines = page()->strokes();
    ASSERT_EQ(lines.size(), 3);
    setPen(PenSelect);
    drag(QPoint(150, 50), QPoint(250, 250)); // the first two
    ASSERT_EQ(page()->selection().size(), 2);

    click(hitPointOf(lines.at(1)));
    EXPECT_EQ(page()->selection().size(), 2);
    click(hitPointOf(lines.at(2)));
    ASSERT_EQ(page()->selection().size(), 1);
    EXPECT_TRUE(page()->selection().contains(lines.at(2)));
}

// The shape and text tools can move and resize what is selected: only a press with any other
// tool drops the selection. The page is not told of the tool change (which drops it too), so that
// the press alone decides.
TEST_F(PageInputTest, APressKeepsTheSelectionOnlyWithTheSelectShapeAndTextTools)
{
    setPen(PenLine);
    drag(QPoint(100, 100), QPoint(300, 100));
    const StrokePtr line = page()->strokes().first();
    const struct
    {
        int pen;
        bool kept;
    } cases[] = {{PenSelect, true}, {PenTriangle, true}, {PenRect, true}, {PenEllipse, true},
                 {PenPen, false}, {PenLine, false}, {PenLineArrow, false}, {PenEraser, false}, {PenText, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pen);
        setPen(PenSelect);
        const QPoint hit = hitPointOf(line);
        click(hit);
        ASSERT_TRUE(page()->selection().contains(line));
        // The eraser presses off the line, so that it has nothing to erase; the text tool on a
        // handle, since a new text would take the selection for itself.
        const QPoint at = c.pen == PenEraser ? QPoint(600, 500)
            : c.pen == PenText                ? lowestRightHandle(page()->selection().value(line))
                                              : hit;
        {
            const QSignalBlocker quiet(roomData());
            setPen(c.pen);
        }
        const int before = undoStack()->index();
        press(at);
        EXPECT_EQ(page()->selection().contains(line), c.kept);
        release(at);
        while (undoStack()->index() > before)
            pages()->undo();
        page()->clearSelection();
    }
}

TEST_F(PageInputTest, RubberBandSelectsOwnStrokesItTouches)
{
    setPen(PenLine);
    drag(QPoint(100, 100), QPoint(200, 100));
    drag(QPoint(100, 300), QPoint(200, 300));
    BrushDataPtr other(new BrushData);
    other->setUserId(9);
    other->setStrokeId(1);
    other->setPageId(1);
    other->setAreaWidth(800);
    other->setAreaHeight(600);
    other->setPen(roomData()->getPen());
    other->setPoints({Point(100, 150), Point(200, 150)});
    other->setAction(ActionEnd);
    other->setFlag(FlagDrawn, true);
    page()->receiveStroke(other);
    ASSERT_EQ(page()->strokes().size(), 3);

    setPen(PenSelect);
    drag(QPoint(150, 50), QPoint(160, 160)); // touches the first line only in its middle
    ASSERT_EQ(page()->selection().size(), 1);
    EXPECT_TRUE(page()->selection().contains(page()->strokes().first()));
}

TEST_F(PageInputTest, DeletingASelectionIsOneStepAndOneCommandForAllItsStrokes)
{
    setPen(PenLine);
    for (int y : {100, 200, 300})
        drag(QPoint(100, y), QPoint(300, y));
    const QList<StrokePtr> lines = page()->strokes();
    ASSERT_EQ(lines.size(), 3);
    setPen(PenSelect);
    drag(QPoint(150, 50), QPoint(250, 350));
    ASSERT_EQ(page()->selection().size(), 3);
    QList<int> ids;
    for (const StrokePtr &stroke : page()->selection().keys())
        ids.append(stroke->data()->strokeId());
    const int before = undoStack()->index();
    sent.clear();

    area.setCmdType(Virovovu::CmdDeleteSelection);
    EXPECT_EQ(undoStack()->index(), before + 1);
    EXPECT_TRUE(page()->selection().isEmpty());
    for (const StrokePtr &stroke : lines)
        EXPECT_FALSE(stroke->data()->isLive());
    ASSERT_EQ(sentOfType(CmdDelete).size(), 1);
    EXPECT_EQ(sentOfType(CmdDelete).first().cmd->strokeIds(), ids);
    EXPECT_EQ(sentOfType(CmdDelete).first().cmd->flag(), CmdFlagDelete);

    pages()->undo();
    for (const StrokePtr &stroke : lines)
        EXPECT_TRUE(stroke->data()->isLive());
    EXPECT_TRUE(page()->selection().isEmpty()); // they come back unselected
    ASSERT_EQ(sentOfType(CmdDelete).size(), 2);
    EXPECT_EQ(sentOfType(CmdDelete).last().cmd->strokeIds(), ids);
    EXPECT_EQ(sentOfType(CmdDelete).last().cmd->flag(), CmdFlagRestore);
}

// Moves on an area wider than the one the strokes were drawn in: each step keeps the move in
// record units, so undo and redo put the strokes back exactly, and no two steps merge.
TEST_F(PageInputTest, MovesOnAScaledAreaUndoAndRedoExactlyInRecordUnits)
{
    setPen(PenLine);
    for (int y : {100, 200, 300})
        drag(QPoint(100, y), QPoint(200, y));
    ASSERT_EQ(page()->strokes().size(), 3);
    QList<QList<Point>> drawn;
    for (const StrokePtr &stroke : page()->strokes())
        drawn.append(stroke->data()->points());

    area.setPDrawArea(0, 0, 1000, 750); // 1.25 view pixels per record unit
    setPen(PenSelect);
    drag(QPoint(180, 60), QPoint(190, 420)); // touches all three lines
    ASSERT_EQ(page()->selection().size(), 3);

    const int stepsBefore = undoStack()->count();
    const QPoint hit = hitPointOf(page()->strokes().first());
    drag(hit, hit + QPoint(50, 25));
    drag(hit + QPoint(50, 25), hit + QPoint(100, 50));
    EXPECT_EQ(undoStack()->count(), stepsBefore + 2);
    QList<QList<Point>> moved;
    for (const StrokePtr &stroke : page()->strokes())
        moved.append(stroke->data()->points());
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(moved[i][p].x, drawn[i][p].x + 80) << i;
            EXPECT_EQ(moved[i][p].y, drawn[i][p].y + 40) << i;
        }

    // Each undo or redo is one type-2 command carrying the three records where they now are.
    const auto lastMoveRecords = [&]() {
        QList<QList<Point>> points;
        const QList<SentStroke> moves = sentOfType(CmdMove);
        if (!moves.isEmpty())
            for (const BrushDataPtr &record : moves.last().cmd->strokes())
                points.append(record->points());
        return points;
    };
    sent.clear();
    pages()->undo();
    pages()->undo();
    EXPECT_EQ(sentOfType(CmdMove).size(), 2);
    EXPECT_EQ(lastMoveRecords().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page()->strokes().at(i)->data()->points(), drawn[i]) << i;
    pages()->redo();
    pages()->redo();
    EXPECT_EQ(sentOfType(CmdMove).size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(page()->strokes().at(i)->data()->points(), moved[i]) << i;
    QList<QList<Point>> sentPoints = lastMoveRecords();
    std::sort(sentPoints.begin(), sentPoints.end(),
        [](const QList<Point> &a, const QList<Point> &b) { return a.first().y < b.first().y; });
    EXPECT_EQ(sentPoints, moved);
}
TEST_F(PageInputTest, EraserTakesOnlyOwnLiveStrokesWithinItsSquare)
{
    setPen(PenLine);
    drag(QPoint(100, 100), QPoint(300, 100));
    drag(QPoint(100, 200), QPoint(300, 200));
    const StrokePtr near = page()->strokes().at(0);
    const StrokePtr far = page()->strokes().at(1);
    const struct
    {
        uchar size;
        int reach;
    } cases[] = {{9, 19}, {3, 13}, {6, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        while (undoStack()->index() > 2)
            pages()->undo();
        ASSERT_TRUE(near->data()->isLive());
        setPen(PenEraser, 4, c.size);
        const int before = undoStack()->index();
        // Just out of reach, then just within it (the line's pen margin counts).
        click(QPoint(200, 100 + c.reach + near->penMargin() + 2));
        EXPECT_TRUE(near->data()->isLive());
        click(QPoint(200, 100 + c.reach));
        EXPECT_FALSE(near->data()->isLive());
        EXPECT_TRUE(far->data()->isLive());
        EXPECT_EQ(undoStack()->index(), before + 1);
        while (undoStack()->canUndo() && !near->data()->isLive())
            pages()->undo();
    }
}

TEST_F(PageInputTest, EraserLeavesPicturesAndErasesEllipsesFromTheirMiddle)
{
    roomData()->setPen([] { Pen p; p.type = PenImage; return p; }());
    page()->drawImage(QStringLiteral("http://127.0.0.1:1/none.png"));
    setPen(PenEllipse);
    drag(QPoint(400, 300), QPoint(600, 500));
    const StrokePtr picture = page()->strokes().at(0);
    const StrokePtr ellipse = page()->strokes().at(1);
    setPen(PenEraser, 4, 6);
    click(picture->boundingRect().center());
    EXPECT_TRUE(picture->data()->isLive());
    click(ellipse->boundingRect().center());
    EXPECT_FALSE(ellipse->data()->isLive());
}

TEST_F(PageInputTest, ClearPageIsOneUndoStepThatDropsWhatWasNotLive)
{
    drag(QPoint(100, 100), QPoint(200, 150));
    drag(QPoint(100, 300), QPoint(200, 350));
    drag(QPoint(400, 300), QPoint(500, 350));
    pages()->undo(); // the third stroke is no longer live
    const StrokePtr undone = page()->strokes().at(2);
    sent.clear();
    area.setCmdType(Virovovu::CmdClearPage);
    EXPECT_FALSE(page()->strokes().contains(undone));
    EXPECT_EQ(page()->strokes().size(), 2);
    EXPECT_EQ(undoStack()->count(), 1);
    ASSERT_EQ(sentOfType(CmdClear).size(), 1);
    EXPECT_EQ(sentOfType(CmdClear).first().cmd->strokeIds().size(), 2);
    EXPECT_EQ(sentOfType(CmdClear).first().cmd->flag(), CmdFlagClear);
    EXPECT_FALSE(inkIn(QRect(0, 0, 800, 600)));

    pages()->undo();
    EXPECT_EQ(sentOfType(CmdClear).last().cmd->flag(), CmdFlagUnclear);
    EXPECT_TRUE(inkAt(QPoint(150, 125)));
    EXPECT_FALSE(undoStack()->canUndo()); // nothing from before the clear comes back

    // Only strokes that are not live: nothing happens, not even their removal.
    while (undoStack()->canRedo())
        pages()->redo();
    const int held = page()->strokes().size();
    area.setCmdType(Virovovu::CmdClearPage);
    EXPECT_EQ(page()->strokes().size(), held);
}

TEST_F(PageInputTest, AResetAreaLeavesNoFrameOfItsStrokesToPaintOrGrab)
{
    setPen(PenRect);
    click(QPoint(300, 200));
    const StrokePtr shape = page()->strokes().first();
    setPen(PenSelect);
    click(hitPointOf(shape));
    ASSERT_TRUE(page()->selection().contains(shape));
    const IAuthorPtr frame = page()->selection().value(shape);
    const QRect outer = frame->outerRect();
    const QPoint corner = lowestRightHandle(frame);
    const auto frameShown = [&] {
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            for (int x = outer.left(); x <= outer.right(); ++x)
                if (inkOnTopAt(QPoint(x, y)))
                    return true;
        return false;
    };
    ASSERT_TRUE(frameShown());

    area.resetArea();
    area.showPage(1);
    EXPECT_TRUE(page()->strokes().isEmpty());
    EXPECT_TRUE(page()->selection().isEmpty());
    EXPECT_FALSE(frameShown());
    // The handle where the frame was grows nothing, here or at the others.
    sent.clear();
    drag(corner, corner + QPoint(30, 20));
    EXPECT_TRUE(sentOfType(CmdChange).isEmpty());
    EXPECT_TRUE(sentOfType(CmdMove).isEmpty());
}

TEST_F(PageInputTest, PageDestroyedWhileDrawingSendsTheStrokeEnd)
{
    press(QPoint(100, 100));
    move(QPoint(150, 120));
    sent.clear();
    const StrokePtr stroke = page()->strokes().first();
    pages()->destoryPage(1);
    pages()->destroyAllPages();
    ASSERT_FALSE(sentOfType(0).isEmpty());
    const BrushData &end = *sentOfType(0).last().brush;
    EXPECT_EQ(end.action(), ActionEnd);
    EXPECT_EQ(end.strokeId(), stroke->data()->strokeId());
    EXPECT_TRUE(sentOfType(CmdDrop).isEmpty());
}

TEST_F(PageInputTest, CapturedPictureShowsTheStrokesWithoutTheSelectionFrames)
{
    setPen(PenRect);
    click(QPoint(300, 200));
    const StrokePtr shape = page()->strokes().first();
    setPen(PenSelect);
    click(hitPointOf(shape));
    ASSERT_TRUE(page()->selection().contains(shape));

    // A pixel of the frame only: painted on the top layer, outside the stroke's own rectangle.
    const QRect outer = page()->selection().value(shape)->outerRect();
    const QRect inner = shape->boundingRect();
    QPoint framePixel(-1, -1);
    for (int y = outer.top(); y <= outer.bottom() && framePixel.x() < 0; ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y) && inkOnTopAt(QPoint(x, y))) {
                framePixel = QPoint(x, y);
                break;
            }
    ASSERT_GE(framePixel.x(), 0) << "the frame is painted on the top layer";

    QPixmap out;
    ASSERT_TRUE(page()->capture(&out));
    const QImage picture = out.toImage();
    EXPECT_LE(qAlpha(picture.pixel(framePixel)), 1);
    bool strokeShown = false;
    for (int x = inner.left(); x <= inner.right() && !strokeShown; ++x)
        strokeShown = qAlpha(picture.pixel(x, inner.center().y())) > 1;
    EXPECT_TRUE(strokeShown);
    // On screen the frame is back.
    EXPECT_TRUE(inkOnTopAt(framePixel));
    EXPECT_TRUE(page()->selection().contains(shape));
}

TEST(PageCursorTest, OfferedPositionGoesOutWithTheAreaSizeAndTheUsersNameRoleAndTool)
{
    struct Case {
        Virovovu::eRole role;
        int tool;
        bool teacher;
    };
    const Case cases[] = {
        {Virovovu::RoleTeacher, PenLine, true},
        {Virovovu::RoleStudent, PenRect, false},
    };
    for (const Case &c : cases) {
        AreaFixture f(c.role);
        f.roomData()->setDrawEnabled(true);
        f.setPen(c.tool);
        QList<net::VirovovuMouseMoveMsg> cursors;
        QObject listening; // the room still sends at teardown, after the list is gone
        QObject::connect(f.room->getMessageService()->messageSender(), &net::MessageSender::signal_messageSend,
            &listening, [&](qint32 cmdId, const QByteArray &bytes) {
                if (cmdId != net::cmd::VirovovuMouseMove)
                    return;
                net::VirovovuMouseMoveMsg msg;
                QDataStream in(bytes);
                if (msg.read(in))
                    cursors.append(msg);
            });
        Point p(120, 80);
        emit f.page()->signal_mouseMoveData(p);
        ASSERT_EQ(cursors.size(), 1) << c.role;
        const MouseMoveData &d = cursors[0].data();
        EXPECT_EQ(cursors[0].pageTypeId(), QStringLiteral("doc"));
        EXPECT_EQ(d.x, 120);
        EXPECT_EQ(d.y, 80);
        EXPECT_EQ(d.width, 800);
        EXPECT_EQ(d.height, 600);
        EXPECT_EQ(d.userId, QStringLiteral("5"));
        EXPECT_EQ(d.userName, QStringLiteral("me"));
        EXPECT_EQ(d.isTeacher, c.teacher) << c.role;
        EXPECT_EQ(d.strokeType, c.tool);
        EXPECT_TRUE(d.shown);
    }
}
