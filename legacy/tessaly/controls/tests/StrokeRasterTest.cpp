// A line's outline filled into rows of a picture against Qt's antialiased drawing of the same
// line with a flat-capped, round-joined pen into an 8-bit picture: every byte the same, in bands
// of rows of every height, for lines across and beyond the picture's edges.
#include "controls/StrokeRaster.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessaly;

namespace {

// Both pictures share this size, which the byte comparison relies on. 320 is a multiple of 4, so
// the rows of an 8-bit QImage carry no padding bytes.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The reference picture. It needs at least one point, since the path starts at points[0].
QImage drawnByQt(const std::vector<QPointF> &points, int width, QPoint offset)
{
    QImage image(kWidth, kHeight, QImage::Format_Alpha8);
    // QImage leaves new pixels uninitialised, so both pictures are zeroed before drawing.
    image.fill(0);
    QPainter p(&image);
    p.translate(offset);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen pen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    QPainterPath path(points[0]);
    // lineTo adds nothing for a point equal to the current one, so two elements below mean one
    // real segment even if the list repeats points.
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    // Qt's own line rasteriser takes a lone flat-capped segment: compare with its stroked outline.
    if (path.elementCount() == 2)
        p.fillPath(QPainterPathStroker(pen).createStroke(path), Qt::black);
    else
        p.strokePath(path, pen);
    return image;
}

// The outline filled band by band, each band's rows a picture of their own as the surface's are.
QImage filledInBands(const StrokeOutline &outline, int bandRows, RasterScratch &scratch)
{
    // One scratch serves band after band, and in expectSameAsQt one band height after another, so
    // anything a fill leaves behind in it would show up as a difference later.
    QImage image(kWidth, kHeight, QImage::Format_Alpha8);
    image.fill(0);
    for (int top = 0; top < kHeight; top += bandRows) {
        // The last band is cut to what remains: bands of 75 rows start at 0, 75 and 150, and the
        // third has 50 rows.
        const int rows = std::min(bandRows, kHeight - top);
        std::vector<std::uint8_t> band(std::size_t(kWidth) * std::size_t(rows), 0);
        outline.fill(band.data(), kWidth, kWidth, top, rows, scratch);
        // Copied row by row because the image has its own distance between rows, while the band is
        // packed at kWidth bytes a row.
        for (int r = 0; r < rows; ++r)
            std::copy_n(band.data() + std::size_t(r) * kWidth, kWidth, image.scanLine(top + r));
    }
    return image;
}

// Where two pictures first differ, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    // Rows from the top, each from the left; b must be at least as large as a. Equal pictures give
    // an empty text.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.constScanLine(y)[x] != b.constScanLine(y)[x])
                return QStringLiteral("(%1, %2): Qt %3, outline %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.constScanLine(y)[x])
                    .arg(b.constScanLine(y)[x]);
    return QString();
}

// The ASSERTs leave this helper alone, so the calling loop goes on to its next line and width.
void expectSameAsQt(const std::vector<QPointF> &points, int width, QPoint offset, const char *what)
{
    const QImage qt = drawnByQt(points, width, offset);
    StrokeOutline outline;
    ASSERT_TRUE(outline.build(points, width, offset)) << what;
    // Two empty pictures would compare equal, so a line that misses the picture must not count as
    // a pass.
    ASSERT_GT(std::count_if(qt.constBits(), qt.constBits() + qt.sizeInBytes(), [](uchar v) { return v != 0; }), 0)
        << what << ": Qt drew nothing to compare with";
    RasterScratch scratch;
    // One row at a time up to the whole picture at once. 7, 12, 32 and 75 do not divide 200, so
    // these also end in a shorter band.
    for (int bandRows : {1, 7, 12, 32, 75, kHeight}) {
        const QImage mine = filledInBands(outline, bandRows, scratch);
        EXPECT_TRUE(mine == qt) << what << ", width " << width << ", bands of " << bandRows << " rows, first difference at "
                                << firstDifference(qt, mine).toStdString();
    }
}

std::vector<QPointF> zigzag(int i, qreal scale)
{
    // The benchmark's lines: twenty points stepping over the zone and wrapping back across it.
    std::vector<QPointF> out;
    // With i = 3 and scale 2 the first point is (42, 66); point 10 lies at x = 302 and point 11
    // wraps to x = 8. The remainders keep x below 320 and y below 200 at that scale.
    for (int p = 0; p < 20; ++p)
        out.emplace_back(((i * 7 + p * 13) % 160) * scale, ((i * 11 + p * 5) % 100) * scale);
    return out;
}

} // namespace

TEST(StrokeRasterTest, OutlinesFillAsQtDrawsTheLines)
{
    std::vector<QPointF> ring;
    // The last angle is 325, which gives 14 points and leaves the ring open. It spans x from 40 to
    // 280 and y from 10 to about 190, inside the picture.
    for (int a = 0; a < 350; a += 25)
        ring.emplace_back(160 + 120 * std::cos(a * M_PI / 180), 100 + 90 * std::sin(a * M_PI / 180));
    const struct
    {
        const char *what;
        std::vector<QPointF> points;
        QPoint offset;
    } lines[] = {
        {"a wrapping zigzag", zigzag(3, 2), {}},
        {"another, moved by the layer's offset", zigzag(17, 2), {-7, -5}},
        {"a diagonal corner to corner", {{0, 0}, {320, 200}}, {}},
        {"a diagonal through and past every edge", {{-50, -40}, {370, 250}, {-30, 230}, {350, -20}}, {}},
        {"a closed line", {{20, 20}, {300, 30}, {290, 180}, {30, 170}, {20, 20}}, {}},
        {"a ring", ring, {}},
        {"repeated points", {{10, 100}, {10, 100}, {300, 110}, {300, 110}, {160, 10}}, {}},
        {"a tall line, one pixel across", {{100.5, -80}, {101.5, 290}}, {}},
        {"an upright line on a pixel edge", {{64, 3}, {64, 197}}, {}},
        {"a level line on a pixel edge", {{3, 64}, {317, 64}}, {}},
        {"a long, nearly level line", {{-20, 50}, {340, 61}}, {}},
        {"short steps", {{50, 50}, {50.3, 50.2}, {50.9, 50.1}, {51.4, 51.8}, {52, 52}}, {}},
        {"fractional points", {{12.37, 180.81}, {155.5, 3.25}, {310.99, 150.01}, {40.02, 99.5}}, {0, -1}},
        {"a line along the left edge, half outside", {{0.25, -10}, {0.75, 210}}, {}},
        {"a line along the right edge, half outside", {{319.6, 210}, {320.2, -10}}, {}},
        {"a line off the left side crossing in", {{-100, 20}, {-40, 180}, {60, 100}}, {}},
        {"a sharp turn back", {{30, 100}, {290, 104}, {30, 108}}, {}},
    };
    for (const auto &line : lines)
        for (int width : {2, 3, 4, 5, 7, 10, 24, 61})
            expectSameAsQt(line.points, width, line.offset, line.what);
}

TEST(StrokeRasterTest, RandomLinesFillAsQtDrawsThem)
{
    // The fixed seed repeats the same lines in each run, so the line number in a failure message
    // is enough to find the line again.
    QRandomGenerator random(110);
    for (int i = 0; i < 400; ++i) {
        std::vector<QPointF> points;
        const int count = 2 + int(random.bounded(24));
        const bool fractional = random.bounded(2) != 0;
        // With a reach of 400, x runs from -400 to 719 before any fraction is added.
        const int reach = i % 4 ? 60 : 400; // now and then far beyond the picture
        for (int k = 0; k < count; ++k) {
            qreal x = random.bounded(-reach, kWidth + reach);
            qreal y = random.bounded(-reach, kHeight + reach);
            if (fractional) {
                x += random.generateDouble();
                y += random.generateDouble();
            }
            points.emplace_back(x, y);
        }
        // A two-point line closed this way would have no length, and build() refuses such a line.
        if (i % 10 == 0 && count > 2)
            points.back() = points.front(); // closed
        // Widths run from 2 to 13, and for each third line from 2 to 51.
        const int width = 2 + int(random.bounded(i % 3 ? 12 : 50));
        const QPoint offset(-int(random.bounded(4)), -int(random.bounded(4)));
        const QImage qt = drawnByQt(points, width, offset);
        StrokeOutline outline;
        ASSERT_TRUE(outline.build(points, width, offset)) << "line " << i;
        RasterScratch scratch;
        // From 1 to 80 rows, so the band edges fall in other places than the fixed heights of the
        // test above.
        const int bandRows = 1 + int(random.bounded(80));
        const QImage mine = filledInBands(outline, bandRows, scratch);
        EXPECT_TRUE(mine == qt) << "line " << i << ", width " << width << ", bands of " << bandRows
                                << " rows, first difference at " << firstDifference(qt, mine).toStdString();
    }
}

// A false from build() tells the caller to let Qt draw the line. The last check reuses the same
// object, so a refusal must not spoil the next build.
TEST(StrokeRasterTest, LinesQtDrawsOtherwiseAreLeftToIt)
{
    StrokeOutline outline;
    EXPECT_FALSE(outline.build({{10, 10}}, 4, {})) << "a single point";
    EXPECT_FALSE(outline.build({{10, 10}, {10, 10}}, 4, {})) << "a line of no length";
    EXPECT_FALSE(outline.build({{10, 10}, {40000, 10}}, 4, {})) << "past the raster engine's coordinate limit";
    EXPECT_TRUE(outline.build({{10, 10}, {20, 10}}, 4, {}));
}
