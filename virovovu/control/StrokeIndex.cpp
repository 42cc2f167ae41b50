/*
 * Files each stroke under the grid cells its rectangle touches, and answers a query from the cells
 * under the area, sorted by paint order. An entry's `rect` is the rectangle the stroke is filed
 * under, so it must change only together with the cells. Strokes too large for the grid go into a
 * list that queries scan in full. The index holds plain pointers: append registers it as the
 * stroke's bounds listener, and remove and clear undo that.
 */
#include "control/StrokeIndex.h"

#include <algorithm>

namespace {

// A rectangle over more cells than this is not put into the grid.
constexpr qint64 MaxCells = 1024;

// With cells of 64, coordinate 63 gives 0 and 64 gives 1, while -1 and -64 give -1 and -65 gives
// -2.
int cellOf(int coordinate)
{
    // Rounds toward minus infinity, so that negative coordinates get cells of their own.
    return coordinate >= 0 ? coordinate / StrokeIndex::CellSize : -((-coordinate - 1) / StrokeIndex::CellSize) - 1;
}

} // namespace

StrokeIndex::~StrokeIndex()
{
    clear();
}

// An empty rectangle leaves the outputs unset, while one that is too large sets them and still
// returns false, so callers tell the two apart with isEmpty().
bool StrokeIndex::cellRange(const QRect &rect, int &x0, int &y0, int &x1, int &y1)
{
    if (rect.isEmpty())
        return false;
    x0 = cellOf(rect.left());
    y0 = cellOf(rect.top());
    x1 = cellOf(rect.right());
    y1 = cellOf(rect.bottom());
    // The product is taken in 64 bits so that a huge rectangle cannot overflow it. 32 x 32 cells
    // make exactly 1024 and still go into the grid.
    return qint64(x1 - x0 + 1) * qint64(y1 - y0 + 1) <= MaxCells;
}

void StrokeIndex::insertCells(Stroke *stroke, const QRect &rect)
{
    int x0, y0, x1, y1;
    if (!cellRange(rect, x0, y0, x1, y1)) {
        if (!rect.isEmpty())
            m_large.push_back(stroke);
        return;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            m_cells[cellKey(x, y)].push_back(stroke);
}

void StrokeIndex::removeCells(Stroke *stroke, const QRect &rect)
{
    // Overwriting with the last element avoids shifting the rest. It changes the order within the
    // list, which is harmless because query sorts its result.
    const auto drop = [stroke](std::vector<Stroke *> &list) {
        const auto it = std::find(list.begin(), list.end(), stroke);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    int x0, y0, x1, y1;
    if (!cellRange(rect, x0, y0, x1, y1)) {
        drop(m_large);
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const auto cell = m_cells.find(cellKey(x, y));
            if (cell == m_cells.end())
                continue;
            drop(cell->second);
            // Emptied cells are erased, or the map would keep growing as strokes move about.
            if (cell->second.empty())
                m_cells.erase(cell);
        }
    }
}

void StrokeIndex::append(const StrokePtr &stroke)
{
    if (!stroke)
        return;
    // Adding a held stroke again moves it to the top: of orders 0 and 1, re-adding the first gives
    // it 2. Its painted flag and covered rectangle start afresh.
    if (contains(stroke.data()))
        remove(stroke.data());
    Entry entry;
    entry.order = m_nextOrder++;
    entry.rect = stroke->boundingRect();
    entry.covered = entry.rect;
    m_entries.emplace(stroke.data(), entry);
    insertCells(stroke.data(), entry.rect);
    stroke->setBoundsListener(this);
}

void StrokeIndex::remove(Stroke *stroke)
{
    const auto it = m_entries.find(stroke);
    if (it == m_entries.end())
        return;
    // The stored rectangle finds the cells, not the stroke's present one, so this has to come
    // before the entry is erased.
    removeCells(stroke, it->second.rect);
    m_entries.erase(it);
    // Another index may have become the listener since; its registration is left alone.
    if (stroke->boundsListener() == this)
        stroke->setBoundsListener(nullptr);
}

void StrokeIndex::clear()
{
    // Each held stroke is dereferenced here, so it must still be alive when the index is cleared
    // or destroyed.
    for (auto &entry : m_entries) {
        auto *stroke = const_cast<Stroke *>(entry.first);
        if (stroke->boundsListener() == this)
            stroke->setBoundsListener(nullptr);
    }
    m_entries.clear();
    m_cells.clear();
    m_large.clear();
}

void StrokeIndex::rebuild(const QList<StrokePtr> &strokes)
{
    clear();
    m_entries.reserve(size_t(strokes.size()));
    for (const StrokePtr &stroke : strokes)
        append(stroke);
}

void StrokeIndex::strokeBoundsChanged(Stroke *stroke)
{
    const auto it = m_entries.find(stroke);
    if (it == m_entries.end())
        return;
    const QRect now = stroke->boundingRect();
    Entry &entry = it->second;
    if (now == entry.rect)
        return;
    // The old rectangle is needed to leave the old cells, so it is overwritten only afterwards.
    removeCells(stroke, entry.rect);
    entry.rect = now;
    // A stroke moved from x 0..9 to 100..109 covers 0..109 until takeCovered cuts it back to the
    // current rectangle.
    entry.covered = entry.covered.united(now);
    insertCells(stroke, now);
}

// Every stroke given must be held, as at() throws for an unknown one.
void StrokeIndex::sortByOrder(QVector<Stroke *> &strokes) const
{
    std::sort(strokes.begin(), strokes.end(),
        [this](const Stroke *a, const Stroke *b) { return m_entries.at(a).order < m_entries.at(b).order; });
}

QVector<Stroke *> StrokeIndex::query(const QRect &area) const
{
    QVector<Stroke *> out;
    // A stroke lies in several cells but is taken once per query: its entry remembers the last
    // stamp, so no flags need resetting. This writes to entries despite the const, so queries must
    // not run concurrently.
    const quint64 stamp = ++m_queryStamp;
    const auto take = [&](Stroke *stroke) {
        const Entry &entry = m_entries.at(stroke);
        // Sharing a cell is not enough: x 10..20 and 40..50 are both in cell 0 without meeting.
        if (entry.seen == stamp || !entry.rect.intersects(area))
            return;
        entry.seen = stamp;
        out.append(stroke);
    };
    int x0, y0, x1, y1;
    if (cellRange(area, x0, y0, x1, y1)) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const auto cell = m_cells.find(cellKey(x, y));
                if (cell != m_cells.end())
                    for (Stroke *stroke : cell->second)
                        take(stroke);
            }
        }
    } else if (!area.isEmpty()) {
        // A huge area: every stroke is looked at.
        for (const auto &entry : m_entries)
            take(const_cast<Stroke *>(entry.first));
    }
    // These are in no cell. After the full scan above, the stamp turns away those already taken.
    for (Stroke *stroke : m_large)
        take(stroke);
    sortByOrder(out);
    return out;
}

qint64 StrokeIndex::order(const Stroke *stroke) const
{
    const auto it = m_entries.find(stroke);
    return it == m_entries.end() ? -1 : it->second.order;
}

QRect StrokeIndex::covered(const Stroke *stroke) const
{
    const auto it = m_entries.find(stroke);
    return it == m_entries.end() ? QRect() : it->second.covered;
}

void StrokeIndex::takeCovered(const Stroke *stroke)
{
    const auto it = m_entries.find(stroke);
    if (it != m_entries.end())
        it->second.covered = it->second.rect;
}

void StrokeIndex::markPainted(const Stroke *stroke)
{
    const auto it = m_entries.find(stroke);
    if (it != m_entries.end())
        it->second.painted = true;
}

bool StrokeIndex::wasPainted(const Stroke *stroke) const
{
    const auto it = m_entries.find(stroke);
    // A stroke that is not held counts as painted, so it is not asked to be drawn over the base
    // layer.
    return it == m_entries.end() || it->second.painted;
}

void StrokeIndex::markAllPainted()
{
    for (auto &entry : m_entries)
        entry.second.painted = true;
}
