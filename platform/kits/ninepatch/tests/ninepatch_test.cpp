/*
 * Exercises the renderer on generated pictures whose pixel colours tell which kind of region they
 * came from, so a drawn result can be checked by reading single pixels. makePatch builds the
 * source with its guide border, and render draws a patch onto a transparent canvas. The cases
 * cover rejected pictures, size limits, the placement of stretched regions, the sharing of extra
 * space between bands and the lifetime of the source picture.
 */
#include "kits/ninepatch/NinePatch.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QRgb kGuide = qRgba(0, 0, 0, 255);
const QRgb kCorner = qRgba(255, 0, 0, 255);
const QRgb kEdge = qRgba(0, 0, 255, 255);
const QRgb kMiddle = qRgba(0, 255, 0, 255);

// A picture with the inner size given and guides over the inner ranges [from, to) on the top
// (columns) and left (rows) borders. Inner pixels: the stretchable cross is green where both
// stretch, blue where one does, red where neither does.
QImage makePatch(int innerWidth, int innerHeight, const QVector<QPair<int, int>> &columns,
                 const QVector<QPair<int, int>> &rows)
{
    QImage image(innerWidth + 2, innerHeight + 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    auto inRanges = [](int i, const QVector<QPair<int, int>> &ranges) {
        for (const auto &r : ranges) {
            if (i >= r.first && i < r.second)
                return true;
        }
        return false;
    };
    for (int x = 0; x < innerWidth; ++x) {
        // The border is one pixel wide, so inner column x has its guide at x + 1 in the top row;
        // the corner pixels stay transparent.
        if (inRanges(x, columns))
            image.setPixel(x + 1, 0, kGuide);
    }
    for (int y = 0; y < innerHeight; ++y) {
        if (inRanges(y, rows))
            image.setPixel(0, y + 1, kGuide);
    }
    for (int y = 0; y < innerHeight; ++y) {
        for (int x = 0; x < innerWidth; ++x) {
            const int stretched = int(inRanges(x, columns)) + int(inRanges(y, rows));
            image.setPixel(x + 1, y + 1, stretched == 2 ? kMiddle : stretched == 1 ? kEdge : kCorner);
        }
    }
    return image;
}

QImage render(NinePatch &patch, const QSize &canvas, const QPoint &at = QPoint())
{
    QImage out(canvas, QImage::Format_ARGB32);
    // Cleared first, so pixels the patch does not cover read back as fully transparent.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    patch.draw(painter, at.x(), at.y());
    return out;
}

TEST(NinePatch, PicturesWithoutGuidesOnTopAndLeftAreRejected)
{
    const QImage null;
    // An empty inner part leaves a 2 x 2 picture of border alone, below the 3 x 3 the constructor
    // needs.
    const QImage tiny = makePatch(0, 0, {}, {});
    const QImage noGuides = makePatch(10, 10, {}, {});
    const QImage topOnly = makePatch(10, 10, {{4, 6}}, {});
    const QImage leftOnly = makePatch(10, 10, {}, {{4, 6}});
    // A grey border pixel is no guide.
    QImage grey = makePatch(10, 10, {}, {{4, 6}});
    // Top pixel 5 stands over inner column 4. The left guides are valid, so the grey pixel alone
    // decides the case.
    grey.setPixel(5, 0, qRgba(60, 60, 60, 255));
    struct Case {
        const char *name;
        const QImage *image;
    };
    const Case cases[] = {{"no image", nullptr}, {"null image", &null}, {"2 x 2", &tiny},
                          {"no guides", &noGuides}, {"top only", &topOnly}, {"left only", &leftOnly},
                          {"grey guide", &grey}};
    for (const Case &c : cases) {
        EXPECT_THROW(NinePatch patch(c.image), ExceptionNot9Patch) << c.name;
    }
    try {
        NinePatch patch(&noGuides);
        FAIL();
    } catch (const NinePatchException &e) {
        EXPECT_NE(std::string(e.what()).find("stretch guides"), std::string::npos);
    }
}

TEST(NinePatch, MinimumSizeLeavesOutTheGuidesAndEveryStretchBand)
{
    const QImage image = makePatch(20, 12, {{3, 5}, {9, 13}}, {{6, 7}});
    NinePatch patch(&image);
    EXPECT_EQ(patch.naturalSize(), QSize(20, 12));
    // The column bands are 2 and 4 wide, 6 together, and the row band is 1, which leaves 14 x 11.
    EXPECT_EQ(patch.minimumSize(), QSize(20 - 6, 12 - 1));
    EXPECT_EQ(patch.targetSize(), QSize(20, 12));
}

TEST(NinePatch, SizesBelowTheMinimumFailPerAxisAndNameTheMinimum)
{
    const QImage image = makePatch(10, 10, {{4, 6}}, {{4, 6}});
    NinePatch patch(&image);
    ASSERT_EQ(patch.minimumSize(), QSize(8, 8));
    // The 2-pixel band leaves a minimum of 8 per axis, so 7 is the largest size that must fail.
    EXPECT_THROW(patch.setTargetSize(7, 20), ExceptionIncorrectWidth);
    EXPECT_THROW(patch.setTargetSize(20, 7), ExceptionIncorrectHeight);
    EXPECT_THROW(patch.setTargetSize(7, 7), ExceptionIncorrectWidthAndHeight);
    try {
        patch.setTargetSize(3, 9);
        FAIL();
    } catch (const NinePatchException &e) {
        EXPECT_STREQ(e.what(), "nine-patch: width 3 is below the minimum width 8");
    }
    // A failed size leaves the one set before.
    patch.setTargetSize(30, 12);
    EXPECT_THROW(patch.setTargetSize(1, 1), NinePatchException);
    EXPECT_EQ(patch.targetSize(), QSize(30, 12));
    // The minimum itself is allowed: the stretch bands then have length 0.
    EXPECT_NO_THROW(patch.setTargetSize(8, 8));
}

TEST(NinePatch, CornersStayAndTheGuidedBandsStretch)
{
    // 4-pixel corners around a 2-pixel stretch band on both axes.
    const QImage image = makePatch(10, 10, {{4, 6}}, {{4, 6}});
    NinePatch patch(&image);
    // The fixed parts take 8 pixels per axis, so the band grows to 22 columns, 4 to 25, and 12
    // rows, 4 to 15.
    patch.setTargetSize(30, 20);
    const QImage out = render(patch, QSize(40, 30), QPoint(5, 3));
    // Nothing is drawn outside the target rectangle, the guide border included.
    EXPECT_EQ(out.pixel(4, 3), qRgba(0, 0, 0, 0));
    EXPECT_EQ(out.pixel(5, 2), qRgba(0, 0, 0, 0));
    // The target covers x 5 to 34 and y 3 to 22, so this is the first pixel past its bottom-right
    // corner.
    EXPECT_EQ(out.pixel(35, 23), qRgba(0, 0, 0, 0));
    // Corners keep their 4 x 4 pixels, the band fills the rest.
    const QPoint origin(5, 3);
    auto at = [&](int x, int y) { return out.pixel(origin + QPoint(x, y)); };
    EXPECT_EQ(at(0, 0), kCorner);
    EXPECT_EQ(at(3, 3), kCorner);
    EXPECT_EQ(at(4, 0), kEdge);
    EXPECT_EQ(at(25, 0), kEdge);
    EXPECT_EQ(at(26, 0), kCorner);
    EXPECT_EQ(at(29, 19), kCorner);
    EXPECT_EQ(at(26, 16), kCorner);
    EXPECT_EQ(at(0, 4), kEdge);
    EXPECT_EQ(at(0, 15), kEdge);
    EXPECT_EQ(at(0, 16), kCorner);
    EXPECT_EQ(at(4, 4), kMiddle);
    EXPECT_EQ(at(25, 15), kMiddle);
}

TEST(NinePatch, SeveralBandsShareTheExtraSpaceByTheirLengthsAndAddUpExactly)
{
    // Columns: fixed 2, stretch 1, fixed 2, stretch 2, fixed 2 (inner width 9).
    const QImage image = makePatch(9, 3, {{2, 3}, {5, 7}}, {{1, 2}});
    NinePatch patch(&image);
    ASSERT_EQ(patch.minimumSize(), QSize(6, 2));
    // Width 6 leaves both bands empty; 7 has one extra pixel, which goes to the second band
    // because 1 * 1 / 3 rounds down to 0; 17 has 11, split into 3 and 8.
    for (int width : {6, 7, 8, 16, 17}) {
        patch.setTargetSize(width, 3);
        const QImage out = render(patch, QSize(width, 3));
        int edges = 0;
        // Row 0 is a fixed row, so blue there marks exactly the stretched columns.
        for (int x = 0; x < width; ++x)
            edges += out.pixel(x, 0) == kEdge ? 1 : 0;
        EXPECT_EQ(edges, width - 6) << width;
        // The last fixed columns end exactly at the right edge.
        EXPECT_EQ(out.pixel(width - 1, 0), kCorner) << width;
        EXPECT_EQ(out.pixel(width - 2, 0), kCorner) << width;
    }
    // 10 extra pixels: one third to the first band, two thirds to the second.
    patch.setTargetSize(16, 3);
    const QImage out = render(patch, QSize(16, 3));
    int firstBand = 0;
    // The first band starts after the 2 fixed columns, and the red column at x = 5 ends the count;
    // 10 * 1 / 3 gives 3.
    for (int x = 2; out.pixel(x, 0) == kEdge; ++x)
        ++firstBand;
    EXPECT_EQ(firstBand, 3);
}

TEST(NinePatch, WithoutATargetSizeThePictureIsDrawnWithoutItsBorder)
{
    const QImage image = makePatch(10, 10, {{4, 6}}, {{4, 6}});
    NinePatch patch(&image);
    const QImage out = render(patch, QSize(10, 10));
    // All inner pixels are opaque, so the renderer's premultiplied copy loses nothing and the
    // images can be compared exactly.
    EXPECT_EQ(out, image.copy(1, 1, 10, 10));
}

TEST(NinePatch, TheRendererNeedsNoPictureAfterConstruction)
{
    auto image = std::make_unique<QImage>(makePatch(10, 10, {{4, 6}}, {{4, 6}}));
    NinePatch patch(image.get());
    // Destroys the source before the first draw, which must work from the renderer's own copy.
    image.reset();
    patch.setTargetSize(12, 12);
    EXPECT_EQ(render(patch, QSize(12, 12)).pixel(0, 0), kCorner);
}

} // namespace
