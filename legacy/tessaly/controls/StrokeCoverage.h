#pragma once
// The pixels each finished stroke of the annotation surface adds to its picture: the coverage
// Qt's antialiased fill gives the stroke drawn alone, kept in 32-pixel tiles, each tile with its
// strokes' records in paint order. A solid colour composited source-over at a coverage sums to
// the same bits whether the stroke is filled onto the picture or its coverage is composited
// later, so an erased or inserted stroke is put right by compositing again only the pixels it
// covers, from the others' kept coverage, to the picture all of them drawn again in order give.
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace tessaly {

// One stroke's coverage: the colour it is composited in (premultiplied) and where its records are.
struct ObjectCoverage
{
    QRgb colour = 0;
    std::size_t order = 0; // place in paint order (larger is higher)
    // The tiles holding its records, by the band of rows that drew them.
    std::vector<std::vector<std::uint32_t>> tiles;
    // Its records out of the tiles, while their pixels are to be composited again.
    std::vector<std::uint8_t> taken;
};

// A row of covered pixels inside a tile.
struct CoverageSpan
{
    std::uint8_t row;
    std::uint8_t x;
    std::uint8_t len;
};

// What a thread taking coverage reuses from one stroke to the next.
struct CoverageScratch
{
    std::vector<std::uint8_t> marks;
    std::vector<CoverageSpan> spans;
    std::vector<std::uint8_t> alpha;
};

class StrokeCoverage
{
public:
    static constexpr int kTile = 32;

    // An empty index of a picture of the given size in pixels.
    void reset(int width, int height);
    void clear();

    // Moves the pixels drawn into rows (an 8-bit alpha picture of the index's width holding the
    // index's rows from top on, top on a tile's first row) within the tiles that meet boxes (in
    // the index's pixels) into records of the owner, leaving those pixels zero, and lists the
    // tiles under band. A record goes above all in its tile when above is set (and is then
    // composited over the picture's bits when given), else at the owner's order with a copy in
    // the owner's taken records. Where written is given, it holds each of the rows' first and last
    // pixel drawn (the rest of a row is zero). Threads may take into disjoint rows of tiles at once.
    void take(std::uint8_t *rows, int rowsPerLine, int top, int height, const std::vector<QRect> &boxes,
              ObjectCoverage &owner, std::size_t band, bool above, CoverageScratch &scratch, std::uint8_t *bits,
              int bytesPerLine, const int *writtenFrom = nullptr, const int *writtenTo = nullptr);
    // Composites every record of the tiles of the rows, in order, over the picture's bits (a tile
    // at a time, which keeps its pixels in the cache). Threads may composite disjoint rows at once.
    void composite(int top, int height, std::uint8_t *bits, int bytesPerLine) const;
    // Moves the owner's records out of their tiles into its taken records (the orders must be
    // those they were filed by).
    void remove(ObjectCoverage &owner);
    // The pixels of the given coverages' taken records, composited again from transparent out of
    // every record the tiles hold, in order, into the picture's bits (premultiplied ARGB, the
    // index's size). One thread does it: an erase's pixels are too few to share out.
    void recomposite(const std::vector<const ObjectCoverage *> &changed, std::uint8_t *bits, int bytesPerLine) const;

private:
    void recompositeTile(std::uint32_t tile, const std::uint32_t *mask, std::uint64_t cells, std::uint8_t *bits,
                         int bytesPerLine) const;

    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    // Each tile's records, back to back in paint order (see StrokeCoverage.cpp).
    std::vector<std::vector<std::uint8_t>> m_tiles;
};

} // namespace tessaly
