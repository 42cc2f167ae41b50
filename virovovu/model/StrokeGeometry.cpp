/*
 * Tests points and segments against each other in whole coordinates, with QRect, QPolygon and
 * QLineF doing the containment and crossing checks.
 */
#include "model/StrokeGeometry.h"

#include <QLineF>
#include <QPolygon>

#include <cmath>

bool pointNearSegment(const Point &a, const Point &b, const Point &pos, int tolerance)
{
    // 16-bit coordinates far apart square beyond an int.
    const auto near = [&](const Point &end) {
        const qint64 dx = pos.x - end.x;
        const qint64 dy = pos.y - end.y;
        // Comparing squares avoids a root and gives each end a round cap.
        return dx * dx + dy * dy <= qint64(tolerance) * tolerance;
    };
    if (near(a) || near(b))
        return true;
    const QPoint p = toQPoint(pos);
    // The corners may come in reverse order, as when a lies right of b; QRect::contains accepts
    // that.
    if (a.y == b.y)
        return QRect(QPoint(a.x, a.y + tolerance), QPoint(b.x, b.y - tolerance)).contains(p);
    if (a.x == b.x)
        return QRect(QPoint(a.x + tolerance, a.y), QPoint(b.x - tolerance, b.y)).contains(p);

    // Both coordinates differ here, so the length is not zero.
    const float dx = float(b.x - a.x);
    const float dy = float(b.y - a.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // (nx, ny) is perpendicular to the segment and tolerance long: from (0, 0) to (30, 40) with
    // tolerance 5 it is (4, -3), so the band starts at (4, -3) and (-4, 3).
    const float nx = dy / length * float(tolerance);
    const float ny = -dx / length * float(tolerance);
    const auto corner = [](float x, float y) { return QPoint(int(x), int(y)); };
    QPolygon band;
    band << corner(a.x + nx, a.y + ny) << corner(a.x - nx, a.y - ny) << corner(b.x - nx, b.y - ny)
         << corner(b.x + nx, b.y + ny);
    return band.containsPoint(p, Qt::OddEvenFill);
}

bool segmentsIntersect(const Point &a1, const Point &a2, const Point &b1, const Point &b2)
{
    const QLineF first(toQPoint(a1), toQPoint(a2));
    const QLineF second(toQPoint(b1), toQPoint(b2));
    // Parallel segments, even overlapping ones, count as not crossing.
    return first.intersects(second, nullptr) == QLineF::BoundedIntersection;
}

bool segmentIntersectsRect(const QRect &area, const Point &a, const Point &b)
{
    // Needed for a segment wholly inside the area, which crosses no edge.
    if (area.contains(toQPoint(a)) || area.contains(toQPoint(b)))
        return true;
    const Point tl = toPoint(area.topLeft());
    const Point tr = toPoint(area.topRight());
    const Point bl = toPoint(area.bottomLeft());
    const Point br = toPoint(area.bottomRight());
    return segmentsIntersect(a, b, tl, tr) || segmentsIntersect(a, b, tl, bl) || segmentsIntersect(a, b, tr, br)
        || segmentsIntersect(a, b, bl, br);
}
