#pragma once
// Short free-hand segments painted from stamps. A stamp is Qt's own antialiased stroke of one
// segment vector in one pen, painted once on a transparent image; blending it source-over where
// the segment lies gives what the stroke gives there (the stroke blends its colour by coverage
// with the same arithmetic), without running the stroker again. A segment then looks the same
// wherever it lies, so any part of a layer painted again matches a whole repaint exactly.
#include "data/DrawTypes.h"

#include <QCache>
#include <QImage>
#include <QPoint>

class QPainter;

class SegmentStamps
{
public:
    // Paints one segment with the painter as it is set up; the stamps are made with it.
    using Stroker = void (*)(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to);

    // Segments longer than this on either axis are stroked directly: each vector would be a
    // stamp of its own, used rarely.
    static constexpr int MaxSpan = 48;
    // Memory the stamps may take; the least recently used go first.
    static constexpr int DefaultBudgetBytes = 8 * 1024 * 1024;

    SegmentStamps() : m_stamps(DefaultBudgetBytes) {}

    // Paints the segment from its stamp with the painter's clip and composition mode, making the
    // stamp with `stroke` first when there is none yet; false when the segment is not stamped (the
    // caller strokes it).
    bool draw(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to, Stroker stroke);
    qint64 usedBytes() const { return m_stamps.totalCost(); }
    int count() const { return m_stamps.count(); }
    void setBudget(int bytes) { m_stamps.setMaxCost(bytes); }

    struct Key
    {
        QRgb color;
        int size;
        int dx;
        int dy;
        bool operator==(const Key &o) const { return color == o.color && size == o.size && dx == o.dx && dy == o.dy; }
    };

private:
    QCache<Key, QImage> m_stamps;
};

uint qHash(const SegmentStamps::Key &key, uint seed = 0);
