#pragma once
// Point and segment helpers shared by the stroke kinds: moves, clicks, rubber-band selection, erasing.
#include "data/DrawTypes.h"

#include <QList>
#include <QRect>

// True when pos lies within tolerance of the segment from a to b (ends included).
bool pointNearSegment(const Point &a, const Point &b, const Point &pos, int tolerance);
// True when the two segments cross within both of their lengths.
bool segmentsIntersect(const Point &a1, const Point &a2, const Point &b1, const Point &b2);
// True when the segment from a to b has an end in the area or crosses one of its edges.
bool segmentIntersectsRect(const QRect &area, const Point &a, const Point &b);

// The points moved by (dx, dy), in the record's 16-bit coordinates.
inline QList<Point> translatedPoints(QList<Point> points, int dx, int dy)
{
    for (Point &p : points) {
        p.x = qint16(p.x + dx);
        p.y = qint16(p.y + dy);
    }
    return points;
}

// Whole-number point conversions; a point made anew has extra 0.
inline QPoint toQPoint(const Point &p) { return QPoint(p.x, p.y); }
inline Point toPoint(const QPoint &p) { return Point(p.x(), p.y()); }
