#pragma once
// A clip region kept as Qt keeps a region, bands of rows each with its sorted spans of columns,
// for asking many times over a painting phase what of a small rectangle lies inside: a band is
// found by a binary search instead of every rectangle of the region being visited.
#include <QRect>
#include <QRegion>

#include <algorithm>
#include <vector>

class ClipBands
{
public:
    ClipBands() = default;
    explicit ClipBands(const QRegion &region);

    bool isEmpty() const { return m_bands.empty(); }
    bool intersects(const QRect &rect) const
    {
        bool found = false;
        visit(rect, [&](int, int, int, int) { found = true; return false; });
        return found;
    }
    // Calls part(left, top, right, bottom) for each piece of the rectangle inside, top to bottom.
    template <typename Part>
    void forEachPart(const QRect &rect, Part part) const
    {
        visit(rect, [&](int left, int top, int right, int bottom) { part(left, top, right, bottom); return true; });
    }

private:
    struct Band
    {
        int top;
        int bottom;
        int first; // into m_spans
        int count;
    };
    // `piece` returns false to stop.
    template <typename Piece>
    void visit(const QRect &rect, Piece piece) const
    {
        auto band = std::lower_bound(m_bands.begin(), m_bands.end(), rect.top(),
            [](const Band &b, int y) { return b.bottom < y; });
        for (; band != m_bands.end() && band->top <= rect.bottom(); ++band) {
            const int top = std::max(band->top, rect.top());
            const int bottom = std::min(band->bottom, rect.bottom());
            for (int i = band->first; i < band->first + band->count; ++i) {
                const auto &span = m_spans[size_t(i)];
                if (span.first > rect.right())
                    break;
                if (span.second < rect.left())
                    continue;
                if (!piece(std::max(span.first, rect.left()), top, std::min(span.second, rect.right()), bottom))
                    return;
            }
        }
    }

    std::vector<Band> m_bands;
    std::vector<std::pair<int, int>> m_spans; // left, right
};
