// The speaker chooser, the start-class tip and the volume slider: what each tells its owner, the
// layered tip on its composed image (black transparent, the rest at alpha 200), and the keys none
// of them closes on.
#include "dialogs/CChooseSpeak.h"
#include "dialogs/CSliderWnd.h"
#include "dialogs/CStartClassTipWnd.h"

#include "app/CGlobalContext.h"
#include "common/Utilities.h"
#include "controls/CActSliderUI.h"

#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// Stands in for the main window and keeps what the popups tell it, in order of arrival. Every
// message still goes on to the base class, so recording does not change how the window behaves.
class OwnerStandIn : public CWindowWnd
{
public:
    // Message, WPARAM and LPARAM of each report. The tests compare the whole list, so an extra or
    // repeated message fails too; loops clear it before each round.
    QList<std::tuple<UINT, WPARAM, LPARAM>> got;

protected:
    LPCTSTR GetWindowClassName() const override { return L"TestMainWnd"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        // The range takes in the four messages expected below: 2029 from the chooser, 2034 from
        // the tip, 2044 and 2045 from the slider.
        if (uMsg >= 2024 && uMsg <= 2070)
            got.append({uMsg, wParam, lParam});
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

class SmallPopupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        // A failed assertion in SetUp keeps the test body from running without an owner window.
        ASSERT_TRUE(owner_.Create(0, L"MainWnd", 0x90000000, 0, 0, 0, 800, 600));
        // The chooser's answers carry this id as their LPARAM.
        CGlobalContext::instance()->userInfo().userId = 77;
    }
    // Messages still waiting are handled here, while owner_ exists; it is destroyed with the
    // fixture afterwards.
    void TearDown() override { duitest::settle(); }

    OwnerStandIn owner_;
};

TEST_F(SmallPopupsTest, ChooserAnswersEachButtonWithItsChoiceAndTheSystemMenuWithNothing)
{
    const struct
    {
        const char *button;
        // A null button stands for closing by the system menu, where no answer is expected and the
        // choice is not read.
        WPARAM choice;
    } cases[] = {{"VideoSpeakBtn", 7}, {"AudioSpeakBtn", 8}, {"ScreenShareBtn", 9}, {"CloseBtn", 10}, {nullptr, 0}};
    for (const auto &c : cases) {
        owner_.got.clear();
        CChooseSpeak chooser;
        // Must be registered before ShowModal, which does not return until the chooser is closed;
        // the callback does the closing from inside.
        duitest::answerNextModal([&](CWindowWnd *w) {
            duitest::layout(*w);
            if (c.button)
                duitest::click(*w, chooser.paintManager(), c.button);
            else
                ::SendMessage(*w, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        ASSERT_TRUE(chooser.Create(owner_.GetHWND(), L"ChooseSpeakWnd", 0x80000000, 0));
        chooser.ShowModal();
        duitest::settle();
        // Exactly one answer for a button: message 2029, the choice, and user 77 from SetUp.
        if (c.button)
            EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{2029, c.choice, 77}})) << c.button;
        else
            EXPECT_TRUE(owner_.got.isEmpty());
    }
    // The owner ends the invitation.
    owner_.got.clear();
    CChooseSpeak chooser;
    duitest::answerNextModal([&](CWindowWnd *w) {
        duitest::layout(*w);
        // The share button can be switched off while the chooser is already open.
        enableScreenShareButton(&chooser, false);
        EXPECT_FALSE(chooser.paintManager().FindControl(L"ScreenShareBtn")->IsEnabled());
        chooser.cancelChoice();
    });
    ASSERT_TRUE(chooser.Create(owner_.GetHWND(), L"ChooseSpeakWnd", 0x80000000, 0));
    chooser.ShowModal();
    duitest::settle();
    // A cancel from the owner gives the same answer as the chooser's own CloseBtn, choice 10.
    EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{2029, 10, 77}}));

    // Answered, the chooser stays until its close comes round: a cancel meanwhile adds nothing.
    owner_.got.clear();
    CChooseSpeak answered;
    duitest::answerNextModal([&](CWindowWnd *w) {
        duitest::layout(*w);
        duitest::click(*w, answered.paintManager(), "AudioSpeakBtn");
        // The click has sent its answer but the window still exists, which is the state this part
        // needs. A failure here leaves only the callback, not the test.
        ASSERT_TRUE(::IsWindow(*w));
        answered.cancelChoice();
        answered.cancelChoice();
    });
    ASSERT_TRUE(answered.Create(owner_.GetHWND(), L"ChooseSpeakWnd", 0x80000000, 0));
    answered.ShowModal();
    duitest::settle();
    // One answer, 8 for audio; without a guard the two cancels would each have added a 10.
    EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{2029, 8, 77}}));
}

TEST_F(SmallPopupsTest, TipIsLayeredAndItsCloseIsSentToTheOwner)
{
    auto *tip = new CStartClassTipWnd(owner_.GetHWND());
    ASSERT_TRUE(tip->Create(owner_.GetHWND(), L"StartClassTipWnd", 0x90880000, 0x00000080));
    duitest::layout(*tip);
    // 0x00080000 is WS_EX_LAYERED. Create was given 0x00000080 only, so the window adds the
    // layered style itself.
    EXPECT_TRUE(::GetWindowLongPtrW(*tip, GWL_EXSTYLE_INDEX) & 0x00080000);
    const QImage shot = duitest::grab(*tip);
    // Written beside the program so that the picture can be looked at; no check reads it.
    shot.save(QString::fromStdWString(getModuleDir()) + "tip-start-class.png");
    EXPECT_EQ(qAlpha(shot.pixel(1, 1)), 0);     // the black margin is transparent
    EXPECT_EQ(qAlpha(shot.pixel(60, 30)), 255); // the tip itself, shown at alpha 200
    // The picture's own alpha and the opacity of the whole window are separate: the grab shows 255
    // while the window is at 200/255, about 0.78.
    EXPECT_NEAR(legacy::hostWidget(*tip)->windowOpacity(), 200 / 255.0, 0.01);
    duitest::click(*tip, tip->paintManager(), "closebtn");
    duitest::settle();
    EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{2034, 2, 0}}));
}

TEST_F(SmallPopupsTest, SliderTellsEveryMoveWithItsKindAndHidesWhenTheMouseLeaves)
{
    for (int kind : {1, 2}) {
        // The owner serves both kinds, so the reports of kind 1 must not count for kind 2.
        owner_.got.clear();
        auto *w = new CSliderWnd(owner_.GetHWND(), 40, kind, 5);
        ASSERT_TRUE(w->Create(owner_.GetHWND(), L"SpeakerSliderWnd", 0x90000000, 0x00000080));
        duitest::layout(*w);
        CPaintManagerUI &pm = w->paintManager();
        EXPECT_EQ(pm.FindControl(L"SpeakerCheck")->IsVisible(), kind == 1);
        EXPECT_EQ(pm.FindControl(L"MicCheck")->IsVisible(), kind == 2);
        auto *slider = static_cast<CActSliderUI *>(pm.FindControl(L"ActSlider"));
        EXPECT_EQ(slider->GetValue(), 40);
        EXPECT_EQ(slider->GetActValue(), 5);
        // The value is set first and the notification sent by hand, because the report is expected
        // to carry the slider's current value.
        for (int v : {10, 90}) {
            slider->SetValue(v);
            pm.SendNotify(slider, L"valuechanged");
        }
        duitest::click(*w, pm, kind == 1 ? "SpeakerCheck" : "MicCheck");
        duitest::settle();
        // Both moves are reported, none merged with the next, and then the click on the box, in
        // that order.
        EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{
                                  {2044, kind, 10}, {2044, kind, 90}, {2045, kind, 1}}))
            << kind;
        ::SendMessage(*w, WM_MOUSELEAVE, 0, 0);
        EXPECT_FALSE(::IsWindowVisible(*w));
        // Leaving has only hidden the window, so it is closed explicitly before the next kind
        // starts.
        w->Close(0);
        duitest::settle();
    }
}

// Each box belongs to its kind: a slider of neither kind shows no box at all.
TEST_F(SmallPopupsTest, SliderShowsOnlyTheBoxOfItsKind)
{
    const struct
    {
        int kind;
        bool speaker, mic;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {3, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto *w = new CSliderWnd(owner_.GetHWND(), 40, c.kind, 0);
        ASSERT_TRUE(w->Create(owner_.GetHWND(), L"SpeakerSliderWnd", 0x90000000, 0x00000080));
        duitest::layout(*w);
        EXPECT_EQ(w->paintManager().FindControl(L"SpeakerCheck")->IsVisible(), c.speaker);
        EXPECT_EQ(w->paintManager().FindControl(L"MicCheck")->IsVisible(), c.mic);
        w->Close(0);
        duitest::settle();
    }
}

// Only their own buttons close them: an Escape that closed the chooser left the member choosing
// with no answer for the main window.
TEST_F(SmallPopupsTest, EscapeAndEnterCloseNoneOfThem)
{
    CChooseSpeak chooser;
    // Starts at a value other than the expected 0, so the check fails if the callback does not run
    // at all.
    WPARAM closedBy = 1;
    duitest::answerNextModal([&](CWindowWnd *w) {
        duitest::layout(*w);
        closedBy = dialogtest::keyThatCloses(*w);
        // If the keys left the chooser open, as expected, this click is what lets ShowModal
        // return.
        if (::IsWindow(*w))
            duitest::click(*w, chooser.paintManager(), "CloseBtn");
    });
    ASSERT_TRUE(chooser.Create(owner_.GetHWND(), L"ChooseSpeakWnd", 0x80000000, 0));
    chooser.ShowModal();
    duitest::settle();
    EXPECT_EQ(closedBy, WPARAM(0)) << "chooser";
    // The one answer comes from the click on CloseBtn; Escape and Enter added none of their own.
    EXPECT_EQ(owner_.got, (QList<std::tuple<UINT, WPARAM, LPARAM>>{{2029, 10, 77}}));

    auto *tip = new CStartClassTipWnd(owner_.GetHWND());
    ASSERT_TRUE(tip->Create(owner_.GetHWND(), L"StartClassTipWnd", 0x90880000, 0x00000080));
    auto *slider = new CSliderWnd(owner_.GetHWND(), 40, 1, 0);
    ASSERT_TRUE(slider->Create(owner_.GetHWND(), L"SpeakerSliderWnd", 0x90000000, 0x00000080));
    const std::pair<CWindowWnd *, const char *> popups[] = {{tip, "tip"}, {slider, "slider"}};
    for (const auto &popup : popups) {
        duitest::layout(*popup.first);
        // The handle is kept apart because the object may be gone once a key has closed its
        // window, while IsWindow can still be asked about the handle.
        const HWND hwnd = popup.first->GetHWND();
        EXPECT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0)) << popup.second;
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
    }
    duitest::settle();
}

} // namespace
