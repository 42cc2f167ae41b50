/*
 * Keeps a two-point line in three forms: the record's points, the base points that moves and
 * resizes start from, and the scaled view points with their bounds. Edits write the record first
 * and then call updateGeometry, which derives the view form. Drawing uses the stored view points,
 * while the click and area tests scale the record's ends anew, so a changed record needs an update
 * before both agree.
 */
#include "model/LineStroke.h"

#include "model/StrokeGeometry.h"
#include "view/IVirovovu.h"

#include <QDebug>
#include <QPainterPath>


LineStroke::LineStroke(BrushDataPtr record, PageData *pageData)
    : Stroke(pageData)
{
    LineStroke::setData(std::move(record));
}

// A null record is stored too, but the base points then keep their former value; the other methods
// test m_data before they use either.
void LineStroke::adopt(BrushDataPtr record)
{
    m_data = std::move(record);
    if (m_data)
        m_basePoints = m_data->points();
}

void LineStroke::setData(BrushDataPtr record)
{
    adopt(std::move(record));
    updateGeometry();
}

Point LineStroke::shaftStart() const
{
    return scaled(m_data->points().first());
}

Point LineStroke::shaftEnd() const
{
    return scaled(m_data->points().last());
}

void LineStroke::setEnds(const Point &p0, const Point &p1)
{
    m_data->reset();
    m_data->appendPoints({p0, p1});
}

void LineStroke::updateGeometry()
{
    if (!m_data || m_data->points().isEmpty())
        return;
    const Point a = shaftStart();
    const Point b = shaftEnd();
    // Built anew from x and y, so the view points carry extra 0, whereas scaled() passes the
    // record's extra on.
    m_viewPoints = {Point(a.x, a.y), Point(b.x, b.y)};
    const int m = penMargin();
    setBounds(QRect(toQPoint(a), toQPoint(b)).normalized().adjusted(-m, -m, m, m));
}

void LineStroke::draw(IVirovovu *view, int /*reserved*/, int layer)
{
    if (!isDrawable(view) || m_viewPoints.size() < 2)
        return;
    view->drawLine(m_data->pen(), m_viewPoints.at(0), m_viewPoints.at(1), layer);
}

// dx and dy count from the base points, not from the last call: from x = 10, unfinished steps of 3
// and then 5 give 15, not 18.
void LineStroke::moveBy(int dx, int dy, bool finished)
{
    if (!m_data)
        return;
    // Moves start from the base points, which every finished move and resize updates; lines keep
    // no resting points of their own.
    const QList<Point> moved = translatedPoints(m_basePoints, dx, dy);
    m_data->setPoints(moved);
    updateGeometry();
    if (finished)
        m_basePoints = moved;
}

void LineStroke::resize(const ResizeParam &param)
{
    // Base points are empty when the record was adopted empty and filled from outside since.
    if (!m_data || m_data->points().isEmpty() || m_basePoints.isEmpty())
        return;
    Point p0 = m_basePoints.first();
    Point p1 = m_basePoints.last();
    // Only the dragged end takes the offset; any other handle puts both ends back on the base
    // points. The target size and fixed point in param are not read here.
    if (param.handle == 4) {
        p0.x = qint16(p0.x + param.dx);
        p0.y = qint16(p0.y + param.dy);
    } else if (param.handle == 6) {
        p1.x = qint16(p1.x + param.dx);
        p1.y = qint16(p1.y + param.dy);
    }
    setEnds(p0, p1);
    updateGeometry();
    if (param.finished)
        m_basePoints = {p0, p1};
}

QRect LineStroke::compoundStoke(BrushDataPtr next, bool /*paint*/)
{
    if (!m_data)
        return QRect();
    // The press point is always there; an empty record starts at the origin rather than crash.
    const Point first = m_data->points().isEmpty() ? Point() : m_data->points().first();
    // `first` is a copy, so the press point survives the clearing. Without a next point the record
    // keeps this one point, which then serves as both ends.
    m_data->clearPoints();
    m_data->appendPoint(first);
    if (next && !next->points().isEmpty())
        m_data->appendPoint(next->lastPoint());
    else
        qWarning("%s", nullPointWarning());
    m_basePoints = m_data->points();
    const int w = m_data->pen().size;
    updateGeometry();
    return QRect(toQPoint(first), toQPoint(m_data->lastPoint())).normalized().adjusted(-w, -w, w, w);
}

bool LineStroke::hitTest(const Point &pos) const
{
    if (!m_data || m_data->points().isEmpty())
        return false;
    return pointNearSegment(shaftStart(), shaftEnd(), pos, penMargin());
}

bool LineStroke::intersects(const QRect &area) const
{
    if (!m_data || m_data->points().isEmpty())
        return false;
    return segmentIntersectsRect(area, shaftStart(), shaftEnd());
}
