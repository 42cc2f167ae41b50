/*
 * Checks the freehand stroke from scaling and margins through painting, growing, hit tests, moving
 * and resizing. A record holds points in its own area's units, and the stroke derives view points
 * from them by the ratio of the page's area width to the record's. Painting a whole stroke goes
 * through draw() with the view passed in, while compoundStoke() appends a step's points and paints
 * on the view given earlier to setView(). Moves and resizes write back into the record, so the
 * tests keep the record pointer and look at both sides.
 */
#include "model/BrushStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

TEST(StrokeScaleTest, WithinTwoPixelsIsExactlyOne)
{
    struct Case {
        int areaWidth;
        int recordWidth;
        float scale;
    };
    // The factor is the page's width over the record's. A difference of 2 still counts as equal
    // and 3 does not, so 802 over 800 gives exactly 1 and 803 over 800 gives 1.00375.
    const Case cases[] = {
        {802, 800, 1.0f},
        {798, 800, 1.0f},
        {803, 800, 803.0f / 800.0f},
        {1600, 800, 2.0f},
        // A record from a peer without an area width is drawn as it stands, not divided by 0.
        {800, 0, 1.0f},
        {800, -5, 1.0f},
    };
    for (const Case &c : cases) {
        TestPage page(c.areaWidth);
        BrushStroke stroke(makeRecord(PenPen, {Point(10, 20)}, 4, c.recordWidth), &page.data);
        EXPECT_FLOAT_EQ(stroke.scaleFactor(), c.scale) << c.areaWidth << " over " << c.recordWidth;
    }
}

TEST(StrokeScaleTest, MarginIsHalfThePenPlusTwo)
{
    TestPage page;
    // The half is a whole-number division: 5 / 2 + 2 = 4. With pen 0 the 2 alone remains, so the
    // margin does not vanish.
    EXPECT_EQ(BrushStroke(makeRecord(PenPen, {Point(1, 1)}, 5), &page.data).penMargin(), 4);
    EXPECT_EQ(BrushStroke(makeRecord(PenPen, {Point(1, 1)}, 0), &page.data).penMargin(), 2);
}

class BrushStrokeTest : public ::testing::Test
{
protected:
    TestPage page;
    FakeView view;
};

TEST_F(BrushStrokeTest, OnePointPaintsADot)
{
    BrushStroke stroke(makeRecord(PenPen, {Point(50, 60)}, 4), &page.data);
    const int m = stroke.penMargin();
    // A single point starts as a rectangle of no size. With margin 4 it grows to 46 to 52 across
    // and 56 to 62 down, because the right and bottom edges get one unit less.
    EXPECT_EQ(stroke.boundingRect(), QRect(50, 60, 0, 0).normalized().adjusted(-m, -m, m - 1, m - 1));
    stroke.draw(&view, 0, 2);
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_EQ(view.lines[0].from, Point(50, 60));
    // The dot is a line from the point to itself, so it passes through the same call as a segment.
    EXPECT_EQ(view.lines[0].to, Point(50, 60));
    EXPECT_EQ(view.lines[0].layer, 2);
}

TEST_F(BrushStrokeTest, SegmentsArePaintedInOrderOnlyWhenLive)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(0, 0), Point(10, 0), Point(10, 10)}, 2);
    BrushStroke stroke(record, &page.data);
    stroke.draw(&view, 0, 4);
    ASSERT_EQ(view.lines.size(), 2);
    EXPECT_EQ(view.lines[1].from, Point(10, 0));
    EXPECT_EQ(view.lines[1].to, Point(10, 10));

    // Either flag alone hides the stroke. The flag is taken back at the end of each round so that
    // the next one is tested by itself.
    for (int bit : {int(FlagDeleted), int(FlagCleared)}) {
        view.lines.clear();
        record->setFlag(bit, true);
        stroke.draw(&view, 0, 4);
        EXPECT_TRUE(view.lines.isEmpty());
        record->setFlag(bit, false);
    }
    // With both hiding flags off, the missing drawn flag is enough to keep the stroke from being
    // painted.
    record->setFlag(FlagDrawn, false);
    stroke.draw(&view, 0, 4);
    EXPECT_TRUE(view.lines.isEmpty());
}

TEST_F(BrushStrokeTest, ScaledToTheCurrentAreaWidth)
{
    TestPage wide(1600);
    BrushStroke stroke(makeRecord(PenPen, {Point(10, 20), Point(30, 40)}, 2), &wide.data);
    EXPECT_EQ(stroke.viewPoints(), (QList<Point>{Point(20, 40), Point(60, 80)}));
}

TEST_F(BrushStrokeTest, LaserOnlyMovesThePointer)
{
    BrushStroke stroke(makeRecord(PenLaser, {Point(1, 2), Point(30, 40)}), &page.data);
    stroke.draw(&view, 0, 2);
    EXPECT_TRUE(view.lines.isEmpty());
    ASSERT_EQ(view.laser.size(), 1);
    EXPECT_EQ(view.laser[0], Point(30, 40));

    // A second view, because the first already holds a pointer position.
    FakeView other;
    BrushStroke empty(makeRecord(PenLaser, {}), &page.data);
    empty.draw(&other, 0, 2);
    EXPECT_TRUE(other.laser.isEmpty());
}

TEST_F(BrushStrokeTest, CompoundPaintsOnlyTheNewSegments)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(10, 10)}, 4);
    BrushStroke stroke(record, &page.data);
    stroke.setView(&view);

    BrushDataPtr step(new BrushData);
    // A step carries just the new points and the action; the user id seen on the view below comes
    // from the stroke's own record.
    step->setAction(ActionContinue);
    step->appendPoint(Point(20, 10));
    const QRect one = stroke.compoundStoke(step, true);
    ASSERT_EQ(view.lines.size(), 1);
    // The segment starts at the last point the stroke already had, otherwise there would be a gap
    // between two steps.
    EXPECT_EQ(view.lines[0].from, Point(10, 10));
    EXPECT_EQ(view.lines[0].to, Point(20, 10));
    EXPECT_EQ(view.lines[0].userId, 7);
    EXPECT_EQ(view.lines[0].mode, ActionContinue);
    const int m = stroke.penMargin();
    EXPECT_EQ(one, QRect(QPoint(10, 10), QPoint(20, 10)).normalized().adjusted(-m, -m, m - 1, m - 1));
    // The returned rectangle is also the clip given to the view, so the caller can update just
    // that area. Here it is 6 to 23 across and 6 to 13 down.
    EXPECT_EQ(view.lines[0].clip, one);

    BrushDataPtr batch(new BrushData);
    batch->setAction(ActionEnd);
    batch->appendPoints({Point(30, 20), Point(40, 40)});
    const QRect two = stroke.compoundStoke(batch, true);
    ASSERT_EQ(view.paths.size(), 1);
    EXPECT_EQ(view.paths[0].mode, ActionEnd);
    // Several new points go out as one path: a move to the old end (20, 10) and one line for each
    // of the two new points.
    EXPECT_EQ(view.paths[0].path.elementCount(), 3);
    EXPECT_TRUE(two.contains(QPoint(20, 10)) && two.contains(QPoint(40, 40)));
    EXPECT_EQ(record->points().size(), 4);
    EXPECT_EQ(stroke.viewPoints().size(), 4);
    // After growing, the frame has to match the new points, since it is what clicks are tested
    // against.
    EXPECT_EQ(stroke.boundingRect(), stroke.baseRect());
}

// A release where the last move ended sends an end step without points: the user's layer is
// blanked as after an end with points, and the stroke keeps its points.
TEST_F(BrushStrokeTest, EndWithoutPointsBlanksTheUsersLayer)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(10, 10), Point(20, 10)}, 4);
    BrushStroke stroke(record, &page.data);
    stroke.setView(&view);
    BrushDataPtr end(new BrushData);
    end->setAction(ActionEnd);
    const QRect r = stroke.compoundStoke(end, true);
    EXPECT_TRUE(r.isNull());
    ASSERT_EQ(view.lines.size(), 1);
    // Blanking is sent as a user line with a special mode, so it turns up in the list of lines
    // although no segment was added.
    EXPECT_EQ(view.lines[0].mode, IVirovovu::ClearUserMode);
    EXPECT_EQ(view.lines[0].userId, 7);
    EXPECT_EQ(record->points().size(), 2);

    view.lines.clear();
    stroke.compoundStoke(end, false);
    EXPECT_TRUE(view.lines.isEmpty()); // nothing is painted when not asked to
}

TEST_F(BrushStrokeTest, EmptyCompoundChangesNothingButTheRect)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(10, 10), Point(20, 20)}, 4);
    BrushStroke stroke(record, &page.data);
    const QList<Point> before = stroke.viewPoints();
    const QRect r = stroke.compoundStoke(BrushDataPtr(new BrushData), true);
    // A null rectangle tells the caller that no new segment needs showing.
    EXPECT_TRUE(r.isNull());
    EXPECT_EQ(stroke.viewPoints(), before);
    EXPECT_EQ(record->points().size(), 2);
    EXPECT_EQ(stroke.boundingRect(), stroke.baseRect());
}

TEST_F(BrushStrokeTest, StrokeNotLiveTakesPointsWithoutPainting)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(10, 10)}, 4);
    record->setFlag(FlagDeleted, true);
    BrushStroke stroke(record, &page.data);
    stroke.setView(&view);
    BrushDataPtr step(new BrushData);
    step->appendPoint(Point(20, 20));
    stroke.compoundStoke(step, true);
    EXPECT_TRUE(view.lines.isEmpty());
    // The points are still added while the stroke is hidden, so it is complete if the deleted flag
    // is taken back later.
    EXPECT_EQ(record->points().size(), 2);
}

TEST_F(BrushStrokeTest, AnyClickInsideTheBoundsHits)
{
    BrushStroke stroke(makeRecord(PenPen, {Point(0, 0), Point(100, 0), Point(100, 100)}, 4), &page.data);
    EXPECT_TRUE(stroke.hitTest(Point(20, 80)));   // far from both segments, inside the bounds
    EXPECT_FALSE(stroke.hitTest(Point(200, 200)));
    EXPECT_TRUE(stroke.containsPoint(Point(20, 80)));
    BrushStroke dot(makeRecord(PenPen, {Point(5, 5)}, 4), &page.data);
    // A single point is neither hit nor caught by an area around it, although it does paint a dot.
    EXPECT_FALSE(dot.hitTest(Point(5, 5)));
    EXPECT_FALSE(dot.intersects(QRect(0, 0, 10, 10)));
}

TEST_F(BrushStrokeTest, IntersectsFollowsTheSegments)
{
    BrushStroke stroke(makeRecord(PenPen, {Point(0, 0), Point(100, 0), Point(100, 100)}, 4), &page.data);
    EXPECT_TRUE(stroke.intersects(QRect(90, 40, 20, 20)));
    // This area lies inside the bounds but touches neither segment, so it does not catch the
    // stroke, while a click at the same place would.
    EXPECT_FALSE(stroke.intersects(QRect(20, 40, 20, 20)));
}

TEST_F(BrushStrokeTest, MovesAreTakenFromTheRestingPlace)
{
    BrushDataPtr record = makeRecord(PenPen, {Point(10, 10, 16), Point(20, 20, 17)});
    BrushStroke stroke(record, &page.data);
    stroke.moveBy(10, 0, false);
    // An unfinished offset is the total since the resting place and not an addition: the x of 10
    // becomes 20 both times. The finished move then fixes 20 as the new base, and the last one
    // gives 30.
    stroke.moveBy(10, 0, false);
    EXPECT_EQ(record->points().first(), Point(20, 10, 16));
    stroke.moveBy(10, 0, true);
    stroke.moveBy(10, 0, false);
    EXPECT_EQ(record->points().first(), Point(30, 10, 16));
    // The third value of a point has to come through a move unchanged.
    EXPECT_EQ(record->points().last(), Point(40, 20, 17));
}

TEST_F(BrushStrokeTest, ResizeScalesAboutTheFixedPoint)
{
    // Base rect 0..99 plus margins; pen 0 keeps the arithmetic plain.
    BrushDataPtr record = makeRecord(PenPen, {Point(0, 0), Point(100, 100)}, 0);
    BrushStroke stroke(record, &page.data);
    ResizeParam param;
    param.handle = 9; // outside the table: scales about (0, 0)
    // Both sides are given as twice the present ones, so the factor is 2: (100, 100) goes to (200,
    // 200), and (0, 0), being the fixed point, stays.
    param.newWidth = float(stroke.baseRect().width()) * 2;
    param.newHeight = float(stroke.baseRect().height()) * 2;
    stroke.resize(param);
    EXPECT_EQ(record->points().last(), Point(200, 200));
    EXPECT_EQ(record->points().first(), Point(0, 0));
}
