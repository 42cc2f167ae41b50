#include "model/Stroke.h"

#include "interface/PageData.h"

#include <cstdlib>

Stroke::Stroke(PageData *pageData)
    : m_pageData(pageData)
{
}

Stroke::~Stroke() = default;

void Stroke::setBounds(const QRect &rect)
{
    m_rect = rect;
    if (m_boundsListener)
        m_boundsListener->strokeBoundsChanged(this);
}

void Stroke::setView(IVirovovu *view)
{
    m_view = view;
}

QRect Stroke::resizeFrame() const
{
    const float s = scaleFactor();
    const QRect b = boundingRect();
    return QRect(int(float(b.x()) / s), int(float(b.y()) / s), int(float(b.width()) / s), int(float(b.height()) / s));
}

QSizeF Stroke::resizeExtent() const
{
    // The free-hand stroke scales its points by the target over its frame less the pen.
    const int pen = m_data ? m_data->pen().size : 0;
    const QRect frame = resizeFrame();
    return QSizeF(frame.width() - pen, frame.height() - pen);
}

float Stroke::scaleFactor() const
{
    if (!m_pageData || !m_data)
        return 1.0f;
    const qint16 current = m_pageData->areaWidth;
    const qint16 recorded = m_data->areaWidth();
    // A peer's record without an area width (0, or a negative one no area has) has no scale of
    // its own: drawn as it stands rather than divided by zero or mirrored.
    if (recorded <= 0 || std::abs(current - recorded) <= 2)
        return 1.0f;
    return float(current) / float(recorded);
}

int Stroke::penMargin() const
{
    return m_data ? m_data->pen().size / 2 + 2 : 2;
}

Point Stroke::scaled(const Point &p) const
{
    const float s = scaleFactor();
    return Point(int(float(p.x) * s), int(float(p.y) * s), p.extra);
}

void Stroke::scalePoints(QList<Point> &points) const
{
    const float s = scaleFactor();
    for (Point &p : points) {
        p.x = qint16(int(float(p.x) * s));
        p.y = qint16(int(float(p.y) * s));
    }
}
