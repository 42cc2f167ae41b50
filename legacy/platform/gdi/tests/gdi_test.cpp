/*
 * Exercises the GDI calls from outside and reads the results back, as pixels through GetPixel, as
 * text extents compared with QFontMetrics, and as points tested against regions. Tests share no
 * state: each makes its own device contexts and objects and deletes them. The order of that
 * cleanup matters, because an object still selected into a device context cannot be deleted. The
 * text checks expect the fonts DejaVu Sans and WenQuanYi Zen Hei as mapping targets.
 */
#include "gdi/Gdi.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

TEST(Gdi, MemoryDcDrawsOnItsBitmapAndBlitsIt)
{
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ old = SelectObject(mem, bitmap);
    // A new memory DC has no bitmap here, so there is no earlier handle to return. Windows would
    // hand back its 1 by 1 default bitmap.
    EXPECT_EQ(old, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 40, 20};
    EXPECT_EQ(FillRect(mem, &all, red), 1);
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(mem, blue);
    MoveToEx(mem, 0, 10, nullptr);
    LineTo(mem, 39, 10);
    // Column 20 is well inside the line. GDI leaves a line's end point out, so column 39 would be
    // no fair check.
    EXPECT_EQ(GetPixel(mem, 20, 10), RGB(0, 0, 255));
    EXPECT_FALSE(DeleteObject(blue)); // still selected

    HDC copy = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 40, 20);
    SelectObject(copy, target);
    EXPECT_TRUE(BitBlt(copy, 0, 0, 40, 20, mem, 0, 0, SRCCOPY));
    // Row 3 lies above the blue line at row 10, so the copy must show the red fill there.
    EXPECT_EQ(GetPixel(copy, 30, 3), RGB(255, 0, 0));
    DeleteDC(copy);
    // Deleting the DC lets go of the pen and the bitmap, so the DeleteObject(blue) that failed
    // above now succeeds.
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(target));
    EXPECT_TRUE(DeleteObject(red));
    ReleaseDC(0, screen);
}

TEST(Gdi, PixelFontsMeasureWithTheTestFontAndMapChineseFaces)
{
    EXPECT_EQ(fontFamilyFor(QStringLiteral("微软雅黑")), "WenQuanYi Zen Hei");
    EXPECT_EQ(fontFamilyFor(QStringLiteral("NoSuchFace")), "DejaVu Sans");
    HDC dc = GetDC(0);
    // A negative height asks for the character height without internal leading, so -14 corresponds
    // to setPixelSize(14) below. A positive one would mean the whole cell.
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    SelectObject(dc, font);
    SIZE size;
    // ASSERT rather than EXPECT, as `size` has no initial value and the checks below read it.
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"Hello", -1, &size));
    QFont expected(QStringLiteral("DejaVu Sans"));
    expected.setPixelSize(14);
    EXPECT_EQ(size.cx, QFontMetrics(expected).horizontalAdvance("Hello"));
    RECT rc{0, 0, 1000, 0};
    // DT_CALCRECT draws nothing: it shrinks the rectangle from 1000 wide to the text's width and
    // sets its bottom to the returned height.
    const int height = DrawTextW(dc, L"Hello", -1, &rc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(rc.right, size.cx);
    EXPECT_EQ(height, rc.bottom);
    // Word breaking makes a narrow rectangle taller.
    RECT narrow{0, 0, 40, 0};
    DrawTextW(dc, L"one two three four", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(narrow.bottom, height);
    ReleaseDC(0, dc);
    DeleteObject(font);
}

TEST(Gdi, DrawTextAlignsInItsRectangle)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 100, 30);
    SelectObject(dc, bitmap);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, 100, 30};
    FillRect(dc, &all, white);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT rc = all;
    // DT_VCENTER takes effect just for single lines, so DT_SINGLELINE has to go with it.
    DrawTextW(dc, L"I", -1, &rc, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // Antialiased strokes need not reach pure black, so the test looks for the darkest pixel in
    // the last ten columns and accepts anything under 128.
    int darkest = 255;
    for (int x = 90; x < 100; ++x)
        for (int y = 0; y < 30; ++y)
            darkest = qMin(darkest, int(GetRValue(GetPixel(dc, x, y))));
    EXPECT_LT(darkest, 128);
    EXPECT_EQ(GetPixel(dc, 5, 15), RGB(255, 255, 255));
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(white);
}

} // namespace

TEST(GdiRegions, RoundRectanglesLeaveTheCornersAndTheFarEdgesOut)
{
    HRGN round = ::CreateRoundRectRgn(0, 0, 101, 61, 12, 12);
    ASSERT_NE(round, nullptr);
    // The 12 by 12 corner ellipse has a radius of 6. Point (1, 1) is about 7 away from the
    // corner's centre (6, 6) and so outside, while (6, 0) is where the arc meets the top edge.
    const struct
    {
        int x, y;
        bool in;
    } cases[] = {
        {50, 30, true}, {0, 30, true}, {50, 0, true}, {100, 30, true}, // the edges' middles
        {0, 0, false}, {100, 0, false}, {0, 60, false}, {100, 60, false}, // the corners
        {1, 1, false}, {6, 0, true}, {101, 30, false}, {50, 61, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(::PtInRegion(round, c.x, c.y) != FALSE, c.in) << c.x << "," << c.y;
    EXPECT_EQ(regionOf(round)->boundingRect(), QRect(0, 0, 101, 61));
    HDC dc = ::GetDC(0);
    EXPECT_EQ(::SelectObject(dc, round), nullptr) << "regions do not select into a DC";
    ::ReleaseDC(0, dc);
    EXPECT_TRUE(::DeleteObject(round));

    // Without a corner ellipse this is a plain rectangle covering 10 to 19 each way, so x = 20 is
    // already outside.
    HRGN square = ::CreateRoundRectRgn(10, 10, 20, 20, 0, 0);
    EXPECT_TRUE(::PtInRegion(square, 10, 10));
    EXPECT_FALSE(::PtInRegion(square, 20, 19));
    // On success Windows takes over the region. The call fails here, so the handle still belongs
    // to the test, which deletes it.
    EXPECT_EQ(::SetWindowRgn(0, square, TRUE), 0) << "no such window";
    EXPECT_TRUE(::DeleteObject(square));
    EXPECT_EQ(regionOf(nullptr), nullptr);
}
