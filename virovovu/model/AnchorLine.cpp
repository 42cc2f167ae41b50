/*
 * Keeps two handles on the ends of a line stroke and passes drags on to that stroke. Moving and
 * resizing change the stroke first and then call update, which takes over its new bounding box and
 * lays the handles out again.
 */
#include "model/AnchorLine.h"

#include "view/IVirovovu.h"

#include <cmath>

void AnchorLine::setStroke(StrokePtr stroke)
{
    m_stroke = std::move(stroke);
    layoutHandles();
}

// With pen size 10 the push is 5: a line from (0, 0) to (30, 40) has length 50, so its handles sit
// at (-3, -4) and (33, 44). Without a stroke or points the map stays empty and hitTest finds
// nothing.
void AnchorLine::layoutHandles()
{
    m_handles.clear();
    if (!m_stroke || !m_stroke->data() || m_stroke->data()->points().isEmpty())
        return;
    const QList<Point> &points = m_stroke->data()->points();
    const Point s = m_stroke->scaled(points.first());
    const Point e = m_stroke->scaled(points.last());
    const float dx = float(e.x - s.x);
    const float dy = float(e.y - s.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    const int h = m_stroke->data()->pen().size / 2;
    // A line whose ends coincide has no direction to push the handles along.
    const float ux = length > 0.0f ? dx / length * float(h) : 0.0f;
    const float uy = length > 0.0f ? dy / length * float(h) : 0.0f;
    const int startX = int(float(s.x) - ux);
    const int startY = int(float(s.y) - uy);
    const int endX = int(float(e.x) + ux);
    const int endY = int(float(e.y) + uy);
    m_handles.insert(4, handleAt(startX, startY));
    m_handles.insert(6, handleAt(endX, endY));
}

QRect AnchorLine::update()
{
    if (m_stroke) {
        const QRect b = m_stroke->boundingRect();
        if (b != m_rect) {
            m_rect = b;
            layoutHandles();
        }
    }
    m_dirty = false;
    m_refreshed = true;
    return m_rect;
}

void AnchorLine::draw(IVirovovu *view)
{
    // An update made since the last draw is not repeated; clearing the flag below makes the next
    // draw look at the stroke again.
    if (!m_refreshed)
        update();
    m_view = view;
    if (view) {
        for (auto it = m_handles.begin(); it != m_handles.end(); ++it)
            view->drawAnchorRect(it.value(), Layer);
    }
    m_refreshed = false;
}

int AnchorLine::hitTest(const Point &pos)
{
    const QPoint p(pos.x, pos.y);
    for (auto it = m_handles.constBegin(); it != m_handles.constEnd(); ++it) {
        if (it.value().contains(p)) {
            // The view is known only after setView or draw; without it the hit still counts, but
            // the cursor stays as it is.
            if (m_view)
                m_view->setCursorShape(it.key() == 4 ? Qt::SizeFDiagCursor : Qt::SizeHorCursor);
            return it.key();
        }
    }
    return HitNothing;
}

void AnchorLine::moveBy(int dx, int dy, bool finished)
{
    m_dirty = finished;
    if (m_stroke)
        m_stroke->moveBy(dx, dy, finished);
    update();
}

void AnchorLine::resize(ResizeParam &param)
{
    m_dirty = param.finished;
    if (!m_stroke)
        return;
    float s = m_stroke->scaleFactor();
    if (s <= 0.0f)
        s = 1.0f; // an area of no width yet: offsets stay as they are rather than divide by zero
    // View offsets become stroke offsets: at scale 2, a drag of 10 resizes by 5. The caller's
    // param is changed too.
    param.dx = int(float(param.dx) / s);
    param.dy = int(float(param.dy) / s);
    m_stroke->resize(param);
    update();
}
