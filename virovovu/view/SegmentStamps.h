#pragma once
// Short free-hand segments painted from stamps. A stamp is Qt's own antialiased stroke of one
// segment vector in one pen, painted once on a transparent image and cut to its ink; blending it
// source-over where the segment lies gives what the stroke gives there (the stroke blends its
// colour by coverage with the same arithmetic), without running the stroker again. A segment then
// looks the same wherever it lies, so any part of a layer painted again matches a whole repaint
// exactly.
#include "data/DrawTypes.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

class SegmentStamps
{
public:
    // Paints one segment with the painter as it is set up; the stamps are made with it.
    using Stroker = void (*)(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to);

    // Segments longer than this on either axis are stroked directly: each vector would be a
    // stamp of its own, used rarely.
    static constexpr int MaxSpan = 48;
    // Memory the stamps may take; the pens used least recently lose theirs first.
    static constexpr qint64 DefaultBudgetBytes = 8 * 1024 * 1024;

    struct Stamp
    {
        QImage ink;    // empty when the stroke paints nothing
        QPoint offset; // of the ink's top left from the segment's start
    };

    SegmentStamps() = default;
    SegmentStamps(const SegmentStamps &) = delete;
    SegmentStamps &operator=(const SegmentStamps &) = delete;

    // The stamp of the segment, made with `stroke` when there is none yet; null when the segment
    // is not stamped (the caller strokes it). Valid until the next call.
    const Stamp *find(const Pen &pen, const QPoint &from, const QPoint &to, Stroker stroke);
    // Where the stamp's ink lies for a segment starting at `from`.
    static QRect inkRect(const Stamp &stamp, const QPoint &from)
    {
        return QRect(from + stamp.offset, stamp.ink.size());
    }

    qint64 usedBytes() const { return m_bytes; }
    int penCount() const { return int(m_pens.size()); }
    void setBudget(qint64 bytes);

private:
    static constexpr int Side = 2 * MaxSpan + 1;
    struct PenStamps
    {
        std::vector<std::unique_ptr<Stamp>> byVector = std::vector<std::unique_ptr<Stamp>>(Side * Side);
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    static quint64 penKey(const Pen &pen) { return (quint64(pen.size) << 32) | pen.color; }
    PenStamps *pen(const Pen &pen);
    // Drops other pens' stamps, least recently used first, then this pen's, until `extra` more
    // bytes fit in the budget.
    void makeRoom(PenStamps *current, qint64 extra);

    std::unordered_map<quint64, PenStamps> m_pens;
    quint64 m_lastKey = 0;
    PenStamps *m_last = nullptr;
    quint64 m_clock = 0;
    qint64 m_bytes = 0;
    qint64 m_budget = DefaultBudgetBytes;
};
