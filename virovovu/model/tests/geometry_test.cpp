/*
 * Checks the free functions behind hit tests, area selection and resizing. They work on plain
 * points and rectangles, so no stroke, page or view is needed.
 */
#include "model/ResizeParam.h"
#include "model/StrokeGeometry.h"

#include <gtest/gtest.h>

TEST(StrokeGeometryTest, PointNearSegment)
{
    struct Case {
        Point a, b, pos;
        int tolerance;
        bool near;
    };
    // The tolerance itself still counts as near: with 2, a distance of 2 hits and 3 misses. On the
    // diagonal, (50, 51) is about 0.7 away and (50, 60) about 7.
    const Case cases[] = {
        {Point(0, 0), Point(100, 0), Point(50, 2), 2, true},     // horizontal band
        {Point(0, 0), Point(100, 0), Point(50, 3), 2, false},
        {Point(0, 0), Point(0, 100), Point(-2, 50), 2, true},    // vertical band
        {Point(0, 0), Point(0, 100), Point(3, 50), 2, false},
        {Point(0, 0), Point(100, 100), Point(50, 51), 2, true},  // diagonal band
        {Point(0, 0), Point(100, 100), Point(50, 60), 2, false},
        {Point(10, 10), Point(10, 10), Point(11, 11), 2, true},  // zero length: near the end
        {Point(10, 10), Point(10, 10), Point(14, 10), 2, false},
        {Point(100, 0), Point(0, 0), Point(50, -1), 2, true},    // reversed ends
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointNearSegment(c.a, c.b, c.pos, c.tolerance), c.near)
            << c.pos.x << "," << c.pos.y << " to " << c.a.x << "," << c.a.y << "-" << c.b.x << "," << c.b.y;
}

TEST(StrokeGeometryTest, SegmentAgainstRectangle)
{
    const QRect area(10, 10, 20, 20);
    EXPECT_TRUE(segmentIntersectsRect(area, Point(15, 15), Point(100, 100)));  // an end inside
    // Both ends lie outside the area, so testing the ends alone would miss this one.
    EXPECT_TRUE(segmentIntersectsRect(area, Point(0, 20), Point(100, 20)));    // crosses through
    EXPECT_FALSE(segmentIntersectsRect(area, Point(0, 0), Point(100, 0)));     // passes above
    EXPECT_TRUE(segmentsIntersect(Point(0, 0), Point(10, 10), Point(0, 10), Point(10, 0)));
    // The first segment stops at (4, 4), short of the crossing at (5, 5), so it is the segments
    // that count and not the endless lines through them.
    EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(4, 4), Point(0, 10), Point(10, 0)));
}

TEST(StrokeGeometryTest, FixedPointIsOppositeTheHandle)
{
    const QRect r(100, 100, 50, 30); // right 149, bottom 129
    const int m = 4;
    // The margin is taken off again to reach the points themselves: 100 + 4 = 104 on the left, but
    // 149 - 3 = 146 on the right, since a stroke's frame grows one unit less there. A side handle
    // gets a corner on the opposite side.
    const Point expected[] = {Point(146, 126), Point(104, 126), Point(146, 104), Point(104, 104), Point(146, 104),
        Point(104, 126), Point(104, 104), Point(104, 104)};
    for (int handle = 0; handle < 8; ++handle)
        EXPECT_EQ(fixedPointFor(handle, r, m), expected[handle]) << handle;
    // Handles outside 0 to 7 fall back to the origin.
    EXPECT_EQ(fixedPointFor(9, r, m), Point(0, 0));
    EXPECT_EQ(fixedPointFor(-1, r, m), Point(0, 0));
}
