// The teacher's publish window offscreen on its skin, as a person in his class sees it: the camera
// of whoever runs the class in the live video window, the recording folder's tip, the caption
// flashing for a chat text, the quit that closes his own windows first, the compact share strip,
// and the members leaving (a sharer's view, the absent signed up).
#include "windows/CTeacherPublicModeMainWnd.h"

#include "MainWndTestSupport.h"
#include "VideoTestSupport.h"

#include "app/CGlobalContext.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CSigninWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/RecorderPreview.h"
#include "media/TRTCCloudCore.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "protocol/ProtocolRecords.h"

#include "duilib/UICommonControls.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

using namespace tessaly;
using mainwndtest::logText;
using mainwndtest::person;

namespace {

struct TeacherWindow : CTeacherPublicModeMainWnd
{
    using CTeacherPublicModeMainWnd::HandleCustomMessage;
    using CTeacherPublicModeMainWnd::applyDocWindowRole;
    using CTeacherPublicModeMainWnd::ensureFloatVideoWindow;
    using CTeacherPublicModeMainWnd::presenterVideoTarget;
};

int previewToken = 0;

class TeacherPublicModeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainwndtest::useSkinsAndFreshMedia();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(window_));
    }
    void TearDown() override
    {
        mainwndtest::closeWindow(window_);
        RecorderPreview::install({});
    }
    DuiLib::CControlUI *control(const wchar_t *name) { return window_->paintManager().FindControl(name); }
    DuiLib::COptionUI *check(const wchar_t *name) { return static_cast<DuiLib::COptionUI *>(control(name)); }
    void click(const wchar_t *name) { window_->paintManager().SendNotify(control(name), L"click"); }
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    void listMembers(std::vector<UserInfo> users)
    {
        users.push_back(person(1001, 3, L"teacher"));
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>(users)));
    }
    void leaves(std::uint32_t userId)
    {
        auto *record = new PresenceRecord();
        record->user.userId = userId;
        const std::uint32_t room = CGlobalContext::instance()->roomId();
        std::memcpy(record->roomBlock.data(), &room, sizeof room);
        send(WM_USER_PRESENCE, 806, LPARAM(record));
    }
    static HWND captureTip()
    {
        return win32::findOwnWindow(QStringLiteral("__tqv3TQCaptureWndTIP__"), QStringLiteral("CapTipWnd"));
    }
    RECT rect() const
    {
        RECT r{};
        ::GetWindowRect(window_->GetHWND(), &r);
        return r;
    }

    qortest::LegacyWebServer web_;
    std::unique_ptr<TeacherWindow> window_;
};

} // namespace

// Another teacher's camera while his class runs, or the assistant's while hers does, plays in the
// live video window; nobody else's, and nobody's outside the class he runs.
TEST_F(TeacherPublicModeWindowTest, TheCameraOfWhoeverRunsTheClassPlaysInTheLiveVideoWindow)
{
    ASSERT_TRUE(videotest::enterRoom("1001"));
    videotest::Publishers publishers;
    listMembers({person(2002, 128, L"other teacher"), person(2005, 5, L"assistant"), person(2010, 1, L"student")});
    const HWND target = window_->presenterVideoTarget();
    ASSERT_TRUE(target);
    struct Case
    {
        std::uint32_t user;
        std::uint32_t roomState;
        bool shown;
    } cases[] = {
        {2002, 2, true}, {2005, 5, true}, {2002, 5, false}, {2005, 2, false}, {2010, 2, false}, {4242, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << " in state " << c.roomState);
        CGlobalContext::instance()->setRoomState(c.roomState);
        TRTCTEST::clearJournal();
        send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string(std::to_string(c.user))), 1);
        EXPECT_EQ(mainwndtest::journalHas("startRemoteView " + std::to_string(c.user) + " " + videotest::viewText(target)),
                  c.shown);
    }
    // A camera that went away, or a user id that is no number, starts nothing.
    TRTCTEST::clearJournal();
    CGlobalContext::instance()->setRoomState(2);
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("2002")), 0);
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("x")), 1);
    EXPECT_FALSE(mainwndtest::journalHas("startRemoteView"));

    // What the other teacher's camera sends is what the live video window shows.
    publishers.publish(2002, false);
    send(WM_USER_TRTC_USER_VIDEO, WPARAM(new std::string("2002")), 1);
    EXPECT_TRUE(mainwndtest::waitFor([&] { return videotest::shownIn(target) == QStringLiteral("2002"); }));
    TRTCCloudCore::instance()->cloud()->exitRoom();
}

// The link ends in one separator, also for a folder stored with one already.
TEST_F(TeacherPublicModeWindowTest, TheRecordAnswerButtonPointsAtTheRecordingFolder)
{
    for (const wchar_t *stored : {L"/tmp/recordings", L"/tmp/recordings/"}) {
        SCOPED_TRACE(QString::fromWCharArray(stored).toStdString());
        OptionInfo options = CGlobalContext::instance()->options();
        options.recordpath = CString(stored);
        CGlobalContext::instance()->setOptions(options);
        const int start = logText().size();
        click(L"RecordAnswerBtn");
        const HWND tip = captureTip();
        ASSERT_TRUE(tip);
        EXPECT_TRUE(win32::IsWindowVisible(tip));
        const QString shown = logText().mid(start);
        EXPECT_TRUE(shown.contains(mainwndtest::shownText(361, "") + " /tmp/recordings/")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("/tmp/recordings//")) << shown.toStdString();
    }
}

// A chat text keeps the caption flashing each second until the window is in front.
TEST_F(TeacherPublicModeWindowTest, AChatTextFlashesTheCaptionEverySecondUntilTheWindowIsActive)
{
    win32::ManualTickClock clock;
    listMembers({person(20, 1, L"bob")});
    const auto receive = [&] {
        auto *record = new ChatRecord();
        record->kind = 1;
        record->sender = person(20, 1, L"bob");
        record->text = L"hello";
        send(WM_USER_CHAT_MESSAGE, 0, LPARAM(record));
    };
    receive();
    EXPECT_TRUE(win32::KillTimer(window_->GetHWND(), MainWndBase::ChatFlashTimer)) << "the flashing runs";
    receive();
    const bool inFront = ::GetForegroundWindow() == window_->GetHWND();
    clock.advance(1000);
    // In front the next tick ends the flashing; elsewhere it goes on.
    EXPECT_EQ(win32::KillTimer(window_->GetHWND(), MainWndBase::ChatFlashTimer) != FALSE, !inFront);
}

// Entering the media room outside a running class takes the camera off the air; the record marks
// a camera set only when one was live, so the room hears of no camera that never was.
TEST_F(TeacherPublicModeWindowTest, EnteringOutsideTheClassMarksTheCameraOnlyWhenOneWasLive)
{
    CGlobalContext::instance()->setRoomState(1);
    ASSERT_LT(window_->liveState()[16], 64) << "no camera on the air";
    ASSERT_FALSE(window_->liveState()[0] & 0x08);
    ASSERT_TRUE(videotest::enterRoom("1001"));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return (window_->flags() & MainWndBase::MediaResultSeen) != 0; }));
    EXPECT_FALSE(window_->liveState()[0] & 0x08);
    EXPECT_LT(window_->liveState()[16], 64);
}

// Before any record of the room arrives nothing is on the air: the document and the whiteboard
// would come in position 1, the camera beside the documents in position 2.
TEST(TeacherPublicModeLiveState, BeforeTheRoomsRecordNothingIsLiveAndEachPartHasItsPlace)
{
    mainwndtest::useSkinsAndFreshMedia();
    const CTeacherPublicModeMainWnd window;
    std::array<std::uint8_t, 17> expected{};
    expected[11] = 1; // document: position 1, not live
    expected[14] = 1; // whiteboard: position 1, not live
    expected[15] = 1; // camera kind
    expected[16] = 2; // camera: position 2, not live
    EXPECT_EQ(window.liveState(), expected);
}

// A camera he had on the air before a class that no longer runs comes back off the air, in its
// place, and the record says a camera was set.
TEST_F(TeacherPublicModeWindowTest, EnteringOutsideTheClassTakesALiveCameraOffTheAirInItsPlace)
{
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x42})); // the window frees the record
    ASSERT_EQ(window_->liveState()[16], 0x42);
    CGlobalContext::instance()->setRoomState(4);
    ASSERT_TRUE(videotest::enterRoom("1001"));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return (window_->flags() & MainWndBase::MediaResultSeen) != 0; }));
    EXPECT_EQ(window_->liveState()[16], 0x02) << "not live, position kept";
    EXPECT_TRUE(window_->liveState()[0] & 0x08);
}

// No elapsed time is no entry: a result of 0 fails, told in the log without a login window, and
// the success that follows is not taken.
TEST_F(TeacherPublicModeWindowTest, OnlyTheFirstEnterResultCountsAndZeroIsAFailure)
{
    mainwndtest::LanguageFile none({});
    send(WM_USER_LIVING_STATE, 0, LPARAM(new LivingStateRecord())); // the window frees the record
    const int start = logText().size();
    send(WM_USER_TRTC_ENTER_ROOM, 0, 0);
    EXPECT_TRUE(window_->flags() & MainWndBase::MediaResultSeen);
    EXPECT_FALSE(window_->flags() & MainWndBase::InMediaRoom);
    EXPECT_TRUE(logText().mid(start).contains("Error : Login Room Failed, but no login window to set the error msg. "
                                              "(Error : enter trtc room failed, code = 0)"));
    send(WM_USER_TRTC_ENTER_ROOM, 0, 80);
    const auto &live = window_->liveState();
    EXPECT_EQ(live[12] | live[13] << 8, 0) << "no whiteboard put on the air";
    EXPECT_LT(live[14], 64);
}

// A share left over from before the entry goes off the air, and with no page or file ever live the
// first whiteboard takes the air in position 1.
TEST_F(TeacherPublicModeWindowTest, EnteringHisRunningClassEndsAnOldShareAndPutsTheFirstWhiteboardLive)
{
    // The room's record replaces what the tab window put on the air when it opened.
    send(WM_USER_LIVING_STATE, 0, LPARAM(new LivingStateRecord())); // the window frees the record
    send(2030, 4, 1);
    ASSERT_EQ(window_->liveState()[0], 0x04);
    ASSERT_LT(window_->liveState()[14], 64);
    ASSERT_TRUE(videotest::enterRoom("1001"));
    ASSERT_TRUE(mainwndtest::waitFor([&] {
        return (window_->flags() & MainWndBase::MediaResultSeen) && !(window_->liveState()[0] & 0x04);
    }));
    const auto &live = window_->liveState();
    EXPECT_EQ(live[12] | live[13] << 8, 1);
    EXPECT_EQ(live[14], 0x41);
    EXPECT_EQ(live[0] & 0x03, 0x02) << "the record names a whiteboard";
    EXPECT_LT(live[11], 64) << "no document is live";
}

// The quit closes the preview, the share view and the floating video before the window leaves
// the media room.
TEST_F(TeacherPublicModeWindowTest, TheQuitClosesTheWindowsOwnVideoWindowsBeforeItLeavesTheRoom)
{
    ASSERT_TRUE(videotest::enterRoom("1001"));
    ASSERT_TRUE(mainwndtest::waitFor([&] { return (window_->flags() & MainWndBase::InMediaRoom) != 0; }));
    RecorderPreview::install({[]() -> void * { return &previewToken; }, [](void *, int, HWND, RECT) { return 1; },
                              [](void *) {}});
    check(L"PublicModeVideoCheck")->Selected(true);
    ASSERT_TRUE(::IsWindow(window_->previewWindow()));
    const HWND preview = window_->previewWindow();
    ASSERT_NE(window_->shareVideoWindow(), nullptr);
    const HWND share = window_->shareVideoWindow()->GetHWND();
    ASSERT_NE(window_->ensureFloatVideoWindow(), nullptr);
    const HWND floating = window_->floatVideoWindow()->GetHWND();

    click(L"closebtn");
    EXPECT_FALSE(::IsWindow(preview));
    EXPECT_FALSE(::IsWindow(share));
    EXPECT_FALSE(::IsWindow(floating));
    EXPECT_EQ(window_->previewWindow(), HWND(0));
    EXPECT_EQ(window_->shareVideoWindow(), nullptr);
    EXPECT_EQ(window_->floatVideoWindow(), nullptr);
    EXPECT_TRUE(mainwndtest::journalHas("exitRoom"));
    EXPECT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(window_->GetHWND()); })) << "the exit event closes it";
}

// Closed before the media room was ever entered, the window still ends the quiz or sign-in its
// teacher had open before it goes.
TEST_F(TeacherPublicModeWindowTest, AQuitOutsideTheMediaRoomStillEndsTheOpenQuizOrSignIn)
{
    struct Case
    {
        const wchar_t *box;
        std::function<DuiLib::CWindowWnd *(CProtocolMgr *)> make;
        void (CGlobalContext::*store)(HWND);
        HWND (CGlobalContext::*stored)() const;
    };
    const Case cases[] = {
        {L"StartPollCheck", [](CProtocolMgr *p) { return new CAnswerOptionWnd(p, CAnswerOptionWnd::SetUp); },
         &CGlobalContext::setPollWnd, &CGlobalContext::pollWnd},
        {L"StartSigninCheck", [](CProtocolMgr *p) { return new CSigninWnd(p, 0); }, &CGlobalContext::setReplySigninWnd,
         &CGlobalContext::replySigninWnd},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.box).toStdString());
        if (!window_) {
            ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
            ASSERT_NO_FATAL_FAILURE(mainwndtest::openTeacherWindow(window_));
        }
        ASSERT_EQ(window_->flags() & MainWndBase::InMediaRoom, 0);
        CGlobalContext *context = CGlobalContext::instance();
        check(c.box)->Selected(true, false);
        DuiLib::CWindowWnd *dialog = c.make(&window_->protocol());
        ASSERT_TRUE(dialog->Create(window_->GetHWND(), L"OpenDialog", 0x96C80000, 0));
        const HWND open = dialog->GetHWND();
        (context->*c.store)(open);

        click(L"closebtn");
        EXPECT_FALSE(check(c.box)->IsSelected());
        EXPECT_FALSE(::IsWindow(open));
        EXPECT_EQ((context->*c.stored)(), HWND(0));
        EXPECT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(window_->GetHWND()); })) << "closed at once";
        mainwndtest::closeWindow(window_);
    }
}

// The strip: the shared screen's own view and a tip over the documents go with the normal layout
// (a tip shown in the strip stays while the monitor's room changes);
// the monitor's room moves the strip's left edge by 166 pixels where it stands; the camera's
// option combo shows only in the normal layout.
TEST_F(TeacherPublicModeWindowTest, TheCompactStripHidesTheShareViewAndMakesRoomForTheMonitorWhereItStands)
{
    window_->applyDocWindowRole(3);
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x42}));
    mainwndtest::answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    check(L"ScreenShareCheck")->SetEnabled(true);
    check(L"ScreenShareCheck")->Selected(true);
    duitest::settle();
    ASSERT_TRUE(window_->compactMode()) << logText().toStdString();
    const HWND share = window_->shareVideoWindow()->GetHWND();
    auto *area = static_cast<CWinContainerUI *>(control(L"DocTabWndContainer")->GetInterface(L"WinContainer"));
    ASSERT_EQ(area->window(), share);
    EXPECT_FALSE(win32::IsWindowVisible(share)) << "no share view in the strip";
    DuiLib::CControlUI *combo = window_->presenterWindow()->paintManager().FindControl(L"VideoOptionCombo");
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->IsVisible()) << "the camera's options wait for the normal layout";
    EXPECT_EQ(rect().left, 1920 - 260);

    // Moved by hand, then the monitor shown: the left edge goes 166 pixels left of where it is.
    win32::MoveWindow(window_->GetHWND(), 1500, 100, 260, 720, TRUE);
    click(L"ShowStudentMonitorBtn");
    EXPECT_EQ(rect().left, 1500 - 166);
    EXPECT_EQ(rect().top, 100);
    EXPECT_EQ(rect().right - rect().left, 426);
    click(L"HideStudentMonitorBtn");
    EXPECT_EQ(rect().left, 1500);
    EXPECT_EQ(rect().right - rect().left, 260);

    // The normal layout shows the share view again; a tip open when the strip comes is closed.
    click(L"restorewindowbtn");
    EXPECT_FALSE(window_->compactMode());
    EXPECT_TRUE(win32::IsWindowVisible(share));
    EXPECT_TRUE(combo->IsVisible());
    click(L"RecordAnswerBtn");
    ASSERT_TRUE(captureTip() && win32::IsWindowVisible(captureTip()));
    click(L"smallwindowbtn");
    EXPECT_TRUE(window_->compactMode());
    EXPECT_FALSE(captureTip() && win32::IsWindowVisible(captureTip()));

    // A tip shown in the strip stays when the strip only widens for the monitor.
    click(L"RecordAnswerBtn");
    ASSERT_TRUE(captureTip() && win32::IsWindowVisible(captureTip()));
    click(L"ShowStudentMonitorBtn");
    EXPECT_EQ(rect().right - rect().left, 426);
    EXPECT_TRUE(captureTip() && win32::IsWindowVisible(captureTip())) << "widening is no entry into the strip";
    check(L"ScreenShareCheck")->Selected(false);
}

// A member whose share 2091 announced leaves: his view goes and the documents come back.
TEST_F(TeacherPublicModeWindowTest, AnAnnouncedSharerWhoLeavesTakesHisShareViewWithHim)
{
    window_->applyDocWindowRole(3);
    send(WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{1, 0x41}));
    listMembers({person(2020, 1, L"sharer")});
    send(WM_USER_SCREEN_SHARE, 2020, 1);
    ASSERT_EQ(window_->sharedSpeakerMode(), 1);
    ASSERT_EQ(window_->shareViewUser(), 2020u);
    leaves(2020);
    EXPECT_EQ(window_->sharedSpeakerId(), 0u);
    EXPECT_EQ(window_->shareViewUser(), 0u);
    EXPECT_TRUE(win32::IsWindowVisible(window_->tabWindow()->GetHWND())) << "the documents are back";
}

// The sign-up list keeps an entry with a field left out; whoever the member list shows among the
// absent and is reported offline is stamped and logged as one who left.
TEST_F(TeacherPublicModeWindowTest, SignedUpEntriesWithoutANameAreListedAndTheAbsentCanBeReportedOffline)
{
    web_.route("/ajax/live/studentList", [](const qortest::TestHttpServer::Request &) {
        return qortest::LegacyWebServer::json(R"({"success":true,"result":{"list":[{"accountId":31,"username":"u31"},)"
                                              R"({"username":"nobody"},{"accountId":"x"}]}})");
    });
    CGlobalContext::instance()->roomInfo().classId = 6001;
    listMembers({});
    send(WM_TIMER, MainWndBase::SignUpTimer, 0);
    ASSERT_TRUE(window_->members().signUpLoaded());
    std::vector<std::uint32_t> absent;
    for (const UserInfo &u : window_->members().absent())
        absent.push_back(u.userId);
    std::sort(absent.begin(), absent.end());
    EXPECT_EQ(absent, (std::vector<std::uint32_t>{0, 31})) << "kept with 0 and an empty screen name";
    EXPECT_TRUE(logText().contains("Get Json list item(2) failed")) << "a field of another kind is unreadable";

    const int start = logText().size();
    leaves(31);
    EXPECT_TRUE(window_->leftUsers().contains(31));
    EXPECT_TRUE(logText().mid(start).contains("offline : UserId(31)"));
    // Nobody the list shows: nothing.
    leaves(4242);
    EXPECT_FALSE(window_->leftUsers().contains(4242));
    EXPECT_FALSE(logText().mid(start).contains("offline : UserId(4242)"));
}

// The running sign-in counts the others online and the listed members, the teacher by neither.
TEST_F(TeacherPublicModeWindowTest, TheMemberListsCountsGoToTheSignIn)
{
    listMembers({person(2040, 1, L"one"), person(2041, 1, L"two"), person(2042, 132, L"three")});
    duitest::settle();
    CGlobalContext *context = CGlobalContext::instance();
    EXPECT_EQ(context->signinCount(), 3u);
    EXPECT_EQ(context->signinCount2(), 3u);
    leaves(2041);
    duitest::settle();
    EXPECT_EQ(context->signinCount(), 2u);
}

// A notice, failure or toggle of a kind the window does not know is left to the kit; the known
// ones are taken, and so is a notice of any number while there is no language table to word it.
// A speaker who went offline stays listed among the absent with his stage role; a later member
// list does not put him back on stage.
TEST_F(TeacherPublicModeWindowTest, ASpeakerWhoLeftIsNotPutBackOnStageByTheNextMemberList)
{
    listMembers({person(2030, 132, L"speaker"), person(2031, 1, L"listener")});
    ASSERT_EQ(window_->speakers().count(), 1u);
    leaves(2030);
    ASSERT_TRUE(window_->speakers().empty());
    ASSERT_EQ(window_->members().absent().size(), 1u);

    listMembers({person(2031, 1, L"listener")});
    EXPECT_TRUE(window_->speakers().empty());
    EXPECT_EQ(window_->members().absent().size(), 1u) << "still listed among the absent";
    listMembers({person(2030, 2, L"speaker"), person(2031, 1, L"listener")});
    EXPECT_EQ(window_->speakers().count(), 1u) << "back in the room on stage, he is on stage again";
}

TEST_F(TeacherPublicModeWindowTest, OnlyTheKnownKindsOfNoticesFailuresAndTogglesAreTaken)
{
    struct Case
    {
        UINT id;
        WPARAM kind;
        bool handled;
        bool box;
    } cases[] = {
        {2037, 2, true, true},   {2037, 15, false, false}, {2037, 99, false, false}, {2033, 1, true, false},
        {2033, 0, false, false}, {2033, 5, false, false},  {2024, 3, true, false},   {2024, 5, true, false},
        {2024, 6, false, false}, {2027, 0, false, false}, {4242, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " kind " << c.kind);
        bool opened = false;
        if (c.box)
            mainwndtest::closeNextModal(opened);
        BOOL handled = TRUE;
        window_->HandleCustomMessage(c.id, c.kind, 0, handled);
        EXPECT_EQ(handled != FALSE, c.handled);
        EXPECT_EQ(opened, c.box);
        DuiLib::CWindowWnd::SetModalHook(nullptr);
    }
    // Without a language table an unknown notice is logged as every other one.
    mainwndtest::LanguageFile none({});
    ASSERT_TRUE(CGlobalContext::instance()->languageTable().isEmpty());
    const int start = logText().size();
    BOOL handled = FALSE;
    window_->HandleCustomMessage(2037, 15, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(logText().mid(start).contains("Exception GetDoc()->GetResourceStr is null"));
}

// The ids the teacher window takes, with no record where one is expected, and those it leaves to
// the kit: the quiz statistics, the questions and the media file of other clients among them.
TEST_F(TeacherPublicModeWindowTest, ItTakesTheIdsOfItsTableAndLeavesEveryOtherToTheKit)
{
    const struct
    {
        UINT id;
        WPARAM wParam;
        bool handled;
    } rows[] = {
        {1097, 0, true},  {2028, 0, true},  {2031, 0, true},  {2034, 7, true},  {2036, 0, true},  {2040, 0, true},
        {2043, 0, true},  {2048, 0, true},  {2058, 0, true},  {2064, 3, true},  {2070, 3, true},  {2077, 0, true},
        {2079, 0, true},  {2080, 0, true},  {2081, 0, true},  {2082, 0, true},  {2083, 0, true},  {2084, 0, true},
        {2087, 0, true},  {2088, 0, true},  {2089, 0, true},  {2091, 5, true},  {2093, 0, true},  {2094, 0, true},
        {2096, 0, true},  {2099, 0, true},  {2101, 0, true},  {2104, 0, true},  {2105, 0, true},  {2113, 0, true},
        {2025, 0, false}, {2038, 0, false}, {2039, 0, false}, {2041, 0, false}, {2042, 0, false}, {2046, 0, false},
        {2049, 0, false}, {2053, 0, false}, {2059, 0, false}, {2063, 0, false}, {2068, 0, false}, {2069, 0, false},
        {2071, 0, false}, {2092, 0, false}, {2095, 0, false}, {2097, 0, false}, {2098, 0, false}, {2100, 0, false},
        {2103, 1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "message " << row.id);
        BOOL handled = !row.handled;
        window_->HandleCustomMessage(row.id, row.wParam, 0, handled);
        EXPECT_EQ(handled != FALSE, row.handled);
    }
}

// A language file that lacks a notice's texts still gets the notice's box up, only empty.
TEST_F(TeacherPublicModeWindowTest, ANoticeTheLanguageFileDoesNotWordStillShowsItsBox)
{
    mainwndtest::LanguageFile other({{1, QStringLiteral("unrelated")}});
    ASSERT_FALSE(CGlobalContext::instance()->languageTable().isEmpty());
    const int start = logText().size();
    bool opened = false;
    mainwndtest::closeNextModal(opened);
    BOOL handled = FALSE;
    window_->HandleCustomMessage(2037, 1, 0, handled);
    DuiLib::CWindowWnd::SetModalHook(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(logText().mid(start).contains("Exception GetDoc()->GetResourceStr is null"));
}

// Outside the class the join words the chat and member controls' tooltips from the language table;
// without one they keep the skin's, and in class they are cleared either way.
TEST_F(TeacherPublicModeWindowTest, TheJoinsTooltipsNeedTheLanguageTableOutsideTheClass)
{
    const wchar_t *names[] = {L"OutputEdit", L"InputEdit", L"RoomList", L"SearchList"};
    for (const wchar_t *name : names) {
        ASSERT_NE(control(name), nullptr) << QString::fromWCharArray(name).toStdString();
        control(name)->SetToolTip(L"skin tip");
    }
    mainwndtest::LanguageFile none({});
    ASSERT_TRUE(CGlobalContext::instance()->languageTable().isEmpty());
    const auto join = [&](std::uint8_t roomState) {
        send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(3, roomState));
    };
    join(1);
    for (const wchar_t *name : names)
        EXPECT_EQ(control(name)->GetToolTip(), DuiLib::CDuiString(L"skin tip")) << QString::fromWCharArray(name).toStdString();
    join(2);
    for (const wchar_t *name : names)
        EXPECT_TRUE(control(name)->GetToolTip().IsEmpty()) << QString::fromWCharArray(name).toStdString();
}

// A room state from the server sets the record box again for a pinned own role (a pinned teacher
// keeps it, a pinned student loses it); a plain teacher's is left as it stands.
TEST_F(TeacherPublicModeWindowTest, ARoomStateSetsThePinnedRolesRecordBoxAgain)
{
    DuiLib::CControlUI *layout = control(L"HorLayoutRecord");
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(check(L"RecordCheck"), nullptr);
    const struct
    {
        int role;
        bool before, after;
    } cases[] = {{128, false, true}, {129, true, false}, {3, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        CGlobalContext::instance()->setUserRole(c.role);
        layout->SetVisible(c.before);
        auto *record = new RoomStateRecord();
        record->roomState = 2;
        record->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
        send(WM_USER_ROOM_STATE, 0, LPARAM(record));
        EXPECT_EQ(layout->IsVisible(), c.after);
    }
}
