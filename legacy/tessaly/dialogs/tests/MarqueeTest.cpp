// The marquee: placement from the clock inside the band, one pixel per scroll tick until the text
// has left, the wait for the next placement, each direction's moving edge and window shape, a band
// with no room, the host's move, and a skin without its label.
#include "dialogs/CMarqueeWnd.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace DuiLib;
using namespace tessaly;

namespace {

class HostStandIn : public CWindowWnd
{
protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
};

class MarqueeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
    }
    void TearDown() override
    {
        if (marquee_)
            marquee_->Close(0);
        duitest::settle();
    }
    void open(int width, int height)
    {
        ASSERT_TRUE(host_.Create(0, L"MainWnd", 0x90000000, 0, 40, 30, width, height));
        auto *made = new CMarqueeWnd; // gone when its creation fails
        ASSERT_TRUE(made->create(host_.GetHWND(), L"MacqueeWnd"));
        marquee_ = made;
        duitest::layout(*marquee_);
    }
    void tick(DWORD ms)
    {
        clock_.advance(ms);
        duitest::settle();
    }
    POINT inHost() const
    {
        RECT rc;
        ::GetWindowRect(marquee_->GetHWND(), &rc);
        POINT pt{rc.left, rc.top};
        ::ScreenToClient(host_.GetHWND(), &pt);
        return pt;
    }

    win32::ManualTickClock clock_{1000};
    HostStandIn host_;
    CMarqueeWnd *marquee_ = nullptr;
};

TEST_F(MarqueeTest, TheNameCrossesTheBandOnePixelPerTickThenReappearsAfterTheWait)
{
    open(1000, 700);
    marquee_->setMargins(100, 50, 100, -20); // a negative margin counts as 0
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, 2);
    const SIZE text = marquee_->textSize();
    ASSERT_GT(text.cx, 4);
    EXPECT_EQ(marquee_->padding().left, 0); // nothing placed before the first placement tick
    tick(5000);
    ASSERT_TRUE(::IsWindowVisible(marquee_->GetHWND()));
    const int bandHeight = 700 - 50 - text.cy;
    EXPECT_EQ(marquee_->position().x, 100);
    EXPECT_EQ(marquee_->position().y, 50 + int(6000 % bandHeight));
    EXPECT_EQ(inHost().x, 100);
    EXPECT_EQ(inHost().y, marquee_->position().y);
    EXPECT_EQ(marquee_->padding().left, 800);
    RECT rc;
    ::GetWindowRect(marquee_->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 800);
    EXPECT_EQ(rc.bottom - rc.top, text.cy);

    // 800 + text width steps of 50 ms, then the placement waits again.
    int steps = 0;
    while (marquee_->padding().left > -text.cx && steps < 2000) {
        tick(50);
        ++steps;
    }
    EXPECT_EQ(steps, 800 + text.cx);
    const POINT first = marquee_->position();
    tick(4990);
    EXPECT_EQ(marquee_->padding().left, -text.cx);
    tick(10);
    EXPECT_EQ(marquee_->padding().left, 800);
    EXPECT_NE(marquee_->position().y, first.y);

    // The host moves: the marquee keeps its place in it.
    win32::MoveWindow(host_.GetHWND(), 300, 200, 1000, 700, TRUE);
    marquee_->reposition();
    EXPECT_EQ(inHost().x, marquee_->position().x);
    EXPECT_EQ(inHost().y, marquee_->position().y);
}

TEST_F(MarqueeTest, ABandWithoutRoomPlacesTheTextAtItsTopEveryTime)
{
    open(600, 60);
    marquee_->setMargins(0, 30, 0, 30);
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, 2);
    for (int pass = 0; pass < 2; ++pass) {
        tick(5000 + 37 * pass);
        EXPECT_EQ(marquee_->position().y, 30);
        while (marquee_->padding().left > -marquee_->textSize().cx)
            tick(50);
    }
    // Starting again while scrolling stops the pass: the new text waits for its placement.
    tick(5000);
    ASSERT_TRUE(::IsWindowVisible(marquee_->GetHWND()));
    marquee_->start("Zhang San", 4113, 5000, 4114, 50, 2);
    const RECT padding = marquee_->padding();
    EXPECT_FALSE(::IsWindowVisible(marquee_->GetHWND()));
    tick(50);
    EXPECT_EQ(marquee_->padding().left, padding.left);
    EXPECT_FALSE(::IsWindowVisible(marquee_->GetHWND()));
    tick(4950);
    EXPECT_TRUE(::IsWindowVisible(marquee_->GetHWND()));
    EXPECT_EQ(marquee_->padding().left, 600);
}

// A skin without the label still gives the text its measured size: the band leaves room for the
// line and the placed window is one line high.
TEST_F(MarqueeTest, ASkinWithoutTheLabelKeepsTheTextSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("skin"));
    QFile out(dir.filePath("skin/MarqueeWnd.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"200,24\">"
              "<Font name=\"DejaVu Sans\" size=\"14\" default=\"true\"/><HorizontalLayout/></Window>");
    out.close();
    CPaintManagerUI::SetResourcePath(dir.path().toStdWString().c_str());
    open(600, 400);
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, 2);
    const SIZE text = marquee_->textSize();
    EXPECT_GT(text.cx, 4);
    EXPECT_GT(text.cy, 4);
    tick(5000);
    RECT rc;
    ::GetWindowRect(marquee_->GetHWND(), &rc);
    EXPECT_EQ(rc.bottom - rc.top, text.cy);
    EXPECT_LT(marquee_->position().y, 400 - text.cy);
}

// The host's client area shrinks under the marquee: a place that falls outside the new band is
// chosen anew inside it, the window takes the band's width and the moving edge stays within it.
TEST_F(MarqueeTest, AShrunkHostMovesTheMarqueeBackIntoTheBand)
{
    open(1000, 700);
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, 2);
    const SIZE text = marquee_->textSize();
    tick(5000); // placed at tick 6000: y = 6000 % (700 - text height), below 300 for any line height
    ASSERT_TRUE(::IsWindowVisible(marquee_->GetHWND()));
    ASSERT_GE(marquee_->position().y, 300 - text.cy);
    tick(50);
    EXPECT_EQ(marquee_->padding().left, 999);

    win32::MoveWindow(host_.GetHWND(), 40, 30, 500, 300, TRUE);
    marquee_->relayout();
    const int bandHeight = 300 - text.cy;
    EXPECT_EQ(marquee_->position().x, 0);
    EXPECT_GE(marquee_->position().y, 0);
    EXPECT_LT(marquee_->position().y, bandHeight);
    EXPECT_EQ(marquee_->padding().left, 500);
    RECT rc;
    ::GetWindowRect(marquee_->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 500);
    EXPECT_EQ(inHost().y, marquee_->position().y);

    // A host that only grows keeps the place.
    const POINT kept = marquee_->position();
    win32::MoveWindow(host_.GetHWND(), 40, 30, 800, 600, TRUE);
    marquee_->relayout();
    EXPECT_EQ(marquee_->position().y, kept.y);
    EXPECT_EQ(marquee_->padding().left, 500);
}

// Placed, the marquee is the active window; Escape or Enter there must not take the watermark away.
TEST_F(MarqueeTest, EscapeAndEnterOnThePlacedMarqueeLeaveItRunning)
{
    open(600, 400);
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, 2);
    tick(5000);
    const HWND hwnd = marquee_->GetHWND();
    ASSERT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(dialogtest::keyThatCloses(hwnd), 0u);
    ASSERT_TRUE(::IsWindow(hwnd));
    const LONG edge = marquee_->padding().left;
    tick(50);
    EXPECT_EQ(marquee_->padding().left, edge - 1);
}

struct DirectionCase
{
    int direction;
    UINT alignment;
    LONG RECT::*edge;
    bool horizontal;
};

void PrintTo(const DirectionCase &c, std::ostream *out)
{
    *out << "direction " << c.direction;
}

class MarqueeDirectionTest : public MarqueeTest, public ::testing::WithParamInterface<DirectionCase>
{
};

// Each direction aligns the label its own way, moves one padding edge from the band's far side
// until the text has left, and shapes the window along its axis: a line across the band at a
// clock-chosen y, or a column down it at a clock-chosen x.
TEST_P(MarqueeDirectionTest, MovesItsOwnEdgeAcrossTheBand)
{
    const DirectionCase &c = GetParam();
    open(1000, 700);
    marquee_->setMargins(100, 50, 100, 0);
    marquee_->start("Li Wang", 4113, 5000, 4114, 50, c.direction);
    auto *label = static_cast<CLabelUI *>(marquee_->paintManager().FindControl(L"marquee"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetTextStyle(), c.alignment);
    const SIZE text = marquee_->textSize();
    const int bandWidth = 800;
    const int bandHeight = 700 - 50 - text.cy;
    const DWORD placedAt = clock_.now() + 5000;
    tick(5000);
    ASSERT_TRUE(::IsWindowVisible(marquee_->GetHWND()));
    const POINT expected = c.horizontal ? POINT{100, 50 + int(placedAt % DWORD(bandHeight))}
                                        : POINT{100 + int(placedAt % DWORD(bandWidth)), 50};
    EXPECT_EQ(marquee_->position().x, expected.x);
    EXPECT_EQ(marquee_->position().y, expected.y);
    EXPECT_EQ(inHost().x, expected.x);
    EXPECT_EQ(inHost().y, expected.y);
    RECT rc;
    ::GetWindowRect(marquee_->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, c.horizontal ? bandWidth : text.cx);
    EXPECT_EQ(rc.bottom - rc.top, c.horizontal ? text.cy : bandHeight);
    RECT others = marquee_->padding();
    const LONG start = others.*c.edge;
    EXPECT_EQ(start, c.horizontal ? bandWidth : bandHeight);
    others.*c.edge = 0;
    EXPECT_EQ(others.left | others.top | others.right | others.bottom, 0);

    const LONG end = c.horizontal ? -text.cx : -text.cy;
    int steps = 0;
    while (marquee_->padding().*c.edge > end && steps < 2000) {
        tick(50);
        ++steps;
    }
    EXPECT_EQ(steps, start - end);
    EXPECT_EQ(label->GetTextPadding().*c.edge, end);
    tick(50); // the pass is over: the scroll has stopped
    EXPECT_EQ(marquee_->padding().*c.edge, end);
}

INSTANTIATE_TEST_SUITE_P(Directions, MarqueeDirectionTest,
                         ::testing::Values(DirectionCase{1, 6u, &RECT::right, true},
                                           DirectionCase{2, 4u, &RECT::left, true},
                                           DirectionCase{3, 12u, &RECT::bottom, false},
                                           DirectionCase{4, 4u, &RECT::top, false}),
                         [](const ::testing::TestParamInfo<DirectionCase> &info) {
                             return "Direction" + std::to_string(info.param.direction);
                         });

} // namespace

namespace {

WNDPROC g_marqueeProc = nullptr;
int g_keepTop = 0;
LRESULT countKeepTop(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == CMarqueeWnd::WM_KEEP_TOP)
        ++g_keepTop;
    return CallWindowProcW(g_marqueeProc, hwnd, msg, wParam, lParam);
}

// Laid behind another window of its host, the marquee posts itself WM_KEEP_TOP; other z-order
// changes, and its own raise (which sends no changing notice), do not.
TEST_F(MarqueeTest, LaidBehindAnotherWindowOfItsHostItComesBackOnTop)
{
    open(400, 300);
    HostStandIn chat;
    ASSERT_TRUE(chat.Create(host_.GetHWND(), L"ChatWnd", WS_POPUP | WS_VISIBLE, 0, 50, 50, 100, 100));
    HostStandIn stranger;
    ASSERT_TRUE(stranger.Create(0, L"Other", WS_POPUP | WS_VISIBLE, 0, 60, 60, 100, 100));
    g_marqueeProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(*marquee_, GWLP_WNDPROC));
    ::SetWindowLongPtrW(*marquee_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countKeepTop));
    struct Case
    {
        HWND after;
        UINT flags;
        int keepTops;
    };
    const UINT still = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    for (const Case &c : {Case{chat.GetHWND(), still, 1}, Case{chat.GetHWND(), still | SWP_NOZORDER, 0},
                          Case{stranger.GetHWND(), still, 0}, Case{HWND_TOP, still, 0}, Case{HWND_BOTTOM, still, 0},
                          Case{chat.GetHWND(), still | SWP_NOSENDCHANGING, 0}}) {
        g_keepTop = 0;
        ::SetWindowPos(*marquee_, c.after, 0, 0, 0, 0, c.flags);
        duitest::settle();
        duitest::settle();
        EXPECT_EQ(g_keepTop, c.keepTops) << "flags " << c.flags;
    }
    ::DestroyWindow(stranger.GetHWND());
    ::DestroyWindow(chat.GetHWND());
}

} // namespace
