#pragma once
// The coverage Qt's raster engine gives an antialiased polyline drawn with a flat-capped,
// round-joined pen at least two pixels wide (a lone segment: its stroked outline filled, as the
// surface draws it), worked out for some rows of the picture only. The
// outline is Qt's stroker's, flattened and rounded to 1/64 pixel as the engine's outline mapper
// does, and its edges are summed into cells of area and cover with the same integer steps as the
// engine's gray rasteriser, so each pixel gets the byte the engine would write. The engine walks
// every row of each edge once for each of its own bands of about a dozen rows (its cell pool is
// 8 KB), so an edge as tall as the page costs it the square of its height; here an edge costs its
// rows once for each picture it is drawn into.
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <vector>

namespace tessaly {

// What a thread filling outlines reuses from one to the next.
struct RasterScratch
{
    std::vector<std::int64_t> area;
    std::vector<std::int32_t> cover;
    std::vector<std::int32_t> left; // each row's cover left of the picture
    std::vector<std::uint64_t> touched; // a bit a cell, each row's words apart
    std::vector<int> from;              // each row's first and last touched cell
    std::vector<int> to;
    // After a fill, each of its rows' first and last pixel written (the first past the last in a
    // row left alone), from the fill's top row on.
    std::vector<int> writtenFrom;
    std::vector<int> writtenTo;
};

class StrokeOutline
{
public:
    // The outline of the polyline (in the painter's units) drawn by a pen of the width through a
    // painter moved by offset (whole pixels). False where the engine would not take it as it is:
    // fewer than two points, or coordinates beyond its clipping limit.
    bool build(const std::vector<QPointF> &points, qreal width, QPoint offset);

    // Writes the coverage of the picture's rows top to top + height - 1 (of the given width in
    // pixels) into rows, which holds those rows from the first, one byte a pixel; pixels the
    // outline leaves uncovered are not written.
    void fill(std::uint8_t *rows, int bytesPerLine, int width, int top, int height, RasterScratch &scratch) const;

    // The pixels the outline may cover.
    QRect bounds() const { return m_bounds; }

private:
    struct Point
    {
        std::int32_t x;
        std::int32_t y;
    };
    std::vector<Point> m_points; // in 1/256 pixel (within the coordinate limit)
    std::vector<int> m_ends;     // one past each contour's last point
    QRect m_bounds;
};

} // namespace tessaly
