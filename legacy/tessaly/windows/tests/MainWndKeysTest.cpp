// Return and Escape pressed in the classic, assistant and student windows: the window stays open
// and the key still reaches the focused control.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "duilib/UIEdit.h"
#include "win/Window.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

using MainWndKeysTest = mainwndtest::AnyWindowFixture;

// Each window is first sent the two keys with nothing focused, then, where the skin has a search,
// Return is tried in the edit box and on the button to show that the key still gets through.
TEST_F(MainWndKeysTest, ReturnAndEscapeNeitherCloseTheWindowNorStopAtIt)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> open;
        bool search; // its skin has the member search
    } windows[] = {
        {"classic", [&] { return open<CMainWnd>(3); }, true},
        {"assistant", [&] { return open<CAssistantPublicModeMainWnd>(5); }, true},
        {"student", [&] { return open<CStudentPublicModeMainWnd>(1); }, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        MainWndBase *window = w.open();
        const HWND hwnd = window->GetHWND();
        // Keys are typed into the Qt widget behind the window handle, so they take the same way as
        // real ones.
        QWidget *host = legacy::hostWidget(hwnd);
        ASSERT_NE(host, nullptr);
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(int(key));
            // With no control focused nothing else can take the key, so closing the window would
            // be its remaining effect.
            window->paintManager().SetFocus(nullptr);
            QTest::keyClick(host, key);
            duitest::settle();
            EXPECT_TRUE(::IsWindow(hwnd));
            EXPECT_FALSE(legacy::quitPending());
        }
        if (!w.search)
            continue;
        // "ali" fits alice alone and "bo" fits bob alone, so each search must give one result, and
        // its id (20 or 21) tells which search ran.
        send(WM_USER_MEMBER_LIST, 1,
             LPARAM(new std::vector<UserInfo>{mainwndtest::member(20, 1, L"alice"), mainwndtest::member(21, 1, L"bob")}));
        duitest::layout(*window);
        auto *edit = dynamic_cast<DuiLib::CEditUI *>(control(L"SearchEdit"));
        ASSERT_NE(edit, nullptr);
        // Return typed in the search box runs the search.
        window->paintManager().SetFocus(edit);
        ASSERT_NE(edit->editor(), nullptr);
        QTest::keyClicks(edit->editor(), "ali");
        QTest::keyClick(edit->editor(), Qt::Key_Return);
        duitest::settle();
        ASSERT_EQ(window->searchResults().size(), 1u);
        EXPECT_EQ(window->searchResults()[0].userId, 20u);
        // Empties the results, so that the one found next can only come from the button.
        duitest::click(hwnd, window->paintManager(), "QuitSearchBtn");
        ASSERT_TRUE(window->searchResults().empty());
        // Return on the focused search button presses it.
        edit->SetText(L"bo");
        window->paintManager().SetFocus(control(L"SearchBtn"));
        QTest::keyClick(host, Qt::Key_Return);
        duitest::settle();
        ASSERT_EQ(window->searchResults().size(), 1u);
        EXPECT_EQ(window->searchResults()[0].userId, 21u);
        EXPECT_TRUE(::IsWindow(hwnd));
    }
}

} // namespace
