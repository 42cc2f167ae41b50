// The login progress window (status lines, the dot row on the fake clock, closing ends the client)
// and the extend-time window (options by their minutes, the request through the classroom peer).
#include "dialogs/CExtendTimeWnd.h"
#include "dialogs/CLoginWnd.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "mfc/Bstr.h"
#include "win32/msg/Timers.h"

#include "../../protocol/tests/ProtocolTestSupport.h"
#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;
using namespace tessalytest;

namespace {

void useSkin()
{
    win32test::useTestRuntimeDir();
    CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
}

TEST(LoginWnd, StatusLinesRestartTheDotsAndClosingTellsTheMainWindow)
{
    useSkin();
    win32::ManualTickClock clock;
    Recorder main;
    auto *w = new CLoginWnd(main.window.hwnd());
    ASSERT_TRUE(w->Create(0, L"LoginWnd", 0x10CF0000, 0x00040000));
    duitest::layout(*w);
    CPaintManagerUI &pm = w->paintManager();
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1000);
            duitest::settle();
        }
    };
    auto dots = [&] { return pm.FindControl(L"TimerLabel")->GetText().toQString(); };
    tick(3);
    EXPECT_EQ(dots(), QStringLiteral("● ● ● "));
    tick(7);
    EXPECT_EQ(dots(), QString()); // ten ticks: the row is empty again

    ::PostMessage(*w, CLoginWnd::kStatusMessage, 0, LPARAM(::SysAllocString(L"连接服务器失败")));
    duitest::settle();
    EXPECT_EQ(pm.FindControl(L"Information")->GetText().toQString(), QStringLiteral("连接服务器失败"));
    EXPECT_FALSE(pm.FindControl(L"TimerLabel")->IsVisible());
    tick(2);
    EXPECT_FALSE(pm.FindControl(L"TimerLabel")->IsVisible());

    ::PostMessage(*w, CLoginWnd::kStatusMessage, 1, LPARAM(::SysAllocString(L"正在进入教室")));
    duitest::settle();
    tick(1);
    EXPECT_TRUE(pm.FindControl(L"TimerLabel")->IsVisible());
    EXPECT_EQ(dots(), QStringLiteral("● "));

    duitest::click(*w, pm, "closebtn");
    duitest::settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitFor([&] { return main.count(2047) >= 1; }, 2000));
}

// Only its close button and the system close end it: Escape and Enter leave it open, and the
// main window hears of no close.
TEST(LoginWnd, EscapeAndEnterLeaveItOpen)
{
    useSkin();
    Recorder main;
    auto *w = new CLoginWnd(main.window.hwnd());
    ASSERT_TRUE(w->Create(0, L"LoginWnd", 0x10CF0000, 0x00040000));
    duitest::layout(*w);
    const HWND hwnd = w->GetHWND();
    EXPECT_EQ(dialogtest::keyThatCloses(hwnd), 0u);
    ASSERT_TRUE(::IsWindow(hwnd));
    ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    duitest::settle();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(waitFor([&] { return main.count(2047) >= 1; }, 2000));
    EXPECT_EQ(main.count(2047), 1);
}

// A kit window in the main window's place that counts what it is posted.
class MainWindowStandIn : public CWindowWnd
{
public:
    QList<std::pair<UINT, WPARAM>> posted;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg >= 2024 && uMsg <= 2070)
            posted.append({uMsg, wParam});
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

class ExtendTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useSkin();
        useProgramDataFolder();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        linkClient(teacher_, 1001, server_.gatePort());
        ASSERT_TRUE(teacher_.waitCount(WM_USER_JOINROOM_RESULT, 1));
    }

    qortest::LegacyClassroomServer server_;
    Client teacher_;
};

TEST_F(ExtendTimeTest, TheOptionNamedTwentySendsTwelveHundredSecondsAndANonNumberNothing)
{
    MainWindowStandIn main;
    ASSERT_TRUE(main.Create(0, L"MainWnd", 0x90000000, 0));
    auto *w = new CExtendTimeWnd(&teacher_.protocol);
    ASSERT_TRUE(w->Create(main.GetHWND(), L"ExtentTimeWnd", 0x90000000, 0x00000008));
    duitest::layout(*w);
    CPaintManagerUI &pm = w->paintManager();
    duitest::click(*w, pm, "half");
    EXPECT_EQ(w->chosenMinutes(), 0);
    EXPECT_FALSE(pm.FindControl(L"ApplyExtendTimeBtn")->IsEnabled());
    duitest::click(*w, pm, "20");
    EXPECT_EQ(w->chosenMinutes(), 20);
    ASSERT_TRUE(pm.FindControl(L"ApplyExtendTimeBtn")->IsEnabled());
    // A non-number chosen after a number forgets it: apply stays enabled but asks for nothing.
    duitest::click(*w, pm, "half");
    EXPECT_EQ(w->chosenMinutes(), 0);
    EXPECT_TRUE(pm.FindControl(L"ApplyExtendTimeBtn")->IsEnabled());
    duitest::click(*w, pm, "ApplyExtendTimeBtn");
    EXPECT_EQ(static_cast<CTabLayoutUI *>(pm.FindControl(L"ExtendTimeTab"))->GetCurSel(), 0);
    duitest::click(*w, pm, "20");
    duitest::click(*w, pm, "ApplyExtendTimeBtn");
    EXPECT_EQ(static_cast<CTabLayoutUI *>(pm.FindControl(L"ExtendTimeTab"))->GetCurSel(), 1);
    // The peer adds the request to its 3600-second class and tells the room.
    ASSERT_TRUE(teacher_.waitCount(WM_USER_EXTEND_TIME, 1));
    EXPECT_EQ(teacher_.last(WM_USER_EXTEND_TIME)->lParam, 4800);

    w->showDonePage();
    EXPECT_EQ(static_cast<CTabLayoutUI *>(pm.FindControl(L"ExtendTimeTab"))->GetCurSel(), 2);
    duitest::layout(*w);
    duitest::click(*w, pm, "OkBtn");
    duitest::settle();
    EXPECT_EQ(main.posted, (QList<std::pair<UINT, WPARAM>>{{2034, 1}}));
}

// Either closing button tells the main window once and ends the window.
TEST_F(ExtendTimeTest, CancelAndOkEachTellTheMainWindowAndClose)
{
    const struct
    {
        const char *button;
        bool grantedPage; // the page that shows the button
    } cases[] = {{"CanleBtn", false}, {"OkBtn", true}};
    for (const auto &c : cases) {
        const char *button = c.button;
        SCOPED_TRACE(button);
        MainWindowStandIn main;
        ASSERT_TRUE(main.Create(0, L"MainWnd", 0x90000000, 0));
        auto *w = new CExtendTimeWnd(&teacher_.protocol);
        ASSERT_TRUE(w->Create(main.GetHWND(), L"ExtentTimeWnd", 0x90000000, 0x00000008));
        const HWND hwnd = w->GetHWND();
        duitest::layout(*w);
        if (c.grantedPage)
            w->showDonePage();
        duitest::layout(*w);
        duitest::click(*w, w->paintManager(), button);
        duitest::settle();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(main.posted, (QList<std::pair<UINT, WPARAM>>{{2034, 1}}));
        ::DestroyWindow(main.GetHWND());
        duitest::settle();
    }
}

} // namespace
