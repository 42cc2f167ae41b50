// The request for more class time in the classic and the teacher's window: it opens just above
// "ExtendTimeCheck" and stays there when the function bar moves the box.
#include "windows/CMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/WindowState.h"

#include <functional>

using namespace tessaly;

namespace {

using MainWndExtendTimeTest = mainwndtest::AnyWindowFixture;

// Where the request's left and bottom edges belong: the box's left, one pixel above its top.
POINT expectedCorner(const MainWndBase &window, DuiLib::CControlUI *box)
{
    POINT corner{box->GetPos().left, box->GetPos().top - 1};
    ::ClientToScreen(window.GetHWND(), &corner);
    return corner;
}

POINT requestCorner(HWND request)
{
    RECT r{};
    ::GetWindowRect(request, &r);
    return POINT{r.left, r.bottom};
}

} // namespace

TEST_F(MainWndExtendTimeTest, TheRequestOpensAboveTheBoxAndFollowsItWhenTheBarMovesIt)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> open;
        std::function<void(MainWndBase *)> moveBox; // the layout moves the box left
    } windows[] = {
        // The classic box sits at the bar's right end; the teacher's after the quiz box.
        {"classic", [&] { return open<CMainWnd>(128); },
         [](MainWndBase *w) { win32::MoveWindow(w->GetHWND(), 0, 0, 1100, 720, TRUE); }},
        {"teacher", [&] { return open<CTeacherPublicModeMainWnd>(128); },
         [&](MainWndBase *) { control(L"StartPollCheck")->SetVisible(false); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        MainWndBase *window = w.open();
        auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"ExtendTimeCheck"));
        ASSERT_NE(box, nullptr);
        box->SetVisible(true);
        duitest::layout(*window);
        box->Selected(true);
        const HWND request = window->extendTimeWindow();
        ASSERT_TRUE(request) << "ticking the box opens the request";
        POINT at = requestCorner(request);
        POINT want = expectedCorner(*window, box);
        EXPECT_EQ(at.x, want.x);
        EXPECT_EQ(at.y, want.y);

        // The bar moves the box, and the request goes with it.
        const int left = box->GetPos().left;
        w.moveBox(window);
        duitest::layout(*window);
        duitest::settle();
        ASSERT_LT(box->GetPos().left, left);
        at = requestCorner(request);
        want = expectedCorner(*window, box);
        EXPECT_EQ(at.x, want.x);
        EXPECT_EQ(at.y, want.y);

        box->Selected(false);
        EXPECT_FALSE(window->extendTimeWindow());
        close();
    }
}
