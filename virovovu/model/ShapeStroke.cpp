/*
 * Moves, resizes and drags out a shape stored as centre and size. Two sets of points are kept: the
 * base points with m_shapeWidth, m_shapeHeight and m_baseRect describe the adopted geometry that
 * resizes scale, while the rest points are where moves start. Changes go to the record, and
 * updateGeometry then rebuilds the outline.
 */
#include "model/ShapeStroke.h"

#include "model/StrokeGeometry.h"

#include <algorithm>

void ShapeStroke::setData(BrushDataPtr record)
{
    m_data = std::move(record);
    if (!m_data)
        return;
    m_basePoints = m_data->points();
    m_restPoints = m_basePoints;
    m_shapeWidth = m_data->width();
    m_shapeHeight = m_data->height();
    // The ellipse's `rect` is not seeded from `baseRect`: with a centre, the update below replaces it.
    if (!m_basePoints.isEmpty())
        m_baseRect = resizeFrame();
    updateGeometry();
}

QRect ShapeStroke::resizeFrame() const
{
    if (!hasCentre())
        return QRect();
    const Point c = centre();
    const int w = m_data->width();
    const int h = m_data->height();
    const int d = baseRectMargin();
    return QRect(c.x - w / 2, c.y - h / 2, w, h).normalized().adjusted(-d, -d, d, d);
}

QSizeF ShapeStroke::resizeExtent() const
{
    return m_data ? QSizeF(m_data->width(), m_data->height()) : QSizeF();
}

void ShapeStroke::moveBy(int dx, int dy, bool finished)
{
    if (!m_pageData || !m_data)
        return;
    const QList<Point> moved = translatedPoints(m_restPoints, dx, dy);
    m_data->setPoints(moved);
    updateGeometry();
    if (finished)
        m_restPoints = moved;
}

// Works from the adopted geometry on every step, so rounding does not add up over a gesture. A
// finished resize updates the rest points but leaves the base as it was.
void ShapeStroke::resize(const ResizeParam &param)
{
    if (!m_data)
        return;
    // A side of 0 (a peer's record) has nothing to scale: it keeps its length.
    const float sx = m_shapeWidth != 0 ? param.newWidth / float(m_shapeWidth) : 1.0f;
    const float sy = m_shapeHeight != 0 ? param.newHeight / float(m_shapeHeight) : 1.0f;
    const Point f = fixedPointFor(param.handle, m_baseRect, penMargin());
    QList<Point> points;
    points.reserve(m_basePoints.size());
    for (const Point &p : qAsConst(m_basePoints)) {
        // With width 100 and a target of 150, sx is 1.5; a centre at 70 and a fixed point staying
        // at 20 give 50 * 1.5 + 20 = 95, the middle of 20 to 170.
        points.append(truncated(float(p.x - f.x) * sx + float(param.fixedPoint.x),
            float(p.y - f.y) * sy + float(param.fixedPoint.y)));
    }
    m_data->setPoints(points);
    m_data->setWidth(short(int(float(m_shapeWidth) * sx)));
    m_data->setHeight(short(int(float(m_shapeHeight) * sy)));
    updateGeometry();
    if (param.finished)
        m_restPoints = points;
}

QRect ShapeStroke::compoundStoke(BrushDataPtr next, bool /*paint*/)
{
    if (!m_data || !next || next->points().isEmpty() || m_basePoints.isEmpty())
        return QRect();
    // The press point comes from the base points, because the record's own point is replaced by
    // the centre below.
    const QRect r = QRect(toQPoint(m_basePoints.first()), toQPoint(next->points().first())).normalized();
    const int minimum = minimumSize();
    m_data->setWidth(short(std::max(r.width(), minimum)));
    m_data->setHeight(short(std::max(r.height(), minimum)));
    m_data->clearPoints();
    m_data->appendPoint(toPoint(r.center()));
    m_restPoints = m_data->points();
    updateGeometry();
    return r;
}
