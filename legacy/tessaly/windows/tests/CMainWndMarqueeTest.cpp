// The classic window's marquee keeps to the document area when the area alone changes size, and
// to its place over it when the window moves.
#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"
#include "dialogs/CMarqueeWnd.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"

#include "MainWndTestSupport.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class CMainWndMarqueeTest : public mainwndtest::ClassicWindowTest
{
protected:
    void prepare(CGlobalContext &context) override
    {
        context.userInfo().userId = 1001;
        context.userInfo().userName = L"li.wang";
        context.setUserRole(1);
    }
    // The window shown at the screen's corner, the room's marquee switched on.
    CMarqueeWnd *marqueeOn()
    {
        win32::MoveWindow(window_->GetHWND(), 0, 0, 1280, 720, TRUE);
        win32::ShowWindow(window_->GetHWND(), SW_SHOW);
        duitest::layout(*window_);
        auto *r = new RoomStateRecord();
        r->roomState = 2;
        r->actFlags = 0x0008;
        send(WM_USER_ROOM_STATE, 0, LPARAM(r));
        return window_->marquee();
    }
    static int widthOf(HWND w)
    {
        RECT r{};
        ::GetWindowRect(w, &r);
        return r.right - r.left;
    }
};

} // namespace

TEST_F(CMainWndMarqueeTest, TheMarqueeNarrowsWithTheDocumentAreaWhenTheMonitorOpensBesideIt)
{
    CMarqueeWnd *marquee = marqueeOn();
    ASSERT_NE(marquee, nullptr);
    DuiLib::CControlUI *area = control(L"DocTabWndContainer");
    DuiLib::CControlUI *monitor = control(L"MonitorWndContainer");
    ASSERT_TRUE(area && monitor);
    const int wide = area->GetPos().right - area->GetPos().left;

    monitor->SetVisible(true);
    duitest::layout(*window_);
    const int narrow = area->GetPos().right - area->GetPos().left;
    ASSERT_LT(narrow, wide);
    EXPECT_EQ(widthOf(marquee->GetHWND()), narrow);

    monitor->SetVisible(false);
    duitest::layout(*window_);
    EXPECT_EQ(widthOf(marquee->GetHWND()), wide);
}

TEST_F(CMainWndMarqueeTest, TheMarqueeKeepsItsPlaceOverTheDocumentsWhenTheWindowMoves)
{
    CMarqueeWnd *marquee = marqueeOn();
    ASSERT_NE(marquee, nullptr);
    // Where the marquee lies in the window's client area.
    auto placeInClient = [&] {
        RECT rc{};
        ::GetWindowRect(marquee->GetHWND(), &rc);
        POINT at{rc.left, rc.top};
        ::ScreenToClient(window_->GetHWND(), &at);
        return QPoint(at.x, at.y);
    };
    win32::MoveWindow(window_->GetHWND(), 200, 100, 1280, 720, TRUE);
    duitest::settle();
    const QPoint first = placeInClient();
    EXPECT_EQ(first, QPoint(marquee->position().x, marquee->position().y));
    win32::MoveWindow(window_->GetHWND(), 40, 300, 1280, 720, TRUE);
    duitest::settle();
    EXPECT_EQ(placeInClient(), first);
}
