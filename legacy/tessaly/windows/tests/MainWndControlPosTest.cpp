// Every main window offscreen on its skin, resized in place (no move): the class-end cover, the
// capture tip and the start-class tip follow the controls they belong to.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"

#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QTemporaryDir>

#include <functional>

using namespace tessaly;

namespace {

class MainWndControlPosTest : public mainwndtest::PointerWindowFixture
{
protected:
    struct Kind
    {
        const char *name;
        std::function<MainWndBase *(MainWndControlPosTest &)> open;
        bool viewer;
    };
    static std::vector<Kind> kinds()
    {
        return {{"classic", [](MainWndControlPosTest &t) { return t.shown<CMainWnd>(1); }, false},
                {"teacher", [](MainWndControlPosTest &t) { return t.shown<CTeacherPublicModeMainWnd>(3); }, false},
                {"assistant", [](MainWndControlPosTest &t) { return t.shown<CAssistantPublicModeMainWnd>(5); }, true},
                {"student", [](MainWndControlPosTest &t) { return t.shown<CStudentPublicModeMainWnd>(1); }, true}};
    }
    // The size changes, the place does not: only the controls' own moves can re-place the pop-ups.
    void resize(int width, int height)
    {
        win32::MoveWindow(hwnd(), 100, 50, width, height, TRUE);
        duitest::layout(*window_);
        duitest::settle();
    }
    RECT clientOnScreen(RECT r) const
    {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ::ClientToScreen(hwnd(), &a);
        ::ClientToScreen(hwnd(), &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
};

} // namespace

TEST_F(MainWndControlPosTest, TheClassEndCoverCoversEverythingBelowTheDocumentAreasTopAtAnySize)
{
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        k.open(*this);
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
        send(WM_TIMER, MainWndBase::CountdownTimer, 0);
        DuiLib::CControlUI *cover = control(L"CoverClassEnd");
        ASSERT_TRUE(cover && cover->IsVisible());
        for (const SIZE size : {SIZE{1280, 720}, SIZE{1600, 900}, SIZE{1024, 640}}) {
            resize(size.cx, size.cy);
            RECT client{};
            ::GetClientRect(hwnd(), &client);
            const RECT got = cover->GetPos();
            EXPECT_EQ(got.left, 0) << size.cx;
            EXPECT_EQ(got.top, control(L"DocTabWndContainer")->GetPos().top) << size.cx;
            EXPECT_EQ(got.right, client.right) << size.cx;
            EXPECT_EQ(got.bottom, client.bottom) << size.cx;
        }
        close();
    }
}

TEST_F(MainWndControlPosTest, TheCaptureTipFollowsTheDocumentAreaOrTheViewersWindowEdge)
{
    QTemporaryDir dir;
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        MainWndBase *window = k.open(*this);
        OptionInfo options = CGlobalContext::instance()->options();
        options.capturepath = CString(dir.path() + "/shots");
        CGlobalContext::instance()->setOptions(options);
        ASSERT_TRUE(window->takeScreenshot());
        const HWND tip = win32::FindWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
        ASSERT_NE(tip, HWND(0));
        const int height = rectOf(tip).bottom - rectOf(tip).top;
        for (const SIZE size : {SIZE{1600, 900}, SIZE{1100, 700}}) {
            resize(size.cx, size.cy);
            const RECT got = rectOf(tip);
            RECT expected{};
            if (k.viewer) {
                // Along the window's top left, 250 pixels short of its right edge.
                const RECT frame = rectOf(hwnd());
                expected = RECT{frame.left + 10, frame.top + 80, frame.right - 250, frame.top + 80 + height};
            } else {
                // Over the documents, 10 pixels in, up to 10 before their right edge.
                const RECT area = clientOnScreen(control(L"DocTabWndContainer")->GetPos());
                expected = RECT{area.left + 10, area.top + 10, area.right - 10, area.top + 10 + height};
            }
            EXPECT_EQ(got.left, expected.left) << size.cx;
            EXPECT_EQ(got.top, expected.top) << size.cx;
            EXPECT_EQ(got.right, expected.right) << size.cx;
            EXPECT_EQ(got.bottom, expected.bottom) << size.cx;
        }
        close();
    }
}

TEST_F(MainWndControlPosTest, TheStartClassTipFollowsItsBoxWhenOnlyTheBoxMoves)
{
    const std::pair<const char *, std::function<MainWndBase *()>> teachers[] = {
        {"classic", [&] { return shown<CMainWnd>(3); }},
        {"teacher", [&] { return shown<CTeacherPublicModeMainWnd>(3); }},
    };
    for (const auto &[name, openTeacher] : teachers) {
        SCOPED_TRACE(name);
        MainWndBase *window = openTeacher();
        CGlobalContext::instance()->setRoomState(1);
        send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
        const HWND tip = window->startClassTip();
        ASSERT_NE(tip, HWND(0));
        const RECT made = rectOf(tip);
        DuiLib::CControlUI *box = control(L"ClassStateCheck");
        ASSERT_NE(box, nullptr);
        box->SetVisible(true);
        box->SetFloat(true);
        for (const char *pos : {"600,520,680,550", "700,560,780,590"}) {
            box->SetAttribute(L"pos", QString::fromLatin1(pos).toStdWString().c_str());
            duitest::layout(*window);
            duitest::settle();
            const RECT b = clientOnScreen(box->GetPos());
            ASSERT_GT(box->GetPos().left, 500);
            const RECT now = rectOf(tip);
            EXPECT_EQ(now.left, b.left) << pos;
            EXPECT_EQ(now.bottom, b.top) << pos;
            EXPECT_EQ(now.right - now.left, made.right - made.left) << "its size kept";
        }
        close();
    }
}
