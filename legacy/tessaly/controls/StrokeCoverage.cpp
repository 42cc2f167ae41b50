/*
 * Keeps the coverage of drawn strokes as compact records per picture tile, so that strokes can be
 * added, removed and blended again without being redrawn. take cuts a band of coverage bytes into
 * records, and composite blends the records of a band into a premultiplied 32-bit picture. remove
 * moves an owner's records to its taken list, and recomposite reads those lists to clear and
 * rebuild just the touched pixels. Within a tile, records lie in ascending owner order, which is
 * the painting order. Records point to their owners, so an owner must stay at its address while a
 * tile holds a record of it.
 */
#include "controls/StrokeCoverage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace tessaly {

namespace {

// A record: this head, its spans (row, x, length in the tile), a coverage byte for each pixel
// of the spans in turn, padding to eight bytes. Records lie back to back in a tile's bytes, so
// that compositing a tile reads them in one pass.
struct RecordHead
{
    // Read at each blend for the colour and at insertion for the order, so a change of colour
    // shows at the next compositing without rewriting records.
    const ObjectCoverage *owner;
    std::uint64_t cells; // a bit for each 4 x 4 pixels of the tile the spans meet
    std::uint32_t tile;
    std::uint16_t spans;
    std::uint16_t pixels;
};

using Span = CoverageSpan;

constexpr std::size_t kHead = sizeof(RecordHead);

std::size_t recordSize(const RecordHead &h)
{
    // Spans and coverage together are rounded up to a multiple of 8: 13 bytes take 16, and 16 stay
    // 16. Each walk over a tile steps by this size, so it must match what take writes.
    return kHead + ((std::size_t(h.spans) * sizeof(Span) + h.pixels + 7) & ~std::size_t(7));
}

RecordHead headAt(const std::uint8_t *at)
{
    // Copied out because the bytes live in a plain byte vector rather than in a RecordHead object.
    RecordHead h;
    std::memcpy(&h, at, kHead);
    return h;
}

const Span *spansOf(const std::uint8_t *record)
{
    return reinterpret_cast<const Span *>(record + kHead);
}

const std::uint8_t *alphaOf(const std::uint8_t *record, const RecordHead &h)
{
    return record + kHead + std::size_t(h.spans) * sizeof(Span);
}

// Qt's rounding product of the four channels and an 8-bit factor, the one its raster blending
// uses: the same bits are what make the kept coverage composite to the drawn picture.
inline std::uint32_t byteMul(std::uint32_t x, std::uint32_t a)
{
    // Red and blue are multiplied in one word, alpha and green in another, with room between them
    // for the products. Example for one channel: 255 x 128 = 32640, plus 127 plus 128 is 32895,
    // shifted right by 8 gives 128.
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// A solid premultiplied colour at a coverage, source-over (an opaque result or an empty
// destination is the product alone, as the full sum gives).
inline void over(QRgb &dst, QRgb colour, std::uint32_t coverage)
{
    const std::uint32_t src = byteMul(colour, coverage);
    const std::uint32_t rest = 255 - qAlpha(src);
    dst = rest && dst ? src + byteMul(dst, rest) : src;
}

inline std::uint32_t spanBits(const Span &s)
{
    // A full 32-pixel span is a case of its own because shifting a 32-bit value by 32 is
    // undefined. x 3 with length 4 gives 0xF << 3 = 0x78.
    return (s.len >= 32 ? ~0u : ((1u << s.len) - 1)) << s.x;
}

inline std::uint64_t spanCells(const Span &s)
{
    // Eight cells make a row of the 64-bit mask. Row 5, x 6, length 7 covers columns 6 to 12, so
    // cells 1 to 3: 16 - 2 = 0xE, moved up by 8 for the second cell row, gives 0xE00. The length
    // must be at least 1.
    const int first = s.x / 4;
    const int last = (s.x + s.len - 1) / 4;
    return ((std::uint64_t(2) << last) - (std::uint64_t(1) << first)) << (s.row / 4 * 8);
}

} // namespace

void StrokeCoverage::reset(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // Rounded up, so a partly filled tile at the right or bottom edge has its own entry. All
    // records are dropped here, but owners keep their tile lists, which index the old grid and
    // must not reach remove afterwards.
    m_columns = (m_width + kTile - 1) / kTile;
    m_tiles.assign(std::size_t(m_columns) * std::size_t((m_height + kTile - 1) / kTile), {});
}

void StrokeCoverage::clear()
{
    reset(0, 0);
}

void StrokeCoverage::take(std::uint8_t *rows, int rowsPerLine, int top, int height, const std::vector<QRect> &boxes,
                          ObjectCoverage &owner, std::size_t band, bool above, CoverageScratch &scratch,
                          std::uint8_t *bits, int bytesPerLine, const int *writtenFrom, const int *writtenTo)
{
    // top must be a multiple of kTile, since the rows buffer starts there and is cut into whole
    // tile rows. Calls with above set that use different bands, buffers and scratch write to no
    // common data; with above unset they all append to owner.taken.
    const int firstRow = top / kTile;
    const int tileRows = (height + kTile - 1) / kTile;
    std::vector<std::uint8_t> &marks = scratch.marks;
    marks.assign(std::size_t(m_columns) * std::size_t(tileRows), 0);
    const QRect rect(0, top, m_width, height);
    bool any = false;
    for (const QRect &b : boxes) {
        const QRect r = b.intersected(rect);
        if (r.isEmpty())
            continue;
        any = true;
        // QRect's right and bottom are inclusive, hence the <= and the + 1. Overlapping boxes mark
        // a tile once, so it gets a single record from this call.
        for (int ty = r.top() / kTile; ty <= r.bottom() / kTile; ++ty)
            std::fill_n(marks.begin() + std::ptrdiff_t((ty - firstRow) * m_columns + r.left() / kTile),
                        r.right() / kTile - r.left() / kTile + 1, std::uint8_t(1));
    }
    if (!any)
        return;
    std::vector<Span> &spans = scratch.spans;
    std::vector<std::uint8_t> &alpha = scratch.alpha;
    for (int ty = 0; ty < tileRows; ++ty) {
        for (int tx = 0; tx < m_columns; ++tx) {
            if (!marks[std::size_t(ty * m_columns + tx)])
                continue;
            const int x0 = tx * kTile;
            const int y0 = ty * kTile;
            const int w = std::min(kTile, m_width - x0);
            const int h = std::min(kTile, height - y0);
            spans.clear();
            alpha.clear();
            std::uint64_t cells = 0;
            for (int r = 0; r < h; ++r) {
                std::uint8_t *line = rows + std::ptrdiff_t(y0 + r) * rowsPerLine + x0;
                int x = 0;
                int end = w;
                if (writtenFrom) {
                    // The written range is in picture columns with an inclusive end. With x0 at
                    // 64, a row written from 60 to 70 is scanned from 0 up to but not including 7.
                    // A row whose end lies before its start is skipped.
                    x = std::max(writtenFrom[y0 + r] - x0, 0);
                    end = std::min(writtenTo[y0 + r] - x0 + 1, w);
                }
                while (x < end) {
                    std::uint64_t word = 0;
                    // Skips eight empty pixels at a time. The bound is tested before the copy, so
                    // the read stays inside the scanned range, and memcpy puts no demand on
                    // alignment.
                    if (x + 8 <= end && (std::memcpy(&word, line + x, 8), word == 0)) {
                        x += 8;
                        continue;
                    }
                    if (!line[x]) {
                        ++x;
                        continue;
                    }
                    int stop = x + 1;
                    // A run stops at the tile's edge, so a stroke crossing it gets a span in each
                    // tile.
                    while (stop < w && line[stop])
                        ++stop;
                    alpha.insert(alpha.end(), line + x, line + stop);
                    // Coverage is wiped as it is taken, leaving the buffer ready for the next
                    // object. Bytes outside the marked tiles are neither taken nor wiped, so the
                    // boxes must cover all that was drawn.
                    std::memset(line + x, 0, std::size_t(stop - x));
                    spans.push_back({std::uint8_t(r), std::uint8_t(x), std::uint8_t(stop - x)});
                    cells |= spanCells(spans.back());
                    x = stop;
                }
            }
            if (spans.empty())
                continue;
            const std::uint32_t tile = std::uint32_t((firstRow + ty) * m_columns + tx);
            const RecordHead head{&owner, cells, tile, std::uint16_t(spans.size()), std::uint16_t(alpha.size())};
            std::vector<std::uint8_t> &bytes = m_tiles[tile];
            std::size_t at = bytes.size();
            // An owner that lies on top is simply appended. Otherwise the record goes before the
            // first one of a higher order: with 1, 3 and 5 present, an owner of order 4 lands
            // between 3 and 5.
            if (!above) {
                for (at = 0; at < bytes.size();) {
                    const RecordHead h = headAt(bytes.data() + at);
                    if (h.owner->order > owner.order)
                        break;
                    at += recordSize(h);
                }
            }
            const std::size_t size = recordSize(head);
            bytes.insert(bytes.begin() + std::ptrdiff_t(at), size, 0);
            // The address is taken after the insertion, which may have moved the tile's bytes.
            // Padding stays 0 from the insert.
            std::uint8_t *record = bytes.data() + at;
            std::memcpy(record, &head, kHead);
            std::memcpy(record + kHead, spans.data(), spans.size() * sizeof(Span));
            std::memcpy(record + kHead + spans.size() * sizeof(Span), alpha.data(), alpha.size());
            owner.tiles[band].push_back(tile);
            // A stroke placed among others cannot be blended straight onto the picture, because
            // later ones may cover it. The copy in taken tells recomposite which pixels to
            // rebuild.
            if (!above)
                owner.taken.insert(owner.taken.end(), record, record + size);
            // Nothing lies over this stroke, so blending it onto the finished picture equals a
            // full compositing.
            if (above && bits) {
                const std::uint8_t *a = alpha.data();
                for (const Span &s : spans) {
                    QRgb *d = reinterpret_cast<QRgb *>(bits + std::ptrdiff_t(top + y0 + s.row) * bytesPerLine) + x0 + s.x;
                    for (int k = 0; k < s.len; ++k)
                        over(d[k], owner.colour, *a++);
                }
            }
        }
    }
}

void StrokeCoverage::composite(int top, int height, std::uint8_t *bits, int bytesPerLine) const
{
    // Works on whole tile rows, so top and height should follow the tile grid or neighbouring rows
    // are blended too. bits is the picture's first row, not the band's. Nothing is cleared here:
    // the target pixels have to be empty beforehand, or the strokes are added to what is there.
    const std::size_t first = std::size_t(top / kTile) * std::size_t(m_columns);
    const std::size_t end = std::min(m_tiles.size(), std::size_t((top + height + kTile - 1) / kTile) * std::size_t(m_columns));
    for (std::size_t tile = first; tile < end; ++tile) {
        const int x0 = int(tile % std::size_t(m_columns)) * kTile;
        const int y0 = int(tile / std::size_t(m_columns)) * kTile;
        const std::vector<std::uint8_t> &bytes = m_tiles[tile];
        for (std::size_t at = 0; at < bytes.size();) {
            const std::uint8_t *record = bytes.data() + at;
            const RecordHead h = headAt(record);
            at += recordSize(h);
            const Span *spans = spansOf(record);
            const std::uint8_t *a = alphaOf(record, h);
            const QRgb colour = h.owner->colour;
            for (std::uint16_t s = 0; s < h.spans; ++s) {
                QRgb *d = reinterpret_cast<QRgb *>(bits + std::ptrdiff_t(y0 + spans[s].row) * bytesPerLine) + x0 + spans[s].x;
                for (int k = 0; k < spans[s].len; ++k)
                    over(d[k], colour, *a++);
            }
        }
    }
}

void StrokeCoverage::remove(ObjectCoverage &owner)
{
    for (std::vector<std::uint32_t> &tiles : owner.tiles) {
        for (std::uint32_t tile : tiles) {
            std::vector<std::uint8_t> &bytes = m_tiles[tile];
            for (std::size_t at = 0; at < bytes.size();) {
                const RecordHead h = headAt(bytes.data() + at);
                const std::size_t size = recordSize(h);
                // Each entry in the tile list stands for one record, so the search ends at the
                // first match. The record is copied to taken before the erase, as the pixels it
                // covered must be rebuilt. taken keeps growing until the caller empties it.
                if (h.owner == &owner) {
                    owner.taken.insert(owner.taken.end(), bytes.begin() + std::ptrdiff_t(at),
                                       bytes.begin() + std::ptrdiff_t(at + size));
                    bytes.erase(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + size));
                    break;
                }
                at += size;
            }
        }
        tiles.clear();
    }
}

void StrokeCoverage::recomposite(const std::vector<const ObjectCoverage *> &changed, std::uint8_t *bits,
                                 int bytesPerLine) const
{
    // Each changed tile's pixels as a bit a pixel, and the cells they lie in.
    struct Mask
    {
        std::array<std::uint32_t, kTile> rows;
        std::uint64_t cells;
    };
    std::unordered_map<std::uint32_t, Mask> masks;
    // Call this after the removals and insertions, since the tiles are blended as they now stand.
    // Pixels of all changed strokes are merged per tile first, so a pixel shared by several is
    // cleared and rebuilt once.
    for (const ObjectCoverage *c : changed) {
        for (std::size_t at = 0; at < c->taken.size();) {
            const std::uint8_t *record = c->taken.data() + at;
            const RecordHead h = headAt(record);
            auto found = masks.try_emplace(h.tile);
            Mask &mask = found.first->second;
            if (found.second) {
                mask.rows.fill(0);
                mask.cells = 0;
            }
            mask.cells |= h.cells;
            const Span *spans = spansOf(record);
            for (std::uint16_t s = 0; s < h.spans; ++s)
                mask.rows[spans[s].row] |= spanBits(spans[s]);
            at += recordSize(h);
        }
    }
    for (const auto &tileMask : masks)
        recompositeTile(tileMask.first, tileMask.second.rows.data(), tileMask.second.cells, bits, bytesPerLine);
}

void StrokeCoverage::recompositeTile(std::uint32_t tile, const std::uint32_t *mask, std::uint64_t cells, std::uint8_t *bits,
                                     int bytesPerLine) const
{
    const int x0 = int(tile % std::uint32_t(m_columns)) * kTile;
    const int y0 = int(tile / std::uint32_t(m_columns)) * kTile;
    auto row = [&](int r) { return reinterpret_cast<QRgb *>(bits + std::ptrdiff_t(y0 + r) * bytesPerLine) + x0; };
    // m &= m - 1 drops the lowest set bit, so the loop visits just the marked pixels. They must be
    // emptied first, because blending onto the old result would count the strokes twice; unmarked
    // pixels keep their value.
    for (int r = 0; r < kTile; ++r)
        for (std::uint32_t m = mask[r]; m; m &= m - 1)
            row(r)[__builtin_ctz(m)] = 0;
    const std::vector<std::uint8_t> &bytes = m_tiles[tile];
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint8_t *record = bytes.data() + at;
        const RecordHead h = headAt(record);
        at += recordSize(h);
        // A cheap test on 4 x 4 cells before any span is read. A shared cell does not prove a
        // shared pixel, so the exact bits are checked below.
        if (!(h.cells & cells))
            continue; // a stroke that only passes by the changed pixels
        const Span *spans = spansOf(record);
        const std::uint8_t *a = alphaOf(record, h);
        for (std::uint16_t s = 0; s < h.spans; ++s) {
            const Span &span = spans[s];
            std::uint32_t m = mask[span.row] & spanBits(span);
            if (m) {
                QRgb *d = row(span.row);
                const QRgb colour = h.owner->colour;
                for (; m; m &= m - 1) {
                    const int x = __builtin_ctz(m);
                    // Coverage is indexed from the span's start: for a span at x 10, pixel 12 uses
                    // a[2].
                    over(d[x], colour, a[x - span.x]);
                }
            }
            // Advances past spans without marked pixels as well, since the coverage bytes of all
            // spans follow one another.
            a += span.len;
        }
    }
}

} // namespace tessaly
