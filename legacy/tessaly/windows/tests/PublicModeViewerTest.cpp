// The assistant and student windows of a publish-mode room watch the teacher: his stream plays in
// the shared-screen window over the document area (his user id read back from the picture), waits
// for him (not a closed classic teacher's document capture), follows the class state and his
// presence, comes back after a lost link, and its sound follows the speaker box; the room's chat
// and marquee bits show in the chat menu and the marquee box. The version hand-over and the quiz
// and sign-in windows are the classic window's in every publish window too, and going offline as
// a speaker makes a plain student.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CAnswerOptionWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "dialogs/DialogHelpers.h"
#include "media/TRTCCloudCore.h"
#include "media/TRTCLivePlayer.h"

#include "duilib/UICommonControls.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win/Window.h"

#include "MainWndTestSupport.h"

#include <algorithm>
#include <functional>

using namespace tessaly;
using mainwndtest::logText;
using mainwndtest::waitFor;

using mainwndtest::member;

namespace {

// Checks the publish-mode windows by sending them the messages a room would cause and looking at
// the player, the controls and the log. Presenter publishes the teacher's camera in this same
// process, and userShownIn decodes the user id from the picture a viewer renders, so a test can
// tell whose stream is on show. PublicModeViewerTest hands records straight to the window, while
// ViewerRoomTest goes through the scripted server and counts what reached it. Player, journals,
// log and global context are shared by the process, so tests clear them, destroy them or remember
// a starting point between windows.
constexpr std::uint32_t kRoom = 22;
// Has to agree with the user id Presenter enters the room with, since the picture is compared with
// this number.
constexpr std::uint32_t kTeacher = 3001;

// Empty for a null window, for one without a frame yet and for a picture that does not decode, so
// callers can poll it until the id turns up.
QString userShownIn(HWND window)
{
    if (!window)
        return QString();
    // The engine looks the frame up by the window's sdkView, not by the HWND itself.
    const QImage image = mediaengine::Engine::instance().renderedFrame(mediaengine::WindowId(std::uintptr_t(sdkView(window))));
    const mediaengine::PatternInfo info =
        image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

// Compares whole entries, so "setVolume 0" is not found in "setVolume 52428". Where in the journal
// the entry stands does not matter.
bool playerJournalHas(const std::string &entry)
{
    const auto calls = TRTCTEST::playerJournal();
    return std::find(calls.begin(), calls.end(), entry) != calls.end();
}

// The teacher's camera published under his stream id, in this process.
class Presenter
{
public:
    // Enters the room and publishes at once, so the stream exists from construction until the
    // object goes. The room must be the one the viewer joins, because it is part of the stream id.
    explicit Presenter(std::uint32_t room = kRoom)
    {
        // The shared instance, which a classic teacher's window uses for its media too; such a
        // window has to be closed before a Presenter is made.
        m_cloud = getTRTCShareInstance();
        TRTCParams params;
        // Taken from the context, as the viewer builds its address from the same app id.
        params.sdkAppId = CGlobalContext::instance()->trtcAppId();
        params.userId = "3001";
        params.userSig = "sig";
        params.roomId = room;
        params.role = 20;
        m_cloud->enterRoom(params, 1);
        // No window to preview in: the camera runs just to feed the published stream.
        m_cloud->startLocalPreview(nullptr);
        // The id comes from the player's own helper, so both sides agree on it; for room 22 it is
        // the app id followed by _22_3001_main.
        m_cloud->startPublishing(TRTCLivePlayer::streamId(params.sdkAppId, room, kTeacher).c_str(),
                                 TRTCVideoStreamTypeBig);
    }
    // Undoes the constructor's steps in reverse and then destroys the shared instance, so the next
    // user of it starts with a new one.
    ~Presenter()
    {
        m_cloud->stopPublishing();
        m_cloud->stopLocalPreview();
        m_cloud->exitRoom();
        destroyTRTCShareInstance();
    }

private:
    trtc::ITRTCCloud *m_cloud = nullptr;
};

class PublicModeViewerTest : public mainwndtest::AnyWindowFixture
{
protected:
    // The base goes first, so the engine's controls are reset after its clean-up and not
    // underneath it.
    void TearDown() override
    {
        AnyWindowFixture::TearDown();
        mediaengine::Control::reset();
    }
    // A window of a publish-mode room.
    template <typename W>
    W *open(int role)
    {
        // Hides the base's open and calls it, then writes the room into the context. A test that
        // used the base's version would have no room id for the stream and no publish mode.
        W *made = AnyWindowFixture::open<W>(role);
        CGlobalContext *context = CGlobalContext::instance();
        context->roomInfo().roomId = kRoom;
        context->roomInfo().publishMode = 1;
        // Each window starts with an empty word, so the changes a test makes to the chat and
        // marquee bits are counted from zero.
        context->setActFlags(0);
        // Taken after the window is made, so newLog leaves out earlier windows and also what this
        // one logged while it was being created.
        logStart_ = logText().size();
        return made;
    }
    // Null when the control is missing or is not an option, which is why tests assert on it before
    // use.
    DuiLib::COptionUI *option(const wchar_t *name) { return dynamic_cast<DuiLib::COptionUI *>(control(name)); }
    QString newLog() const { return logText().mid(logStart_); }
    // The first join, behind the login window as the start leaves it.
    void join(int role, int roomState)
    {
        window_->openLoginWindow();
        send(WM_USER_JOINROOM_RESULT, 1, mainwndtest::joinReply(role, roomState, 0, 1800));
        // Gives the controls their rectangles; the hover tests read them through GetPos.
        duitest::layout(*window_);
    }
    void listMembers(std::vector<UserInfo> users)
    {
        // The list is moved to the heap and goes with the message; the sender does not delete it.
        send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>(std::move(users))));
    }
    // The message number and the record's joined field say the same thing twice, 805 for coming
    // and 806 for leaving, and are set together here so that they cannot disagree.
    void presence(const UserInfo &user, bool joined)
    {
        auto *record = new PresenceRecord();
        record->joined = joined;
        record->user = user;
        send(WM_USER_PRESENCE, joined ? 805 : 806, LPARAM(record));
    }
    // Sender 0 stands for no particular member and is obeyed. A state given with a sender can be
    // dropped: 4 from sender 20 leaves the class running in the play test below, plain 4 ends it.
    void roomState(std::uint8_t state, std::uint32_t sender = 0, std::uint16_t actFlags = 0)
    {
        auto *record = new RoomStateRecord();
        record->roomState = state;
        record->actFlags = actFlags;
        record->sender = sender;
        send(WM_USER_ROOM_STATE, 0, LPARAM(record));
    }
    // An unchecked cast, valid while a student or assistant window is open. The classic and
    // teacher windows are opened in this fixture too and must not be passed through it.
    PublicModeViewerWnd *viewer() { return static_cast<PublicModeViewerWnd *>(window_.get()); }
    // True when the document area's container holds the live video window and that window is
    // visible. A null video window counts as not hosted, so an empty container does not match it
    // by accident.
    bool hosted()
    {
        auto *container = dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer"));
        return container && viewer()->liveVideoWindow() && container->window() == viewer()->liveVideoWindow()
               && ::IsWindowVisible(viewer()->liveVideoWindow());
    }
    // Polls, because the player reports that it is playing before the first frame has been
    // rendered.
    bool showsTeacher()
    {
        return waitFor([&] { return userShownIn(viewer()->liveVideoWindow()) == QString::number(kTeacher); }, 10000);
    }

    struct Viewer
    {
        const char *name;
        std::function<void()> open;
        int role;
    };
    // The two viewer windows, each opened for its own role.
    std::vector<Viewer> viewers()
    {
        // The lambdas hold this fixture, so the list is for use inside the running test. Each role
        // is given twice, once inside the lambda for the opening and once for the join.
        return {{"student", [this] { open<CStudentPublicModeMainWnd>(1); }, 1},
                {"assistant", [this] { open<CAssistantPublicModeMainWnd>(5); }, 5}};
    }

    int logStart_ = 0;
};

} // namespace

TEST_F(PublicModeViewerTest, EachViewerPlaysTheTeachersStreamOverTheDocumentAreaOnceHeIsListed)
{
    // Made before the first window and destroyed after the last is closed, so the stream is there
    // whenever a player looks for it.
    Presenter teacher;
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.open();
        // State 2 is a running class, so the missing teacher is the one thing that keeps the
        // stream from playing.
        join(v.role, 2);
        EXPECT_TRUE(::IsWindowVisible(window_->GetHWND())) << "the join shows the window";
        EXPECT_EQ(window_->loginWindow(), nullptr);
        EXPECT_FALSE(TRTCLivePlayer::instance()->isPlaying()) << "no teacher listed yet";
        EXPECT_FALSE(newLog().contains("Info : play url")) << newLog().toStdString();
        // The member list brings him; the 3000 ms retry finds him.
        listMembers({member(kTeacher, 3, L"teacher"), member(1001, v.role, L"me")});
        // 6000 ms leaves time for one full retry interval of 3000 ms and the start of the play.
        EXPECT_TRUE(waitFor([] { return TRTCLivePlayer::instance()->isPlaying(); }, 6000));
        // The log line shows the address as built: app id, room 22, user 3001 and the main stream.
        EXPECT_TRUE(newLog().contains(QStringLiteral("Info : play url = %1_22_3001_main")
                                          .arg(CGlobalContext::instance()->trtcAppId())))
            << newLog().toStdString();
        EXPECT_TRUE(hosted());
        EXPECT_TRUE(showsTeacher());
        close();
        // The journals belong to the process, so the next viewer would otherwise start with this
        // one's calls.
        TRTCTEST::clearJournal();
    }
}

TEST_F(PublicModeViewerTest, TheCountDownsEndStopsTheStreamAndCoversEachViewer)
{
    Presenter teacher;
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.open();
        join(v.role, 2);
        listMembers({member(kTeacher, 3, L"teacher"), member(1001, v.role, L"me")});
        ASSERT_TRUE(waitFor([] { return TRTCLivePlayer::instance()->isPlaying(); }, 6000));
        ASSERT_NE(viewer()->liveVideoWindow(), HWND(0));
        // The time left is set to 0 and one timer tick is sent by hand, so the end of the class
        // comes without waiting for the real clock.
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
        send(WM_TIMER, MainWndBase::CountdownTimer, 0);
        EXPECT_TRUE(window_->flags() & MainWndBase::ClassOverFlag);
        EXPECT_TRUE(window_->leaving());
        EXPECT_FALSE(TRTCLivePlayer::instance()->isPlaying());
        // The video window is destroyed and its handle forgotten, not just hidden under the cover.
        EXPECT_EQ(viewer()->liveVideoWindow(), HWND(0));
        EXPECT_TRUE(control(L"CoverClassEnd")->IsVisible());
        EXPECT_TRUE(control(L"classoverTip")->IsVisible());
        const QString log = newLog();
        EXPECT_TRUE(log.contains("Infor : count end!"));
        // Matched letter for letter, with the spelling the log uses.
        EXPECT_TRUE(log.contains("Infor : Iinvalid Room Class Time(0)"));
        close();
        TRTCTEST::clearJournal();
    }
}

TEST_F(PublicModeViewerTest, EachViewersClassStateLabelNamesTheAbsentTeacherOnlyWithALanguageTable)
{
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        for (const bool table : {false, true}) {
            // Without a table text 406 cannot be found, and the label must then keep what it
            // shows. The table is declared ahead of the window's opening and stays until after its
            // close.
            mainwndtest::LanguageFile language(table ? std::map<int, QString>{{406, "[away]"}}
                                                     : std::map<int, QString>{});
            v.open();
            join(v.role, 1);
            DuiLib::CControlUI *label = control(L"ClassStateLb");
            ASSERT_NE(label, nullptr);
            // A marker text, so that a label left alone can be told from one set to an empty text.
            label->SetText(L"kept");
            // A list that holds just the own user is what makes the teacher absent.
            listMembers({member(1001, v.role, L"me")});
            EXPECT_EQ(label->GetText().toQString(), table ? "[away]" : "kept");
            close();
        }
    }
}

TEST_F(PublicModeViewerTest, EachViewerListsAPresentUserAsHisPresenceRecordHasHim)
{
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.open();
        join(v.role, 2);
        // Bob is already listed when his presence records come, so they have to update an entry
        // and not merely add one.
        listMembers({member(20, 1, L"bob"), member(1001, v.role, L"me")});
        // The same role with a new screen name, then a new role: the entry is the record's each time.
        for (const UserInfo &came : {member(20, 1, L"Robert"), member(20, 130, L"Rob")}) {
            presence(came, true);
            // Looked up anew after each record, since a record may replace the entry an older
            // pointer led to.
            const UserInfo *listed = window_->members().find(20);
            ASSERT_NE(listed, nullptr);
            EXPECT_EQ(listed->screenName, came.screenName);
            EXPECT_EQ(listed->role, came.role);
        }
        close();
    }
}

TEST_F(PublicModeViewerTest, EachViewersSharedScreenWindowWaitsWithTheRefreshTextFromTheStart)
{
    const struct { const char *name; std::function<void()> open; } viewers[] = {
        {"student", [&] { open<CStudentPublicModeMainWnd>(1); }},
        {"assistant", [&] { open<CAssistantPublicModeMainWnd>(5); }},
    };
    for (const auto &v : viewers) {
        SCOPED_TRACE(v.name);
        v.open();
        // Neither a join nor a stream is needed: the window and its waiting text are there as soon
        // as the viewer is open.
        ASSERT_NE(viewer()->shareVideoWindow(), nullptr) << "made with the window";
        EXPECT_EQ(viewer()->shareVideoWindow()->loadingText(), QStringLiteral("最大化窗口刷新视频"));
        close();
    }
}

TEST_F(PublicModeViewerTest, AClosedClassicTeachersDocumentCaptureDoesNotCoverTheNextTeachersStream)
{
    // The classic teacher's window captures its document area into the shared media session.
    open<CMainWnd>(3);
    join(3, 2);
    const auto calls = TRTCTEST::journal();
    // A precondition: unless the capture really ran, the viewer's picture below would say nothing
    // about what a closed teacher's window leaves behind.
    ASSERT_NE(std::find(calls.begin(), calls.end(), "startScreenCapture 0 0 1"), calls.end())
        << "the document capture runs";
    // Closed before Presenter takes the shared media instance, so what is tested is the state left
    // in it and not two users at once.
    close();

    Presenter teacher;
    open<CStudentPublicModeMainWnd>(1);
    join(1, 2);
    listMembers({member(kTeacher, 3, L"teacher"), member(1001, 1, L"me")});
    ASSERT_TRUE(waitFor([] { return TRTCLivePlayer::instance()->isPlaying(); }, 6000));
    // isPlaying would be true for either picture; the user id decoded from the frame tells the
    // camera from the captured document.
    EXPECT_TRUE(showsTeacher()) << "his camera, not the closed window's document area";
}

TEST_F(PublicModeViewerTest, TheClassStateTheTeachersPresenceAndALostLinkStartAndStopThePlay)
{
    Presenter teacher;
    open<CStudentPublicModeMainWnd>(1);
    // Listed before the join, the other way round from the first test. The join then finds him and
    // plays without the 3000 ms retry, so the next check does not wait.
    listMembers({member(kTeacher, 3, L"teacher"), member(1001, 1, L"me")});
    join(1, 2);
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    ASSERT_TRUE(player->isPlaying()) << "a running class plays at once when he is listed";
    ASSERT_TRUE(showsTeacher());

    // The same state as two lines further down, but with a sender. It must be dropped and logged,
    // and the stream goes on.
    roomState(4, 20);
    EXPECT_TRUE(player->isPlaying()) << "a student does not end the class";
    EXPECT_TRUE(newLog().contains("Warning : message 2094 from sender 20 dropped"));
    roomState(4);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(hosted());
    EXPECT_TRUE(newLog().contains("info : stop play"));
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    // The teacher is still listed, so the running state alone brings back both the play and the
    // hosted window.
    roomState(2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(hosted());

    // The class stays in state 2 here; his leaving is enough to stop the play and his return to
    // start it.
    presence(member(kTeacher, 3, L"teacher"), false);
    EXPECT_FALSE(player->isPlaying()) << "the teacher left";
    EXPECT_FALSE(hosted());
    presence(member(kTeacher, 3, L"teacher"), true);
    EXPECT_TRUE(player->isPlaying()) << "he is back";

    // Stopped by hand first, since with a player still running the check after the message would
    // pass even if the message did nothing.
    player->stopPlay();
    send(WM_USER_LIVE_PLAY_DISCONNECT, 0, 0);
    EXPECT_TRUE(player->isPlaying()) << "a lost link plays again";
    EXPECT_TRUE(showsTeacher());

    // Maximising refreshes the video: the window is hosted again with its refresh text, and the
    // stream that plays goes on without a new address.
    const int beforeRefresh = logText().size();
    ::SendMessageW(window_->GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(hosted());
    ASSERT_NE(viewer()->shareVideoWindow(), nullptr);
    EXPECT_EQ(viewer()->shareVideoWindow()->loadingText(), QStringLiteral("最大化窗口刷新视频"));
    EXPECT_TRUE(player->isPlaying());
    // A restarted play would log its address again, so no such line after beforeRefresh means the
    // old stream was kept.
    EXPECT_FALSE(logText().mid(beforeRefresh).contains(QStringLiteral("Info : play url")));
}

TEST_F(PublicModeViewerTest, TheSpeakerBoxSilencesTheStreamAndItsVolumeComesBack)
{
    Presenter teacher;
    open<CStudentPublicModeMainWnd>(1);
    listMembers({member(kTeacher, 3, L"teacher")});
    // State 4 keeps the listed teacher from playing, so the box and its slider are first tried
    // without a stream.
    join(1, 4);
    EXPECT_FALSE(TRTCLivePlayer::instance()->isPlaying()) << "no class running";
    DuiLib::COptionUI *speaker = option(L"SpeakerCheck");
    ASSERT_NE(speaker, nullptr);

    // The pointer over the box opens its volume slider; switching the speaker off closes it.
    duitest::layout(*window_);
    const RECT b = speaker->GetPos();
    // The middle of the box, in the window's client coordinates, which is what GetPos gives.
    duitest::hoverAt(window_->GetHWND(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    ASSERT_NE(window_->volumeSlider(), HWND(0));
    // Emptied before each step, so an entry found afterwards was caused by that step.
    TRTCTEST::clearJournal();
    // With its notification, as a user's click would: the volume goes to 0 and the open slider is
    // closed.
    speaker->Selected(false);
    EXPECT_TRUE(playerJournalHas("setVolume 0"));
    EXPECT_EQ(window_->volumeSlider(), HWND(0));
    // The microphone box has no slider in this window.
    DuiLib::COptionUI *mic = option(L"MicCheck");
    ASSERT_NE(mic, nullptr);
    // Ticked without a notification, so the missing slider is not merely due to a box that is off.
    mic->Selected(true, false);
    const RECT m = mic->GetPos();
    duitest::hoverAt(window_->GetHWND(), POINT{(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    EXPECT_EQ(window_->volumeSlider(), HWND(0));
    mic->Selected(false, false);
    // The class starts with the box off: the stream plays silent.
    TRTCTEST::clearJournal();
    roomState(2);
    ASSERT_TRUE(TRTCLivePlayer::instance()->isPlaying());
    ASSERT_FALSE(TRTCTEST::playerJournal().empty());
    // The last entry counts, since it is the volume the stream is left with however many calls the
    // start made.
    EXPECT_EQ(TRTCTEST::playerJournal().back(), "setVolume 0");

    TRTCTEST::clearJournal();
    speaker->Selected(true);
    // The player's scale ends at 65535, and 65535 * 80 / 100 = 52428.
    EXPECT_TRUE(playerJournalHas("setVolume 52428")) << "80 per cent, kept while it was off";
    TRTCTEST::clearJournal();
    send(2044, 1, 50);
    // 65535 * 50 / 100 is 32767.5, cut down to 32767.
    EXPECT_TRUE(playerJournalHas("setVolume 32767"));
    EXPECT_EQ(window_->speakerVolume(), 50u);
    // A value out of range is refused as a whole: 400 leaves 50 in place and is not cut to 100.
    send(2044, 1, 400);
    EXPECT_EQ(window_->speakerVolume(), 50u) << "no volume beyond 100";
    // The slider's mute message with 0 unticks the box, so the box follows the slider as well as
    // the other way round.
    send(2045, 1, 0);
    EXPECT_FALSE(speaker->IsSelected());
}

// The speaker box drops its slider in both viewer windows for whatever role the join gave, the
// slider's left at the box's left and its bottom 28 pixels below the box's top.
TEST_F(PublicModeViewerTest, TheSpeakerBoxHasItsSliderForAnyJoinedRole)
{
    struct Case
    {
        const char *window;
        int role;
    };
    // Each window is tried with its usual role and with a foreign one, so a slider tied to the
    // joined role instead of the window would be noticed.
    for (const Case c : {Case{"student", 1}, Case{"student", 3}, Case{"assistant", 5}, Case{"assistant", 1}}) {
        SCOPED_TRACE(std::string(c.window) + " window, role " + std::to_string(c.role));
        if (std::string(c.window) == "student")
            open<CStudentPublicModeMainWnd>(c.role);
        else
            open<CAssistantPublicModeMainWnd>(c.role);
        join(c.role, 4);
        DuiLib::COptionUI *speaker = option(L"SpeakerCheck");
        ASSERT_NE(speaker, nullptr);
        // Ticked quietly, so the slider that appears comes from the pointer and not from the
        // click.
        speaker->Selected(true, false);
        const RECT b = speaker->GetPos();
        duitest::hoverAt(window_->GetHWND(), POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2});
        const HWND slider = window_->volumeSlider();
        ASSERT_NE(slider, HWND(0));
        // Turned into screen coordinates before comparing, because GetWindowRect reports those. As
        // this is the slider's bottom, the slider reaches upwards from here.
        POINT corner{b.left, b.top + 28};
        ::ClientToScreen(window_->GetHWND(), &corner);
        RECT own{};
        ASSERT_TRUE(::GetWindowRect(slider, &own));
        EXPECT_EQ(own.left, corner.x);
        EXPECT_EQ(own.bottom, corner.y);
    }
}

TEST_F(PublicModeViewerTest, EachViewerMirrorsAndStoresTheRoomsChatAndMarqueeBits)
{
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.open();
        join(v.role, 1);
        auto *chat = dynamic_cast<CTQMenuComboUI *>(control(L"ChatOptionCombo"));
        DuiLib::COptionUI *marquee = option(L"MarqueeCheck");
        ASSERT_TRUE(chat && marquee);
        // Item 1 is the menu's "no chat" and item 0 "chat allowed", so the selection is the
        // reverse of the bit.
        EXPECT_EQ(chat->GetCurSel(), 1) << "the join's word allows no chat";
        EXPECT_FALSE(marquee->IsSelected());
        // Bit 0x0002 is the chat and 0x0008 the marquee. 0x000A has both, so it gives item 0 and a
        // ticked box; 0x0008 has lost the chat bit, so the menu goes to item 1 while the box stays
        // ticked. Each step starts from the word the one before it left, which shows that one bit
        // can change without the other.
        const struct
        {
            const char *what;
            std::uint16_t flags;
            int chatItem;
            bool marqueeOn;
        } steps[] = {
            {"chat and marquee on", 0x000A, 0, true},
            {"chat off, marquee kept", 0x0008, 1, true},
            {"marquee off, chat kept", 0x0000, 1, false},
            {"chat on again", 0x0002, 0, false},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.what);
            // The state stays 1 throughout, so the controls have to follow the bits even when the
            // state itself does not change.
            roomState(1, 0, step.flags);
            EXPECT_EQ(chat->GetCurSel(), step.chatItem);
            EXPECT_EQ(marquee->IsSelected(), step.marqueeOn);
            EXPECT_EQ(CGlobalContext::instance()->actFlags(), step.flags);
            EXPECT_EQ(CGlobalContext::instance()->roomState(), 1u);
        }
        // This is the last step's line, from 0x0000 to 0x0002; the text is matched with the log's
        // own wording.
        EXPECT_TRUE(newLog().contains("Info : change room state : form 1 to  = 1, ACT from 0 to 2")) << newLog().toStdString();
        EXPECT_TRUE(newLog().contains("Infor : old room state(1),room state(1)"));
        close();
    }
}

// A state beyond the room's six is not stored, and the closing line names the state received.
TEST_F(PublicModeViewerTest, EachViewerLogsARoomStateItCannotStoreAsReceived)
{
    for (const Viewer &v : viewers()) {
        SCOPED_TRACE(v.name);
        v.open();
        join(v.role, 1);
        // State and bits are handled apart: 9 is refused and 1 stays, yet the bits that came in
        // the same record are stored.
        roomState(9, 0, 0x0002);
        EXPECT_EQ(CGlobalContext::instance()->roomState(), 1u);
        EXPECT_EQ(CGlobalContext::instance()->actFlags(), 0x0002u);
        EXPECT_TRUE(newLog().contains("Infor : old room state(1),room state(9)")) << newLog().toStdString();
        close();
    }
}

TEST_F(PublicModeViewerTest, EveryPublishWindowOpensTheRoomsQuizAndSigninAndRefusesABadUpdate)
{
    const struct { const char *name; std::function<void()> open; } windows[] = {
        {"teacher", [&] { open<CTeacherPublicModeMainWnd>(3); }},
        {"assistant", [&] { open<CAssistantPublicModeMainWnd>(5); }},
        {"student", [&] { open<CStudentPublicModeMainWnd>(1); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        w.open();
        CGlobalContext *context = CGlobalContext::instance();
        auto *poll = new PollRecord();
        // The quiz record is packed into the poll's id bytes, from which the window has to read it
        // back.
        QuizRecord{kRoom, 77, 0, 12, 0b101}.toBytes(poll->id);
        send(WM_USER_POLL_START, 0, LPARAM(poll));
        // Kept in a local, so that the same window can still be asked about after the stop.
        const HWND answering = context->pollWnd();
        EXPECT_TRUE(answering && ::IsWindow(answering));
        EXPECT_EQ(CAnswerOptionWnd::lastOptionCount(), 8);
        send(WM_USER_POLL_STOP, 0, 0);
        // The window need not be gone when the stop message returns; the pending messages are run
        // before it is checked.
        duitest::settle();
        EXPECT_FALSE(::IsWindow(answering));

        auto *signin = new SigninRecord();
        // The sign-in takes the same path as the quiz: a record packed into id bytes, a window
        // held by the context, and a cancel that closes it.
        SigninIdRecord{kRoom, 99, 1}.toBytes(signin->id);
        send(WM_USER_SIGNIN_START, 0, LPARAM(signin));
        const HWND prompt = context->replySigninWnd();
        EXPECT_TRUE(prompt && ::IsWindow(prompt));
        send(WM_USER_SIGNIN_CANCEL, 0, 0);
        duitest::settle();
        EXPECT_FALSE(::IsWindow(prompt));

        // A bad installer address leaves the client at its login window; odd results only log.
        {
            mainwndtest::LanguageFile none({});
            window_->openLoginWindow();
            // The address has 21 characters and its terminator, so it fits the 32 zeroed ones. The
            // array is passed on with the message and not deleted here.
            auto *text = new char[32]();
            std::strcpy(text, "file:///tmp/setup.exe");
            send(WM_USER_VERSION_RESULT, 1, LPARAM(text));
            // The same result without an address. The single failure line expected below is the
            // total for this message and the one before it.
            send(WM_USER_VERSION_RESULT, 1, 0);
            auto *odd = new char[8]();
            // Result 3 is unknown to the window: it is logged, and the client stays open at its
            // login window.
            send(WM_USER_VERSION_RESULT, 3, LPARAM(odd));
            duitest::settle();
            EXPECT_TRUE(::IsWindow(window_->GetHWND()));
            EXPECT_NE(window_->loginWindow(), nullptr);
            EXPECT_EQ(newLog().count("Star Update Process Failed!"), 1) << newLog().toStdString();
            EXPECT_TRUE(newLog().contains("Error : unknown version result 3"));
        }
        close();
        // The quiz and sign-in handles live in the context, so the next kind of window gets a new
        // one and cannot pass on this one's leftovers.
        CGlobalContext::destroyInstance();
    }
}

TEST_F(PublicModeViewerTest, TheTeachersOwnQuizStartsFromItsButton)
{
    open<CTeacherPublicModeMainWnd>(3);
    CGlobalContext *context = CGlobalContext::instance();
    DuiLib::COptionUI *check = option(L"StartPollCheck");
    ASSERT_NE(check, nullptr);
    check->Selected(true);
    const HWND setUp = context->pollWnd();
    EXPECT_TRUE(setUp && ::IsWindow(setUp)) << "the set-up window";
    // The sponsor is the user who started the quiz; here it has to be the own id, because the
    // button was pressed in this window.
    EXPECT_EQ(context->pollSponsor(), context->userId());
    // An answer without the result window forgets the sponsor (the record is freed).
    send(WM_USER_POLL_ANSWER, 20, LPARAM(new PollRecord()));
    // 0 means that there is no sponsor.
    EXPECT_EQ(context->pollSponsor(), 0u);
    DuiLib::COptionUI *signin = option(L"StartSigninCheck");
    ASSERT_NE(signin, nullptr);
    signin->Selected(true);
    EXPECT_TRUE(::IsWindow(context->replySigninWnd()));
    EXPECT_EQ(context->signinSponsor(), context->userId());
}

TEST_F(PublicModeViewerTest, GoingOfflineTakesAStudentLikeOwnUserBackToAPlainStudent)
{
    // Roles 2 and 131 fall back to 1 when the link goes, while the teacher roles 3 and 128 stay as
    // they are. The last column is the role expected afterwards, and the role-change line is
    // expected in the log exactly where it differs from the first.
    const struct { const char *name; std::function<void(int)> open; int role; int after; } cases[] = {
        {"classic speaker", [&](int role) { open<CMainWnd>(role); }, 2, 1},
        {"classic teacher", [&](int role) { open<CMainWnd>(role); }, 3, 3},
        {"teacher window, own role a speaker", [&](int role) { open<CTeacherPublicModeMainWnd>(role); }, 131, 1},
        {"teacher window, teacher", [&](int role) { open<CTeacherPublicModeMainWnd>(role); }, 128, 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open(c.role);
        join(c.role, 2);
        // The own user has to be in the list, since the role is read back from his entry there.
        listMembers({member(1001, c.role, L"me"), member(20, 1, L"bob")});
        ASSERT_NE(window_->members().find(1001), nullptr);
        send(WM_USER_DISCONNECTED, 0, 0);
        EXPECT_TRUE(window_->flags() & MainWndBase::OfflineFlag);
        // Turned into an int so that a failure prints a number and not a character.
        EXPECT_EQ(int(window_->members().find(1001)->role), c.after);
        EXPECT_EQ(newLog().contains("Infor : OnChangeRole, UserID(1001)"), c.after != c.role) << newLog().toStdString();
        // A second report of the same loss must change nothing more: the line about reconnecting
        // is counted over both.
        send(WM_USER_DISCONNECTED, 0, 0);
        EXPECT_EQ(newLog().count("Error : offline from regserver. Reconnecting..."), 1) << "once while offline";
        close();
        CGlobalContext::destroyInstance();
    }
}

TEST_F(PublicModeViewerTest, ATeachersJoinSetsTheTooltipsOnlyAsEachWindowDoes)
{
    // The tip tells three outcomes apart: "not running" is text 83 set by the window, "old" means
    // the join left the tip alone, and an empty one means it was cleared.
    const struct { const char *name; std::function<void(int)> open; int roomState; const char *tip; } cases[] = {
        {"teacher window, class not running", [&](int role) { open<CTeacherPublicModeMainWnd>(role); }, 1,
         "not running"},
        {"student window, class not running", [&](int role) { open<CStudentPublicModeMainWnd>(role); }, 1, "old"},
        {"student window, class running", [&](int role) { open<CStudentPublicModeMainWnd>(role); }, 2, ""},
        {"assistant window, class running", [&](int role) { open<CAssistantPublicModeMainWnd>(role); }, 2, "old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Role 3 goes into the student and assistant windows too, so any difference in the tips
        // comes from the window and not from the role.
        c.open(3);
        {
            // Text 83 has to be available before the join, because that is when the teacher window
            // looks it up.
            mainwndtest::LanguageFile texts({{83, QStringLiteral("not running")}});
            control(L"InputEdit")->SetToolTip(L"old");
            join(3, c.roomState);
            EXPECT_EQ(control(L"InputEdit")->GetToolTip().toQString(), QString::fromUtf8(c.tip));
        }
        close();
        CGlobalContext::destroyInstance();
    }
}

TEST_F(PublicModeViewerTest, ATeachersJoinBeforeTheClassRunsBringsTheStartClassTipInEachViewer)
{
    // States 1 and 4 are both a class that is not running, one before its start and one after its
    // end; the tip is due in either.
    const struct { const char *name; std::function<void(int)> open; int roomState; } cases[] = {
        {"student window, class waiting", [&](int role) { open<CStudentPublicModeMainWnd>(role); }, 1},
        {"student window, class ended", [&](int role) { open<CStudentPublicModeMainWnd>(role); }, 4},
        {"assistant window, class waiting", [&](int role) { open<CAssistantPublicModeMainWnd>(role); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.open(3);
        join(3, c.roomState);
        // The tip may come some time after the join, so its handle is polled.
        EXPECT_TRUE(waitFor([&] { return window_->startClassTip() != 0; })) << newLog().toStdString();
        close();
        CGlobalContext::destroyInstance();
    }
}

TEST_F(PublicModeViewerTest, ClosingAViewerStopsItsOwnQuizAndClosesTheStreamsWindow)
{
    open<CAssistantPublicModeMainWnd>(5);
    CGlobalContext *context = CGlobalContext::instance();
    DuiLib::COptionUI *check = option(L"StartPollCheck");
    ASSERT_NE(check, nullptr);
    check->Selected(true);
    const HWND setUp = context->pollWnd();
    ASSERT_TRUE(setUp && ::IsWindow(setUp));
    // No join has happened yet: the video window is made together with the viewer. The three
    // handles are copied now because they are checked after the close.
    const HWND video = viewer()->liveVideoWindow();
    ASSERT_TRUE(video);
    const HWND main = window_->GetHWND();
    // Goes through the click notification of the close button, so the window's own closing steps
    // run, which a plain destroy might bypass.
    window_->paintManager().SendNotify(control(L"closebtn"), L"click");
    EXPECT_FALSE(::IsWindow(setUp)) << "the own quiz is stopped before the window goes";
    EXPECT_FALSE(::IsWindow(video));
    // The quiz and video windows must be gone by the time the click returns, but the main window
    // gets up to 3000 ms.
    EXPECT_TRUE(waitFor([&] { return !::IsWindow(main); }, 3000));
    EXPECT_EQ(context->pollWnd(), HWND(0));
}

// The student window started as start-up starts it, against the scripted classroom server: the
// join shows it, and the teacher's arrival in the running class plays his stream.
class ViewerRoomTest : public mainwndtest::CMainWndRoomTest
{
protected:
    // The window is kept in the fixture, so TearDown can close it even when a test stops at a
    // failed assertion.
    bool startStudent(std::uint32_t userId)
    {
        student_ = std::make_unique<CStudentPublicModeMainWnd>();
        // 4 is the role type given on the command line, not the role in the room; that one comes
        // with the server's join reply.
        return startAs(*student_, userId, 4, QStringLiteral("&publishMode=1"));
    }
    void TearDown() override
    {
        // A test may have failed before the window was made, or have closed it already, so both
        // are checked.
        if (student_ && student_->GetHWND())
            student_->Close();
        // Messages left by the close are run while the window object still exists; it is deleted
        // next, and the base is torn down last.
        duitest::settle();
        student_.reset();
        CMainWndRoomTest::TearDown();
        mediaengine::Control::reset();
    }
    std::unique_ptr<CStudentPublicModeMainWnd> student_;
};

// Builds the body of a presence message as hex: a head of 39 bytes, 9 bytes for the user and two
// counted names. With the fixed names that is 39 + 9 + 7 + 10 = 65 bytes, or 130 digits. The names
// are the same for any userId.
QString presencePayload(std::uint32_t roomId, std::uint32_t userId, int role)
{
    // Zero except for the room id in the first four bytes.
    QByteArray bytes(16 + 23, '\0');
    std::memcpy(bytes.data(), &roomId, 4);
    QByteArray user(9, '\0');
    std::memcpy(user.data(), &userId, 4);
    const std::uint16_t serverId = 21;
    // Numbers are copied in the machine's own byte order, low byte first on the platforms this
    // runs on. The id takes bytes 0 to 3, the server id 4 and 5, and the role byte 6.
    std::memcpy(user.data() + 4, &serverId, 2);
    user[6] = char(role);
    user[7] = 1;
    user[8] = 1;
    // Each name is preceded by its length in 16 bits and has no terminator: "S3001" becomes 05 00
    // 53 33 30 30 31.
    for (const QByteArray &name : {QByteArray("S3001"), QByteArray("user3001")}) {
        const std::uint16_t count = std::uint16_t(name.size());
        user.append(reinterpret_cast<const char *>(&count), 2);
        user.append(name);
    }
    return QString::fromLatin1((bytes + user).toHex());
}

TEST_F(ViewerRoomTest, AStartedStudentJoinsAndPlaysTheTeacherWhoComesIntoTheRunningClass)
{
    // The reply is scripted before the client starts, so the join already finds a running class.
    ASSERT_TRUE(server_.control({{"action", "join"}, {"roomState", 2}}).value("ok").toBool());
    ASSERT_TRUE(startStudent(1005));
    ASSERT_TRUE(waitFor([&] { return ::IsWindowVisible(student_->GetHWND()); })) << "the join shows the window";
    EXPECT_FALSE(TRTCLivePlayer::instance()->isPlaying()) << "nobody to watch yet";
    // Room 5001, which is also the one in the payload below, and not kRoom; with another room the
    // stream id would differ and the viewer would find nothing to play.
    Presenter teacher(5001);
    // The server sends his arrival over the connection, so the parsing of the payload is covered
    // as well, unlike in the tests that hand over a finished record.
    ASSERT_TRUE(server_.control({{"action", "send"}, {"user", 1005}, {"type", 805}, {"sender", int(kTeacher)},
                                 {"payload", presencePayload(5001, kTeacher, 3)}})
                    .value("ok")
                    .toBool());
    EXPECT_TRUE(waitFor([] { return TRTCLivePlayer::instance()->isPlaying(); }, 5000));
    EXPECT_TRUE(waitFor([&] {
        return userShownIn(student_->liveVideoWindow()) == QString::number(kTeacher);
    }, 10000)) << logText().right(3000).toStdString();
}

TEST_F(ViewerRoomTest, OnlyTheClassicWindowTellsTheRoomThatTenMinutesAreLeft)
{
    const struct
    {
        const char *name;
        std::uint32_t user;
        int roleType; // of the command line: 2 teacher, 8 assistant
        int role, roomState;
        bool publish, tells;
    } cases[] = {
        {"classic teacher", 1001, 2, 3, 2, false, true},
        {"assistant", 3001, 8, 5, 5, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server_.control({{"action", "join"}, {"role", c.role}, {"roomState", c.roomState}}).value("ok").toBool());
        std::unique_ptr<MainWndBase> window;
        if (c.publish)
            window = std::make_unique<CAssistantPublicModeMainWnd>();
        else
            window = std::make_unique<CMainWnd>();
        ASSERT_TRUE(startAs(*window, c.user, c.roleType, c.publish ? QStringLiteral("&publishMode=1") : QString()));
        // The countdown below is for a joined window; without this wait the messages could
        // overtake the join.
        ASSERT_TRUE(waitFor([&] { return (window->flags() & MainWndBase::JoinedFlag) != 0; }));
        const HWND hwnd = window->GetHWND();
        // The server keeps the messages of the earlier pass, so only the difference counts.
        const int before = sent(831).size();
        ::SendMessageW(hwnd, WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(601)));
        ::SendMessageW(hwnd, WM_TIMER, MainWndBase::CountdownTimer, 0);
        ::SendMessageW(hwnd, WM_TIMER, MainWndBase::CountdownTimer, 0);
        // 601 and two ticks: 600, the ten minutes, and then 599. The second tick shows that the
        // notice is sent once and not again below the mark.
        EXPECT_EQ(window->classTime(), 599u);
        // A member query after the ticks: once the server has it, an 831 before it has come too.
        const int queries = sent(804).size();
        window->protocol().queryMembers();
        ASSERT_TRUE(waitFor([&] { return sent(804).size() > queries; }));
        EXPECT_EQ(sent(831).size() - before, c.tells ? 1 : 0);
        window->Close();
        // Pending messages are run before the object is deleted, and the quit is taken up before
        // the next pass starts another window.
        duitest::settle();
        window.reset();
        mainwndtest::takeQuit();
    }
}

// A room state that changes the chat bit makes the assistant's chat menu send the room record;
// it carries the word received, not the speak bit the window had before.
TEST_F(ViewerRoomTest, TheRecordTheAssistantsChatMenuSendsBackCarriesTheReceivedWord)
{
    // The texts of the two chat menu items, allowed and forbidden.
    mainwndtest::LanguageFile language({{200, QStringLiteral("允许讨论")}, {201, QStringLiteral("禁止讨论")}});
    ASSERT_TRUE(server_.control({{"action", "join"}, {"role", 5}, {"roomState", 2}}).value("ok").toBool());
    auto window = std::make_unique<CAssistantPublicModeMainWnd>();
    ASSERT_TRUE(startAs(*window, 3001, 8, QStringLiteral("&publishMode=1")));
    ASSERT_TRUE(waitFor([&] { return (window->flags() & MainWndBase::JoinedFlag) != 0; }));
    CGlobalContext *context = CGlobalContext::instance();
    ASSERT_EQ(context->userRole(), 5);
    const struct
    {
        // Both bits change at once in each case. A record built from the old speak bit would carry
        // 0x0001 in the first case and 0x0002 in the second, so either mistake shows.
        std::uint16_t before, received;
    } cases[] = {
        {0x0003, 0x0000}, // chat and speaking forbidden together
        {0x0000, 0x0003}, // and allowed together
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.received);
        context->setActFlags(c.before);
        const int before = sent(811).size();
        auto *r = new RoomStateRecord();
        // The current state is repeated, so nothing but the bits can cause the record that is sent
        // back.
        r->roomState = std::uint8_t(context->roomState());
        r->actFlags = c.received;
        ::SendMessageW(window->GetHWND(), WM_USER_ROOM_STATE, 0, LPARAM(r));
        ASSERT_TRUE(waitFor([&] { return sent(811).size() > before; }));
        const QByteArray room = QByteArray::fromHex(sent(811).last().toObject().value("payload").toString().toLatin1());
        // The word is read from bytes 33 and 34, so the record needs at least 35.
        ASSERT_GE(room.size(), 35);
        // Low byte first: 03 00 gives 0x0003. The casts to uint8_t keep a byte above 0x7F from
        // being extended with its sign.
        EXPECT_EQ(std::uint16_t(std::uint8_t(room[33]) | (std::uint8_t(room[34]) << 8)), c.received);
        EXPECT_EQ(context->actFlags(), c.received);
    }
    window->Close();
    duitest::settle();
    window.reset();
    mainwndtest::takeQuit();
}

// The chat menu's handler in reach, on either publish window.
template <typename W>
struct MenuWindow : W
{
    using MainWndBase::onComboItemSelected;
};

TEST_F(ViewerRoomTest, TheChatMenuGoesToTheRoomFromTheAssistantsWindowButNeverFromTheStudents)
{
    mainwndtest::LanguageFile language({{200, QStringLiteral("允许讨论")}, {201, QStringLiteral("禁止讨论")}});
    // The second case has a teacher's role in the student window, so it is the window and not a
    // missing right that keeps the choice from the room.
    const struct
    {
        const char *name;
        std::uint32_t user;
        int roleType, role; // the command line's and the one the join grants
        bool student, sends;
    } cases[] = {
        {"assistant", 3001, 8, 5, false, true},
        {"teacher joined through the student's window", 3002, 4, 3, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server_.control({{"action", "join"}, {"role", c.role}, {"roomState", 2}}).value("ok").toBool());
        std::unique_ptr<MainWndBase> window;
        // The handler is opened up by MenuWindow alone and cannot be called through the base
        // pointer, so each branch stores a call on its own type. The captured pointer is good
        // until window is reset.
        std::function<bool(DuiLib::TNotifyUI &)> choose;
        if (c.student) {
            auto *made = new MenuWindow<CStudentPublicModeMainWnd>;
            window.reset(made);
            choose = [made](DuiLib::TNotifyUI &msg) { return made->onComboItemSelected(msg); };
        } else {
            auto *made = new MenuWindow<CAssistantPublicModeMainWnd>;
            window.reset(made);
            choose = [made](DuiLib::TNotifyUI &msg) { return made->onComboItemSelected(msg); };
        }
        ASSERT_TRUE(startAs(*window, c.user, c.roleType, QStringLiteral("&publishMode=1")));
        ASSERT_TRUE(waitFor([&] { return (window->flags() & MainWndBase::JoinedFlag) != 0; }));
        CGlobalContext *context = CGlobalContext::instance();
        // The granted role is checked first; with a plain student's role the second case would not
        // show what it is meant to.
        ASSERT_EQ(context->userRole(), c.role);
        DuiLib::CControlUI *combo = window->paintManager().FindControl(L"ChatOptionCombo");
        ASSERT_NE(combo, nullptr);
        const int before = sent(811).size();
        // Starts with chat allowed, so both choices change the word: item 1 takes 0x2 to 0x0 and
        // item 0 brings it back.
        context->setActFlags(0x2);
        for (const auto &[item, flags] : {std::pair{1, 0x0u}, std::pair{0, 0x2u}}) { // NoChat, AllowChat
            // A hand-made selection notice: the handler gets the sender, the type and the item's
            // index, without the menu being opened.
            DuiLib::TNotifyUI msg;
            msg.sType = L"itemselect";
            msg.pSender = combo;
            msg.wParam = WPARAM(item);
            EXPECT_TRUE(choose(msg));
            EXPECT_EQ(context->actFlags(), flags) << "the window's own word changes either way";
        }
        // A member query after the choices: once the server has it, a room state before it has come too.
        const int queries = sent(804).size();
        window->protocol().queryMembers();
        ASSERT_TRUE(waitFor([&] { return sent(804).size() > queries; }));
        // Two choices, two records from the assistant, and none from the student window although
        // its own word changed both times.
        EXPECT_EQ(sent(811).size() - before, c.sends ? 2 : 0);
        window->Close();
        duitest::settle();
        window.reset();
        mainwndtest::takeQuit();
    }
}
