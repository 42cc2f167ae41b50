#pragma once
// Short free-hand segments painted from stamps. A stamp is Qt's own antialiased stroke of one
// segment vector in one pen, painted once on a transparent image and cut to its ink; blending it
// source-over where the segment lies gives what the stroke gives there (the stroke blends its
// colour by coverage with the same arithmetic), without running the stroker again. A segment then
// looks the same wherever it lies, so any part of a layer painted again matches a whole repaint
// exactly.
#include "data/DrawTypes.h"
#include "view/ClipBands.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <unordered_map>
#include <utility>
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
    // Wider pens are stroked directly: few of their large stamps would fit in the budget.
    static constexpr int MaxPenSize = 32;
    // Memory the stamps may take; the pens used least recently lose theirs first.
    static constexpr qint64 DefaultBudgetBytes = 8 * 1024 * 1024;

    // Transparent columns right of the ink, so that a row can be blended four pixels at a time.
    static constexpr int Padding = 3;

    struct Stamp
    {
        // Where the ink lies from the segment's start; empty when the stroke paints nothing.
        QRect bounds;
        QImage ink; // the ink and Padding columns more
        // First and last column of each row of the ink holding a pixel that is not transparent.
        std::vector<std::pair<short, short>> rows;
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
        return stamp.bounds.translated(from);
    }

    // The image the painter paints on when stamps may be blended straight into it: a detached
    // premultiplied image, painted without transform or opacity; null otherwise (the stamps are
    // drawn through the painter).
    static QImage *directTarget(QPainter *painter);
    // Blends the ink at `at` into the target with the arithmetic of the painter's source-over,
    // inside `clip` (null: anywhere) and, when not empty, `bands`: the painter's own clip. The
    // painter's composition mode must be source-over. False, with nothing blended, when the target
    // has come to share its pixels.
    static bool blend(QImage &target, const Stamp &stamp, const QPoint &at, const QRect &clip, const ClipBands &bands);

    qint64 usedBytes() const { return m_bytes; }
    int penCount() const { return int(m_pens.size()); }
    void setBudget(qint64 bytes);

private:
    struct PenStamps
    {
        // By segment vector.
        std::unordered_map<quint32, Stamp> byVector;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    // What a stamp costs beyond its pixels.
    static constexpr qint64 EntryBytes = 64;
    static quint32 vectorKey(int dx, int dy) { return (quint32(quint16(dx)) << 16) | quint16(dy); }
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
