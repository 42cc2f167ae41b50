/*
 * Builds an arrow as one polyline in view coordinates: shaft, then a triangular head whose size
 * follows the scale and not the length. setData and resize both end in updateGeometry, which
 * places the points that draw traces. Resize moves one end of the line, counted from m_basePoints,
 * which change only when the gesture finishes.
 */
#include "model/LineArrowStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QPainterPath>

#include <cmath>

namespace {

// Half angle of the arrow head, 25 degrees as the float radian 25 x 3.14 / 180.
constexpr float HeadHalfAngle = 0.43611112f;
// Full width of the head across its base at scale 1; each wing stands 10 off the shaft, and the
// head is about 21 long.
constexpr float HeadSize = 20.0f;

} // namespace

LineArrowStroke::LineArrowStroke(BrushDataPtr record, PageData *pageData)
    : LineStroke(pageData)
{
    LineArrowStroke::setData(std::move(record));
}

void LineArrowStroke::setData(BrushDataPtr record)
{
    adopt(std::move(record));
    if (m_data && !m_data->points().isEmpty()) {
        const Point &p = m_data->points().first();
        const int half = m_data->pen().size / 2;
        const float s = scaleFactor();
        // Bounds for a line whose ends coincide, where updateGeometry returns before setting its
        // own.
        setBounds(QRect(p.x - half, p.y - half, int(float(m_data->width()) * s), int(float(m_data->height()) * s)));
    }
    updateGeometry();
}

QRect LineArrowStroke::boundingRect() const
{
    const int m = penMargin();
    // Widens m_rect by a further pen margin, on top of the one added in updateGeometry.
    return m_rect.adjusted(-m, -m, m, m);
}

void LineArrowStroke::updateGeometry()
{
    if (!m_data || m_data->points().isEmpty())
        return;
    const Point &first = m_data->points().first();
    const Point &last = m_data->points().last();
    // Start and end together have no direction: the earlier head stays.
    if (first.x == last.x && first.y == last.y)
        return;
    const float s = scaleFactor();
    const Point start = shaftStart();
    const Point end = shaftEnd();
    const float dx = float(end.x - start.x);
    const float dy = float(end.y - start.y);
    // The shaft turned by a right angle. It is as long as the shaft, which is why both factors
    // below divide by the length.
    const float nx = -dy;
    const float ny = dx;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f)
        return; // distinct record points that scale onto one view point
    // A shaft from (0, 0) to (100, 0) at scale 1 gives k1 0.1 and k2 about 0.21: the base lies at
    // x 78, the wings at y 10 and -10.
    const float k1 = (s * HeadSize) / (length * 2);
    const float k2 = float((s * HeadSize) / (std::tan(HeadHalfAngle) * 2.0 * length));
    const float bx = float(end.x) - k2 * dx;
    const float by = float(end.y) - k2 * dy;
    const Point base = truncated(bx, by);
    // The wings are offset from the float base in double precision, as the head always was.
    const auto wing = [&](double k) {
        return Point(int(k * double(nx) + double(bx)), int(k * double(ny) + double(by)));
    };
    const Point wing1 = wing(double(k1));
    const Point wing2 = wing(-double(k1));
    const Point tip(end.x, end.y);
    const Point tail(start.x, start.y);
    // The order is the drawing path: along the shaft to the base, round the head by way of the
    // tip, and back to the base.
    m_viewPoints = {tail, base, wing2, tip, wing1, base};

    QPainterPath path(toQPoint(tail));
    for (int i = 1; i < m_viewPoints.size(); ++i)
        path.lineTo(toQPoint(m_viewPoints.at(i)));
    const int m = penMargin();
    setBounds(path.boundingRect().toRect().normalized().adjusted(-m, -m, m, m));
}

void LineArrowStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    // Until a direction has been found there are no head points to draw.
    if (!isDrawable(view) || m_viewPoints.size() < 5)
        return;
    QPainterPath path(toQPoint(m_viewPoints.at(0)));
    for (int i = 1; i <= 4; ++i)
        path.lineTo(toQPoint(m_viewPoints.at(i)));
    path.lineTo(toQPoint(m_viewPoints.at(1)));
    view->drawPath(m_data->pen(), path, layer);
}

void LineArrowStroke::resize(const ResizeParam &param)
{
    // With a single base point there is no second end to move.
    if (!m_data || m_basePoints.size() < 2)
        return;
    Point p0 = m_basePoints.first();
    Point p1 = m_basePoints.at(1);
    // Handle 4 drags the first point and handle 6 the second; any other handle leaves both ends in
    // place.
    if (param.handle == 4) {
        p0.x = qint16(p0.x + param.dx);
        p0.y = qint16(p0.y + param.dy);
    } else if (param.handle == 6) {
        p1.x = qint16(p1.x + param.dx);
        p1.y = qint16(p1.y + param.dy);
    }
    setEnds(p0, p1);
    updateGeometry();
    // Until then each step starts again from the old ends, because the offset is added to the base
    // points.
    if (param.finished)
        m_basePoints = {p0, p1};
}
