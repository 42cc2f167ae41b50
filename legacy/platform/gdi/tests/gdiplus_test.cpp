/*
 * Draws on small bitmaps and checks the outcome by raw bytes, GetPixel, or Qt's own font metrics.
 * Where a bitmap is drawn on and then read, an inner scope ends its Graphics first, so the
 * painting is finished. The text test counts on Arial being mapped to DejaVu Sans.
 */
#include "gdi/GdiPlus.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <vector>

using namespace Gdiplus;

namespace {

TEST(GdiPlus, ABitmapOnTheCallersBgraMemoryIsDrawnIntoInPlace)
{
    std::vector<BYTE> pixels(8 * 4 * 4, 0);
    {
        // Locals go in reverse order, so g ends before the bitmap it paints on, and both before
        // the buffer is read.
        Bitmap bitmap(8, 4, 8 * 4, PixelFormat32bppARGB, pixels.data());
        Graphics g(&bitmap);
        SolidBrush red(Color(255, 255, 0, 0));
        g.FillRectangle(&red, 0, 0, 4, 4);
    }
    // BGRA bytes: blue 0, green 0, red 255, alpha 255.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    // Byte 19 is the alpha of pixel 4 in the first row, the first column right of the filled
    // columns 0 to 3.
    EXPECT_EQ(pixels[4 * 4 + 3], 0); // the right half is untouched
}

TEST(GdiPlus, AnAlphaColourMatrixFadesTheImage)
{
    Bitmap source(4, 4);
    {
        Graphics g(&source);
        g.Clear(Color(255, 0, 0, 255));
    }
    Bitmap target(4, 4);
    Graphics g(&target);
    ColorMatrix m;
    // The matrix starts as zeros, so the identity has to be written out before alpha is halved.
    for (int i = 0; i < 5; ++i)
        m.m[i][i] = 1.0f;
    m.m[3][3] = 0.5f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&m);
    EXPECT_EQ(g.DrawImage(&source, RectF(0, 0, 4, 4), 0, 0, 4, 4, UnitPixel, &attributes), Ok);
    Color c;
    ASSERT_EQ(target.GetPixel(1, 1, &c), Ok);
    // 255 * 0.5 is 127.5; the tolerance leaves room for rounding.
    EXPECT_NEAR(c.GetA(), 128, 2);
}

TEST(GdiPlus, TextPathBoundsAndMeasuresFollowTheTestFont)
{
    FontFamily family(L"Arial"); // DejaVu Sans here
    GraphicsPath path;
    path.AddString(L"Hi", -1, &family, FontStyleRegular, 20, PointF(10, 10), nullptr);
    RectF bounds;
    ASSERT_EQ(path.GetBounds(&bounds), Ok);
    EXPECT_GE(bounds.X, 10.0f);
    EXPECT_GE(bounds.Y, 10.0f);
    EXPECT_GT(bounds.Width, 10.0f);
    Font font(&family, 20, FontStyleRegular, UnitPixel);
    Bitmap canvas(100, 40);
    Graphics g(&canvas);
    RectF measured;
    g.MeasureString(L"Hi", -1, &font, PointF(0, 0), &measured);
    QFont expected(QStringLiteral("DejaVu Sans"));
    expected.setPixelSize(20);
    // The measured width is the plain advance width, without extra padding at the sides.
    EXPECT_FLOAT_EQ(measured.Width, REAL(QFontMetricsF(expected).horizontalAdvance("Hi")));
    Image missing(L"/nonexistent/picture.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    // An image that failed to load is refused with an error, not quietly skipped.
    EXPECT_EQ(g.DrawImage(&missing, 0, 0), InvalidParameter);
}

} // namespace
