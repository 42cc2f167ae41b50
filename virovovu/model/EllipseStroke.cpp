/*
 * Works out an ellipse from the record's centre, width and height, scaled to the view.
 * updateGeometry stores centre and radii for draw and intersects, while outline builds the ellipse
 * afresh, grown or shrunk by half the pen, for the point tests. Without a centre the geometry
 * stays as it was and the tests answer false.
 */
#include "model/EllipseStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QPainterPath>

EllipseStroke::EllipseStroke(BrushDataPtr record, PageData *pageData)
    : ShapeStroke(pageData)
{
    EllipseStroke::setData(std::move(record));
}

void EllipseStroke::updateGeometry()
{
    if (!hasCentre())
        return;
    const float s = scaleFactor();
    const Point c = centre();
    const float w = float(m_data->width()) * s;
    const float h = float(m_data->height()) * s;
    const Point viewCentre = truncated(float(c.x) * s, float(c.y) * s);
    const Point radii = truncated(float(w / 2.0), float(h / 2.0));
    // The second entry holds the two radii, not a position.
    m_viewPoints = {viewCentre, radii};
    const int e = penMargin();
    // Centre x 50, width 40 and margin 3 give a box from 27 to 72.
    setBounds(QRect(int(float(viewCentre.x) - w / 2), int(float(viewCentre.y) - h / 2), int(w), int(h))
                 .adjusted(-e, -e, e, e));
}

QPainterPath EllipseStroke::outline(float grow) const
{
    const float s = scaleFactor();
    const QPointF c(toQPoint(m_viewPoints.value(0)));
    QPainterPath path;
    path.addEllipse(c, float(m_data->width() / 2) * s + grow, float(m_data->height() / 2) * s + grow);
    return path;
}

bool EllipseStroke::hitTest(const Point &pos) const
{
    if (!hasCentre())
        return false;
    // The whole bounding box is a hit, including its corners outside the curve; containsPoint is
    // the stricter test.
    if (m_rect.contains(toQPoint(pos)))
        return true;
    const float q = float(m_data->pen().size / 2);
    const QPointF p(toQPoint(pos));
    return !outline(-q).contains(p) && outline(q).contains(p);
}

bool EllipseStroke::containsPoint(const Point &pos) const
{
    if (!hasCentre())
        return false;
    // Grown by half the pen, so that the outer half of the line belongs to the ellipse.
    return outline(float(m_data->pen().size / 2)).contains(QPointF(toQPoint(pos)));
}

bool EllipseStroke::intersects(const QRect &area) const
{
    if (!hasCentre() || m_viewPoints.size() < 2)
        return false;
    QPainterPath path;
    path.addEllipse(QPointF(toQPoint(m_viewPoints[0])), m_viewPoints[1].x, m_viewPoints[1].y);
    int inside = 0;
    for (const QPoint &corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        inside += path.contains(QPointF(corner)) ? 1 : 0;
    // An area that encloses the whole ellipse has no corner in it and is recognised by holding one
    // of the extreme points.
    if (inside == 0) {
        const float s = scaleFactor();
        const Point c = centre();
        const float cx = float(c.x) * s;
        const float cy = float(c.y) * s;
        const float hw = float(m_data->width() / 2) * s;
        const float hh = float(m_data->height() / 2) * s;
        const QPoint extremes[] = {QPoint(int(cx), int(cy - hh)), QPoint(int(cx), int(hh + cy)),
            QPoint(int(cx - hw), int(cy)), QPoint(int(hw + cx), int(cy))};
        for (const QPoint &p : extremes) {
            if (area.contains(p))
                return true;
        }
        return false;
    }
    // One to three corners inside mean that the outline crosses the area. With all four the area
    // lies within the ellipse and does not touch its outline.
    return inside < 4;
}

void EllipseStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view) || m_viewPoints.size() < 2)
        return;
    QPainterPath path;
    path.addEllipse(QPointF(toQPoint(m_viewPoints[0])), m_viewPoints[1].x, m_viewPoints[1].y);
    view->drawPath(m_data->pen(), path, layer);
}
