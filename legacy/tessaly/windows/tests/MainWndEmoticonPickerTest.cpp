// "FaceCheck" in each of the four main windows: ticked it opens a new emoticon picker at the
// window's right edge above the box; the picker losing the focus unticks the box, and a chosen
// emoticon unticks it with its notification, as a click would.
#include "MainWndTestSupport.h"

#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "duilib/UICommonControls.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace tessaly;

namespace {

// The box's "selectchanged" notifications, as its state after each.
class FaceBoxWatch : public DuiLib::INotifyUI
{
public:
    std::vector<bool> states;
    void Notify(DuiLib::TNotifyUI &msg) override
    {
        if (msg.sType == L"selectchanged" && msg.pSender && CString(msg.pSender->GetName()) == L"FaceCheck")
            states.push_back(static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected());
    }
};

class MainWndEmoticonPickerTest : public mainwndtest::PointerWindowFixture
{
protected:
    static HWND picker() { return win32::findOwnWindow(QString(), QStringLiteral("EmotionWnd")); }
};

} // namespace

TEST_F(MainWndEmoticonPickerTest, EachWindowsBoxOpensANewPickerAndIsUntickedByItsEnd)
{
    CGlobalContext::instance()->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
    const CString flower = CGlobalContext::instance()->lookupText(CString(L"[/flower]"));
    ASSERT_FALSE(flower.IsEmpty());
    const std::pair<const char *, std::function<MainWndBase *()>> windows[] = {
        {"classic", [&] { return placed(open<CMainWnd>(3)); }},
        {"assistant", [&] { return placed(joined<CAssistantPublicModeMainWnd>(5)); }},
        {"student", [&] { return placed(joined<CStudentPublicModeMainWnd>(1)); }},
        {"teacher", [&] { return placed(open<CTeacherPublicModeMainWnd>(3)); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        MainWndBase *window = make();
        auto *face = option(L"FaceCheck");
        ASSERT_NE(face, nullptr);
        FaceBoxWatch watch;
        window->paintManager().AddNotifier(&watch);

        // Ticked: a picker, its bottom a pixel above the box, its right edge the window's.
        face->Selected(true);
        const HWND first = picker();
        ASSERT_NE(first, HWND(0)) << "the picker opens";
        EXPECT_TRUE(::IsWindowVisible(first));
        RECT placed{}, client{};
        ::GetWindowRect(first, &placed);
        ::GetClientRect(window->GetHWND(), &client);
        POINT corner{client.right, face->GetPos().top - 1};
        ::ClientToScreen(window->GetHWND(), &corner);
        EXPECT_EQ(placed.right, corner.x);
        EXPECT_EQ(placed.bottom, corner.y);

        // Clicked away from, the picker goes and the box is unticked.
        ::SendMessageW(first, WM_KILLFOCUS, WPARAM(window->GetHWND()), 0);
        duitest::settle();
        EXPECT_FALSE(::IsWindow(first));
        EXPECT_FALSE(face->IsSelected());

        // Ticked again, a new picker; an emoticon chosen unticks the box as a click would.
        face->Selected(true);
        const HWND second = picker();
        ASSERT_NE(second, HWND(0)) << "a new picker";
        EXPECT_TRUE(::IsWindowVisible(second));
        send(2036, 0, LPARAM(::SysAllocString(flower.GetString())));
        EXPECT_FALSE(face->IsSelected());
        EXPECT_EQ(watch.states, (std::vector<bool>{true, false, true, false})) << "each change notified";
        ::SendMessageW(second, WM_KILLFOCUS, WPARAM(window->GetHWND()), 0);
        duitest::settle();
        EXPECT_EQ(picker(), HWND(0));
        EXPECT_EQ(watch.states.size(), 4u) << "an unticked box stays as it is";
        window->paintManager().RemoveNotifier(&watch);
        close();
    }
}
