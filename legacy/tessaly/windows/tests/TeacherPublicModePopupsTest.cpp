// The teacher's publish window offscreen on its skin, shown and moved: the start-class tip at its
// box follows the window, the volume slider stays while the pointer is on it, and a whiteboard
// closed elsewhere takes its tab only.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "controls/CTQDocTabUI.h"
#include "controls/CTabWnd.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Monitor.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class TeacherPublicModePopupsTest : public mainwndtest::PointerWindowFixture
{
protected:
    void SetUp() override
    {
        PointerWindowFixture::SetUp();
        teacher_ = shown<CTeacherPublicModeMainWnd>(3, 1);
    }
    void moveTo(int x, int y)
    {
        win32::MoveWindow(hwnd(), x, y, 1280, 720, TRUE);
        duitest::settle();
    }
    POINT onScreen(POINT client) const
    {
        ::ClientToScreen(hwnd(), &client);
        return client;
    }
    static POINT centre(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    CTeacherPublicModeMainWnd *teacher_ = nullptr;
};

} // namespace

TEST_F(TeacherPublicModePopupsTest, TheStartClassTipFollowsTheWindowOnlyFromABoxFarEnoughIn)
{
    send(WM_TIMER, MainWndBase::FollowUpTimer, 0);
    const HWND tip = teacher_->startClassTip();
    ASSERT_NE(tip, HWND(0));
    DuiLib::CControlUI *box = control(L"ClassStateCheck");
    ASSERT_TRUE(box && box->IsVisible());
    ASSERT_LE(box->GetPos().left, 500) << "the skin puts the box at the bar's left";
    const RECT made = rectOf(tip);
    moveTo(300, 120);
    EXPECT_EQ(rectOf(tip).left, made.left) << "a box within 500 pixels of the corner leaves the tip where it is";
    EXPECT_EQ(rectOf(tip).top, made.top);

    // A box further in: the tip's bottom left sits on the box's top left, and follows each move.
    box->SetFloat(true);
    box->SetAttribute(L"pos", L"600,500,680,530");
    duitest::layout(*teacher_);
    const RECT b = box->GetPos();
    ASSERT_GT(b.left, 500);
    ASSERT_GT(b.top, 500);
    for (POINT to : {POINT{200, 80}, POINT{40, 300}}) {
        moveTo(to.x, to.y);
        const POINT corner = onScreen(POINT{b.left, b.top});
        const RECT now = rectOf(tip);
        EXPECT_EQ(now.left, corner.x);
        EXPECT_EQ(now.bottom, corner.y);
        EXPECT_EQ(now.right - now.left, made.right - made.left) << "its size kept";
        EXPECT_EQ(now.bottom - now.top, made.bottom - made.top);
    }
    // A hidden box does not move it.
    const RECT before = rectOf(tip);
    box->SetVisible(false);
    moveTo(400, 200);
    EXPECT_EQ(rectOf(tip).left, before.left);
    EXPECT_EQ(rectOf(tip).top, before.top);
}

TEST_F(TeacherPublicModePopupsTest, TheVolumeSliderStaysWhileThePointerIsOnItAndCanBeUsed)
{
    DuiLib::CControlUI *mic = control(L"MicCheck");
    ASSERT_TRUE(mic && mic->IsVisible());
    const RECT b = mic->GetPos();
    duitest::hoverAt(hwnd(), centre(b));
    const HWND slider = teacher_->volumeSlider();
    ASSERT_NE(slider, HWND(0));
    ASSERT_TRUE(::IsWindowVisible(slider));

    // The pointer moves from the box onto the slider: the main window loses it, the slider stays.
    // Its bar (6 + 20 + 6 pixels in, 8 down, 10-pixel thumb) shows the volume of 80.
    const RECT own = rectOf(slider);
    const POINT thumb{32 + 5 + 112 * 80 / 100, 18};
    legacy::setCursorPosForTesting(POINT{own.left + thumb.x, own.top + thumb.y});
    send(WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(teacher_->volumeSlider(), slider);
    EXPECT_TRUE(::IsWindowVisible(slider));
    // The thumb dragged to the middle.
    duitest::layout(slider);
    const POINT middle{32 + 5 + 56, 18};
    ::SendMessageW(slider, WM_MOUSEMOVE, 0, MAKELPARAM(thumb.x, thumb.y));
    ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb.x, thumb.y));
    ::SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
    EXPECT_TRUE(mainwndtest::waitFor([&] { return teacher_->micVolume() == 50; }, 3000))
        << "the slider set the microphone's volume to " << teacher_->micVolume();

    // Leaving the slider hides it; back over the box a slider shows again, leaving for elsewhere closes it.
    ::SendMessageW(slider, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(::IsWindowVisible(slider));
    legacy::setCursorPosForTesting(onScreen(centre(b)));
    duitest::hoverAt(hwnd(), centre(b));
    const HWND again = teacher_->volumeSlider();
    ASSERT_NE(again, HWND(0));
    EXPECT_FALSE(::IsWindow(slider)) << "the kept slider makes way for a fresh one";
    EXPECT_TRUE(::IsWindowVisible(again));
    const RECT away = control(L"OutputEdit")->GetPos();
    legacy::setCursorPosForTesting(onScreen(centre(away)));
    duitest::hoverAt(hwnd(), centre(away));
    EXPECT_EQ(teacher_->volumeSlider(), HWND(0));
    EXPECT_FALSE(::IsWindow(again));
}

TEST_F(TeacherPublicModePopupsTest, AWhiteboardClosedElsewhereTakesItsTabOnly)
{
    CTabWnd *tabs = teacher_->tabWindow();
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->addWhiteboardTab(3, true));
    ASSERT_TRUE(tabs->addPptTab(3, 9, "lesson.tql"));
    const int count = tabs->tabCount();
    auto *closed = new DocSelectRecord();
    closed->documentId = 3;
    send(WM_USER_DOC_SELECT, 0, LPARAM(closed));
    ASSERT_EQ(tabs->tabCount(), count - 1);
    for (int i = 0; i < tabs->tabCount(); ++i)
        EXPECT_FALSE(tabs->tabAt(i)->GetUserData().toQString().startsWith("type=whiteboard;index=3"));
}
