/*
 * Keeps a polyline in record coordinates in m_data and its scaled copy in m_viewPoints, which
 * drawing uses. Moves are computed from m_restPoints, the points after the last finished gesture,
 * and resizes from m_basePoints with m_baseRect, so the steps of one drag do not add up. While the
 * stroke is being drawn, compoundStoke appends points, paints just the new part and widens the
 * base along with it. After a move or resize updateGeometry has to run, since it rebuilds the view
 * points and bounds.
 */
#include "model/BrushStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QPainterPath>

namespace {

// Width or height comes out negative when b lies left of or above a; callers normalize before
// adding the pen margin.
QRect segmentRect(const Point &a, const Point &b)
{
    return QRect(toQPoint(a), toQPoint(b));
}

} // namespace

BrushStroke::BrushStroke(BrushDataPtr record, PageData *pageData)
    : Stroke(pageData)
{
    BrushStroke::setData(std::move(record));
}

void BrushStroke::setData(BrushDataPtr record)
{
    m_data = std::move(record);
    if (!m_data)
        return;
    // A new record replaces both bases, so later gestures start from its points and not from those
    // of the former record.
    m_basePoints = m_data->points();
    m_restPoints = m_basePoints;
    updateGeometry();
    m_baseRect = m_rect;
}

void BrushStroke::updateGeometry()
{
    if (!m_data || m_data->points().isEmpty())
        return;
    m_viewPoints = m_data->points();
    scalePoints(m_viewPoints);
    // An empty rectangle adds nothing to a union, so it matters only for a stroke of one point.
    QRect r(toQPoint(m_viewPoints.first()), QSize(0, 0));
    for (int i = 1; i < m_viewPoints.size(); ++i)
        r = r.united(segmentRect(m_viewPoints.at(i - 1), m_viewPoints.at(i)));
    const int m = penMargin();
    // With margin 3, points from x 10 to 20 give bounds from 7 to 22.
    setBounds(r.normalized().adjusted(-m, -m, m - 1, m - 1));
}

void BrushStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view))
        return;
    if (m_data->pen().type == PenLaser) {
        if (!m_viewPoints.isEmpty())
            view->moveLaser(m_viewPoints.last());
        return;
    }
    const Pen &pen = m_data->pen();
    // One point makes no segment for the loop below, so it is drawn as a line from the point to
    // itself.
    if (m_viewPoints.size() == 1) {
        view->drawLine(pen, m_viewPoints.first(), m_viewPoints.first(), layer);
        return;
    }
    for (int i = 1; i < m_viewPoints.size(); ++i)
        view->drawLine(pen, m_viewPoints.at(i - 1), m_viewPoints.at(i), layer);
}

QRect BrushStroke::compoundStoke(BrushDataPtr next, bool paint)
{
    QRect dirty;
    if (next && !next->points().isEmpty() && m_data) {
        const int m = penMargin();
        // Read before the append, after which lastPoint would be the end of the new step.
        const Point prev = scaled(m_data->lastPoint());
        m_data->appendPoints(next->points());
        m_basePoints = m_data->points();
        m_restPoints = m_basePoints;

        QList<Point> fresh = next->points();
        scalePoints(fresh);
        // The first new segment joins the old end to the step; without it the repaint would leave
        // a gap between steps.
        dirty = segmentRect(prev, fresh.first());
        const bool painting = m_view && paint && m_data->isLive();
        // The author's layer, not the step's user: a local step record is unstamped (user id 0).
        if (fresh.size() == 1) {
            dirty = dirty.normalized().adjusted(-m, -m, m - 1, m - 1);
            if (painting)
                m_view->drawUserLine(m_data->pen(), prev, fresh.first(), m_data->userId(), next->action(), &dirty);
        } else {
            QPainterPath path(toQPoint(prev));
            for (const Point &p : qAsConst(fresh))
                path.lineTo(toQPoint(p));
            for (int i = 1; i < fresh.size(); ++i)
                dirty = dirty.united(segmentRect(fresh.at(i - 1), fresh.at(i)));
            dirty = dirty.normalized().adjusted(-m, -m, m - 1, m - 1);
            if (painting)
                m_view->drawUserPath(m_data->pen(), path, m_data->userId(), next->action(), &dirty);
        }
        // Just the new points are scaled and added; the earlier view points stay valid while
        // drawing.
        m_viewPoints.append(fresh);
    }
    // A release where the last move ended brings no point: the stroke is in the base layer by
    // now all the same, and its user's layer is blanked as after any other end.
    if (next && next->points().isEmpty() && next->action() == IVirovovu::ClearUserMode && m_data && m_view && paint
        && m_data->isLive()) {
        const Point last = scaled(m_data->lastPoint());
        m_view->drawUserLine(m_data->pen(), last, last, m_data->userId(), IVirovovu::ClearUserMode, nullptr);
    }
    // A step without points leaves dirty empty, and the union then keeps the bounds as they were.
    m_baseRect = m_baseRect.united(dirty);
    setBounds(m_baseRect);
    return dirty;
}

void BrushStroke::moveBy(int dx, int dy, bool finished)
{
    if (!m_data)
        return;
    // The offset counts from the start of the drag: a point resting at x 100 goes to 105 at dx 5
    // and to 112 at a following dx 12.
    const QList<Point> moved = translatedPoints(m_restPoints, dx, dy);
    m_data->setPoints(moved);
    updateGeometry();
    if (finished)
        m_restPoints = moved;
}

void BrushStroke::resize(const ResizeParam &param)
{
    if (!m_data)
        return;
    const int penSize = m_data->pen().size;
    // The box includes room for the pen, which must not enter the ratio of the sizes.
    const int baseWidth = m_baseRect.width() - penSize;
    const int baseHeight = m_baseRect.height() - penSize;
    // A stroke whose box is no wider (or higher) than its pen keeps that side as it is.
    const float sx = baseWidth > 0 ? param.newWidth / float(baseWidth) : 1.0f;
    const float sy = baseHeight > 0 ? param.newHeight / float(baseHeight) : 1.0f;
    // The corner or edge of the base box that stays put; each point is measured from it, scaled,
    // and set down again from the fixed point in the param.
    const Point f = fixedPointFor(param.handle, m_baseRect, penMargin());
    QList<Point> points;
    points.reserve(m_basePoints.size());
    for (const Point &p : qAsConst(m_basePoints)) {
        // For example x 30 with f.x 10, sx 1.5 and a fixed point at 50 goes to 20, then 30, then
        // 80. Every conversion cuts the fraction off, so starting from the base points keeps that
        // loss from growing with each step.
        Point q(qint16(p.x - f.x), qint16(p.y - f.y), p.extra);
        q.x = qint16(int(float(q.x) * sx));
        q.y = qint16(int(float(q.y) * sy));
        q.x = qint16(int(float(q.x) + float(param.fixedPoint.x)));
        q.y = qint16(int(float(q.y) + float(param.fixedPoint.y)));
        points.append(q);
    }
    m_data->setPoints(points);
    if (param.finished)
        m_restPoints = points;
    updateGeometry();
}

bool BrushStroke::hitTest(const Point &pos) const
{
    if (!m_data || m_data->points().size() < 2)
        return false;
    // The whole bounding box counts as a hit, not just the line.
    if (m_rect.contains(toQPoint(pos)))
        return true;
    const int tolerance = m_data->pen().size / 2;
    const QList<Point> &points = m_data->points();
    Point prev = scaled(points.first());
    for (int i = 1; i < points.size(); ++i) {
        const Point next = scaled(points.at(i));
        if (pointNearSegment(prev, next, pos, tolerance))
            return true;
        prev = next;
    }
    return false;
}

// Tests the segments and not the box, so an area lying in an empty part of the box does not touch
// the stroke.
bool BrushStroke::intersects(const QRect &area) const
{
    if (!m_data || m_data->points().size() < 2)
        return false;
    const QList<Point> &points = m_data->points();
    Point prev = scaled(points.first());
    for (int i = 1; i < points.size(); ++i) {
        const Point next = scaled(points.at(i));
        if (segmentIntersectsRect(area, prev, next))
            return true;
        prev = next;
    }
    return false;
}
