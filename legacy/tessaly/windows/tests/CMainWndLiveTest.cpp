// The classic window's media-room result and the room's live state, on the TRTC facade.
#include "MainWndTestSupport.h"

#include "controls/CTQDocTabUI.h"
#include "controls/CTabWnd.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLoginWnd.h"
#include "media/TRTCCloudCore.h"
#include "media/trtc/TRTCCloudJournal.h"

#include <algorithm>

using namespace tessaly;
using namespace mainwndtest;

namespace {

using LiveState = std::array<std::uint8_t, 17>;

// Each test joins a room, then feeds the window the messages that the media engine and the room
// would send, and reads back the live-state bytes, the main area and the engine's journal. The
// media result has to come after join, because it is judged against the role and live state joined
// with.
class CMainWndLiveTest : public MainWndFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the journal is cleared last, so that called() sees only
        // what the test body caused and not calls made while the fixture was built.
        MainWndFixture::SetUp();
        TRTCTEST::reset();
        TRTCTEST::clearJournal();
    }
    // The result travels in the signed LPARAM, so a negative code such as -3 arrives intact. The
    // tests use positive values for success, and zero or less for failure.
    void enterResult(int result) { send(WM_USER_TRTC_ENTER_ROOM, 0, LPARAM(result)); }
    // Answers whether an entry since SetUp begins with the prefix. A bare name therefore matches
    // whatever arguments follow it, while "muteAllRemoteAudio 0" also pins the argument. It tells
    // neither how often nor when the call was made.
    bool called(const std::string &prefix)
    {
        const std::vector<std::string> calls = TRTCTEST::journal();
        // Searching backwards from position 0 can match only at the very start, which makes rfind
        // a starts-with test.
        return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    }
    // Looks for the label inside the given bar only, not in the whole window. The bar must contain
    // a ClassStateLb, since the result is used without a check.
    QString statusLabel(const wchar_t *bar)
    {
        return window_->paintManager().FindSubControlByName(control(bar), L"ClassStateLb")->GetText().toQString();
    }
};

} // namespace

// The login window is opened before joining because the failure is logged through it. The second
// result, 120, would be a success on its own; the live state still being all zero shows that it
// was not acted on.
TEST_F(CMainWndLiveTest, OnlyTheFirstMediaResultCountsAndZeroIsAFailure)
{
    LanguageFile none({});
    window_->openLoginWindow();
    join(3, 2);
    enterResult(0);
    EXPECT_FALSE(window_->flags() & CMainWnd::InMediaRoom);
    EXPECT_TRUE(newLog().contains("Infor : login window: Error : enter trtc room failed, code = 0"));
    enterResult(120);
    EXPECT_EQ(window_->liveState(), LiveState{}) << "a later success is ignored";
}

// The teacher joins with room state 1, so what the room still marks as live is taken off the air
// when the media room is entered, and the whiteboard goes live in its place.
TEST_F(CMainWndLiveTest, ATeacherOutsideTheClassFindsTheCameraOffAndAnEmptyRoomGetsTheWhiteboard)
{
    LiveState live{};
    live[0] = 0x04;  // a screen share
    live[15] = 1;
    // The 0x40 bit means live and the low digit is the position: 0x41 is live at position 1, and
    // taking it off the air leaves 0x01.
    live[16] = 0x41; // the camera live in the middle
    join(3, 1, 0xFFF7, live);
    enterResult(80);
    EXPECT_TRUE(window_->flags() & CMainWnd::InMediaRoom);
    EXPECT_TRUE(called("setVideoEncoderParam")) << "the encoder was set up";
    const LiveState &state = window_->liveState();
    EXPECT_EQ(state[16], 0x01) << "not live, position kept";
    EXPECT_FALSE(state[0] & 0x04);
    EXPECT_TRUE(state[0] & 0x08);
    // Nothing was shown yet: the whiteboard, page 1, live in the middle.
    EXPECT_TRUE(state[0] & 0x02);
    EXPECT_EQ(state[12], 1);
    // Byte 14 holds the whiteboard's live bit and position as byte 16 does for the camera.
    // Together with the page in byte 12 it gives the live=1, page=1, pos=1 of the log line.
    EXPECT_EQ(state[14], 0x41);
    EXPECT_TRUE(newLog().contains("Infor : On Live WB---live=1,page=1,pos=1"));
}

// The same live bytes as in the test before, but with room state 2: the class is running, so the
// camera is kept and put into the main area, and only the share is ended.
TEST_F(CMainWndLiveTest, ATeacherBackInHisRunningClassEndsTheShareAndTheCameraInTheMiddleTakesTheMainArea)
{
    LiveState live{};
    live[0] = 0x04;  // his share still marked live
    live[15] = 1;
    live[16] = 0x41; // the camera live in the middle
    join(3, 2, 0xFFF7, live);
    enterResult(80);
    auto *area = dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(window_->presenterWindow(), nullptr);
    EXPECT_EQ(area->window(), window_->presenterWindow()->GetHWND()) << "the camera in the main area";
    EXPECT_FALSE(::IsWindowVisible(window_->tabWindow()->GetHWND())) << "the documents out of it";
    // The share's bit may be cleared only after enterResult has returned, so it is waited for
    // instead of read at once.
    EXPECT_TRUE(waitFor([&] { return !(window_->liveState()[0] & 0x04); })) << "the share told off the air";
}

// The failure is reported twice with different wording: one text goes to the log, the other to the
// login window, which must be open before the result arrives.
TEST_F(CMainWndLiveTest, AStudentsFailedMediaRoomIsToldOnTheLoginWindowsStatusLine)
{
    LanguageFile none({});
    window_->openLoginWindow();
    join(1, 2);
    enterResult(-3);
    EXPECT_TRUE(newLog().contains("Error : Join AVRoom Failed, code=-3"));
    // The login window's status line, by its own message.
    CLoginWnd *login = window_->loginWindow();
    ASSERT_NE(login, nullptr);
    DuiLib::CControlUI *information = login->paintManager().FindControl(L"Information");
    ASSERT_NE(information, nullptr);
    // The label is filled by a separate message, so its text may not be there yet when enterResult
    // returns.
    EXPECT_TRUE(waitFor([&] { return information->GetText().toQString() == "Error : enter trtc room failed, code = -3"; }))
        << information->GetText().toQString().toStdString();
    EXPECT_FALSE(window_->flags() & CMainWnd::ClassOverFlag) << "the login window tells him; the class goes on";
}

// Walks one student through share, whiteboard, camera and whole-state messages in turn. Each step
// starts from the state the step before left, so their order matters.
TEST_F(CMainWndLiveTest, AStudentSeesTheLiveCameraInTheStatusLineAndFollowsTheRoom)
{
    // Only the two texts the status line needs are given, so an expected label can come from no
    // other entry.
    LanguageFile language({{404, "[share]"}, {408, "[camera]"}});
    LiveState live{};
    live[15] = 1;
    live[16] = 0x42;
    join(1, 2, 0xFFF7, live);
    enterResult(80);
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "[camera]");

    // The first parameter is the sharer's id and the second the mode, where 0 ends the share. The
    // camera is still live here, so the share's text takes precedence over it.
    send(WM_USER_SCREEN_SHARE, 3, 1);
    EXPECT_EQ(window_->screenSharerId(), 3u);
    EXPECT_EQ(window_->screenShareMode(), 1);
    EXPECT_TRUE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "[share]");
    send(WM_USER_SCREEN_SHARE, 3, 0);
    EXPECT_EQ(window_->screenSharerId(), 0u);
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    // The line is emptied when the share ends; it does not fall back to the camera's text,
    // although no camera message has come in between.
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "");

    // A live whiteboard takes the document's live bits and gives it its position.
    auto *board = new LiveWbRecord{4, 0x42};
    send(WM_USER_LIVE_WB, 0, LPARAM(board));
    EXPECT_EQ(window_->liveState()[12], 4);
    EXPECT_EQ(window_->liveState()[14], 0x42);
    // The document was at 0 and is now 0x02: position 2 taken over from the whiteboard's 0x42,
    // without the live bit.
    EXPECT_EQ(window_->liveState()[11], 0x02);
    // The record's high byte becomes byte 16, so 0x0001 takes the camera off the air and clears
    // its position as well.
    send(WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{0x0001}));
    EXPECT_EQ(window_->liveState()[16], 0);
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "");

    auto *living = new LivingStateRecord();
    // Byte 0 marks the document live, byte 1 is page 2, byte 3 is file 9, and byte 11, 0x41, is
    // live at position 1. The log line below spells out these same values.
    const LiveState room = {0x01, 2, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0x41, 0, 0, 0, 1, 0};
    living->bytes = room;
    send(WM_USER_LIVING_STATE, 0, LPARAM(living)); // the window frees the record
    EXPECT_EQ(window_->liveState(), room);
    EXPECT_TRUE(newLog().contains("doc(live--1,page--2,pos--1,fileid=9)"));
}

// Showing a text and clearing it behave differently: with no entry for the share the label is left
// alone, but the end of the share empties it whatever it held.
TEST_F(CMainWndLiveTest, WithoutALanguageTableTheStudentsStatusLineKeepsItsTextUntilItIsCleared)
{
    LanguageFile none({});
    join(1, 2);
    enterResult(80);
    DuiLib::CControlUI *label =
        window_->paintManager().FindSubControlByName(control(L"LecstudentFunctionBar"), L"ClassStateLb");
    ASSERT_NE(label, nullptr);
    label->SetText(L"kept");
    send(WM_USER_SCREEN_SHARE, 3, 1);
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "kept") << "no text to show";
    send(WM_USER_SCREEN_SHARE, 3, 0);
    EXPECT_EQ(statusLabel(L"LecstudentFunctionBar"), "");
}

TEST_F(CMainWndLiveTest, AStudentsWindowShowsTheLiveDocumentInTheMainAreaUnlessAShareHoldsIt)
{
    join(1, 2);
    enterResult(80);
    ASSERT_NE(window_->tabWindow(), nullptr);
    const HWND tabs = window_->tabWindow()->GetHWND();
    // GetInterface returns an untyped pointer, so the cast is right only for the class whose name
    // is asked for; a null means the control is not a window container.
    auto *area = static_cast<CWinContainerUI *>(control(L"DocTabWndContainer")->GetInterface(L"WinContainer"));
    ASSERT_NE(area, nullptr);

    send(WM_USER_LIVE_DOC, 0, LPARAM(new LiveDocRecord{1, 9, 0x41}));
    EXPECT_EQ(area->window(), tabs);
    EXPECT_TRUE(::IsWindowVisible(tabs));

    // A screen share has the main area: the next page goes live behind it.
    send(WM_USER_SCREEN_SHARE, 3, 1);
    // This has to hold before the next page is sent; otherwise the check after it could not tell a
    // page kept behind the share from tabs that were never hidden.
    ASSERT_FALSE(::IsWindowVisible(tabs));
    send(WM_USER_LIVE_DOC, 0, LPARAM(new LiveDocRecord{2, 9, 0x41}));
    EXPECT_FALSE(::IsWindowVisible(tabs));
    EXPECT_EQ(window_->liveState()[1], 2) << "the page is kept";
}

TEST_F(CMainWndLiveTest, AStudentsWindowShowsTheLiveWhiteboardInTheMainAreaUnlessAShareOrTheCameraHoldsIt)
{
    // He enters with a document in the room that is not live: nothing is in the main area.
    LiveState live{};
    live[1] = 1;
    live[3] = 9;
    // Position 1 without the live bit: the document is known to the room but must not be shown, so
    // the tabs start hidden and only the whiteboard can bring them up.
    live[11] = 0x01;
    join(1, 2, 0xFFF7, live);
    enterResult(80);
    CTabWnd *tabWindow = window_->tabWindow();
    ASSERT_NE(tabWindow, nullptr);
    const HWND tabs = tabWindow->GetHWND();
    auto *area = static_cast<CWinContainerUI *>(control(L"DocTabWndContainer")->GetInterface(L"WinContainer"));
    ASSERT_NE(area, nullptr);
    ASSERT_FALSE(::IsWindowVisible(tabs));
    const auto whiteboard = [&](std::uint16_t page) { send(WM_USER_LIVE_WB, 0, LPARAM(new LiveWbRecord{page, 0x41})); };
    // The high byte is the camera's live bit and position: 0x42 is beside the area and 0x41 in it,
    // while 0x02 and 0x01 are the same places off the air.
    const auto camera = [&](std::uint16_t record) { send(WM_USER_LIVE_CAMERA, 0, LPARAM(new LiveCameraRecord{record})); };
    // The whiteboard page the tab window shows; 0 for anything else.
    const auto shownBoard = [&]() -> int {
        for (int i = 0; i < tabWindow->tabCount(); ++i) {
            const TabData d = TabData::parse(tabWindow->tabAt(i)->GetUserData().toQString());
            if (tabWindow->tabAt(i)->IsSelected())
                return d.type == QLatin1String("whiteboard") ? d.index : 0;
        }
        return 0;
    };

    whiteboard(3);
    EXPECT_EQ(area->window(), tabs);
    EXPECT_TRUE(::IsWindowVisible(tabs));
    EXPECT_EQ(shownBoard(), 3);

    // Whatever holds the main area keeps it when the next page goes live; once it lets go, the
    // whiteboard is there at that page. The camera beside the area holds nothing.
    struct Holder
    {
        const char *what;
        // release must undo take completely, because the next row starts from the window this one
        // leaves.
        std::function<void()> take, release;
        bool holds;
    };
    const Holder holders[] = {
        {"camera beside", [&] { camera(0x4201); }, [&] { camera(0x0201); }, false},
        {"camera in the area", [&] { camera(0x4101); }, [&] { camera(0x0101); }, true},
        {"screen share", [&] { send(WM_USER_SCREEN_SHARE, 3, 1); }, [&] { send(WM_USER_SCREEN_SHARE, 3, 0); }, true},
    };
    // Page 3 is already showing, and each row moves one page on (4, 5, 6), so a page left over
    // from an earlier row cannot satisfy the check.
    std::uint16_t page = 4;
    for (const Holder &h : holders) {
        SCOPED_TRACE(h.what);
        h.take();
        whiteboard(page);
        EXPECT_EQ(bool(::IsWindowVisible(tabs)), !h.holds);
        EXPECT_EQ(window_->liveState()[12], page);
        h.release();
        EXPECT_EQ(area->window(), tabs);
        EXPECT_TRUE(::IsWindowVisible(tabs));
        // No whiteboard message follows the release, so the page sent while the area was held must
        // have been remembered.
        EXPECT_EQ(shownBoard(), page);
        ++page;
    }
}

TEST_F(CMainWndLiveTest, TheMicrophoneOpensAtEightyWhenNoVolumeIsStored)
{
    // The engine is one shared instance, so its volume is set explicitly instead of relying on
    // what an earlier test left.
    TRTCCloudCore::instance()->setMicVolume(0);
    join(129, 2);
    // This 80 is the media result, not a volume; the check that follows shows the microphone
    // volume still at 0.
    enterResult(80);
    EXPECT_EQ(window_->micVolume(), 0u);
    DuiLib::COptionUI *host = option(L"HostSpeakCheck");
    ASSERT_NE(host, nullptr);
    ASSERT_FALSE(TRTCCloudCore::instance()->micDevices().empty());
    host->Selected(true);
    EXPECT_TRUE(window_->micOn());
    EXPECT_TRUE(called("startLocalAudio"));
    EXPECT_EQ(window_->micVolume(), 80u);
    EXPECT_EQ(TRTCCloudCore::instance()->micVolume(), 80u);
    host->Selected(false);
    EXPECT_FALSE(window_->micOn());
    EXPECT_TRUE(called("stopLocalAudio"));
}

TEST_F(CMainWndLiveTest, SpeakersFollowTheBoxAndASilentStartOpensThemAtEighty)
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    engine->setSpeakerVolume(0);
    join(3, 2);
    auto *speaker = dynamic_cast<DuiLib::COptionUI *>(
        window_->paintManager().FindSubControlByName(control(L"LecTeacherFunctionBar"), L"SpeakerCheck"));
    ASSERT_NE(speaker, nullptr);
    // The second argument keeps the box from notifying, so it is ticked without opening the
    // speakers, and entering the media room is what has to clear it.
    speaker->Selected(true, false);
    enterResult(80);
    EXPECT_FALSE(speaker->IsSelected()) << "no volume: the box is cleared";
    EXPECT_EQ(window_->speakerVolume(), 0u);
    speaker->Selected(true);
    EXPECT_EQ(window_->speakerVolume(), 80u);
    EXPECT_EQ(engine->speakerVolume(), 80u);
    EXPECT_TRUE(called("muteAllRemoteAudio 0"));
    speaker->Selected(false);
    EXPECT_EQ(engine->speakerVolume(), 0u);
    // Switching off silences the engine but leaves the window's own value at 80, so the two
    // volumes differ on purpose from here on.
    EXPECT_EQ(window_->speakerVolume(), 80u) << "kept for the next time";
}
