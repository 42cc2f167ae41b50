// The classic window against the scripted classroom server: the count-down's end as the class
// hears it, the member menu's floor and presenter, the stage kept to who is present, role
// changes seen in a presence, the counts the quiz and sign-in take, the notice of the minutes
// left, a teacher's microphone after a lost link, and the stored options after a restart.
#include "MainWndTestSupport.h"

#include "controls/CTQHintOptionUI.h"
#include "controls/CTQRoomListElementUI.h"
#include "controls/CTQRoomListUI.h"
#include "media/TRTCCloudCore.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "store/CSqliteMgr.h"
#include "windows/CStudentPublicModeMainWnd.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>

using namespace tessaly;
using namespace mainwndtest;

namespace {

// Fixture for what happens around the end of a class. Its helpers work from two sides: some hand
// the window the messages that the link or a timer would bring, others read back what the server
// recorded from this client or what the window now holds.
class CMainWndClassEndTest : public CMainWndStageTest
{
protected:
    // SendMessage returns only when the window has handled the message, so window flags and
    // controls can be checked on the next line. What the client sends out in answer may reach the
    // server later, which is why checks for it use waitFor.
    LRESULT send(UINT id, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(window_->GetHWND(), id, wParam, lParam); }
    // The payload of the last message of that type this client sent, empty without one.
    QString lastSent(int type)
    {
        // Payloads are recorded as hex text, two digits a byte: the bytes 01 42 read back as
        // "0142". Only the newest record counts, so a check for "off" cannot be met by an earlier
        // message.
        const QJsonArray all = sent(type);
        return all.isEmpty() ? QString() : all.last().toObject().value("payload").toString();
    }
    // The room record's activity word in the last 811 this client sent, -1 without one.
    int lastActivityFlags()
    {
        // The word lies in bytes 33 and 34, low byte first: 04 01 gives 0x0104. The casts to an
        // unsigned byte keep values from 0x80 up from being sign-extended, so a real word is never
        // negative and -1 can stand for "no record".
        const QByteArray room = QByteArray::fromHex(lastSent(811).toLatin1());
        return room.size() < 35 ? -1 : int(std::uint8_t(room[33]) | std::uint8_t(room[34]) << 8);
    }
    // Plays an arrival (kind 805) or a departure (806) of the user into the window without the
    // server taking part.
    void presence(WPARAM kind, const UserInfo &user)
    {
        auto *record = new PresenceRecord();
        record->user = user;
        const std::uint32_t room = CGlobalContext::instance()->roomId();
        // The room block begins with the room's id in the machine's byte order, so the record
        // names the room this client is in.
        std::memcpy(record->roomBlock.data(), &room, sizeof room);
        send(WM_USER_PRESENCE, kind, LPARAM(record));
    }
    // Gives -1 for a user who is not in the member list, which no expected role equals, so a
    // missing member fails the check instead of crashing the test.
    int memberRole(std::uint32_t userId) const
    {
        const UserInfo *u = window_->members().find(userId);
        return u ? u->role : -1;
    }
    bool onStage(std::uint32_t userId) const { return window_->speakers().contains(userId); }
    CTQRoomListUI *roomList() { return find<CTQRoomListUI>(L"RoomList"); }
    // Looks the row up afresh by user id. The pointer is good only until the list rebuilds its
    // rows, so call this again after a change of role or membership.
    CTQRoomListElementUI *rowOf(std::uint32_t userId)
    {
        CTQRoomListUI *list = roomList();
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->rowAt(i) && list->rowAt(i)->user() && list->rowAt(i)->user()->userId == userId)
                return list->rowAt(i);
        return nullptr;
    }
    // The count-down ends at its next tick.
    void endTheCountDown()
    {
        // Zero seconds are left after the first message. The timer message is then sent by hand,
        // so the end comes within this call and no test has to wait for a real tick.
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(0)));
        send(WM_TIMER, CMainWnd::CountdownTimer, 0);
    }
};

} // namespace

TEST_F(CMainWndClassEndTest, TheCountDownsEndTellsTheClassTheTeachersShareCameraAndMediaFileAreOff)
{
    // The arguments are the user's id, his role, the room's state and the number of invented
    // members, who get the ids from Invented on. Here a teacher (3) enters a running class (2)
    // with one member.
    join(1001, 3, 2, 1);
    // Sets the bit that the class end has to take away. Without it, the later check that 0x0004 is
    // gone from the room record could pass with nothing done.
    CGlobalContext::instance()->setActFlags(CGlobalContext::instance()->actFlags() | 0x0004);
    // A window of the desktop shared, a media file and the camera beside the documents on the air.
    answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    // Ticking the box opens the share picker, so its answer has to be arranged beforehand. The
    // filter turns down the entries with the display prefix, which leaves a window to be shared.
    find<DuiLib::COptionUI>(L"ScreenShareCheck")->Selected(true);
    ASSERT_TRUE(waitFor([&] { return lastSent(823) == QLatin1String("01"); })) << newLog().toStdString();
    // Kind 5 carries its on value in the lParam itself and goes out as message 839. Kind 3 carries
    // two bytes on the heap and goes out as 822 with the same bytes, so {1, 0x42} is awaited as
    // "0142".
    send(2030, 5, 1);
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x42}));
    ASSERT_TRUE(waitFor([&] { return lastSent(839) == QLatin1String("01") && lastSent(822) == QLatin1String("0142"); }));
    // Emptied here so that an exitRoom found below can only come from the class end.
    TRTCTEST::clearJournal();

    endTheCountDown();
    EXPECT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_TRUE(newLog().contains("Infor : close share screen, when count  end!")) << newLog().toStdString();
    // Told before the link went down: share, camera and media file are off, and the room has no
    // media room of its teacher any more.
    EXPECT_TRUE(waitFor([&] {
        // The camera's message keeps its first byte and loses only bit 0x40 of the second: 0x42
        // becomes 0x02, hence "0102" and not "0002".
        return lastSent(823) == QLatin1String("00") && lastSent(822) == QLatin1String("0102")
               && lastSent(839) == QLatin1String("00") && lastActivityFlags() >= 0 && !(lastActivityFlags() & 0x0004);
    })) << lastSent(823).toStdString() << " " << lastSent(822).toStdString() << " " << lastSent(839).toStdString() << " "
        << lastActivityFlags();
    // The search with rfind at position 0 matches only at the start of an entry, so a call is
    // found by its name whatever text follows it.
    const std::vector<std::string> calls = TRTCTEST::journal();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string &c) { return c.rfind("exitRoom", 0) == 0; }))
        << "the media room is left";
    EXPECT_FALSE(window_->flags() & CMainWnd::InMediaRoom);
    EXPECT_TRUE(find<DuiLib::CControlUI>(L"CoverClassEnd")->IsVisible());
}

TEST_F(CMainWndClassEndTest, ATeacherLoggedInElsewhereTakesHisShareOffTheAir)
{
    join(1001, 3, 2, 1);
    answerSharePicker([](const QString &name) { return !name.startsWith(QStringLiteral("显示器-")); });
    find<DuiLib::COptionUI>(L"ScreenShareCheck")->Selected(true);
    ASSERT_TRUE(waitFor([&] { return lastSent(823) == QLatin1String("01"); })) << newLog().toStdString();
    bool boxed = false;
    // Must be armed before the message is sent: the login notice is a modal box, and the send does
    // not return until that box has closed.
    closeNextModal(boxed);
    send(WM_USER_SAME_NAME_LOGIN, 0, 0);
    EXPECT_TRUE(boxed);
    EXPECT_FALSE(window_->liveState()[0] & 0x04);
    EXPECT_EQ(window_->shareVideoWindow(), nullptr);
    EXPECT_TRUE(waitFor([&] { return lastSent(823) == QLatin1String("00"); })) << lastSent(823).toStdString();
}

TEST_F(CMainWndClassEndTest, TheStartClassTipShowsUnderTheClassBoxAndGoesWithTheClass)
{
    // Room state 1 is a class not yet begun, unlike the 2 of the other tests, so the teacher still
    // has a class to start and the tip has a reason to show.
    join(1001, 3, 1, 1);
    HWND tip = 0;
    ASSERT_TRUE(waitFor([&] { return (tip = window_->startClassTip()) != 0; })) << newLog().toStdString();
    DuiLib::CControlUI *box = find<DuiLib::CControlUI>(L"ClassStateCheck");
    // The control's position is relative to the window's client area, while GetWindowRect answers
    // in screen coordinates. A box with left 10 and bottom 50, in a client area starting at (300,
    // 200), puts the tip at (310, 250).
    POINT corner{box->GetPos().left, box->GetPos().bottom};
    ::ClientToScreen(window_->GetHWND(), &corner);
    RECT at{};
    ::GetWindowRect(tip, &at);
    EXPECT_EQ(at.left, corner.x) << "by the window, not at the screen's corner";
    EXPECT_EQ(at.top, corner.y);
    endTheCountDown();
    EXPECT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_EQ(window_->startClassTip(), HWND(0));
    // The local variable still holds the old handle, so this proves that the tip was destroyed and
    // not merely forgotten by the main window.
    EXPECT_FALSE(::IsWindow(tip));
}

TEST_F(CMainWndClassEndTest, ATeacherWhoClosesHisWindowTakesHisCameraOffTheAir)
{
    join(1001, 3, 2, 1);
    send(2030, 3, LPARAM(new std::uint8_t[2]{1, 0x41}));
    ASSERT_TRUE(waitFor([&] { return lastSent(822) == QLatin1String("0141"); }));
    window_->Close();
    // As at the class end, only bit 0x40 goes: 0x41 becomes 0x01. The check reads the server's
    // record, since the window itself is closed by now.
    EXPECT_TRUE(waitFor([&] { return lastSent(822) == QLatin1String("0101"); })) << lastSent(822).toStdString();
}

TEST_F(CMainWndClassEndTest, AStudentsClassEndTellsTheClassNothing)
{
    join(1002, 1, 2, 1);
    // Counted after the join, so that a room record sent while entering is not blamed on the class
    // end.
    const int rooms = sent(811).size();
    endTheCountDown();
    EXPECT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_EQ(sent(811).size(), rooms);
    EXPECT_TRUE(sent(822).isEmpty());
    EXPECT_TRUE(sent(823).isEmpty());
    EXPECT_TRUE(sent(839).isEmpty());
}

TEST_F(CMainWndClassEndTest, TheClassEndLeavesNoTimerThatSendsOnTheStoppedLink)
{
    join(1001, 3, 2, 1);
    const HWND hwnd = window_->GetHWND();
    // A relink and a rejoin pending when the class ends.
    ::SetTimer(hwnd, CMainWnd::RelinkTimer, 5000, nullptr);
    ::SetTimer(hwnd, CMainWnd::RejoinTimer, 100, nullptr);
    endTheCountDown();
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    // KillTimer succeeds only for a timer that exists, so a false result shows that the class end
    // had already stopped it. A new timer whose handler sends to the server belongs in this list.
    for (UINT_PTR id : {CMainWnd::RelinkTimer, CMainWnd::RejoinTimer, CMainWnd::MemberQueryTimer,
                        CMainWnd::NotationQueryTimer, CMainWnd::FileQueryTimer, CMainWnd::KeepAliveTimer,
                        CMainWnd::SignUpTimer})
        EXPECT_FALSE(::KillTimer(hwnd, id)) << id;
}

// Replies the receive thread posted before the class end reach the window after it.
TEST_F(CMainWndClassEndTest, RepliesQueuedBeforeTheClassEndLeaveTheEmptiedMemberListEmpty)
{
    join(1001, 3, 2, 2);
    // A copy, taken while the member is still listed: the class end empties the list, and a
    // pointer into it would not outlast that.
    const UserInfo listed = *window_->members().find(Invented + 0);
    endTheCountDown();
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    ASSERT_EQ(roomList()->GetCount(), 0);
    const struct
    {
        const char *what;
        std::function<void()> arrive;
    } cases[] = {
        {"member list", [&] { send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Invented + 5, 1, L"late")})); }},
        {"arrival", [&] { presence(805, member(Invented + 6, 1, L"later")); }},
        {"departure", [&] { presence(806, listed); }},
        {"chat sender", [&] {
             auto *chat = new ChatRecord();
             chat->kind = 1;
             chat->sender = member(Invented + 7, 1, L"talker");
             chat->text = L"bye";
             send(WM_USER_CHAT_MESSAGE, 0, LPARAM(chat));
         }},
    };
    // The cases run on one window in turn, and the count must be 0 after each, so the name printed
    // with a failure is the first message that put a row back.
    for (const auto &c : cases) {
        c.arrive();
        EXPECT_EQ(roomList()->GetCount(), 0) << c.what;
    }
}

TEST_F(CMainWndClassEndTest, AClassEndedByALoginElsewhereStopsTheCountDown)
{
    join(1001, 3, 2, 1);
    const HWND hwnd = window_->GetHWND();
    // Asked while the box holds the window, before it closes.
    bool counting = true;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *w) {
        // KillTimer doubles as the question whether the count-down still runs. The flag starts as
        // true, so the test also fails if the box never opens and nobody asks.
        counting = ::KillTimer(hwnd, CMainWnd::CountdownTimer);
        if (auto *box = dynamic_cast<DuiLib::WindowImplBase *>(w))
            duitest::click(w->GetHWND(), box->paintManager(), QStringLiteral("closebtn"));
    });
    send(WM_USER_SAME_NAME_LOGIN, 0, 0);
    ASSERT_TRUE(window_->flags() & CMainWnd::ClassOverFlag);
    EXPECT_FALSE(counting) << "the count-down goes on over the class-end cover";
}

TEST_F(CMainWndClassEndTest, AChatTextTheServerTakesRaisesNoOfflineNotice)
{
    join(1001, 3, 2, 1);
    auto *input = find<DuiLib::CRichEditUI>(L"InputEdit");
    ASSERT_NE(input, nullptr);
    input->SetText(L"hello class");
    duitest::click(window_->GetHWND(), window_->paintManager(), QStringLiteral("SendTextBtn"));
    ASSERT_TRUE(waitFor([&] { return !sent(808).isEmpty(); })) << newLog().toStdString();
    const QString output = find<DuiLib::CRichEditUI>(L"OutputEdit")->editor()->toPlainText();
    EXPECT_TRUE(output.contains("hello class"));
    // The notice is looked for in the installed language, with the English words as a substitute
    // when text 42 is missing. An empty search text would be found in any output and fail the test
    // for no reason.
    const CString offline = CGlobalContext::instance()->languageTable().text(42);
    EXPECT_FALSE(output.contains(offline.IsEmpty() ? QStringLiteral("You are offline") : offline.toQString()))
        << output.toStdString();
    EXPECT_FALSE(newLog().contains("Error : chat message not sent"));
}

TEST_F(CMainWndClassEndTest, TheMemberMenuGivesTheFloorAndMakesAPresenter)
{
    join(1001, 3, 2, 2);
    // The member page in view, as where the menu is opened.
    find<DuiLib::COptionUI>(L"AttendanceOp")->Selected(true);
    CTQRoomListElementUI *row = rowOf(Invented + 0);
    ASSERT_NE(row, nullptr);
    window_->paintManager().SendNotify(row, L"speak", 0, LPARAM(row), false);
    // The whole list of roles sent for this member is compared, so a second or a different role
    // change fails the check as well.
    ASSERT_TRUE(waitFor([&] { return sentRoles(Invented + 0) == std::vector<int>{131}; }));
    EXPECT_TRUE(onStage(Invented + 0));
    // A row the list no longer holds is not touched. The giving of the floor rebuilt the rows, so
    // the old row is gone: the list itself names the sender.
    window_->paintManager().SendNotify(roomList(), L"speak", 0, LPARAM(0x10), false);
    // The value 0x10 is the address of no row and must not be read through. The log line shows
    // that the pointer was compared with the listed rows before any use.
    EXPECT_TRUE(newLog().contains("floor for a member row no longer listed"));

    // The member made presenter: the listed teacher (here the own user) goes back among the class.
    auto *presenter = new UserInfo(*window_->members().find(Invented + 1));
    // The new role is set in a heap copy, so the entry in the window's member list is not altered
    // by the test itself.
    presenter->role = 3;
    window_->paintManager().SendNotify(roomList(), L"changepresenter", 0, LPARAM(presenter), false);
    UserInfo teacher;
    // Read before the wait below: once the server's answers are handled, the list may name the new
    // presenter as teacher, and the old one could no longer be found this way.
    ASSERT_TRUE(roomList()->findTeacher(teacher));
    ASSERT_TRUE(waitFor([&] { return sentRoles(Invented + 1) == std::vector<int>{3}; }));
    // The role given back depends on the old one: a pinned teacher becomes 129, another becomes 1.
    EXPECT_EQ(sentRoles(teacher.userId), std::vector<int>{isPinnedRole(teacher.role) ? 129 : 1});
    EXPECT_EQ(roomList()->GetCurSel(), -1);
}

TEST_F(CMainWndClassEndTest, ASpeakerWhoLeavesLeavesTheStageAndAPresenceWithANewRoleChangesIt)
{
    join(1001, 3, 2, 2);
    roleChange(Invented + 0, 131);
    roleChange(Invented + 0, 2);
    ASSERT_TRUE(waitFor([&] { return onStage(Invented + 0); }));
    UserInfo speaker = *window_->members().find(Invented + 0);
    presence(806, speaker);
    EXPECT_FALSE(onStage(Invented + 0));
    EXPECT_TRUE(window_->speakers().empty());
    EXPECT_TRUE(find<DuiLib::CControlUI>(L"MaxSpeakerNumCombo")->IsEnabled());

    // Present again with another role: the role change follows it.
    UserInfo asking = *window_->members().find(Invented + 1);
    // The member is already listed, so this arrival brings no new person, only role 130. The log
    // line below shows that it went through the same handling as a role change.
    asking.role = 130;
    presence(805, asking);
    EXPECT_EQ(memberRole(Invented + 1), 130);
    EXPECT_TRUE(newLog().contains(QStringLiteral("Infor : OnChangeRole, UserID(%1)").arg(Invented + 1)));
}

TEST_F(CMainWndClassEndTest, TheMemberListsCountsGoToTheQuizAndSignInAndTheSpeakersToTheTabsHint)
{
    join(1001, 3, 2, 2);
    CGlobalContext *context = CGlobalContext::instance();
    // The teacher is in the room too but is not counted: with two invented members, both sign-in
    // counts and the quiz count are 2, not 3.
    ASSERT_TRUE(waitFor([&] { return context->signinCount() == 2 && context->signinCount2() == 2; }))
        << context->signinCount() << " " << context->signinCount2();
    EXPECT_EQ(context->pollCount(), 2u);

    LanguageFile language({{48, QStringLiteral("申请发言")}});
    auto *tab = find<CTQHintOptionUI>(L"AttendanceOp");
    ASSERT_NE(tab, nullptr);
    // Role 130 is a request for the floor. One such member lights the tab's dot and makes the hint
    // text 48 followed by the number in brackets; back at role 1, dot and hint both go.
    roleChange(Invented + 0, 130, Invented + 0);
    ASSERT_TRUE(waitFor([&] { return tab->IsShowDot(); }));
    EXPECT_EQ(tab->GetToolTip(), DuiLib::CDuiString(L"申请发言(1)"));
    roleChange(Invented + 0, 1);
    ASSERT_TRUE(waitFor([&] { return !tab->IsShowDot(); }));
    EXPECT_TRUE(tab->GetToolTip().IsEmpty());
}

TEST_F(CMainWndClassEndTest, APinnedTeacherIsToldTheMinutesLeftRoundedToTheNearest)
{
    join(1001, 128, 2, 1);
    LanguageFile language({{354, QStringLiteral("还剩##分钟")}});
    const struct
    {
        std::uint32_t seconds;
        const char *line;
    } cases[] = {{90, "还剩1分钟"}, {91, "还剩2分钟"}};
    // The exact half goes down: 90 seconds are 1.5 minutes and are told as 1, while 91 are told as
    // 2. The number takes the place of ## in text 354. The two lines differ, so the second cannot
    // be satisfied by the first one's log entry.
    for (const auto &c : cases) {
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(c.seconds)));
        EXPECT_TRUE(waitFor([&] { return newLog().contains(QStringLiteral("Infor : class time notice: ") + c.line); }))
            << c.seconds;
    }
}

TEST_F(CMainWndClassEndTest, AnAbsentTeacherIsNamedOnTheStudentsStateLine)
{
    // A student as the launcher starts one (role type 4).
    script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
    ASSERT_TRUE(start(1002, 4));
    ASSERT_TRUE(waitFor([&] { return window_->flags() & CMainWnd::MediaResultSeen; }));
    const CString absent = CGlobalContext::instance()->languageTable().text(406);
    ASSERT_FALSE(absent.IsEmpty()) << "the installed language names the absent teacher";
    DuiLib::CControlUI *bar = find<DuiLib::CControlUI>(L"LecstudentFunctionBar");
    ASSERT_NE(bar, nullptr);
    // Searched within the student's bar, because a search by name through the whole window could
    // return a line of the same name in another bar.
    DuiLib::CControlUI *line = window_->paintManager().FindSubControlByName(bar, L"ClassStateLb");
    ASSERT_NE(line, nullptr);
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Invented + 5, 1, L"another")}));
    EXPECT_EQ(CString(line->GetText()), absent) << "nobody teaches in the member list";
    // The line has to follow single arrivals and departures as well as whole lists: a user with
    // role 3 empties it, and his leaving brings the text back.
    presence(805, member(2001, 3, L"teacher"));
    EXPECT_TRUE(line->GetText().IsEmpty());
    presence(806, member(2001, 3, L"teacher"));
    EXPECT_EQ(CString(line->GetText()), absent);
}

TEST_F(CMainWndClassEndTest, TheRoomsClassEndEmptiesTheStudentsOwnStateLine)
{
    script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
    ASSERT_TRUE(start(1002, 4));
    ASSERT_TRUE(waitFor([&] { return window_->flags() & CMainWnd::MediaResultSeen; }));
    DuiLib::CControlUI *line =
        window_->paintManager().FindSubControlByName(find<DuiLib::CControlUI>(L"LecstudentFunctionBar"), L"ClassStateLb");
    ASSERT_NE(line, nullptr);
    send(WM_USER_MEMBER_LIST, 1, LPARAM(new std::vector<UserInfo>{member(Invented + 5, 1, L"another")}));
    // The line must hold text first, or finding it empty at the end would prove nothing.
    ASSERT_FALSE(line->GetText().IsEmpty()) << "nobody teaches in the member list";
    auto *ended = new RoomStateRecord(); // the window frees it
    ended->roomState = 4;
    // The activity word is passed on as it stands, so the state 4 is the only thing this record
    // changes.
    ended->actFlags = std::uint16_t(CGlobalContext::instance()->actFlags());
    send(WM_USER_ROOM_STATE, 0, LPARAM(ended));
    EXPECT_TRUE(line->GetText().IsEmpty()) << "the line of the student's own bar";
}

TEST_F(CMainWndClassEndTest, ATeacherBackAfterALostLinkHasHisMicrophoneAgain)
{
    join(1001, 3, 2, 1);
    DuiLib::CControlUI *bar = find<DuiLib::CControlUI>(L"LecTeacherFunctionBar");
    auto *mic = dynamic_cast<DuiLib::COptionUI *>(window_->paintManager().FindSubControlByName(bar, L"MicCheck"));
    ASSERT_NE(mic, nullptr);
    // The second argument keeps the tick from raising a notification, so the box's handler does
    // not run. With the journal cleared next, a startLocalAudio found later comes from the
    // reconnection.
    mic->Selected(true, false);
    TRTCTEST::clearJournal();
    script({{"action", "drop"}, {"user", 1001}});
    // The window finds its way back by itself after the server drops the link, so this wait gets a
    // longer limit of its own.
    ASSERT_TRUE(waitFor([&] { return newLog().contains("Infor : Reconnection reg_server successfully!"); }, 30000))
        << newLog().toStdString();
    EXPECT_TRUE(newLog().contains("CMainWnd opens the microphone again"));
    const std::vector<std::string> calls = TRTCTEST::journal();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string &c) { return c.rfind("startLocalAudio", 0) == 0; }));
    EXPECT_TRUE(window_->micOn());
}

TEST_F(CMainWndClassEndTest, TheOptionsTheSettingsStoredComeBackAtTheNextStart)
{
    join(1002, 1, 2, 1);
    OptionInfo options = CGlobalContext::instance()->options();
    options.recordpath = L"/tmp/records-kept";
    options.capturepath = L"/tmp/captures-kept";
    options.nframerate = 6;
    options.content_option = 1;
    ASSERT_TRUE(CSqliteMgr::instance()->SaveOptionInfo(options));
    closeWindow(window_);
    // Puts the defaults back in memory, so that the values found after the second join can only
    // have come from the store.
    CGlobalContext::instance()->setOptions(OptionInfo());

    join(1002, 1, 2, 1);
    const OptionInfo &back = CGlobalContext::instance()->options();
    EXPECT_EQ(back.recordpath, CString(L"/tmp/records-kept"));
    EXPECT_EQ(back.capturepath, CString(L"/tmp/captures-kept"));
    EXPECT_EQ(back.nframerate, 6);
    EXPECT_EQ(back.content_option, 1);
    // The store outlives the test in one process: a later test must not start with these options.
    EXPECT_TRUE(CSqliteMgr::instance()->SaveOptionInfo(OptionInfo()));
}

// A student of a publish-mode class keeps them too: his window reads them back at its join.
TEST_F(CMainWndClassEndTest, AStudentsWindowOfAPublishClassReadsTheStoredOptionsBack)
{
    // The first run stores the paths and the second expects them. Each run has a new window and
    // starts from default options, so nothing is carried over in memory.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        script({{"action", "join"}, {"role", 1}, {"roomState", 2}});
        auto student = std::make_unique<CStudentPublicModeMainWnd>();
        CGlobalContext::instance()->setOptions(OptionInfo());
        ASSERT_TRUE(startAs(*student, 1003, 4, QStringLiteral("&publishMode=1")));
        // The options are read at the join, so neither run may touch or check them before this
        // flag is set.
        ASSERT_TRUE(waitFor([&] { return student->flags() & MainWndBase::JoinedFlag; }));
        if (run == 0) {
            OptionInfo options = CGlobalContext::instance()->options();
            options.recordpath = L"/tmp/student-records";
            options.capturepath = L"/tmp/student-captures";
            ASSERT_TRUE(CSqliteMgr::instance()->SaveOptionInfo(options));
        } else {
            EXPECT_EQ(CGlobalContext::instance()->options().recordpath, CString(L"/tmp/student-records"));
            EXPECT_EQ(CGlobalContext::instance()->options().capturepath, CString(L"/tmp/student-captures"));
        }
        closeWindow(student);
    }
}
