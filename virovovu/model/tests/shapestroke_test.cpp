#include "model/EllipseStroke.h"
#include "model/RectStroke.h"
#include "model/TriangleStroke.h"

#include "FakeView.h"
#include "StrokeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

class ShapeStrokeTest : public ::testing::Test
{
protected:
    // Centre (100, 100), 40 x 20, pen 4 (margin 4), scale 1.
    BrushDataPtr shape(int penType) { return makeRecord(penType, {Point(100, 100)}, 4, 800, 40, 20); }

    TestPage page;
    FakeView view;
};

TEST_F(ShapeStrokeTest, GeometryOfTheThreeShapes)
{
    // The same shape at scale 1 and, drawn on an area half as wide at half the size, at scale 2.
    const std::function<BrushDataPtr(int)> records[] = {
        [this](int penType) { return shape(penType); },
        [](int penType) { return makeRecord(penType, {Point(50, 50)}, 4, 400, 20, 10); },
    };
    for (const auto &record : records) {
        RectStroke rect(record(PenRect), &page.data);
        EXPECT_EQ(rect.viewPoints(), (QList<Point>{Point(80, 90), Point(40, 20)}));
        EXPECT_EQ(rect.boundingRect(), QRect(76, 86, 47, 27));
        EXPECT_EQ(rect.kind(), 4);

        EllipseStroke ellipse(record(PenEllipse), &page.data);
        EXPECT_EQ(ellipse.viewPoints(), (QList<Point>{Point(100, 100), Point(20, 10)}));
        EXPECT_EQ(ellipse.boundingRect(), QRect(76, 86, 48, 28));
        EXPECT_EQ(ellipse.kind(), 1);

        TriangleStroke triangle(record(PenTriangle), &page.data);
        EXPECT_EQ(triangle.viewPoints(), (QList<Point>{Point(100, 90), Point(80, 110), Point(120, 110)}));
        EXPECT_EQ(triangle.kind(), 7);
    }
}

TEST_F(ShapeStrokeTest, DragGivesAtLeastTheMinimumSize)
{
    struct Case {
        int penType;
        int side;
    };
    for (const Case &c : {Case{PenRect, 6}, Case{PenEllipse, 4}, Case{PenTriangle, 6}}) {
        BrushDataPtr record = makeRecord(c.penType, {Point(10, 10)}, 4);
        StrokePtr stroke;
        if (c.penType == PenRect)
            stroke.reset(new RectStroke(record, &page.data));
        else if (c.penType == PenEllipse)
            stroke.reset(new EllipseStroke(record, &page.data));
        else
            stroke.reset(new TriangleStroke(record, &page.data));
        BrushDataPtr step(new BrushData);
        step->appendPoint(Point(11, 11));
        stroke->compoundStoke(step, false);
        EXPECT_EQ(record->width(), c.side) << c.penType;
        EXPECT_EQ(record->height(), c.side) << c.penType;
        EXPECT_EQ(record->points(), QList<Point>{Point(10, 10)}) << c.penType;

        step->setPoints({Point(60, 40)});
        const QRect r = stroke->compoundStoke(step, false);
        EXPECT_EQ(r, QRect(QPoint(10, 10), QPoint(60, 40)));
        EXPECT_EQ(record->width(), 51);
        EXPECT_EQ(record->points(), QList<Point>{Point(35, 25)});
    }
}

TEST_F(ShapeStrokeTest, DrawnAsPathsWhenLive)
{
    RectStroke rect(shape(PenRect), &page.data);
    EllipseStroke ellipse(shape(PenEllipse), &page.data);
    TriangleStroke triangle(shape(PenTriangle), &page.data);
    for (Stroke *s : std::initializer_list<Stroke *>{&rect, &ellipse, &triangle})
        s->draw(&view, 0, 2);
    ASSERT_EQ(view.paths.size(), 3);
    EXPECT_EQ(view.paths[0].path.boundingRect().toRect(), QRect(80, 90, 40, 20));
    EXPECT_EQ(view.paths[1].path.boundingRect().toRect(), QRect(80, 90, 40, 20));
    EXPECT_EQ(view.paths[2].path.boundingRect().toRect(), QRect(80, 90, 40, 20));

    view.paths.clear();
    rect.data()->setFlag(FlagCleared, true);
    rect.draw(&view, 0, 2);
    EXPECT_TRUE(view.paths.isEmpty());
}

TEST_F(ShapeStrokeTest, EllipseHitAndContainment)
{
    EllipseStroke ellipse(shape(PenEllipse), &page.data);
    // Inside the bounding rectangle: a hit even at the centre.
    EXPECT_TRUE(ellipse.hitTest(Point(100, 100)));
    EXPECT_TRUE(ellipse.containsPoint(Point(100, 100)));
    // A corner of the bounding rectangle lies outside the ellipse.
    EXPECT_TRUE(ellipse.hitTest(Point(78, 88)));
    EXPECT_FALSE(ellipse.containsPoint(Point(78, 88)));
    // On the outline, outside the bounding rectangle.
    EXPECT_FALSE(ellipse.hitTest(Point(100, 70)));

    EXPECT_FALSE(ellipse.intersects(QRect(98, 98, 4, 4)));   // wholly inside
    EXPECT_TRUE(ellipse.intersects(QRect(95, 88, 10, 3)));   // holds the top point, no corner inside
    EXPECT_FALSE(ellipse.intersects(QRect(200, 200, 5, 5)));
    EXPECT_TRUE(ellipse.intersects(QRect(115, 95, 20, 10))); // crosses the right side
}

TEST_F(ShapeStrokeTest, RectangleAndTriangleEdges)
{
    RectStroke rect(shape(PenRect), &page.data);
    EXPECT_TRUE(rect.hitTest(Point(100, 100)));  // inside its rectangle
    EXPECT_FALSE(rect.hitTest(Point(150, 100)));
    EXPECT_TRUE(rect.intersects(QRect(75, 95, 10, 10)));
    EXPECT_FALSE(rect.intersects(QRect(95, 95, 10, 10))); // inside, touching no edge

    TriangleStroke triangle(shape(PenTriangle), &page.data);
    EXPECT_TRUE(triangle.intersects(QRect(95, 105, 10, 10)));  // the base
    EXPECT_FALSE(triangle.intersects(QRect(98, 100, 4, 4)));
}

TEST_F(ShapeStrokeTest, ResizeAboutTheFixedPointAndMove)
{
    BrushDataPtr record = shape(PenRect);
    RectStroke rect(record, &page.data);
    ResizeParam param;
    param.handle = 3;
    param.newWidth = 80;
    param.newHeight = 20;
    const Point f = fixedPointFor(3, rect.baseRect(), rect.penMargin());
    param.fixedPoint = f;
    param.finished = true;
    rect.resize(param);
    EXPECT_EQ(record->width(), 80);
    EXPECT_EQ(record->height(), 20);
    EXPECT_EQ(record->points().first(), Point(f.x + (100 - f.x) * 2, 100));

    rect.moveBy(10, 5, false);
    rect.moveBy(10, 5, true);
    EXPECT_EQ(record->points().first(), Point(f.x + (100 - f.x) * 2 + 10, 105));
}

TEST_F(ShapeStrokeTest, PeerRecordsWithZeroSidesAreSafe)
{
    // A triangle of height 0 and shapes of size 0 from a peer: defined geometry, no division by 0.
    BrushDataPtr flat = makeRecord(PenTriangle, {Point(50, 50)}, 4, 800, 40, 0);
    TriangleStroke triangle(flat, &page.data);
    EXPECT_EQ(triangle.viewPoints(), (QList<Point>{Point(50, 50), Point(50, 50), Point(50, 50)}));

    BrushDataPtr empty = makeRecord(PenEllipse, {Point(50, 50)}, 4, 800, 0, 0);
    EllipseStroke ellipse(empty, &page.data);
    ResizeParam param;
    param.handle = 3;
    param.newWidth = 30;
    param.newHeight = 30;
    ellipse.resize(param);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->points().size(), 1);
}

// The frame that resizes pivot about: the shape's box grown by the margin, for the triangle by the
// full pen size; a pen of 10 has a margin of 7.
TEST_F(ShapeStrokeTest, TheResizeFrameGrowsByTheMarginOrTheTrianglesPenSize)
{
    const auto record = [](int penType) { return makeRecord(penType, {Point(100, 100)}, 10, 800, 40, 20); };
    const QRect box(80, 90, 40, 20);
    RectStroke rect(record(PenRect), &page.data);
    EllipseStroke ellipse(record(PenEllipse), &page.data);
    TriangleStroke triangle(record(PenTriangle), &page.data);
    EXPECT_EQ(rect.baseRect(), box.adjusted(-7, -7, 7, 7));
    EXPECT_EQ(ellipse.baseRect(), box.adjusted(-7, -7, 7, 7));
    EXPECT_EQ(triangle.baseRect(), box.adjusted(-10, -10, 10, 10));
    // The triangle's own bounds span apex and base, grown by the margin.
    EXPECT_EQ(triangle.boundingRect(), QRect(QPoint(80, 90), QPoint(120, 110)).adjusted(-7, -7, 7, 7));
}
