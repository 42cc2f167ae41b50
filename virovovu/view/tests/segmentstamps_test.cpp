// Free-hand segments painted from stamps: the blending is the painter's own, a stamped segment is
// what Qt's stroke paints, the stamps keep to their budget, and the clip bands answer as the region
// they were made of.
#include "TestSupport.h"
#include "view/ClipBands.h"
#include "view/SegmentStamps.h"
#include "view/VirovovuArea.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The size is narrowed to uchar, so it must lie in 0 to 255; a larger one would wrap to another
// width. The colour is ARGB that is not premultiplied, as QColor::fromRgba reads it in the stroke
// function.
Pen freehandPen(QRgb color, int size)
{
    Pen pen;
    pen.type = PenPen;
    pen.color = color;
    pen.size = uchar(size);
    return pen;
}

// As the drawing widget strokes a free-hand segment.
void strokeLikeTheWidget(QPainter *painter, const Pen &pen, const QPoint &from, const QPoint &to)
{
    // The function sets the mode, antialiasing and pen itself and leaves only clip and transform
    // to the caller. So one function can both fill a stamp, when handed to find, and paint the
    // reference picture, and the two can be compared pixel for pixel.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(QColor::fromRgba(pen.color)), pen.size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Equal ends are a point: with the round cap it becomes a dot as wide as the pen.
    if (from == to)
        painter->drawPoint(from);
    else
        painter->drawLine(from, to);
}

// Fills an image with random colours of random alpha, so blending is tried over transparent,
// translucent and opaque ground. The values are premultiplied because this format requires that no
// colour channel exceed its alpha.
QImage noise(QRandomGenerator &random, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qPremultiply(random.generate());
    }
    return image;
}

// Keeps 24 random colour bits and puts one of three alphas on top: opaque, about half, and nearly
// transparent. 0x80 with colour 0x102030 gives 0x80102030. Low alphas bring out rounding
// differences that opaque ink would cover.
QRgb randomInk(QRandomGenerator &random)
{
    const QRgb colour = random.generate() & 0x00FFFFFFu;
    const quint32 alphas[] = {0xFF, 0x80, 0x10};
    return colour | (alphas[random.bounded(3)] << 24);
}

// Unites rectangles of up to 40 by 30 that may overlap. Their corners lie inside the given
// rectangle but their far sides may not, hence the final cut. With at least one rectangle the
// result has at least one pixel; the given rectangle must not be empty, since the random bounds
// have to be positive.
QRegion randomRegion(QRandomGenerator &random, const QRect &within, int rects)
{
    QRegion region;
    for (int i = 0; i < rects; ++i)
        region += QRect(within.x() + random.bounded(within.width()), within.y() + random.bounded(within.height()),
            1 + random.bounded(40), 1 + random.bounded(30));
    return region & within;
}

} // namespace

TEST(SegmentStampsTest, BlendingStraightIntoAnImageEqualsTheStampDrawnThroughThePainter)
{
    // The seed is fixed, so a round number in a failure message leads back to the same case on the
    // next run.
    QRandomGenerator random(11);
    SegmentStamps stamps;
    const QRect page(0, 0, 160, 120);
    for (int round = 0; round < 300; ++round) {
        const Pen pen = freehandPen(randomInk(random), 1 + random.bounded(12));
        // The start lies in -20 to 179 by -20 to 139 and the end up to 30 further in each
        // direction, so some stamps hang over the edges of the 160 by 120 page and must be cut
        // there.
        const QPoint from(random.bounded(-20, 180), random.bounded(-20, 140));
        const QPoint to = from + QPoint(random.bounded(-30, 31), random.bounded(-30, 31));
        const SegmentStamps::Stamp *stamp = stamps.find(pen, from, to, strokeLikeTheWidget);
        ASSERT_NE(stamp, nullptr);
        // A stamp is kept apart from its place on the page; inkRect gives the rectangle its ink
        // covers for a segment starting here. Both ways of painting below use this same corner.
        const QPoint at = SegmentStamps::inkRect(*stamp, from).topLeft();
        // Unclipped, clipped to a rectangle, clipped to a region of several.
        const int kind = round % 3;
        // With its corner up to (99, 79) and a size up to 99 by 79, the clip may reach past the
        // page, so clip and image edge have to be honoured together.
        const QRect clip = kind == 0 ? QRect() : QRect(random.bounded(100), random.bounded(80), 20 + random.bounded(80), 20 + random.bounded(60));
        // The region is cut to the clip rectangle, which lets the rectangle be passed along with
        // the bands as their outer limit.
        const QRegion region = kind == 2 ? randomRegion(random, clip, 6) : QRegion();
        const QImage background = noise(random, page.size());

        QImage byPainter = background.copy();
        {
            QPainter painter(&byPainter);
            if (kind == 1)
                painter.setClipRect(clip);
            if (kind == 2)
                painter.setClipRegion(region);
            painter.drawImage(at, stamp->ink);
        }
        // A second copy of the same ground, because translucent ink depends on what lies beneath
        // it.
        QImage blended = background.copy();
        {
            QPainter painter(&blended);
            if (kind == 1)
                painter.setClipRect(clip);
            if (kind == 2)
                painter.setClipRegion(region);
            // The painter stays open with its clip set while the pixels are written past it.
            // directTarget has to accept a clipped painter, and blend gets the clip separately as
            // it works on the bare image.
            QImage *target = SegmentStamps::directTarget(&painter);
            ASSERT_EQ(target, &blended);
            // A null rectangle and empty bands stand for no clip. A clip region that came out
            // empty would read the same way, but six rectangles with corners inside the clip leave
            // at least one pixel.
            ASSERT_TRUE(SegmentStamps::blend(*target, *stamp, at, kind == 0 ? QRect() : clip,
                kind == 2 ? ClipBands(region) : ClipBands()));
        }
        // The images must be equal in every pixel; a difference of one unit in a channel fails.
        ASSERT_TRUE(blended == byPainter) << "round " << round << " pen " << int(pen.size) << " alpha "
                                          << qAlpha(pen.color) << " clip kind " << kind;
    }
}

// A null result tells the caller to draw through the painter. Each setting is tried alone, so that
// the refusal can be put down to it.
TEST(SegmentStampsTest, ThePainterIsNotBypassedWhereItPaintsOtherwise)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_EQ(SegmentStamps::directTarget(&painter), &image);
    painter.setOpacity(0.5);
    EXPECT_EQ(SegmentStamps::directTarget(&painter), nullptr);
    // Full opacity is restored first, or the next null could still come from the opacity and not
    // from the shift.
    painter.setOpacity(1);
    painter.translate(3, 0);
    EXPECT_EQ(SegmentStamps::directTarget(&painter), nullptr);
    painter.end();

    // This format stores no alpha, so blending made for premultiplied pixels does not apply to it.
    QImage rgb(40, 40, QImage::Format_RGB32);
    QPainter onRgb(&rgb);
    EXPECT_EQ(SegmentStamps::directTarget(&onRgb), nullptr);
}

// The widget's segments, from stamps, against Qt's stroke of each segment in its place: the same
// pixels, but for width 2, whose stroke Qt itself paints a little differently with where a
// segment lies (a few units of a channel at a few pixels).
TEST(SegmentStampsTest, TheWidgetsSegmentsAreQtsStrokesOfThem)
{
    QRandomGenerator random(5);
    VirovovuArea area;
    area.resize(300, 200);
    area.updateCanvasArea(300, 200);
    for (const int size : {1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 40}) {
        for (int round = 0; round < 4; ++round) {
            // Painting on the area is enclosed by clipImage and endPaint, the clear included; a
            // null pointer means no clip.
            area.clipImage(nullptr);
            area.clear(nullptr, IVirovovu::BaseLayer);
            area.endPaint();
            // The reference starts from the cleared layer itself, so both pictures share the same
            // ground and size.
            QImage expected = area.baseLayer().toImage();
            QRect clip = round % 2 ? QRect(40, 30, 200, 120) : QRect();
            QVector<QPair<QPoint, QPoint>> segments;
            QPoint at(150, 100);
            for (int i = 0; i < 120; ++i) {
                // Short steps, a point, and now and then a segment too long for a stamp.
                const int span = i % 17 == 0 ? 90 : 14;
                // Steps are held within 0 to 299 and 0 to 199: from x 290 a step of 14 gives 304
                // and is cut to 299. Where i is a multiple of 23 the segment repeats its start and
                // is a point.
                const QPoint next = i % 23 == 0 ? at : QPoint(qBound(0, at.x() + random.bounded(-span, span + 1), 299),
                    qBound(0, at.y() + random.bounded(-span, span + 1), 199));
                segments.append({at, next});
                at = next;
            }
            const Pen pen = freehandPen(randomInk(random), size);
            area.clipImage(clip.isNull() ? nullptr : &clip);
            for (const auto &segment : segments)
                area.drawLine(pen, Point(segment.first.x(), segment.first.y()), Point(segment.second.x(), segment.second.y()),
                    IVirovovu::BaseLayer);
            area.endPaint();
            {
                QPainter painter(&expected);
                if (!clip.isNull())
                    painter.setClipRect(clip);
                // The segments are stroked one by one, in order. Translucent ink darkens where
                // segments overlap, such as at their joints, and a single path through the points
                // would not.
                for (const auto &segment : segments)
                    strokeLikeTheWidget(&painter, pen, segment.first, segment.second);
            }
            const QImage painted = area.baseLayer().toImage().convertToFormat(expected.format());
            int differing = 0;
            int worst = 0;
            int inked = 0;
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x) {
                    const QRgb a = painted.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    inked += qAlpha(b) > 1 ? 1 : 0;
                    differing += a != b ? 1 : 0;
                    // Each shift takes out one 8-bit channel. For 0xFF102030 against 0xFF102530
                    // the shift by 8 compares 0x20 with 0x25, so worst becomes 5.
                    for (int shift = 0; shift < 32; shift += 8)
                        worst = qMax(worst, qAbs(int((a >> shift) & 255) - int((b >> shift) & 255)));
                }
            }
            if (size != 2) {
                EXPECT_EQ(differing, 0) << "pen " << size << " round " << round;
            } else {
                // One inked pixel in twenty may differ: 2000 inked pixels allow 100, and fewer
                // than 20 allow none, as the division rounds down.
                EXPECT_LE(differing, inked / 20) << "round " << round;
                EXPECT_LE(worst, 8) << "round " << round;
            }
        }
    }
}

TEST(SegmentStampsTest, StampsKeepToTheirBudgetAndComeBackTheSame)
{
    SegmentStamps stamps;
    stamps.setBudget(64 * 1024);
    const SegmentStamps::Stamp *first = stamps.find(freehandPen(0xFF102030, 6), QPoint(0, 0), QPoint(20, 9), strokeLikeTheWidget);
    ASSERT_NE(first, nullptr);
    // Copies are taken because the flood of stamps below may push this one out and leave the
    // pointer invalid.
    const QImage firstInk = first->ink.copy();
    const QRect firstBounds = first->bounds;
    // Many pens, each with many vectors: far more than the budget holds.
    for (int colour = 0; colour < 40; ++colour) {
        for (int dx = -20; dx <= 20; dx += 4) {
            // 11 values of dx and 9 of dy make 99 vectors for each pen, 3960 in all. find has to
            // return a stamp each time, so a full budget is met by dropping stamps, not by
            // refusing new ones.
            for (int dy = -20; dy <= 20; dy += 5)
                ASSERT_NE(stamps.find(freehandPen(0xFF000000u | QRgb(colour * 997), 6), QPoint(5, 5), QPoint(5 + dx, 5 + dy), strokeLikeTheWidget), nullptr);
            EXPECT_LE(stamps.usedBytes(), 64 * 1024);
        }
    }
    // At least 41 pens have asked for stamps by now, so fewer than 40 left shows that pens are
    // dropped whole.
    EXPECT_LT(stamps.penCount(), 40);
    // Starts elsewhere but has the same vector (20, 9). Equal ink and equal bounds show that a
    // stamp depends on pen and vector, and that its bounds are relative to the start.
    const SegmentStamps::Stamp *again = stamps.find(freehandPen(0xFF102030, 6), QPoint(7, 3), QPoint(27, 12), strokeLikeTheWidget);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ink == firstInk);
    EXPECT_EQ(again->bounds, firstBounds);

    // Not stamped: other pens, long segments, a budget of nothing.
    Pen line = freehandPen(0xFF000000, 3);
    line.type = PenLine;
    EXPECT_EQ(stamps.find(line, QPoint(0, 0), QPoint(5, 5), strokeLikeTheWidget), nullptr);
    EXPECT_EQ(stamps.find(freehandPen(0xFF000000, 3), QPoint(0, 0), QPoint(SegmentStamps::MaxSpan + 1, 0), strokeLikeTheWidget), nullptr);
    // The size passes through uchar in freehandPen, so this works only while MaxPenSize + 1 is at
    // most 255.
    EXPECT_EQ(stamps.find(freehandPen(0xFF000000, SegmentStamps::MaxPenSize + 1), QPoint(0, 0), QPoint(5, 5), strokeLikeTheWidget), nullptr);
    // Lowering the budget frees what is held at once, without waiting for the next find.
    stamps.setBudget(0);
    EXPECT_EQ(stamps.usedBytes(), 0);
    EXPECT_EQ(stamps.find(freehandPen(0xFF102030, 6), QPoint(0, 0), QPoint(20, 9), strokeLikeTheWidget), nullptr);
}

TEST(ClipBandsTest, AnswerAsTheRegionTheyWereMadeOf)
{
    QRandomGenerator random(3);
    for (int round = 0; round < 200; ++round) {
        const QRegion region = randomRegion(random, QRect(0, 0, 200, 150), 1 + random.bounded(30));
        const ClipBands bands(region);
        EXPECT_EQ(bands.isEmpty(), region.isEmpty());
        for (int probe = 0; probe < 20; ++probe) {
            // The probes may lie partly or wholly outside the region, which gives both answers of
            // intersects and some empty part lists.
            const QRect rect(random.bounded(-20, 200), random.bounded(-20, 150), 1 + random.bounded(50), 1 + random.bounded(50));
            EXPECT_EQ(bands.intersects(rect), region.intersects(rect)) << round << "/" << probe;
            QRegion parts;
            int area = 0;
            bands.forEachPart(rect, [&](int left, int top, int right, int bottom) {
                parts += QRect(QPoint(left, top), QPoint(right, bottom));
                // Right and bottom are inclusive, as in QRect made from two points: left 3 and
                // right 5 is three pixels wide. The areas are added up because the united region
                // would hide a pixel handed out twice.
                area += (right - left + 1) * (bottom - top + 1);
            });
            const QRegion inside = region & rect;
            // The exclusive or is empty only if both cover the same pixels, so nothing is missing
            // and nothing lies outside.
            EXPECT_TRUE((parts ^ inside).isEmpty()) << round << "/" << probe;
            // The parts do not overlap.
            int insideArea = 0;
            // The rectangles of a QRegion do not overlap, so their areas add up to the number of
            // pixels covered.
            for (const QRect &r : inside)
                insideArea += r.width() * r.height();
            EXPECT_EQ(area, insideArea) << round << "/" << probe;
        }
    }
}
