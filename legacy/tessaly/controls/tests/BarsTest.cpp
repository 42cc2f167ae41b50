// The act progress bar and slider (second value, cover, thumb states) and the column chart, drawn
// and driven on a small skin.
#include "SkinWindow.h"

#include "duilib/UIManager.h"

#include <QImage>
#include <QString>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cwchar>

using namespace DuiLib;
using namespace tessaly;

namespace {

// The fixed heights 20, 20, 100, 200 and 60 fill the 400-pixel window. Many pixel checks rest on
// these sizes: "level" is 200 wide for 100 units, so 2 pixels a unit, and "volume" is 210 wide
// with a 10-pixel thumb, which leaves 200 pixels of travel. Changing a size here means reworking
// the numbers in the tests.
const char kSkin[] = R"(<Window size="400,400"><VerticalLayout bkcolor="#FFFFFFFF">
  <ActProgress name="level" height="20" width="200" min="0" max="100" value="50" forecolor="#FF00FF00" actcolor="#FFFF0000"/>
  <ActSlider name="volume" height="20" width="210" min="0" max="100" value="0" thumbsize="10,20" thumbcolor="#FF000000"/>
  <ActSlider name="vert" height="100" width="20" hor="false" min="0" max="100" value="50" thumbsize="20,10" forecolor="#FF00FF00" actcolor="#FF0000FF" actvalue="40"/>
  <TQColumnChart name="chart" height="200" width="200" xaxistextheight="20" spacingwidth="20"/>
  <TQColumnChart name="narrow" height="60" width="100"/>
  <Control/>
</VerticalLayout></Window>)";

class BarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        // A fatal failure in SetUp makes gtest skip the test body, so no test looks up controls in
        // a window that did not open.
        ASSERT_NE(wnd.open(), 0u);
    }
    void TearDown() override
    {
        ::DestroyWindow(wnd);
        duitest::settle();
    }
    CPaintManagerUI &pm() { return wnd.paintManager(); }
    // The mask drops the alpha byte, so expected colours are written as plain 0xRRGGBB.
    QRgb px(const QImage &img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

    SkinWindow wnd{QString::fromUtf8(kSkin)};
};

TEST_F(BarsTest, ActValueIsTakenOnlyWhenEnabledAndWithinTheRange)
{
    auto *level = wnd.find<CActProgressUI>("level");
    // The cases run in order on one control: a refused value is expected to leave the last
    // accepted one, here 30. Both ends of the range, 0 and 100, are accepted, and a disabled
    // control refuses even a value within it.
    struct Case
    {
        bool enabled;
        int value;
        int expected;
    } cases[] = {{true, 30, 30}, {true, 101, 30}, {true, -1, 30}, {false, 20, 30}, {true, 100, 100}, {true, 0, 0}};
    for (const Case &c : cases) {
        level->SetEnabled(c.enabled);
        level->SetAttribute(L"actvalue", QString::number(c.value).toStdWString().c_str());
        EXPECT_EQ(level->GetActValue(), c.expected) << c.value;
    }
    // The control answers to its own name only; asking by the plain progress name gives null.
    EXPECT_EQ(level->GetInterface(L"ActProgress"), level);
    EXPECT_EQ(level->GetInterface(L"Progress"), nullptr);
}

TEST_F(BarsTest, ActBarIsDrawnInsideTheValueAndHiddenWithoutColour)
{
    auto *level = wnd.find<CActProgressUI>("level");
    const RECT r = level->GetPos();
    level->SetActValue(30);
    QImage shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 30, r.top + 10), 0xFF0000u); // act bar (0..60 px)
    EXPECT_EQ(px(shot, r.left + 30, r.top + 1), 0x00FF00u);  // fore, above the 3-pixel inset
    // The value 50 fills the fore up to x = 100, so 80 lies past the act bar but still in the
    // fore, and 150 is on the white layout.
    EXPECT_EQ(px(shot, r.left + 80, r.top + 10), 0x00FF00u); // fore only
    EXPECT_EQ(px(shot, r.left + 150, r.top + 10), 0xFFFFFFu);

    level->SetActValue(90); // above the value of 50: drawn only up to it and lowered to it
    shot = duitest::grab(wnd);
    // Unlimited, 90 would reach x = 180. The probes at 95 and 110 sit on either side of the real
    // limit, 50 * 2 = 100.
    EXPECT_EQ(px(shot, r.left + 95, r.top + 10), 0xFF0000u);
    EXPECT_EQ(px(shot, r.left + 110, r.top + 10), 0xFFFFFFu);
    EXPECT_EQ(level->GetActValue(), 50);

    // With this colour text no act bar is drawn, so the pixel that was red at the start shows the
    // fore.
    level->SetAttribute(L"actcolor", L" #0");
    shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 30, r.top + 10), 0x00FF00u);
}

TEST_F(BarsTest, VerticalActBarGrowsFromTheBottom)
{
    auto *vert = wnd.find<CActSliderUI>("vert");
    const RECT r = vert->GetPos();
    // The control is 100 pixels high for 100 units, so one row a unit, counted from the bottom.
    // The probes 10, 45 and 80 rows up fall in the act bar, between act 40 and value 50, and above
    // both.
    const QImage shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 10, r.bottom - 10), 0x0000FFu); // act 40 of 100: the bottom 40 rows
    EXPECT_EQ(px(shot, r.left + 1, r.bottom - 10), 0x00FF00u);  // the 3-pixel side inset shows the fore
    EXPECT_EQ(px(shot, r.left + 10, r.bottom - 45), 0x00FF00u); // fore up to the value 50
    EXPECT_EQ(px(shot, r.left + 10, r.top + 20), 0xFFFFFFu);
}

TEST_F(BarsTest, SliderJumpsToAClickOnItsTrackDragsByItsThumbAndReleasingPastTheRightEdgeGivesTheMaximum)
{
    auto *volume = wnd.find<CActSliderUI>("volume");
    const RECT r = volume->GetPos();
    const int cy = (r.top + r.bottom) / 2;
    // The recorder is never cleared in this test, so the valuechanged counts below add up: 1 after
    // the click, 2 after the drag, 3 after the wheel.
    duitest::NotificationRecorder rec(pm());
    // At value 0 the thumb covers only the first 10 pixels of the track.
    mouse(wnd, WM_LBUTTONDOWN, r.left + 150, cy, MK_LBUTTON); // off the thumb: no capture
    mouse(wnd, WM_MOUSEMOVE, r.left + 160, cy, MK_LBUTTON);   // so no drag
    EXPECT_EQ(volume->GetValue(), 0);
    mouse(wnd, WM_LBUTTONUP, r.left + 150, cy); // but the release sets the value at the pointer
    // The 5 is half the thumb, so the pointer stands for the thumb's centre. The division gives
    // 72.5, which is cut to 72.
    EXPECT_EQ(volume->GetValue(), 72);          // 100 * (150 - 5) / (210 - 10)
    EXPECT_EQ(rec.summary().filter("valuechanged").size(), 1);

    // Read only now, because the click has moved the thumb.
    const RECT thumb = volume->GetThumbRect();
    mouse(wnd, WM_LBUTTONDOWN, (thumb.left + thumb.right) / 2, cy, MK_LBUTTON);
    mouse(wnd, WM_MOUSEMOVE, r.left + 105, cy, MK_LBUTTON);
    EXPECT_EQ(volume->GetValue(), 50); // 100 * (105 - 5) / (210 - 10)
    // By the same formula this point would give 100 * (250 - 5) / 200 = 122, which is held to the
    // maximum of 100.
    mouse(wnd, WM_MOUSEMOVE, r.right + 40, cy, MK_LBUTTON);
    mouse(wnd, WM_LBUTTONUP, r.right + 40, cy);
    EXPECT_EQ(volume->GetValue(), 100);
    // A drag counts as one change: two moves and a release add a single notification.
    EXPECT_EQ(rec.summary().filter("valuechanged").size(), 2);

    // A negative wheel delta lowers the value by one step, here from 100 to 90.
    volume->SetChangeStep(10);
    ::SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(r.left + 20, cy)); // screen = client offscreen
    EXPECT_EQ(volume->GetValue(), 90);
    EXPECT_EQ(rec.summary().filter("valuechanged").size(), 3);
}

TEST_F(BarsTest, DisabledSliderShowsOnlyItsThumbAndADragOfItsThumbTakesItBackIntoUse)
{
    auto *volume = wnd.find<CActSliderUI>("volume");
    // The skin gives this slider no fore colour. Without one the white pixel below would prove
    // nothing about the disabled state.
    volume->SetAttribute(L"forecolor", L"#FF00FF00");
    volume->SetValue(50);
    volume->SetEnabled(false);
    const RECT r = volume->GetPos();
    const RECT thumb = volume->GetThumbRect();
    const int cy = (r.top + r.bottom) / 2;
    QImage shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 20, cy), 0xFFFFFFu); // no fore while disabled

    // Created after SetValue(50), so that it counts the drag alone.
    duitest::NotificationRecorder rec(pm());
    mouse(wnd, WM_LBUTTONDOWN, (thumb.left + thumb.right) / 2, cy, MK_LBUTTON);
    mouse(wnd, WM_MOUSEMOVE, r.left + 45, cy, MK_LBUTTON);
    EXPECT_EQ(volume->GetValue(), 20); // 100 * (45 - 5) / (210 - 10)
    // Checked before the release: the move itself has already enabled the control.
    EXPECT_TRUE(volume->IsEnabled());
    mouse(wnd, WM_LBUTTONUP, r.left + 45, cy);
    EXPECT_EQ(rec.summary().filter("valuechanged").size(), 1);
    shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 20, cy), 0x00FF00u); // enabled again: the fore is drawn
}

TEST_F(BarsTest, TheThumbShowsInTheSkinsThumbColourEnabledOrNot)
{
    auto *volume = wnd.find<CActSliderUI>("volume");
    volume->SetValue(50);
    for (const bool enabled : {true, false}) {
        volume->SetEnabled(enabled);
        const RECT thumb = volume->GetThumbRect();
        const QImage shot = duitest::grab(wnd);
        EXPECT_EQ(px(shot, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2), 0x000000u) << enabled;
        // The slider has no fore colour in this test, so just beside the thumb the white layout
        // shows in both states.
        EXPECT_EQ(px(shot, thumb.right + 5, (thumb.top + thumb.bottom) / 2), 0xFFFFFFu) << enabled;
    }
}

TEST_F(BarsTest, DisablingDuringADragKeepsTheCaptureAndTheDragGoesOn)
{
    auto *volume = wnd.find<CActSliderUI>("volume");
    const RECT r = volume->GetPos();
    const RECT thumb = volume->GetThumbRect();
    const int cy = (r.top + r.bottom) / 2;
    mouse(wnd, WM_LBUTTONDOWN, (thumb.left + thumb.right) / 2, cy, MK_LBUTTON);
    // The button is still held here. The captured bit has to survive the disabling, or the next
    // move would not count as part of the drag.
    volume->SetEnabled(false);
    EXPECT_TRUE(volume->state() & UISTATE_CAPTURED);
    mouse(wnd, WM_MOUSEMOVE, r.left + 105, cy, MK_LBUTTON);
    EXPECT_EQ(volume->GetValue(), 50);
    // The move that goes on with the drag also enables the slider again.
    EXPECT_TRUE(volume->IsEnabled());
    mouse(wnd, WM_LBUTTONUP, r.left + 105, cy);
}

TEST_F(BarsTest, ColumnsReachTheirShareOfThePlotAndClipAtTheTop)
{
    auto *chart = wnd.find<CTQColumnChartUI>("chart");
    // Each character of the string is the key of one column, and the second argument is their
    // number.
    chart->SetColumns(L"AB", 2);
    chart->SetMaxValue(10);
    chart->SetValue(L'A', 5);
    chart->SetValue(L'B', 30);
    // The total is the plain sum 5 + 30; B's value counts in full although it is above the scale
    // of 10.
    EXPECT_EQ(chart->total(), 35);
    const RECT r = chart->GetPos();
    const QImage shot = duitest::grab(wnd);
    // Plot from top + 14 to bottom - 20 - 2; A's column is 5/10 of it.
    const int base = r.bottom - 22;
    // With a height of 200 the plot is 178 - 14 = 164 pixels, so A's column is 82 high. The probes
    // lie 2 pixels below its top and 20 above it; the upper one may hit a grid line, so it is only
    // required not to be blue.
    const int plot = base - (r.top + 14);
    // Two gaps of 20 leave 160 pixels, 80 a column. Half a gap stands at the left, which puts the
    // centres of A and B at 50 and 150.
    const int w = (200 - 2 * 20) / 2;
    const int ax = r.left + 10 + w / 2;
    EXPECT_EQ(px(shot, ax, base - plot / 2 + 2), 0x0000FFu);
    EXPECT_NE(px(shot, ax, base - plot / 2 - 20), 0x0000FFu);
    const int bx = r.left + 10 + w + 20 + w / 2;
    EXPECT_EQ(px(shot, bx, r.top + 1), 0x0000FFu); // above the scale: clipped at the top edge

    chart->SetValue(L'A', 0); // ignored
    EXPECT_EQ(chart->GetValue(L'A'), 5);
    chart->SetValue(L'Z', 4); // unknown key
    EXPECT_EQ(chart->total(), 35);
    // New columns start without values, so A reads 0 below even though the total stays at 35. A
    // repeated key, here C, is accepted.
    chart->SetColumns(L"ABCC", 4); // keeps total and scale
    EXPECT_EQ(chart->total(), 35);
    EXPECT_EQ(chart->maxValue(), 10);
    EXPECT_EQ(chart->GetValue(L'A'), 0);
}

TEST_F(BarsTest, TheAxisBandAndTheColumnsTakeTheColourAdjustment)
{
    auto *chart = wnd.find<CTQColumnChartUI>("chart");
    // This attribute makes the control follow the colour adjustment.
    chart->SetAttribute(L"colorhsl", L"true");
    chart->SetColumns(L"A", 1);
    chart->SetMaxValue(1);
    chart->SetValue(L'A', 1);
    const RECT r = chart->GetPos();
    // The adjustment is static and would carry over into later tests, so the guard puts the
    // neutral values back however this test ends.
    const auto restore = qScopeGuard([] { CPaintManagerUI::SetHSL(false, 180, 100, 100); });
    CPaintManagerUI::SetHSL(true, 180, 100, 50); // half the lightness
    const QImage shot = duitest::grab(wnd);
    const QColor axis(shot.pixel(r.left + 5, r.bottom - 21));
    // The single column is 200 - 20 = 180 pixels wide and as high as the plot, so this point lies
    // well inside it.
    const QColor column(shot.pixel(r.left + 100, r.top + 100));
    // Half the lightness turns the grey 0x80 into 0x40 and the pure blue 0xFF into 0x80; the
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(axis.red(), 0x40, 2);
    EXPECT_NEAR(axis.blue(), 0x40, 2);
    EXPECT_EQ(column.red(), 0);
    EXPECT_NEAR(column.blue(), 0x80, 2);
}

TEST_F(BarsTest, NarrowChartStepsItsSpacingDownAndKeepsItsGridSpace)
{
    auto *narrow = wnd.find<CTQColumnChartUI>("narrow");
    narrow->SetColumns(L"ABCDEF", 6);
    narrow->SetMaxValue(1);
    narrow->SetValue(L'A', 1);
    duitest::grab(wnd);
    // Read after the grab, as the spacing is fitted when the chart is drawn. Six gaps of 20 would
    // need 120 of the 100 pixels, while six of 15 take 90 and leave one pixel for each column.
    EXPECT_EQ(narrow->spacingWidth(), 15);
    EXPECT_EQ(narrow->gridLineSpace(), 12); // 60 / 5
    RECT bigger = narrow->GetPos();
    bigger.bottom += 40;
    narrow->SetPos(bigger);
    duitest::grab(wnd);
    // Worked out anew, the space would be 100 / 5 = 20; the chart keeps the one from its first
    // drawing.
    EXPECT_EQ(narrow->gridLineSpace(), 12);
}

TEST_F(BarsTest, CrowdedChartStopsItsSpacingAtZeroSoColumnsNeverOverlap)
{
    struct Case {
        const wchar_t *spacing;
        const wchar_t *keys;
        int spacingAfter;
        int width;
    };
    // 100 pixels wide: the gap steps down by 5 from the skin's value until the columns fit.
    const Case cases[] = {
        {L"4", L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", 0, 3},
        {L"2", L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 0, 2},
        {L"17", L"ABCDEF", 12, 4},
    };
    auto *narrow = wnd.find<CTQColumnChartUI>("narrow");
    const RECT r = narrow->GetPos();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.spacing).toStdString());
        // Set for each case, because the drawing before it has lowered the chart's own value.
        narrow->SetAttribute(L"spacingwidth", c.spacing);
        const int n = int(std::wcslen(c.keys));
        const int startGap = QString::fromWCharArray(c.spacing).toInt();
        narrow->SetColumns(c.keys, n);
        // A scale of 1 with each value at 1 makes the columns full height, so one row of pixels
        // crosses them all.
        narrow->SetMaxValue(1);
        for (int i = 0; i < n; ++i)
            narrow->SetValue(c.keys[i], 1);
        const QImage shot = duitest::grab(wnd);
        EXPECT_EQ(narrow->spacingWidth(), c.spacingAfter);
        // The columns end where n widths and n - 1 gaps end, one pixel row above the axis band.
        const int y = r.bottom - 3;
        // The left margin is half the gap given by the skin, not half the reduced one. For the
        // last case the end is 8 + 6 * 4 + 5 * 12 = 92, so pixel 91 is blue and 92 is not.
        const int end = r.left + startGap / 2 + n * c.width + (n - 1) * c.spacingAfter;
        EXPECT_EQ(px(shot, end - 1, y), 0x0000FFu);
        EXPECT_NE(px(shot, end, y), 0x0000FFu);
    }
}

TEST_F(BarsTest, ChartWithoutColumnsDrawsOnlyAxisAndGrid)
{
    auto *chart = wnd.find<CTQColumnChartUI>("chart");
    const RECT r = chart->GetPos();
    const QImage shot = duitest::grab(wnd);
    EXPECT_EQ(px(shot, r.left + 50, r.bottom - 21), 0x808080u); // axis band
    int grey = 0, blue = 0;
    // Walks down one line of pixels and stops above the axis band, so the grey pixels counted
    // belong to the grid. Any blue one would be a column.
    for (int y = r.top; y < r.bottom - 22; ++y) {
        grey += px(shot, r.left + 50, y) == 0x808080u;
        blue += px(shot, r.left + 50, y) == 0x0000FFu;
    }
    EXPECT_GE(grey, 3);
    EXPECT_EQ(blue, 0);
}

} // namespace
