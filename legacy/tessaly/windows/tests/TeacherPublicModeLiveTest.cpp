// The teacher window's view of what is on the air: a camera record from the room places his live
// video window beside the documents or in the main area, a member's share takes the main area
// while it runs, and the class end takes both off the view.
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace tessaly;

namespace {

// Who shares and how, as the window keeps it; the teacher's documents as the join shows them.
struct TeacherWindow : CTeacherPublicModeMainWnd
{
    using CTeacherPublicModeMainWnd::applyDocWindowRole;
    using CTeacherPublicModeMainWnd::screenSharer;
    using CTeacherPublicModeMainWnd::sharedScreenMode;
};

// Every test gets a fixture of its own, with a freshly opened window that already shows a
// whiteboard. Records go in through SendMessageW, which returns only when the window has handled
// them, so the checks can follow at once.
class TeacherPublicModeLiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        // The helper may fail with an ASSERT of its own, which only leaves the helper. The wrapper
        // stops SetUp as well, before window_ is used below.
        ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(window_));
        // The class shows its first whiteboard in the main area.
        window_->applyDocWindowRole(3);
        // The record is allocated here and never deleted here: its pointer travels in lParam and
        // goes over to the window with the message. The other senders of records do the same.
        send(WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{1, 0x41}));
        ASSERT_NE(window_->tabWindow(), nullptr);
        ASSERT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND());
        // presenter() goes through this pointer unchecked, so the tests rely on it being there
        // from the start.
        ASSERT_NE(window_->presenterWindow(), nullptr);
    }
    void TearDown() override { mainwndtest::closeWindow(window_); }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    // Gives the container side of a skin control, or null when no control has the name. Callers
    // use the result directly, so the name must exist in the skin.
    CWinContainerUI *container(const wchar_t *name)
    {
        DuiLib::CControlUI *c = window_->paintManager().FindControl(name);
        return c ? static_cast<CWinContainerUI *>(c->GetInterface(L"WinContainer")) : nullptr;
    }
    // The cast does not check the type, so the name must be that of an option control.
    DuiLib::COptionUI *check(const wchar_t *name)
    {
        return static_cast<DuiLib::COptionUI *>(window_->paintManager().FindControl(name));
    }
    // Packs the camera byte above a low byte of 1: 0x42 becomes 0x4201, which lies in memory as 01
    // 42.
    void liveCamera(std::uint8_t byte) { send(WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{std::uint16_t(1 | byte << 8)})); }
    HWND presenter() const { return window_->presenterWindow()->GetHWND(); }
    // Bit 0x40 says the camera is live and the low bits give its place: 0x42 is live beside the
    // documents, 0x41 live in the main area, 0x01 off the air with place 1 remembered.
    std::uint8_t cameraByte() const { return window_->liveState()[16]; }
    // Ends the class the way the teacher does, by unticking the box. It is ticked first without
    // its event, because an option that is already unticked reports no change and the class end
    // would not run.
    void endClass()
    {
        check(L"ClassStateCheck")->Selected(true, false);
        check(L"ClassStateCheck")->Selected(false);
        duitest::settle();
    }

    // Members are destroyed in reverse order, so the window goes before the web server that
    // answers it.
    qortest::LegacyWebServer web_;
    std::unique_ptr<TeacherWindow> window_;
};

} // namespace

TEST_F(TeacherPublicModeLiveTest, TheCameraRecordPlacesTheLiveVideoAndTheClassEndTakesItOff)
{
    liveCamera(0x42);
    EXPECT_EQ(cameraByte(), 0x42);
    EXPECT_EQ(container(L"PresenterVideoWndContainer")->window(), presenter()) << "beside the documents";
    EXPECT_TRUE(::IsWindowVisible(presenter()));
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND());

    // The same message with place 1 instead of 2 moves the video window over, and the container it
    // leaves is hidden.
    liveCamera(0x41);
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), presenter()) << "the main area";
    EXPECT_FALSE(window_->paintManager().FindControl(L"PresenterVideoWndContainer")->IsVisible());
    EXPECT_TRUE(window_->presenterWindow()->isVideoAreaShown());
    // The log shows the byte taken apart: 0x41 is live=1 and pos=1.
    EXPECT_TRUE(mainwndtest::logText().contains("Infor : On Live Camera---live=1,pos=1"));

    endClass();
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    // Only the live bit is cleared: 0x41 without 0x40 is 0x01.
    EXPECT_EQ(cameraByte(), 0x01) << "off the air, its place kept";
    EXPECT_FALSE(::IsWindowVisible(presenter()));
    EXPECT_FALSE(window_->presenterWindow()->isVideoAreaShown());
    EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND())
        << "the live whiteboard has the main area again";
}

TEST_F(TeacherPublicModeLiveTest, AMembersShareHoldsTheMainAreaWhileItRunsAndNotAfterTheClass)
{
    // Both passes run on the same window, so the second also shows that a share can start again
    // after one that was stopped. The class end comes last and leaves room state 4 behind.
    for (bool classEnds : {false, true}) {
        SCOPED_TRACE(classEnds ? "the class ends" : "the member ends it");
        CGlobalContext::instance()->setRoomState(2);
        TRTCTEST::clearJournal();
        // wParam is the sharing member and lParam is 1 for start, 0 for stop.
        send(WM_USER_SCREEN_SHARE, 1002, 1);
        const auto calls = TRTCTEST::journal();
        // rfind with position 0 matches only at the start of an entry, so this counts the entries
        // that begin with the call's name.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string &c) { return c.rfind("startScreenCapture", 0) == 0; }), 0)
            << "the member's screen, not the teacher's own";
        EXPECT_EQ(window_->screenSharer(), 1002u);
        EXPECT_EQ(window_->sharedScreenMode(), 1);
        // Bit 0x04 of the first live state byte is set while a share runs.
        EXPECT_TRUE(window_->liveState()[0] & 0x04);
        ASSERT_NE(window_->shareVideoWindow(), nullptr);
        EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->shareVideoWindow()->GetHWND());
        EXPECT_TRUE(::IsWindowVisible(window_->shareVideoWindow()->GetHWND()));
        EXPECT_FALSE(window_->paintManager().FindControl(L"NewWbBtn")->IsEnabled()) << "no new documents meanwhile";

        if (classEnds)
            endClass();
        else
            send(WM_USER_SCREEN_SHARE, 1002, 0);
        // Sharer and mode are looked at only after the member's own stop. For the class end, the
        // flag, the hidden view and the returned documents are what is checked.
        if (!classEnds) {
            EXPECT_EQ(window_->screenSharer(), 0u);
            EXPECT_EQ(window_->sharedScreenMode(), 0);
        }
        EXPECT_FALSE(window_->liveState()[0] & 0x04);
        EXPECT_FALSE(::IsWindowVisible(window_->shareVideoWindow()->GetHWND())) << "the share view is hidden";
        EXPECT_EQ(container(L"DocTabWndContainer")->window(), window_->tabWindow()->GetHWND());
    }
    // Anything but 0 or 1 is no share notice.
    send(WM_USER_SCREEN_SHARE, 1003, 7);
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
}

TEST_F(TeacherPublicModeLiveTest, TheMemberListReplyNamesTheSharerByItsOwnRecords)
{
    using mainwndtest::person;
    // The list is moved into a heap vector that travels in lParam, so each call sends a separate
    // list.
    auto reply = [&](std::vector<UserInfo> users) {
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>(std::move(users))));
    };
    reply({person(1001, 3, L"teacher"), person(20, 1, L"bob")});
    // Present with role 133 from his presence, but no record of the next reply says so.
    auto *came = new PresenceRecord();
    // Carol enters through a presence record, so her role 133 is known to the window although the
    // list that follows leaves her out.
    came->user = person(30, 133, L"carol");
    send(WM_USER_PRESENCE, 805, LPARAM(came));
    reply({person(1001, 3, L"teacher"), person(20, 1, L"bob")});
    EXPECT_EQ(window_->screenSharer(), 0u) << "a present member's older record names nobody";
    EXPECT_EQ(window_->sharedScreenMode(), 0);
    // Already present with role 1: the reply's record of role 133 makes him the sharer.
    reply({person(1001, 3, L"teacher"), person(20, 133, L"bob")});
    // A sharer found through the member list gets mode 2, where the share notice of the test above
    // gives mode 1.
    EXPECT_EQ(window_->screenSharer(), 20u);
    EXPECT_EQ(window_->sharedScreenMode(), 2);
}

TEST_F(TeacherPublicModeLiveTest, TheStudentMonitorStaysHiddenUntilShownAndThenLiesOverItsPlace)
{
    ASSERT_NE(window_->studentMonitor(), nullptr);
    ASSERT_NE(window_->studentMonitor()->window(), nullptr);
    const HWND monitor = window_->studentMonitor()->window()->GetHWND();
    // Runs a layout before looking, so a layout pass that brought the monitor up would be caught
    // too.
    auto hiddenNow = [&](const char *when) {
        duitest::layout(*window_);
        EXPECT_FALSE(::IsWindowVisible(monitor)) << when;
    };
    hiddenNow("opened");
    send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, 4, 0, 1800));
    hiddenNow("joined");
    check(L"ClassStateCheck")->Selected(true);
    duitest::settle();
    hiddenNow("class begun");

    // Asked for, it lies over its container.
    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "ShowStudentMonitorBtn"));
    duitest::layout(*window_);
    ASSERT_TRUE(::IsWindowVisible(monitor));
    const RECT place = container(L"MonitorWndContainer")->GetPos();
    RECT r;
    ::GetWindowRect(monitor, &r);
    // GetPos is relative to the window's client area while GetWindowRect gives screen coordinates,
    // so the corner is converted first. Width and height need no conversion.
    POINT origin{place.left, place.top};
    ::ClientToScreen(window_->GetHWND(), &origin);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_EQ(r.right - r.left, place.right - place.left);
    EXPECT_EQ(r.bottom - r.top, place.bottom - place.top);
    ASSERT_TRUE(duitest::click(window_->GetHWND(), window_->paintManager(), "HideStudentMonitorBtn"));
    hiddenNow("hidden again");
}
