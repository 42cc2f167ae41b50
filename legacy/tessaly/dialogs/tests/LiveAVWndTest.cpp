// The live video window in a test owner window that plays the main window: the roles it binds
// with their pages and overlays, the audio strip, the menus and what they post, the cover's
// messages, the floating window; and the student monitor's tiles.
#include "dialogs/CLiveAVWnd.h"

#include "dialogs/CAudioTipWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CTransparentCoverWnd.h"
#include "dialogs/CVideoCoverWnd.h"
#include "dialogs/CVideoStreamWnd.h"

#include "controls/CTQMenuComboUI.h"
#include "controls/CWinContainerUI.h"

#include "app/CGlobalContext.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "win32/msg/WindowState.h"

#include "DialogTestSupport.h"
#include "Win32TestSupport.h"

#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

using namespace DuiLib;
using namespace tessaly;

namespace {

// SetUp puts this id into the global context as the own user, so a speaker bound with it is the
// local one; ids such as 7 or 8 stand for other members.
constexpr std::uint32_t kLocal = 1002;

// One message as the owner got it. Equality takes in all three values, so comparing two lists
// checks number, order and parameters at once.
struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted &o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// Plays the main window: the live window gets it both as constructor argument and as parent, and
// what it posts there is kept in order of arrival.
class OwnerWnd : public WindowImplBase
{
public:
    QList<Posted> posted;

protected:
    // DuiLib reads a skin name that begins with '<' as the XML itself, so this window needs no
    // skin file.
    CDuiString GetSkinFile() override { return CDuiString(L"<Window size=\"900,700\"><VerticalLayout/></Window>"); }
    LPCTSTR GetWindowClassName() const override { return L"__qorLiveOwner__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override
    {
        // The range leaves out 2068 and 2069, which the tests send to the live windows and not to
        // their owner. Messages outside it are not recorded and leave bHandled as it came in.
        if (uMsg >= 2027 && uMsg <= 2067) {
            posted.append({uMsg, wParam, lParam});
            bHandled = TRUE;
        }
        return 0;
    }
};

// The role decides what SetSpeaker does: 132 speaks by video, 2 by audio, 133 shares the screen
// and 1 does not speak. Fields not set here keep the values a new UserInfo has.
UserInfo user(std::uint32_t id, int role, const wchar_t *nick)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = CString(nick);
    return u;
}

// Each test starts with an owner and one live window that has been laid out. The handle is kept
// beside the pointer so that TearDown can ask whether the window still exists without touching the
// object.
class LiveAVWndTest : public ::testing::Test
{
protected:
    // Texts and skin path must be set before a window is created. The global context outlives a
    // test, so the own id, the monitor flag and the publish mode, which tests change, are set anew
    // each time, as are the texts, since one test clears the language table.
    void SetUp() override
    {
        win32test::useTestRuntimeDir();
        dialogtest::loadUiTexts();
        CPaintManagerUI::SetResourcePath(QStringLiteral(QOR_SOURCE_DIR "/legacy/tessaly/skin").toStdWString().c_str());
        CGlobalContext *ctx = CGlobalContext::instance();
        ctx->userInfo().userId = kLocal;
        ctx->setMonitorShown(false);
        ctx->roomInfo().publishMode = 0;
        // A fatal failure here skips the test body, but TearDown still runs; liveHwnd is then 0
        // and IsWindow turns it away.
        ASSERT_NE(owner.Create(0, L"Main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 900, 700), 0u);
        duitest::layout(owner);
        live = makeLive();
    }
    void TearDown() override
    {
        if (::IsWindow(liveHwnd))
            ::DestroyWindow(liveHwnd);
        ::DestroyWindow(owner);
        duitest::settle();
    }
    // Records the handle but not the pointer, so the caller must store the result in live. The
    // window is already laid out on return, which rules this helper out for tests about the first
    // layout.
    CLiveAVWnd *makeLive()
    {
        auto *w = new CLiveAVWnd(owner);
        EXPECT_NE(w->Create(owner, L"LiveAVWnd", WS_POPUP | WS_VISIBLE, 0, 100, 80, 500, 373), 0u);
        liveHwnd = *w;
        duitest::layout(*w);
        return w;
    }
    // A monitor column of that kind on the main window; null when it could not be made.
    template <class Monitor = CMonitorContainerWnd>
    Monitor *createMonitor()
    {
        auto *monitor = new Monitor;
        const HWND hwnd = monitor->Create(owner, L"MonitorContainerWnd",
                                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 160, 560);
        // The ASSERT macros need a function that returns void, so the failure is recorded here and
        // the null result lets the caller stop with its own ASSERT_NE.
        EXPECT_NE(hwnd, HWND(0)) << "the monitor column was not created";
        return hwnd ? monitor : nullptr;
    }
    CControlUI *control(const wchar_t *name) { return live->paintManager().FindControl(name); }
    // The pages are 0 for video, 1 for audio and 2 for the screen share.
    int page() { return static_cast<CTabLayoutUI *>(control(L"AVClientArea"))->GetCurSel(); }
    // The name must exist in the skin, as the result of the search is used without a check. A
    // control inside a hidden parent counts as hidden too.
    bool shown(const wchar_t *name) { return control(name)->IsVisible(); }
    // Sends the notification a pick in the menu would cause, with the item's index as WPARAM. The
    // menu is not opened and visibility is not checked, so items of a hidden menu can be chosen as
    // well; a name that is not in the menu sends nothing.
    void choose(const wchar_t *menuName, const wchar_t *item)
    {
        auto *menu = static_cast<CTQMenuComboUI *>(control(menuName));
        for (int i = 0; i < menu->GetCount(); ++i)
            if (menu->GetItemAt(i)->GetName() == item)
                live->paintManager().SendNotify(menu, L"itemselect", WPARAM(i), 0);
        duitest::settle();
    }
    // Lets pending messages reach the owner first, then hands over the list and empties it, so
    // that the next check sees just what came after this call.
    QList<Posted> takePosted()
    {
        duitest::settle();
        const QList<Posted> got = owner.posted;
        owner.posted.clear();
        return got;
    }

    OwnerWnd owner;
    CLiveAVWnd *live = nullptr;
    HWND liveHwnd = 0;
};

TEST_F(LiveAVWndTest, TheLargeVideoWindowIsAChildRenderTargetFillingItsContainer)
{
    CVideoStreamWnd *video = live->largeVideoWnd();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(::GetParent(*video), liveHwnd);
    EXPECT_TRUE(::GetWindowLongPtrW(*video, GWL_STYLE) & WS_CHILD);
    const RECT area = control(L"LargeVideoWndContainer")->GetPos();
    RECT rc;
    ::GetWindowRect(*video, &rc);
    // The container's position is in client coordinates of the live window, while GetWindowRect
    // answers in screen coordinates, so the corner is converted before the two are compared.
    POINT origin{area.left, area.top};
    ::ClientToScreen(liveHwnd, &origin);
    EXPECT_EQ(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
              QRect(origin.x, origin.y, area.right - area.left, area.bottom - area.top));
    EXPECT_NE(legacy::hostWidget(*video)->winId(), 0u) << "the engine paints into its widget";
}

TEST_F(LiveAVWndTest, EachRoleBindsItsPageAndOverlays)
{
    // Another member by video: the cover in its video-closed state and the name overlay, both
    // hidden while the monitor is hidden.
    live->SetSpeaker(user(7, 132, L"Anna"), true);
    // One window goes through the roles 132, 2, 133 and 1 and is then unbound, so each step also
    // checks that the former step's page and overlays give way.
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(live->stateFlags(), CLiveAVWnd::kVideoSpeaker);
    ASSERT_NE(live->coverWnd(), nullptr);
    EXPECT_EQ(live->coverWnd()->state(), 16);
    EXPECT_EQ(static_cast<CWinContainerUI *>(control(L"VideoCoverWndContainer"))->window(), live->coverWnd()->GetHWND());
    EXPECT_FALSE(win32::IsWindowVisible(*live->coverWnd()));
    ASSERT_NE(live->screenNameWnd(), nullptr);
    EXPECT_EQ(live->screenNameWnd()->text(), "Anna");
    // Before the next layout the cover has the rectangle of the whole live window, and the name
    // overlay is a strip 20 pixels high that starts at its top left corner.
    RECT liveRect, name, cover;
    ::GetWindowRect(liveHwnd, &liveRect);
    ::GetWindowRect(*live->screenNameWnd(), &name);
    ::GetWindowRect(*live->coverWnd(), &cover);
    EXPECT_EQ(QPoint(name.left, name.top), QPoint(liveRect.left, liveRect.top));
    EXPECT_EQ(name.bottom - name.top, 20);
    EXPECT_EQ(QRect(cover.left, cover.top, cover.right, cover.bottom),
              QRect(liveRect.left, liveRect.top, liveRect.right, liveRect.bottom));
    // A new layout: the cover follows the large video area, in screen coordinates.
    ::SetWindowPos(liveHwnd, 0, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER);
    duitest::layout(*live);
    const RECT area = control(L"LargeVideoWndContainer")->GetPos();
    POINT areaAt{area.left, area.top};
    ::ClientToScreen(liveHwnd, &areaAt);
    ::GetWindowRect(*live->coverWnd(), &cover);
    EXPECT_EQ(QRect(cover.left, cover.top, cover.right - cover.left, cover.bottom - cover.top),
              QRect(areaAt.x, areaAt.y, area.right - area.left, area.bottom - area.top));
    UserInfo got;
    EXPECT_TRUE(live->getSpeaker(got));
    EXPECT_EQ(got.userId, 7u);

    // The monitor shown: 2069 shows both; 2067 closes the video on the cover.
    ::PostMessageW(liveHwnd, 2069, 1, 0);
    // 2069 was posted, not sent, so it takes effect only once the message queue has been worked
    // off.
    duitest::settle();
    EXPECT_TRUE(win32::IsWindowVisible(*live->coverWnd()));
    EXPECT_TRUE(win32::IsWindowVisible(*live->screenNameWnd()));
    // Binding already left the cover in state 16. Moving it to 2 first makes sure that the 16
    // checked below comes from message 2067.
    live->setCoverState(2);
    ::SendMessageW(liveHwnd, 2067, 0, 0);
    EXPECT_EQ(live->coverWnd()->state(), 16);

    // By audio: page 1, the quoted name, the cover and the overlay closed.
    live->SetSpeaker(user(7, 2, L"Anna"), true);
    duitest::settle();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(live->stateFlags(), CLiveAVWnd::kAudioSpeaker);
    EXPECT_EQ(control(L"AudioSpeakName")->GetText(), L"\"Anna\"");
    EXPECT_EQ(live->coverWnd(), nullptr);
    EXPECT_EQ(live->screenNameWnd(), nullptr);

    live->SetSpeaker(user(7, 133, L"Anna"), true);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(control(L"ShareScreamSpeakName")->GetText(), L"\"Anna\"");

    // Not speaking: logged, flags and pages as they were.
    const std::uint8_t before = live->stateFlags();
    live->SetSpeaker(user(7, 1, L"Anna"), true);
    EXPECT_EQ(live->stateFlags(), before);
    EXPECT_EQ(page(), 2);
    // Role 1 is not the same as unbinding: flags and page stay as they were, yet getSpeaker
    // reports that nobody speaks.
    EXPECT_FALSE(live->getSpeaker(got));

    // False as second argument unbinds the speaker; the stored id and role go back to 0.
    live->SetSpeaker(user(7, 132, L"Anna"), false);
    EXPECT_FALSE(live->hasSpeaker());
    EXPECT_EQ(live->speaker().userId, 0u);
    EXPECT_EQ(live->speaker().role, 0);
}

// What lies in the cover container (another member's cover, or the own nick name) follows the
// monitor, not the first layout of its container.
TEST_F(LiveAVWndTest, AHiddenMonitorKeepsTheCoverPlaceHiddenThroughTheFirstLayout)
{
    // Two kinds of hosted window meet two ways of hiding: the monitor is hidden already when the
    // speaker is bound, or 2069 hides it afterwards. In each case the first layout comes later and
    // must not bring the window into view.
    const struct
    {
        const char *what;
        std::uint32_t speaker;
        bool monitorShownAtBind;
        bool hiddenBy2069;
    } cases[] = {{"another member, bound while the monitor is hidden", 7, false, false},
                 {"another member, hidden by 2069 before the layout", 7, true, true},
                 {"the own video, bound while the monitor is hidden", kLocal, false, false},
                 {"the own video, hidden by 2069 before the layout", kLocal, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ::DestroyWindow(liveHwnd);
        duitest::settle();
        CGlobalContext::instance()->setMonitorShown(c.monitorShownAtBind);
        // Created here and not through makeLive, because makeLive lays the window out at once and
        // the speaker has to be bound before the first layout.
        live = new CLiveAVWnd(owner);
        ASSERT_NE(live->Create(owner, L"LiveAVWnd", WS_POPUP | WS_VISIBLE, 0, 100, 80, 500, 373), 0u);
        liveHwnd = *live;
        live->SetSpeaker(user(c.speaker, 132, L"Anna"), true);
        const HWND hosted = static_cast<CWinContainerUI *>(control(L"VideoCoverWndContainer"))->window();
        ASSERT_NE(hosted, HWND(0));
        // The same container holds the name overlay for the local speaker and the cover for
        // another member.
        EXPECT_EQ(hosted, c.speaker == kLocal ? live->screenNameWnd()->GetHWND() : live->coverWnd()->GetHWND());
        EXPECT_EQ(win32::IsWindowVisible(hosted), c.monitorShownAtBind);
        // SendMessage returns after the message has been handled, so the window is hidden before
        // the layout below runs.
        if (c.hiddenBy2069)
            ::SendMessageW(liveHwnd, 2069, 0, 0);
        duitest::layout(*live);
        duitest::settle();
        EXPECT_FALSE(win32::IsWindowVisible(hosted));
        // Shown again by the monitor.
        ::SendMessageW(liveHwnd, 2069, 1, 0);
        duitest::settle();
        EXPECT_TRUE(win32::IsWindowVisible(hosted));
    }
}

TEST_F(LiveAVWndTest, ShowingTheVideoAreaFromTheSharePageLeavesTheCoverPlaceToTheMonitor)
{
    // Both kinds of hosted window are tried with the monitor hidden and shown: coming back from
    // the share page must neither reveal a window the monitor hides nor leave one hidden that it
    // shows.
    const struct
    {
        const char *what;
        std::uint32_t speaker;
        bool monitorShown;
    } cases[] = {{"another member's cover, monitor hidden", 7, false},
                 {"another member's cover, monitor shown", 7, true},
                 {"the own nick name, monitor hidden", kLocal, false},
                 {"the own nick name, monitor shown", kLocal, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ::DestroyWindow(liveHwnd);
        duitest::settle();
        CGlobalContext::instance()->setMonitorShown(c.monitorShown);
        live = makeLive();
        live->SetSpeaker(user(c.speaker, 132, L"Anna"), true);
        duitest::layout(*live);
        const HWND hosted = static_cast<CWinContainerUI *>(control(L"VideoCoverWndContainer"))->window();
        ASSERT_NE(hosted, HWND(0));
        // The screen share's page takes the video page and its cover place out of view.
        live->SetSpeaker(user(c.speaker, 133, L"Anna"), true);
        duitest::layout(*live);
        // Holds for all four cases, since page 2 hides the cover place whatever the monitor says.
        // Without this check the last expectation could pass with a window that had never been
        // hidden.
        EXPECT_FALSE(win32::IsWindowVisible(hosted));
        live->showVideoArea(true);
        EXPECT_EQ(page(), 0);
        duitest::layout(*live);
        duitest::settle();
        EXPECT_EQ(win32::IsWindowVisible(hosted), c.monitorShown);
    }
}

TEST_F(LiveAVWndTest, WithoutUiTextsTheSpeakerLabelsAndTheAudioStripStayWithoutNames)
{
    // The table is emptied after SetUp has built the window, so it is the lookups made while
    // binding a speaker that find no text.
    CGlobalContext::instance()->languageTable().clear();
    // Both labels are read before any speaker is bound; binding without texts must leave them
    // exactly like this.
    const CDuiString audioLabel = control(L"AudioSpeakName")->GetText();
    const CDuiString shareLabel = control(L"ShareScreamSpeakName")->GetText();
    live->SetSpeaker(user(7, 2, L"Anna"), true);
    EXPECT_EQ(page(), 1);
    live->SetSpeaker(user(7, 133, L"Anna"), true);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(control(L"AudioSpeakName")->GetText(), audioLabel);
    EXPECT_EQ(control(L"ShareScreamSpeakName")->GetText(), shareLabel);

    live->SetSpeaker(user(7, 2, L"Anna"), true);
    live->showVideoArea(true);
    // The strip is still created without texts; just its name and status stay empty.
    CAudioTipWnd *tip = live->audioTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->name().isEmpty());
    EXPECT_TRUE(tip->status().isEmpty());
}

// The skin's tags are matched without regard to case, as by every control factory of the client.
TEST(LiveAVWndControls, SkinTagsAreMatchedWithoutRegardToCase)
{
    // The using declaration makes CreateControl callable from the test. The object is built with
    // owner 0 and no window is created, so the fixture is not needed.
    struct Factory : CLiveAVWnd
    {
        Factory() : CLiveAVWnd(0) {}
        using CLiveAVWnd::CreateControl;
    } factory;
    dialogtest::expectFactoryMakes(factory, {{L"WinContainer", L"WinContainerUI"},
                                             {L"wincontainer", L"WinContainerUI"},
                                             {L"TQMenuCombo", L"TQMenuComboUI"},
                                             {L"tqmenucombo", L"TQMenuComboUI"},
                                             {L"TQTextMenuElement", L"TQTextMenuElementUI"},
                                             {L"TQTEXTMENUELEMENT", L"TQTextMenuElementUI"}});
}

// The name overlay outlives an unbinding; a later video speaker must not be shown under the
// earlier one's name.
TEST_F(LiveAVWndTest, AKeptNameOverlayNamesTheNextVideoSpeaker)
{
    live->SetSpeaker(user(7, 132, L"Anna"), true);
    // The pointer is kept to prove below that the same overlay is used again and not a new one
    // that would carry the right name anyway.
    CTransparentCoverWnd *overlay = live->screenNameWnd();
    ASSERT_NE(overlay, nullptr);
    live->SetSpeaker(user(7, 132, L"Anna"), false);
    live->SetSpeaker(user(8, 132, L"Bruno"), true);
    EXPECT_EQ(live->screenNameWnd(), overlay);
    EXPECT_EQ(live->screenNameWnd()->text(), "Bruno");
    // Here the speaker changes without an unbinding in between, the second way in which an old
    // name could stay.
    live->SetSpeaker(user(9, 132, L"Chloe"), true);
    EXPECT_EQ(live->screenNameWnd()->text(), "Chloe");
}

TEST_F(LiveAVWndTest, TheLocalVideoSpeakerGetsTheNameInTheCoverPlaceAndNoCover)
{
    live->SetSpeaker(user(kLocal, 132, L"Me"), true);
    EXPECT_EQ(live->coverWnd(), nullptr);
    ASSERT_NE(live->screenNameWnd(), nullptr);
    auto *box = static_cast<CWinContainerUI *>(control(L"VideoCoverWndContainer"));
    EXPECT_EQ(box->window(), live->screenNameWnd()->GetHWND());
    // This is the container control, which is visible although SetUp has hidden the monitor;
    // whether the window inside it shows is a separate matter that follows the monitor.
    EXPECT_TRUE(box->IsVisible());
    // The local student's own menu offers audio and the beauty settings.
    EXPECT_FALSE(shown(L"VideoOptionCombo"));
    EXPECT_TRUE(shown(L"SdtVideoOptionCombo"));
    // The menu offers the other way of speaking: with role 132 that is audio, and after a switch
    // to role 2 it is video.
    EXPECT_FALSE(shown(L"SwitchVideoWnd"));
    EXPECT_TRUE(shown(L"SwitchAudioWnd"));
    EXPECT_TRUE(shown(L"StuBeautSetting"));
}

TEST_F(LiveAVWndTest, TheAudioStripLiesAlongTheVideoBottomWhileTheVideoAreaShows)
{
    live->showVideoArea(true);
    live->showVideoArea(true); // acts once
    EXPECT_EQ(live->stateFlags(), CLiveAVWnd::kVideoAreaShown);
    EXPECT_TRUE(shown(L"CloseVideoWnd"));
    EXPECT_TRUE(shown(L"BeautSetting"));
    // With the video area shown, an audio speaker does not bring up page 1. Page 0 stays and the
    // strip carries the quoted name instead.
    live->SetSpeaker(user(7, 2, L"Anna"), true);
    duitest::layout(*live);
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(shown(L"EndSpeechWnd"));
    CAudioTipWnd *tip = live->audioTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->name(), "\"Anna\"");
    EXPECT_EQ(tip->rightMargin, 40);
    const RECT area = control(L"LargeVideoWndContainer")->GetPos();
    // The strip is 30 pixels high and ends at the area's lower edge: an area whose bottom is at
    // 340 would have its strip start at 310.
    POINT bottomLeft{area.left, area.bottom - 30};
    ::ClientToScreen(liveHwnd, &bottomLeft);
    RECT rc;
    ::GetWindowRect(*tip, &rc);
    EXPECT_EQ(QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top),
              QRect(bottomLeft.x, bottomLeft.y, area.right - area.left, 30));
    EXPECT_EQ(static_cast<CWinContainerUI *>(control(L"AudioWndContainer"))->window(), tip->GetHWND());
    // The strip's picture (UI text 552) is drawn per pixel: the microphone's right 40 columns.
    const QImage shot = legacy::hostWidget(*tip)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shot.width(), area.right - area.left);

    // A change to video removes the strip, while the flag of the video area stays and the
    // speaker's flag is added to it.
    live->SetSpeaker(user(7, 132, L"Anna"), true);
    duitest::settle();
    EXPECT_EQ(live->audioTip(), nullptr);
    EXPECT_EQ(live->stateFlags(), CLiveAVWnd::kVideoAreaShown | CLiveAVWnd::kVideoSpeaker);

    live->showVideoArea(false);
    EXPECT_FALSE(live->isVideoAreaShown());
    for (const wchar_t *item : {L"CloseVideoWnd", L"EmbedVideoWnd", L"DockVideoWnd", L"BeautSetting"})
        EXPECT_FALSE(shown(item)) << QString::fromWCharArray(item).toStdString();
}

TEST_F(LiveAVWndTest, MenuChoicesPostToTheOwnerWithTheSpeakersId)
{
    live->SetSpeaker(user(kLocal, 2, L"Me"), true);
    takePosted();
    choose(L"SdtVideoOptionCombo", L"SwitchAudioWnd");
    // The local student switching: 2029 (8) with the own id, and the menu offers video again.
    live->SetSpeaker(user(kLocal, 132, L"Me"), true);
    // Throws away what the binding and the first choice have posted, so that the next check sees
    // the one switch alone.
    takePosted();
    choose(L"SdtVideoOptionCombo", L"SwitchAudioWnd");
    EXPECT_EQ(takePosted(), (QList<Posted>{{2029, 8, LPARAM(kLocal)}}));
    // The owner merely records messages, so the new role and the changed menu items come from the
    // live window itself, without an answer from the owner.
    EXPECT_EQ(live->speaker().role, 2);
    EXPECT_TRUE(shown(L"SwitchVideoWnd"));
    EXPECT_FALSE(shown(L"SwitchAudioWnd"));
    EXPECT_FALSE(shown(L"StuBeautSetting"));

    struct Case
    {
        const wchar_t *menu;
        const wchar_t *item;
        Posted posted;
    };
    // The cases run on one window in this order, and each starts from the state the former one
    // left. EndSpeechWnd comes last because the role and the menu are checked after it.
    for (const Case &c : {Case{L"SdtVideoOptionCombo", L"SwitchVideoWnd", {2029, 7, LPARAM(kLocal)}},
                          Case{L"SdtVideoOptionCombo", L"StuBeautSetting", {2027, 1, 10}},
                          Case{L"SdtVideoOptionCombo", L"CloseSpeakWnd", {2029, 6, LPARAM(kLocal)}},
                          Case{L"VideoOptionCombo", L"BeautSetting", {2027, 1, 10}},
                          Case{L"VideoOptionCombo", L"DockVideoWnd", {2028, 0, 3}},
                          Case{L"VideoOptionCombo", L"EmbedVideoWnd", {2028, 0, 4}},
                          Case{L"VideoOptionCombo", L"CloseVideoWnd", {2028, 0, 1}},
                          Case{L"VideoOptionCombo", L"EndSpeechWnd", {2029, 3, LPARAM(kLocal)}}}) {
        choose(c.menu, c.item);
        // The whole list is compared, so a choice that posts a second message fails as well.
        EXPECT_EQ(takePosted(), QList<Posted>{c.posted}) << QString::fromWCharArray(c.item).toStdString();
    }
    EXPECT_EQ(live->speaker().role, 1) << "the speech ended";
    EXPECT_FALSE(shown(L"EndSpeechWnd"));
    choose(L"VideoOptionCombo", L"FloatVideoWnd");
    EXPECT_TRUE(takePosted().isEmpty()) << "floating has no action here";

    // Another sender of "itemselect" is ignored; the close button and the cover's messages.
    live->paintManager().SendNotify(control(L"AVClientArea"), L"itemselect", 0, 0);
    duitest::click(liveHwnd, live->paintManager(), "closebtn");
    ::SendMessageW(liveHwnd, 2065, 1, 0);
    ::SendMessageW(liveHwnd, 2066, 0, 0);
    live->paintManager().SendNotify(control(L"closebtn"), L"click");
    // The cover's messages arrive with lParam 0 and are passed on with the speaker's id in it,
    // wParam unchanged. The list allows one 2067 for the two clicks on the close button.
    EXPECT_EQ(takePosted(), (QList<Posted>{{2065, 1, LPARAM(kLocal)}, {2066, 0, LPARAM(kLocal)}, {2067, 0, LPARAM(kLocal)}}));

    // Docking by call acts only while the dock item shows (the teacher's menu, hidden for the
    // local student, shown again by the main window).
    live->setDockItemVisible(true);
    // The item itself has been made visible, but its menu is still hidden, so it does not count as
    // shown and the call does nothing.
    live->dockVideo();
    EXPECT_TRUE(takePosted().isEmpty()) << "inside a hidden menu";
    live->showVideoOptionCombo(true);
    live->dockVideo();
    // The first call puts the embed item in the place of the dock item, so the second finds
    // nothing to do and the list below holds one message.
    live->dockVideo();
    EXPECT_EQ(takePosted(), (QList<Posted>{{2028, 0, 3}}));
    EXPECT_TRUE(shown(L"EmbedVideoWnd"));
    CGlobalContext::instance()->roomInfo().publishMode = 1;
    // In publish mode 1 neither embedding nor docking is offered. The mode lives in the global
    // context, and SetUp returns it to 0 for the next test.
    live->resetVideoModeItems();
    EXPECT_FALSE(shown(L"EmbedVideoWnd"));
    EXPECT_FALSE(shown(L"DockVideoWnd"));

    // Escape does not close the window.
    ::SetFocus(liveHwnd);
    duitest::key(liveHwnd, VK_ESCAPE);
    duitest::settle();
    EXPECT_TRUE(::IsWindow(liveHwnd));
}

TEST_F(LiveAVWndTest, AButtonTheWindowDoesNotKnowGetsTheKitsHandling)
{
    // An outside skin may add the kit's own frame buttons to the caption bar.
    control(L"AudioSpeakName")->SetName(L"minbtn");
    // The window goes by the sender's name, so a label renamed to minbtn is handled like a
    // minimise button. The window ends up minimised and the owner hears nothing of it.
    live->paintManager().SendNotify(control(L"minbtn"), L"click");
    duitest::settle();
    EXPECT_TRUE(::IsIconic(liveHwnd));
    EXPECT_TRUE(::IsWindow(liveHwnd));
    EXPECT_TRUE(takePosted().isEmpty());
}

TEST_F(LiveAVWndTest, TheFloatingWindowOnlyRecordsTheSpeakerAndShowsItsCaption)
{
    // Must come before SetSpeaker: with role 132 a window that does not float would set the
    // speaker flag and create a cover, while this one keeps both away and just stores the user.
    live->setFloating();
    live->SetSpeaker(user(7, 132, L"Anna"), true);
    EXPECT_TRUE(shown(L"CaptionArea"));
    EXPECT_TRUE(shown(L"closebtn"));
    EXPECT_FALSE(shown(L"VideoOptionCombo"));
    const RECT caption = live->paintManager().GetCaptionRect();
    EXPECT_EQ(caption.bottom, 30);
    EXPECT_EQ(live->coverWnd(), nullptr);
    EXPECT_EQ(live->stateFlags(), 0);
    EXPECT_EQ(live->speaker().userId, 7u);
}

TEST_F(LiveAVWndTest, MonitorTilesStackInOrderAndRemoveByIndex)
{
    auto *monitor = createMonitor();
    ASSERT_NE(monitor, nullptr);
    duitest::layout(*monitor);
    // The count is read before each tile is added, which gives the ids 10, 11 and 12 in the order
    // of the names.
    for (const wchar_t *nick : {L"Anna", L"Ben", L"Cleo"})
        monitor->addMonitor(user(10 + monitor->count(), 132, nick));
    duitest::layout(*monitor);
    ASSERT_EQ(monitor->count(), 3);
    CLiveAVWnd *second = monitor->windowAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(::GetParent(*second), monitor->GetHWND());
    EXPECT_FALSE(second->paintManager().FindControl(L"CaptionArea")->IsVisible());
    // A tile shows the student's nick name on grey until video arrives.
    EXPECT_EQ(second->largeVideoWnd()->loadingText(), "Ben");
    RECT rc;
    ::GetWindowRect(*second, &rc);
    EXPECT_EQ(QSize(rc.right - rc.left, rc.bottom - rc.top), QSize(156, 107));
    const QImage tile = duitest::grab(*second->largeVideoWnd());
    // A point near the corner lies outside the centred text and so shows the plain background.
    EXPECT_EQ(tile.pixel(3, 3), qRgb(128, 128, 128));
    // The background has 128 in each channel, so a pixel with red and blue above 220 can only
    // belong to the lettering. One such pixel is enough, as smoothed edges are darker.
    bool nameShown = false;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            nameShown = nameShown || (qRed(tile.pixel(x, y)) > 220 && qBlue(tile.pixel(x, y)) > 220);
    EXPECT_TRUE(nameShown) << "the nick name is painted inside the tile, " << tile.height() << " pixels high";
    // Tiles stack from the top.
    RECT first;
    ::GetWindowRect(*monitor->windowAt(0), &first);
    EXPECT_GT(rc.top, first.top);

    // Binding the student as the main windows do, then removing the first tile.
    monitor->windowAt(2)->SetSpeaker(user(12, 132, L"Cleo"), true);
    // The handle is read before the removal, because the tile's object must not be used
    // afterwards.
    const HWND firstHwnd = *monitor->windowAt(0);
    // Valid indexes run from 0 to count minus 1. Others return false and leave the tiles alone.
    EXPECT_FALSE(monitor->removeMonitor(3)) << "the count itself is out of range";
    EXPECT_FALSE(monitor->removeMonitor(-1));
    EXPECT_EQ(monitor->count(), 3);
    EXPECT_TRUE(monitor->removeMonitor(0));
    duitest::settle();
    EXPECT_FALSE(::IsWindow(firstHwnd));
    EXPECT_EQ(monitor->count(), 2);
    // The tiles behind the removed one move down by one index: the former 1 is now 0 and the
    // former 2, bound to user 12, is now 1.
    EXPECT_EQ(monitor->windowAt(0), second);
    EXPECT_EQ(monitor->windowAt(2), nullptr);
    EXPECT_EQ(monitor->windowAt(1)->speaker().userId, 12u);
    // The positions change with the layout, so it has to run before the rectangle is read again.
    duitest::layout(*monitor);
    RECT moved;
    ::GetWindowRect(*second, &moved);
    EXPECT_EQ(moved.top, first.top) << "the others move up";
    ::DestroyWindow(*monitor);
}

// The monitor lives as long as its main window: a click on it and then Escape or Enter leave it
// and its tiles in place.
TEST_F(LiveAVWndTest, EscapeAndEnterLeaveTheMonitorInPlace)
{
    auto *monitor = createMonitor();
    ASSERT_NE(monitor, nullptr);
    monitor->addMonitor(user(10, 132, L"Anna"));
    duitest::layout(*monitor);
    const HWND hwnd = monitor->GetHWND();
    const HWND tile = *monitor->windowAt(0);
    // The column is 160 by 560, so this point is near its lower end, well below the single tile,
    // and the click goes to the monitor itself.
    duitest::clickAt(hwnd, POINT{80, 540});
    duitest::settle();
    EXPECT_EQ(dialogtest::keyThatCloses(hwnd), WPARAM(0));
    EXPECT_TRUE(::IsWindow(tile));
    // The expectations above do not stop the test, so the window may be gone here if one of them
    // failed.
    if (::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
    duitest::settle();
}

// A monitor skin without its column.
class BareMonitorWnd : public CMonitorContainerWnd
{
protected:
    CDuiString GetSkinFolder() override { return CDuiString(); }
    // The layout has the usual size but no control for the tiles, so addMonitor finds no place to
    // put them.
    CDuiString GetSkinFile() override { return CDuiString(L"<Window size=\"160,560\"><VerticalLayout/></Window>"); }
};

TEST_F(LiveAVWndTest, MonitorWithoutItsColumnKeepsTheLiveWindowsOpen)
{
    auto *monitor = createMonitor<BareMonitorWnd>();
    ASSERT_NE(monitor, nullptr);
    monitor->addMonitor(user(10, 132, L"Anna"));
    ASSERT_EQ(monitor->count(), 1);
    // Taken before the removal so that the end of the window can be checked through its handle.
    const HWND tile = *monitor->windowAt(0);
    duitest::settle();
    EXPECT_TRUE(::IsWindow(tile)) << "the live window is created and stays, though shown in no tile";
    EXPECT_EQ(::GetParent(tile), monitor->GetHWND());
    // Removal by index works from the monitor's own list and so does not depend on the column.
    EXPECT_TRUE(monitor->removeMonitor(0));
    duitest::settle();
    EXPECT_FALSE(::IsWindow(tile));
    EXPECT_EQ(monitor->count(), 0);
    ::DestroyWindow(*monitor);
}

TEST_F(LiveAVWndTest, MonitorPostsToEveryTileAndEachOverlayFollowsItsTile)
{
    auto *monitor = createMonitor();
    ASSERT_NE(monitor, nullptr);
    duitest::layout(*monitor);
    for (const wchar_t *nick : {L"Anna", L"Ben"})
        monitor->addMonitor(user(10 + monitor->count(), 132, nick));
    duitest::layout(*monitor);
    // The ids repeat those given to addMonitor, 10 and 11. Binding creates the name overlays at
    // the tiles' present places on the screen.
    for (int i = 0; i < 2; ++i)
        monitor->windowAt(i)->SetSpeaker(user(10 + i, 132, i ? L"Ben" : L"Anna"), true);
    // The tiles move without telling their overlays; 2068 puts each overlay back on its tile.
    ::SetWindowPos(*monitor, 0, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // postToAll only queues the message for each tile, so the overlays are in place after settle
    // and not before.
    monitor->postToAll(2068, 0, 0);
    duitest::settle();
    for (int i = 0; i < 2; ++i) {
        CLiveAVWnd *tile = monitor->windowAt(i);
        ASSERT_NE(tile->screenNameWnd(), nullptr);
        RECT at, name;
        ::GetWindowRect(*tile, &at);
        ::GetWindowRect(*tile->screenNameWnd(), &name);
        EXPECT_EQ(QPoint(name.left, name.top), QPoint(at.left, at.top)) << i;
    }
    ::DestroyWindow(*monitor);
}

} // namespace
