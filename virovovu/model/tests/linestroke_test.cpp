/*
 * Checks the two-point strokes, the plain line and the arrow. The record keeps a start and an end,
 * from which the arrow works out six view points for its shaft and head. Growing replaces the end
 * instead of adding points, and a resize moves one end chosen by the handle number. Moves count
 * from base points that a finished move or resize renews, so the order of finished and unfinished
 * steps decides the result.
 */
#include "model/LineArrowStroke.h"
#include "model/LineStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

class LineStrokeTest : public ::testing::Test
{
protected:
    TestPage page;
    FakeView view;
};

TEST_F(LineStrokeTest, ArrowHeadGeometry)
{
    struct Case {
        Point start, end;
        Point base, wing1, wing2;
        int areaWidth = 800; // 400: drawn on an area half as wide, so shown at scale 2
        // Defaults to the case's own ends, which works because start and end are declared earlier
        // and so are set first. Just the scaled case has to give them.
        Point shownStart = start, shownEnd = end;
    };
    // With pen 4 the head's base lies 22 before the tip and the wings 10 to either side. At scale
    // 2 the base lies 43 before the tip and not 44, as the coordinates are truncated.
    const Case cases[] = {
        {Point(100, 100), Point(180, 100), Point(158, 100), Point(158, 110), Point(158, 90)},
        {Point(100, 100), Point(100, 180), Point(100, 158), Point(90, 158), Point(110, 158)},
        // k1 is a float: the wings may come out one unit asymmetric after truncation.
        {Point(100, 100), Point(200, 100), Point(178, 100), Point(178, 110), Point(178, 89)},
        // The head grows with the scale: twice as long and twice as wide.
        {Point(50, 50), Point(90, 50), Point(137, 100), Point(137, 120), Point(137, 80), 400, Point(100, 100),
            Point(180, 100)},
    };
    for (const Case &c : cases) {
        LineArrowStroke arrow(makeRecord(PenLineArrow, {c.start, c.end}, 4, c.areaWidth), &page.data);
        const QList<Point> &v = arrow.viewPoints();
        ASSERT_EQ(v.size(), 6);
        EXPECT_EQ(v[0], c.shownStart);
        // The order is the drawing order: start, base, one wing, tip, other wing, and the base
        // again to close the head.
        EXPECT_EQ(v[1], c.base);
        EXPECT_EQ(v[2], c.wing2);
        EXPECT_EQ(v[3], c.shownEnd);
        EXPECT_EQ(v[4], c.wing1);
        EXPECT_EQ(v[5], c.base);
    }
}

TEST_F(LineStrokeTest, ArrowWithCoincidingEndsKeepsItsGeometry)
{
    BrushDataPtr record = makeRecord(PenLineArrow, {Point(50, 50), Point(50, 50)}, 4, 800, 10, 10);
    LineArrowStroke arrow(record, &page.data);
    // With no length there is no direction for a head, so no view points are made.
    EXPECT_TRUE(arrow.viewPoints().isEmpty());
    EXPECT_EQ(arrow.boundingRect(), QRect(48, 48, 10, 10).adjusted(-4, -4, 4, 4));

    BrushDataPtr step(new BrushData);
    step->appendPoint(Point(90, 50));
    arrow.compoundStoke(step, false);
    const QList<Point> drawn = arrow.viewPoints();
    ASSERT_EQ(drawn.size(), 6);
    step->setPoints({Point(50, 50)});
    arrow.compoundStoke(step, false);
    // Dragging the end back onto the start keeps the last drawn shape instead of collapsing it, so
    // the view points do not always match the record.
    EXPECT_EQ(arrow.viewPoints(), drawn);

    arrow.draw(&view, 0, 2);
    ASSERT_EQ(view.paths.size(), 1);
    // Shaft, then the head outline closed at its base.
    EXPECT_EQ(view.paths[0].path.elementCount(), 6);
}

TEST_F(LineStrokeTest, LineGeometryAndPainting)
{
    LineStroke line(makeRecord(PenLine, {Point(10, 20), Point(110, 70)}, 4), &page.data);
    EXPECT_EQ(line.kind(), 3);
    // A line's frame grows by the full margin on all four sides, unlike a freehand stroke's, which
    // gets one unit less on the right and bottom.
    EXPECT_EQ(line.boundingRect(), QRect(QPoint(10, 20), QPoint(110, 70)).adjusted(-4, -4, 4, 4));
    line.draw(&view, 0, 4);
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines[0].to, Point(110, 70));
    EXPECT_EQ(view.lines[0].layer, 4);

    LineArrowStroke arrow(makeRecord(PenLineArrow, {Point(10, 20), Point(110, 70)}, 4), &page.data);
    EXPECT_EQ(arrow.kind(), 2);
    QRect grown = arrow.boundingRect();
    EXPECT_TRUE(grown.contains(QRect(QPoint(10, 20), QPoint(110, 70)).adjusted(-7, -7, 7, 7)));

    // The head's box (shaft and wings) is grown by the margin, and the bounding rectangle once more.
    LineArrowStroke level(makeRecord(PenLineArrow, {Point(100, 100), Point(180, 100)}, 4), &page.data);
    // The box comes from coordinate differences: 180 - 100 = 80 wide and, from wing to wing, 110 -
    // 90 = 20 high. Growing it by 4 twice gives the 8.
    EXPECT_EQ(level.boundingRect(), QRect(100, 90, 80, 20).adjusted(-8, -8, 8, 8));
}

TEST_F(LineStrokeTest, OnlyTheShaftIsHit)
{
    LineArrowStroke arrow(makeRecord(PenLineArrow, {Point(100, 100), Point(180, 100)}, 4), &page.data);
    EXPECT_TRUE(arrow.hitTest(Point(140, 103)));
    EXPECT_FALSE(arrow.hitTest(Point(160, 108))); // on the head, away from the shaft
    EXPECT_TRUE(arrow.intersects(QRect(130, 95, 5, 10)));
    // The area lies at the base of the head but clear of the shaft, so selecting by area ignores
    // the head just as clicking does.
    EXPECT_FALSE(arrow.intersects(QRect(157, 105, 3, 3)));
}

TEST_F(LineStrokeTest, ResizeMovesOneEndByHandle)
{
    struct Case {
        int handle;
        Point start, end;
    };
    // Handle 4 moves the start and handle 6 the end, the two numbers a line's frame uses. Another
    // number, here 3, changes neither.
    const Case cases[] = {
        {4, Point(15, 25), Point(100, 100)},
        {6, Point(10, 20), Point(105, 105)},
        {3, Point(10, 20), Point(100, 100)},
    };
    for (const Case &c : cases) {
        BrushDataPtr record = makeRecord(PenLine, {Point(10, 20), Point(100, 100)});
        LineStroke line(record, &page.data);
        ResizeParam param;
        param.handle = c.handle;
        param.dx = 5;
        param.dy = 5;
        param.finished = true;
        line.resize(param);
        ASSERT_EQ(record->points().size(), 2);
        EXPECT_EQ(record->points().first(), c.start) << c.handle;
        EXPECT_EQ(record->points().last(), c.end) << c.handle;
    }
}

TEST_F(LineStrokeTest, MovesFromTheBasePoints)
{
    BrushDataPtr record = makeRecord(PenLine, {Point(10, 20), Point(100, 100)});
    LineStroke line(record, &page.data);
    line.moveBy(5, 0, false);
    line.moveBy(5, 0, false);
    EXPECT_EQ(record->points().first(), Point(15, 20));
    // The unfinished steps left the base at x = 10, so this finished one rests at 15 and the next
    // at 20.
    line.moveBy(5, 0, true);
    line.moveBy(5, 0, true);
    EXPECT_EQ(record->points().first(), Point(20, 20));

    // A finished resize is where the next move starts from.
    ResizeParam param;
    param.handle = 6;
    param.dx = 10;
    param.finished = true;
    line.resize(param);
    line.moveBy(0, 5, true);
    // The end was at 110 after the moves, the resize took it to 120, and the last move added 5 to
    // both y values. Starting from an older base would lose the resize.
    EXPECT_EQ(record->points(), (QList<Point>{Point(20, 25), Point(120, 105)}));
}

TEST_F(LineStrokeTest, CompoundKeepsTwoPointsAndReturnsRecordRect)
{
    BrushDataPtr record = makeRecord(PenLine, {Point(10, 10)}, 4);
    LineStroke line(record, &page.data);
    BrushDataPtr step(new BrushData);
    step->appendPoints({Point(30, 30), Point(50, 40)});
    const QRect r = line.compoundStoke(step, true);
    // Of the step's two points just the last becomes the end; (30, 30) is dropped.
    EXPECT_EQ(record->points(), (QList<Point>{Point(10, 10), Point(50, 40)}));
    EXPECT_EQ(r, QRect(QPoint(10, 10), QPoint(50, 40)).adjusted(-4, -4, 4, 4));

    // The capture has to exist before the call whose message it checks.
    qortest::LogCapture log;
    line.compoundStoke(BrushDataPtr(new BrushData), true);
    EXPECT_TRUE(log.contains(QStringLiteral("LineStroke compoundStoke null point")));
    // A step without points takes the end away. The view points still number two, both at the
    // start, so code that reads a start and an end finds them.
    EXPECT_EQ(record->points(), QList<Point>{Point(10, 10)});
    EXPECT_EQ(line.viewPoints(), (QList<Point>{Point(10, 10), Point(10, 10)}));
}

TEST_F(LineStrokeTest, ArrowResizeWithOneBasePointChangesNothing)
{
    BrushDataPtr record = makeRecord(PenLineArrow, {Point(10, 10)}, 4);
    LineArrowStroke arrow(record, &page.data);
    ResizeParam param;
    param.handle = 6;
    param.dx = 30;
    arrow.resize(param);
    // Handle 6 would move the end, but the record has just a start, so the resize must leave it
    // alone and not invent a second point.
    EXPECT_EQ(record->points(), QList<Point>{Point(10, 10)});
}
