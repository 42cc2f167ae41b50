/*
 * Builds a triangle from a record's centre, width and height and paints its outline. corners
 * computes the three points at the current scale; updateGeometry stores them for draw and derives
 * the bounds, while hitTest and intersects compute them afresh. Without a centre, the geometry
 * stays as it was and both tests report false.
 */
#include "model/TriangleStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QPainterPath>

TriangleStroke::TriangleStroke(BrushDataPtr record, PageData *pageData)
    : ShapeStroke(pageData)
{
    TriangleStroke::setData(std::move(record));
}

// Half the base is v times the height. Centre (100, 100), width 60, height 40 and scale 1 give
// apex (100, 80), mid (100, 120) and v = 60 / 80 = 0.75, so left is (70, 120) and right (130,
// 120).
QList<Point> TriangleStroke::corners() const
{
    const float s = scaleFactor();
    const Point c0 = centre();
    const int w = m_data->width();
    const int h = m_data->height();
    const Point c = truncated(float(c0.x) * s, float(c0.y) * s);
    const Point apex(c.x, int(float(c.y) - float(h / 2) * s));
    const Point mid(c.x, int(float(h / 2) * s + float(c.y)));
    const float ex = float(mid.x - apex.x);
    const float ey = float(mid.y - apex.y);
    // A triangle of height 0 (a peer's record) is a flat line: its base has no direction.
    const float denominator = float(h * 2) * s;
    const float v = denominator != 0.0f ? (float(w) * s) / denominator : 0.0f;
    const Point left = truncated(float(mid.x) + v * -ey, float(mid.y) + v * ex);
    const Point right = truncated(float(mid.x) - v * -ey, float(mid.y) - v * ex);
    return {apex, left, right};
}

void TriangleStroke::updateGeometry()
{
    if (!hasCentre())
        return;
    m_viewPoints = corners();
    const QPoint a = toQPoint(m_viewPoints[0]);
    const QPoint l = toQPoint(m_viewPoints[1]);
    const QPoint r = toQPoint(m_viewPoints[2]);
    const int e = penMargin();
    setBounds(QRect(a, l).united(QRect(l, r)).normalized().adjusted(-e, -e, e, e));
}

bool TriangleStroke::hitTest(const Point &pos) const
{
    if (!hasCentre())
        return false;
    // The whole bounding rectangle counts as a hit, so the edge tests matter just for points
    // outside it.
    if (m_rect.contains(toQPoint(pos)))
        return true;
    const QList<Point> c = corners();
    const int tolerance = m_data->pen().size / 2;
    return pointNearSegment(c[0], c[1], pos, tolerance) || pointNearSegment(c[0], c[2], pos, tolerance)
        || pointNearSegment(c[2], c[1], pos, tolerance);
}

// Looks at the three edges alone, not at m_rect as hitTest does.
bool TriangleStroke::intersects(const QRect &area) const
{
    if (!hasCentre())
        return false;
    const QList<Point> c = corners();
    return segmentIntersectsRect(area, c[0], c[1]) || segmentIntersectsRect(area, c[0], c[2])
        || segmentIntersectsRect(area, c[1], c[2]);
}

void TriangleStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    // draw indexes three view points, which are there once updateGeometry has run with a centre.
    if (!isDrawable(view) || m_viewPoints.size() < 3)
        return;
    QPainterPath path(toQPoint(m_viewPoints[0]));
    path.lineTo(toQPoint(m_viewPoints[1]));
    path.lineTo(toQPoint(m_viewPoints[2]));
    path.lineTo(toQPoint(m_viewPoints[0]));
    view->drawPath(m_data->pen(), path, layer);
}
