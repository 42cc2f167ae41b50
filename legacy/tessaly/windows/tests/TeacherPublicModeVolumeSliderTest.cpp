// The teacher's volume boxes offscreen on the skin: the slider opens only over a ticked box, and
// each time the pointer enters one it is a fresh slider of that box with the volume of the moment.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <cstdint>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

class TeacherPublicModeVolumeSliderTest : public mainwndtest::PointerWindowFixture
{
protected:
    void SetUp() override
    {
        PointerWindowFixture::SetUp();
        teacher_ = shown<CTeacherPublicModeMainWnd>(3, 1);
    }
    DuiLib::COptionUI *box(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(control(name)); }
    POINT centreOf(const wchar_t *name)
    {
        const RECT r = control(name)->GetPos();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void enter(const wchar_t *name)
    {
        POINT at = centreOf(name);
        duitest::hoverAt(hwnd(), at);
        ::ClientToScreen(hwnd(), &at);
        legacy::setCursorPosForTesting(at);
    }
    // The pointer goes from its box onto the slider and leaves it again: hidden, but kept.
    void passOver(HWND slider)
    {
        RECT own{};
        ::GetWindowRect(slider, &own);
        legacy::setCursorPosForTesting(POINT{own.left + 10, own.top + 10});
        send(WM_MOUSELEAVE, 0, 0);
        ASSERT_EQ(teacher_->volumeSlider(), slider);
        ::SendMessageW(slider, WM_MOUSELEAVE, 0, 0);
        ASSERT_FALSE(::IsWindowVisible(slider));
        ASSERT_EQ(teacher_->volumeSlider(), slider) << "kept while hidden";
    }
    // Presses where the thumb stands for `from` and lets go at `to`: the bar starts 32 pixels in
    // and its 10-pixel thumb travels 112 pixels over 0 to 100; a press beside the thumb takes
    // nothing, so the volume changes only when the slider showed `from`.
    static void drag(HWND slider, int from, int to)
    {
        duitest::layout(slider);
        const POINT a{32 + 5 + 112 * from / 100, 18};
        const POINT b{32 + 5 + 112 * to / 100, 18};
        ::SendMessageW(slider, WM_MOUSEMOVE, 0, MAKELPARAM(a.x, a.y));
        ::SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
        ::SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
        ::SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
    }
    bool micVolumeBecomes(std::uint32_t volume)
    {
        return mainwndtest::waitFor([&] { return teacher_->micVolume() == volume; }, 3000);
    }

    CTeacherPublicModeMainWnd *teacher_ = nullptr;
};

} // namespace

TEST_F(TeacherPublicModeVolumeSliderTest, AnUntickedBoxOpensNoSliderAndATickedOneAFreshSliderWithTodaysVolume)
{
    ASSERT_TRUE(box(L"MicCheck") && box(L"SpeakerCheck"));
    send(2044, 1, 80);
    send(2044, 2, 80);
    box(L"SpeakerCheck")->Selected(false);
    enter(L"SpeakerCheck");
    EXPECT_EQ(teacher_->volumeSlider(), HWND(0)) << "no slider over an unticked box";

    ASSERT_TRUE(box(L"MicCheck")->IsSelected());
    enter(L"MicCheck");
    const HWND first = teacher_->volumeSlider();
    ASSERT_NE(first, HWND(0));
    EXPECT_TRUE(::IsWindowVisible(first));
    passOver(first);

    // The volume changed meanwhile: back over the box the old slider is gone and the new one
    // shows the volume of now, in the same place.
    send(2044, 2, 30);
    ASSERT_EQ(teacher_->micVolume(), 30u);
    enter(L"MicCheck");
    const HWND second = teacher_->volumeSlider();
    ASSERT_NE(second, HWND(0));
    EXPECT_FALSE(::IsWindow(first)) << "the kept slider was closed";
    EXPECT_TRUE(::IsWindowVisible(second));
    drag(second, 30, 50);
    EXPECT_TRUE(micVolumeBecomes(50)) << "the slider showed " << teacher_->micVolume() << ", not 30";
}

TEST_F(TeacherPublicModeVolumeSliderTest, EnteringTheOtherBoxReplacesAKeptSliderWithOneOfItsOwn)
{
    send(2044, 1, 90);
    send(2044, 2, 20);
    ASSERT_TRUE(box(L"MicCheck")->IsSelected() && box(L"SpeakerCheck")->IsSelected());
    enter(L"SpeakerCheck");
    const HWND speaker = teacher_->volumeSlider();
    ASSERT_NE(speaker, HWND(0));
    passOver(speaker);

    // Straight from the slider into the microphone's box.
    enter(L"MicCheck");
    const HWND mic = teacher_->volumeSlider();
    ASSERT_NE(mic, HWND(0));
    EXPECT_FALSE(::IsWindow(speaker));
    RECT own{};
    ::GetWindowRect(mic, &own);
    POINT corner{control(L"MicCheck")->GetPos().left, 0};
    ::ClientToScreen(hwnd(), &corner);
    EXPECT_EQ(own.left, corner.x) << "over the microphone's box";

    // It shows the microphone's volume and moves it, not the speaker's.
    drag(mic, 20, 50);
    EXPECT_TRUE(micVolumeBecomes(50)) << "the microphone's volume is " << teacher_->micVolume();
    EXPECT_EQ(teacher_->speakerVolume(), 90u);
}
