#include "controls/StrokeRaster.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

constexpr std::int64_t kOne = 256; // a pixel in the rasteriser's units
constexpr int kShift = 8;
// Past this the engine clips the outline itself first (its coordinate limit): such strokes are
// left to it.
constexpr qreal kCoordinateLimit = 16384;
// The engine's curve flatness in pixels at a scale of one.
constexpr qreal kCurveThreshold = 0.25;

// Qt 5's qRound of a double, which the outline mapper rounds points to 1/64 with.
int qt5Round(double d)
{
    return d >= 0.0 ? int(d + 0.5) : int(d - double(int(d - 1)) + 0.5) + int(d - 1);
}

struct Bezier
{
    qreal x1, y1, x2, y2, x3, y3, x4, y4;
};

// Halves of a cubic at its middle, in the engine's order of operations (second may be b itself).
void split(const Bezier &b, Bezier *first, Bezier *second)
{
    const Bezier s = b;
    qreal c = (s.x2 + s.x3) * .5;
    first->x2 = (s.x1 + s.x2) * .5;
    second->x3 = (s.x3 + s.x4) * .5;
    first->x1 = s.x1;
    second->x4 = s.x4;
    first->x3 = (first->x2 + c) * .5;
    second->x2 = (second->x3 + c) * .5;
    first->x4 = second->x1 = (first->x3 + second->x2) * .5;
    c = (s.y2 + s.y3) * .5;
    first->y2 = (s.y1 + s.y2) * .5;
    second->y3 = (s.y3 + s.y4) * .5;
    first->y1 = s.y1;
    second->y4 = s.y4;
    first->y3 = (first->y2 + c) * .5;
    second->y2 = (second->y3 + c) * .5;
    first->y4 = second->y1 = (first->y3 + second->y2) * .5;
}

// The engine's flattening of a cubic into lines: halves until flat enough, at most nine times.
template <typename Add>
void flatten(const Bezier &curve, Add &&add)
{
    Bezier stack[10];
    int levels[10];
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Bezier *b = &stack[top];
        const qreal y4y1 = b->y4 - b->y1;
        const qreal x4x1 = b->x4 - b->x1;
        qreal l = std::abs(x4x1) + std::abs(y4y1);
        qreal d;
        if (l > 1.) {
            d = std::abs((x4x1) * (b->y1 - b->y2) - (y4y1) * (b->x1 - b->x2)) +
                std::abs((x4x1) * (b->y1 - b->y3) - (y4y1) * (b->x1 - b->x3));
        } else {
            d = std::abs(b->x1 - b->x2) + std::abs(b->y1 - b->y2) + std::abs(b->x1 - b->x3) + std::abs(b->y1 - b->y3);
            l = 1.;
        }
        if (d < kCurveThreshold * l || levels[top] == 0) {
            add(QPointF(b->x4, b->y4));
            --top;
        } else {
            split(*b, b + 1, b);
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
}

inline std::int64_t trunc(std::int64_t v)
{
    return v >> kShift;
}

inline std::int64_t fract(std::int64_t v)
{
    return v & (kOne - 1);
}

// Floored quotient and a remainder of the divisor's sign, as the rasteriser divides.
inline void divMod(std::int64_t p, std::int64_t d, std::int64_t &q, std::int64_t &r)
{
    q = p / d;
    r = p % d;
    if (r < 0) {
        --q;
        r += d;
    }
}

// One fill's cells over the rows of a picture, with the rasteriser's current cell: what it adds
// goes to that cell, where its row is one of the picture's and it lies left of the right edge
// (all cells left of the picture are one, which carries only its cover).
class Cells
{
public:
    // Cells are kept for the columns first to first + span - 1 (those the outline may meet).
    Cells(RasterScratch &s, int width, int first, int span, int top, int height)
        : m_s(s), m_width(width), m_first(first), m_span(span), m_words((span + 63) / 64), m_top(top),
          m_bottom(top + height)
    {
    }

    bool rowIn(std::int64_t ey) const { return ey >= m_top && ey < m_bottom; }
    int top() const { return m_top; }
    int bottom() const { return m_bottom; }

    void set(std::int64_t ex, std::int64_t ey)
    {
        m_valid = rowIn(ey) && ex < m_width;
        m_ex = ex < 0 ? -1 : ex;
        m_ey = ey;
    }
    void invalidate() { m_valid = false; }

    void add(std::int64_t area, std::int64_t cover)
    {
        if (!m_valid)
            return;
        const int row = int(m_ey - m_top);
        if (m_ex < 0) {
            m_s.left[std::size_t(row)] += std::int32_t(cover);
            return;
        }
        const std::int64_t column = m_ex - m_first;
        const std::size_t at = std::size_t(row) * std::size_t(m_span) + std::size_t(column);
        m_s.area[at] += area;
        m_s.cover[at] += std::int32_t(cover);
        m_s.touched[std::size_t(row) * m_words + std::size_t(column >> 6)] |= std::uint64_t(1) << (column & 63);
        m_s.from[std::size_t(row)] = std::min(m_s.from[std::size_t(row)], int(m_ex));
        m_s.to[std::size_t(row)] = std::max(m_s.to[std::size_t(row)], int(m_ex));
    }

private:
    RasterScratch &m_s;
    const int m_width;
    const int m_first;
    const int m_span;
    const std::size_t m_words;
    const int m_top;
    const int m_bottom;
    std::int64_t m_ex = 0;
    std::int64_t m_ey = 0;
    bool m_valid = false;
};

// The rasteriser's steps of a line across the cell edges of one axis: the first reaches the next
// edge, each further step moves the other coordinate by a cell's share, plus one unit whenever the
// summed remainders pass the divisor.
class EdgeSteps
{
public:
    // fraction: the start's place within its cell on the stepped axis; along, across: the line's
    // extent on that axis and on the other one.
    EdgeSteps(std::int64_t fraction, std::int64_t along, std::int64_t across)
    {
        std::int64_t p;
        if (along > 0) {
            p = (kOne - fraction) * across;
            m_first = kOne;
            m_incr = 1;
            m_span = along;
        } else {
            p = fraction * across;
            m_first = 0;
            m_incr = -1;
            m_span = -along;
        }
        divMod(p, m_span, m_firstDelta, m_mod);
        divMod(kOne * across, m_span, m_lift, m_rem);
    }

    // Where the line enters the next cell (kOne) or the one before (0), on the stepped axis.
    std::int64_t entry() const { return m_first; }
    int incr() const { return m_incr; }
    std::int64_t firstDelta() const { return m_firstDelta; }

    std::int64_t next()
    {
        std::int64_t delta = m_lift;
        m_mod += m_rem;
        if (m_mod >= m_span) {
            m_mod -= m_span;
            ++delta;
        }
        return delta;
    }

    // k steps at once: they carry as often as their summed remainders pass the divisor.
    std::int64_t skip(std::int64_t k)
    {
        const std::int64_t sum = m_mod + k * m_rem;
        m_mod = sum % m_span;
        return k * m_lift + sum / m_span;
    }

private:
    std::int64_t m_first = 0;
    int m_incr = 0;
    std::int64_t m_span = 1;
    std::int64_t m_firstDelta = 0;
    std::int64_t m_mod = 0;
    std::int64_t m_lift = 0;
    std::int64_t m_rem = 0;
};

// A part of a line within one row (y1, y2 are the fractions of the row).
void renderScanline(Cells &c, std::int64_t ey, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    std::int64_t ex1 = trunc(x1);
    const std::int64_t ex2 = trunc(x2);
    if (y1 == y2) {
        c.set(ex2, ey);
        return;
    }
    std::int64_t fx1 = fract(x1);
    const std::int64_t fx2 = fract(x2);
    if (ex1 != ex2) {
        EdgeSteps steps(fx1, x2 - x1, y2 - y1);
        std::int64_t delta = steps.firstDelta();
        c.add((fx1 + steps.entry()) * delta, delta);
        y1 += delta;
        ex1 += steps.incr();
        c.set(ex1, ey);
        while (ex1 != ex2) {
            delta = steps.next();
            c.add(kOne * delta, delta);
            y1 += delta;
            ex1 += steps.incr();
            c.set(ex1, ey);
        }
        fx1 = kOne - steps.entry();
    }
    const std::int64_t dy = y2 - y1;
    c.add((fx1 + fx2) * dy, dy);
}

// A line from (x, y) to (toX, toY), row by row; rows off the picture only move the current cell.
void renderLine(Cells &c, std::int64_t x, std::int64_t y, std::int64_t toX, std::int64_t toY)
{
    std::int64_t ey1 = trunc(y);
    const std::int64_t ey2 = trunc(toY);
    if ((ey1 >= c.bottom() && ey2 >= c.bottom()) || (ey1 < c.top() && ey2 < c.top())) {
        c.invalidate(); // what comes before the next cell is set lies off the picture's rows too
        return;
    }
    const std::int64_t fy1 = fract(y);
    const std::int64_t fy2 = fract(toY);
    if (ey1 == ey2) {
        renderScanline(c, ey1, x, fy1, toX, fy2);
        return;
    }
    EdgeSteps steps(fy1, toY - y, toX - x);
    const std::int64_t first = steps.entry();
    const int incr = steps.incr();
    std::int64_t cx = x + steps.firstDelta();
    if (c.rowIn(ey1))
        renderScanline(c, ey1, x, fy1, cx, first);
    ey1 += incr;
    c.set(trunc(cx), ey1);
    while (ey1 != ey2) {
        if ((incr > 0 && ey1 >= c.bottom()) || (incr < 0 && ey1 < c.top())) {
            c.invalidate(); // past the picture's rows for the rest of the line
            return;
        }
        // Rows before the picture's are stepped over at once.
        const std::int64_t before = incr > 0 ? c.top() - ey1 : ey1 - (c.bottom() - 1);
        if (before > 1) {
            const std::int64_t k = std::min(before, (ey2 - ey1) * incr);
            cx += steps.skip(k);
            ey1 += k * incr;
            c.set(trunc(cx), ey1);
            continue;
        }
        const std::int64_t x2 = cx + steps.next();
        if (c.rowIn(ey1))
            renderScanline(c, ey1, cx, kOne - first, x2, first);
        cx = x2;
        ey1 += incr;
        c.set(trunc(cx), ey1);
    }
    if (c.rowIn(ey1))
        renderScanline(c, ey1, cx, kOne - first, toX, fy2);
    else
        c.invalidate();
}

inline std::uint8_t coverageOf(std::int64_t area)
{
    std::int64_t coverage = area >> (kShift * 2 + 1 - 8);
    if (coverage < 0)
        coverage = -coverage;
    return std::uint8_t(std::min<std::int64_t>(coverage, 255));
}

} // namespace

bool StrokeOutline::build(const std::vector<QPointF> &points, qreal width, QPoint offset)
{
    m_points.clear();
    m_ends.clear();
    m_bounds = QRect();
    if (points.size() < 2)
        return false;
    QPainterPath line(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    const QPainterPath outline =
        QPainterPathStroker(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin)).createStroke(line);
    const int count = outline.elementCount();
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool inRange = true;
    // Flattened in the painter's units, then moved and rounded to 1/64 pixel, as the engine maps it.
    auto add = [&](const QPointF &p) {
        const qreal x = p.x() + offset.x();
        const qreal y = p.y() + offset.y();
        if (!(std::abs(x) < kCoordinateLimit && std::abs(y) < kCoordinateLimit)) {
            inRange = false;
            return;
        }
        const Point q{qt5Round(x * 64) * 4, qt5Round(y * 64) * 4};
        if (m_points.empty()) {
            minX = maxX = q.x;
            minY = maxY = q.y;
        }
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
        m_points.push_back(q);
    };
    QPointF last;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = outline.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i == count - 1)
                break;
            if (!m_points.empty())
                m_ends.push_back(int(m_points.size()));
            add(e);
            last = e;
            break;
        case QPainterPath::LineToElement:
            add(e);
            last = e;
            break;
        case QPainterPath::CurveToElement: {
            const QPointF c2 = outline.elementAt(i + 1);
            const QPointF to = outline.elementAt(i + 2);
            flatten(Bezier{last.x(), last.y(), e.x, e.y, c2.x(), c2.y(), to.x(), to.y()}, add);
            last = to;
            i += 2;
            break;
        }
        default:
            break;
        }
    }
    if (!inRange || m_points.empty()) {
        m_points.clear();
        return false;
    }
    m_ends.push_back(int(m_points.size()));
    m_bounds = QRect(QPoint(int(minX >> kShift), int(minY >> kShift)),
                     QPoint(int((maxX + kOne - 1) >> kShift), int((maxY + kOne - 1) >> kShift)));
    return true;
}

void StrokeOutline::fill(std::uint8_t *rows, int bytesPerLine, int width, int top, int height,
                         RasterScratch &scratch) const
{
    scratch.writtenFrom.assign(std::size_t(std::max(height, 0)), width);
    scratch.writtenTo.assign(std::size_t(std::max(height, 0)), -1);
    const int firstRow = std::max(top, m_bounds.top());
    const int endRow = std::min(top + height, m_bounds.bottom() + 1);
    if (m_points.empty() || firstRow >= endRow || width <= 0 || m_bounds.right() < 0 || m_bounds.left() >= width)
        return;
    const int rowCount = endRow - firstRow;
    // Cells lie within the outline's columns; those left of the picture are each row's one.
    const int first = std::max(m_bounds.left(), 0);
    const int span = std::min(m_bounds.right() + 1, width) - first;
    const std::size_t cells = std::size_t(rowCount) * std::size_t(span);
    const std::size_t words = std::size_t(span + 63) / 64;
    if (scratch.area.size() < cells) {
        scratch.area.assign(cells, 0);
        scratch.cover.assign(cells, 0);
    }
    if (scratch.touched.size() < std::size_t(rowCount) * words)
        scratch.touched.assign(std::size_t(rowCount) * words, 0);
    scratch.left.assign(std::size_t(rowCount), 0);
    scratch.from.assign(std::size_t(rowCount), width);
    scratch.to.assign(std::size_t(rowCount), -1);
    Cells c(scratch, width, first, span, firstRow, rowCount);
    std::size_t start = 0;
    for (const int end : m_ends) {
        const Point *p = m_points.data() + start;
        const std::size_t n = std::size_t(end) - start;
        c.set(trunc(p[0].x), trunc(p[0].y));
        for (std::size_t i = 1; i <= n; ++i) {
            const Point &from = p[i - 1];
            const Point &to = p[i % n]; // the contour closes on its first point
            renderLine(c, from.x, from.y, to.x, to.y);
        }
        start = std::size_t(end);
    }
    // Each row's pixels from its cells left to right: the cover summed so far, less the cell's
    // area; between cells the cover alone.
    for (int r = 0; r < rowCount; ++r) {
        std::uint8_t *line = rows + std::ptrdiff_t(firstRow + r - top) * bytesPerLine;
        std::int64_t cover = scratch.left[std::size_t(r)];
        const int from = scratch.from[std::size_t(r)];
        const int to = scratch.to[std::size_t(r)];
        std::int64_t *area = scratch.area.data() + std::size_t(r) * std::size_t(span);
        std::int32_t *covers = scratch.cover.data() + std::size_t(r) * std::size_t(span);
        std::uint64_t *bits = scratch.touched.data() + std::size_t(r) * words;
        int &writtenFrom = scratch.writtenFrom[std::size_t(firstRow + r - top)];
        int &writtenTo = scratch.writtenTo[std::size_t(firstRow + r - top)];
        auto written = [&](int a, int b) { // pixels a to b - 1
            writtenFrom = std::min(writtenFrom, a);
            writtenTo = std::max(writtenTo, b - 1);
        };
        int next = 0; // the first pixel not yet given its coverage
        for (int w = (from - first) >> 6; from <= to && w <= (to - first) >> 6; ++w) {
            for (std::uint64_t m = bits[w]; m; m &= m - 1) {
                const int column = w * 64 + __builtin_ctzll(m);
                const int x = first + column;
                if (cover && x > next) {
                    const std::uint8_t v = coverageOf(cover * kOne * 2);
                    if (v) {
                        std::fill(line + next, line + x, v);
                        written(next, x);
                    }
                }
                cover += covers[column];
                const std::uint8_t v = coverageOf(cover * kOne * 2 - area[column]);
                if (v) {
                    line[x] = v;
                    written(x, x + 1);
                }
                area[column] = 0;
                covers[column] = 0;
                next = x + 1;
            }
            bits[w] = 0;
        }
        if (cover && next < width) {
            const std::uint8_t v = coverageOf(cover * kOne * 2);
            if (v) {
                std::fill(line + next, line + width, v);
                written(next, width);
            }
        }
    }
}

} // namespace tessaly
