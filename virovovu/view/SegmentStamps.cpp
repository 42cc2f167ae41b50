#include "view/SegmentStamps.h"

#include <QPainter>

#include <cstdlib>

uint qHash(const SegmentStamps::Key &key, uint seed)
{
    return ::qHash(key.color, seed) ^ ::qHash((key.size << 16) ^ ((key.dx & 0xFF) << 8) ^ (key.dy & 0xFF), seed + 1);
}

bool SegmentStamps::draw(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to, Stroker stroke)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (pen.type != PenPen || pen.size < 1 || std::abs(dx) > MaxSpan || std::abs(dy) > MaxSpan)
        return false;
    // Round caps, joins and antialiasing stay within half the pen and a pixel of the end points.
    const int margin = pen.size / 2 + 3;
    // Where the segment starts on its stamp.
    const QPoint start(margin + qMax(0, -dx), margin + qMax(0, -dy));
    const Key key{pen.color, pen.size, dx, dy};
    QImage *stamp = m_stamps.object(key);
    if (!stamp) {
        stamp = new QImage(std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1,
            QImage::Format_ARGB32_Premultiplied);
        stamp->fill(Qt::transparent);
        {
            QPainter onStamp(stamp);
            stroke(&onStamp, pen, start, start + QPoint(dx, dy));
        }
        const int bytes = int(stamp->sizeInBytes());
        if (!m_stamps.insert(key, stamp, bytes))
            return false; // larger than the whole budget; insert has deleted it
    }
    painter->drawImage(from - start, *stamp);
    return true;
}
