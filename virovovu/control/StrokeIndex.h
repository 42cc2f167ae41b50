#pragma once
// A page's spatial index: a uniform grid of its strokes' view rectangles, so that a repaint of a
// dirty rectangle touches only the strokes near it. Each stroke also carries its place in the
// page's paint order (a number that grows with every stroke added), so that what a query finds is
// painted bottom to top exactly as the whole page is. The strokes tell the index of every change
// of their rectangles themselves.
#include "model/Stroke.h"

#include <QRect>
#include <QVector>

#include <algorithm>
#include <unordered_map>
#include <vector>

class StrokeIndex : public StrokeBoundsListener
{
public:
    // Side of a grid cell in view pixels.
    static constexpr int CellSize = 64;

    StrokeIndex() = default;
    ~StrokeIndex();
    StrokeIndex(const StrokeIndex &) = delete;
    StrokeIndex &operator=(const StrokeIndex &) = delete;

    // The stroke goes above every stroke held.
    void append(const StrokePtr &stroke);
    void remove(Stroke *stroke);
    void clear();
    // The strokes of the list, bottom to top, replace what is held.
    void rebuild(const QList<StrokePtr> &strokes);
    bool contains(const Stroke *stroke) const { return m_entries.count(stroke) != 0; }
    int size() const { return int(m_entries.size()); }

    // The strokes whose rectangle meets `area`, bottom to top.
    QVector<Stroke *> query(const QRect &area) const;
    // The strokes of the list that the index holds, bottom to top, each once.
    template <typename Container>
    QVector<Stroke *> inOrder(const Container &strokes) const
    {
        QVector<Stroke *> out;
        out.reserve(int(strokes.size()));
        for (const StrokePtr &stroke : strokes)
            if (contains(stroke.data()))
                out.append(stroke.data());
        sortByOrder(out);
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    // Paint order of a held stroke (larger is higher); -1 when not held.
    qint64 order(const Stroke *stroke) const;
    // Every rectangle a held stroke has had since it was last taken (`takeCovered`), the current one
    // included: where a layer may still show it.
    QRect covered(const Stroke *stroke) const;
    void takeCovered(const Stroke *stroke);
    // Whether a held stroke has been painted on the base layer since it was added; the page paints
    // a stroke over that layer only while it is not.
    void markPainted(const Stroke *stroke);
    bool wasPainted(const Stroke *stroke) const;
    void markAllPainted();

    void strokeBoundsChanged(Stroke *stroke) override;

private:
    struct Entry
    {
        qint64 order = 0;
        QRect rect;    // as indexed
        QRect covered; // the rectangles since the last takeCovered
        mutable quint64 seen = 0;
        bool painted = false;
    };

    // Grid cells of a rectangle: [x0, x1] x [y0, y1]; false for an empty rectangle or one so large
    // that it is kept outside the grid.
    static bool cellRange(const QRect &rect, int &x0, int &y0, int &x1, int &y1);
    static quint64 cellKey(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }
    void insertCells(Stroke *stroke, const QRect &rect);
    void removeCells(Stroke *stroke, const QRect &rect);
    void sortByOrder(QVector<Stroke *> &strokes) const;

    std::unordered_map<const Stroke *, Entry> m_entries;
    std::unordered_map<quint64, std::vector<Stroke *>> m_cells;
    // Strokes whose rectangle spans too many cells; every query looks at them.
    std::vector<Stroke *> m_large;
    qint64 m_nextOrder = 0;
    mutable quint64 m_queryStamp = 0;
};
