// The frame of the classic, assistant and student windows: one window class a second client finds
// them by, the system menu's maximise and restore swapping "maxbtn" and "restorebtn" (minimising
// leaves them), and its close running the quit routine, whose closed window ends the loop with
// exit code 0.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly;

namespace {

using MainWndFrameTest = mainwndtest::AnyWindowFixture;

TEST_F(MainWndFrameTest, TheSystemMenuSwapsTheFrameButtonsAndItsCloseEndsTheLoop)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> open;
    } windows[] = {
        {"classic", [&] { return open<CMainWnd>(3); }},
        {"assistant", [&] { return open<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { return open<CStudentPublicModeMainWnd>(1); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        MainWndBase *window = w.open();
        const HWND hwnd = window->GetHWND();
        EXPECT_EQ(win32::findOwnWindow(QStringLiteral("__tqv3MainWnd__"), QStringLiteral("TessalyV3")), hwnd);
        DuiLib::CControlUI *maxBtn = control(L"maxbtn");
        DuiLib::CControlUI *restoreBtn = control(L"restorebtn");
        ASSERT_TRUE(maxBtn && restoreBtn);
        win32::ShowWindow(hwnd, SW_SHOW);
        auto buttons = [&] { return std::make_pair(maxBtn->IsVisible(), restoreBtn->IsVisible()); };
        const struct
        {
            WPARAM command;
            bool zoomed, iconic;
            std::pair<bool, bool> shown; // maxbtn, restorebtn
        } steps[] = {
            {SC_MAXIMIZE, true, false, {false, true}},
            {SC_RESTORE, false, false, {true, false}},
            {SC_MINIMIZE, false, true, {true, false}},
            {SC_RESTORE, false, false, {true, false}},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(int(step.command));
            ::SendMessageW(hwnd, WM_SYSCOMMAND, step.command, 0);
            ASSERT_TRUE(mainwndtest::waitFor(
                [&] { return bool(::IsZoomed(hwnd)) == step.zoomed && bool(::IsIconic(hwnd)) == step.iconic; }));
            EXPECT_EQ(buttons(), step.shown);
        }

        ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(hwnd); }));
        ASSERT_TRUE(legacy::quitPending());
        EXPECT_EQ(legacy::RunMessageLoop(), 0);
    }
}

} // namespace
