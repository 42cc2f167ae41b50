/*
 * Computes a rectangle's outline from the record's centre and size, scaled to the view.
 * updateGeometry stores the top left corner and the size for draw, plus padded bounds; hitTest
 * uses both those bounds and the four edges, while intersects uses the edges alone.
 */
#include "model/RectStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QPainterPath>

RectStroke::RectStroke(BrushDataPtr record, PageData *pageData)
    : ShapeStroke(pageData)
{
    RectStroke::setData(std::move(record));
}

void RectStroke::updateGeometry()
{
    if (!hasCentre())
        return;
    const float s = scaleFactor();
    const Point c = centre();
    const int w = m_data->width();
    const int h = m_data->height();
    // The half size is a whole-number division before scaling: centre 10 and width 5 at scale 1
    // give a left side of 10 - 2 = 8.
    const Point topLeft = truncated(float(c.x) * s - float(w / 2) * s, float(c.y) * s - float(h / 2) * s);
    const Point size = truncated(float(w) * s, float(h) * s);
    // The second entry is a size, not a corner; draw passes it on as width and height.
    m_viewPoints = {topLeft, size};
    const int m = penMargin();
    setBounds(QRect(topLeft.x, topLeft.y, size.x, size.y).normalized().adjusted(-m, -m, m - 1, m - 1));
}

QList<Point> RectStroke::corners() const
{
    const float s = scaleFactor();
    const Point c = centre();
    const int w = m_data->width();
    const int h = m_data->height();
    const Point tl = truncated(float(c.x) * s - float(w / 2) * s, float(c.y) * s - float(h / 2) * s);
    const Point tr = truncated(float(w) * s + float(tl.x), tl.y);
    const Point bl = truncated(tl.x, float(h) * s + float(tl.y));
    const Point br = truncated(float(w) * s + float(tl.x), float(h) * s + float(tl.y));
    return {tl, tr, bl, br};
}

bool RectStroke::hitTest(const Point &pos) const
{
    if (!hasCentre())
        return false;
    // A click in the interior counts as a hit, as the bounds cover the whole box.
    if (m_rect.contains(toQPoint(pos)))
        return true;
    const QList<Point> c = corners();
    const int tolerance = m_data->pen().size / 2;
    return pointNearSegment(c[0], c[1], pos, tolerance) || pointNearSegment(c[0], c[2], pos, tolerance)
        || pointNearSegment(c[1], c[3], pos, tolerance) || pointNearSegment(c[2], c[3], pos, tolerance);
}

bool RectStroke::intersects(const QRect &area) const
{
    if (!hasCentre())
        return false;
    // The pairs 0-1, 0-2, 1-3 and 2-3 are the edges; an area wholly inside the rectangle touches
    // none of them and gives false.
    const QList<Point> c = corners();
    return segmentIntersectsRect(area, c[0], c[1]) || segmentIntersectsRect(area, c[0], c[2])
        || segmentIntersectsRect(area, c[1], c[3]) || segmentIntersectsRect(area, c[2], c[3]);
}

void RectStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view) || m_viewPoints.size() < 2)
        return;
    QPainterPath path;
    path.addRect(QRect(m_viewPoints[0].x, m_viewPoints[0].y, m_viewPoints[1].x, m_viewPoints[1].y));
    view->drawPath(m_data->pen(), path, layer);
}
