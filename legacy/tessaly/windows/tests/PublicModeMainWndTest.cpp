// The publish-mode windows offscreen on their skins: every record posted per id is freed in each
// of them, the teacher's toggles follow their messages, the reward answer is kept per teacher,
// the first join of each main window applies the own chat ban and the live state as that window
// takes it, and the teacher joins the room, enters the media room and begins a running class
// again.
#include "windows/CAssistantPublicModeMainWnd.h"
#include "windows/CMainWnd.h"
#include "windows/CStudentPublicModeMainWnd.h"
#include "windows/CTeacherPublicModeMainWnd.h"
#include "windows/LiveState.h"
#include "windows/RewardAuthentication.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CTQCheckMessageBox.h"
#include "docs/CDocFileManager.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/testing/SkinHarness.h"
#include "media/TRTCCloudCore.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win/WinUser.h"

#include "LegacyClassroomServer.h"
#include "LegacyWebServer.h"
#include "RecordWatch.h"
#include "MainWndTestSupport.h"

#include "ChildTestRun.h"

#include <QFile>
#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace tessaly;
using mainwndtest::logText;
using mainwndtest::waitFor;

namespace {

// A publish window of one kind, created offscreen on its skin for a user of `role`.
class PublicModeMainWndTest : public mainwndtest::AnyWindowFixture
{
protected:
    // Removes member `userId` over the web (a kick-out confirmed with its box ticked) and waits
    // until `web` has the removal. The window's web requests go out one after another, so once
    // this one is in, every request the window queued before it is in too.
    void removeOverTheWeb(qortest::LegacyWebServer &web, std::uint32_t userId)
    {
        // The trailing "&" ends the number, so looking for user 7 does not match a request that
        // says userId=77&.
        const QByteArray target = "userId=" + QByteArray::number(userId) + "&";
        // Counts afresh from the server's request list at each call, so the same lambda gives the
        // starting number and then serves as the polled condition.
        const auto count = [&] {
            const QList<qortest::TestHttpServer::Request> removals = web.requestsTo("/liveCourse.do");
            return std::count_if(removals.begin(), removals.end(),
                                 [&](const qortest::TestHttpServer::Request &r) { return r.target.contains(target); });
        };
        // Taken before the message goes out: an earlier removal of the same user is part of the
        // starting number and cannot end the wait too soon.
        const auto before = count();
        const auto arrived = [&] { return count() > before; };
        // The answer has to be in place before the message is sent, since the box runs modally
        // inside the handler. Both bits are needed: kOk alone confirms the kick but sends no
        // removal request.
        duitest::answerNextModal(
            [](DuiLib::CWindowWnd *box) { box->Close(CTQCheckMessageBox::kOk | CTQCheckMessageBox::kChecked); });
        send(2043, 0, LPARAM(userId));
        // A fatal assertion here ends only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(waitFor(arrived)) << "removal of " << userId;
    }
};

} // namespace

// The window's own click handler made callable, to see which clicks it takes.
template <typename W>
struct ClickProbe : W
{
    using W::onClick;
};

// The click is built by hand and passed straight to onClick, whose return value tells whether the
// window took it: true for the teacher's window, false for the assistant's.
TEST_F(PublicModeMainWndTest, OnlyAWindowWithDocumentsTakesTheNewWhiteboardClick)
{
    // Generic because the two probes are different types. The window is opened while the argument
    // is evaluated, so the button is looked up only once that window exists.
    const auto taken = [&](auto *window) {
        DuiLib::TNotifyUI msg;
        msg.sType = L"click";
        msg.pSender = control(L"NewWbBtn");
        EXPECT_NE(msg.pSender, nullptr) << "its skin has the button";
        // A null sender is never passed to the handler. It would give false, just what the
        // assistant case expects, so the check above is what tells a skin without the button from
        // a click not taken.
        return msg.pSender && window->onClick(msg);
    };
    EXPECT_TRUE(taken(open<ClickProbe<CTeacherPublicModeMainWnd>>(3)));
    EXPECT_FALSE(taken(open<ClickProbe<CAssistantPublicModeMainWnd>>(5))) << "the kit's own click handling runs";
}

TEST_F(PublicModeMainWndTest, EveryPublishWindowFreesEveryPostedRecordHandledOrNot)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> open;
        // The exact value right after opening, before any message is sent. The student's window
        // differs from the two others by the bit 0x0100.
        std::uint16_t flags;
        bool engineEvents; // registered for the media engine's events
    } windows[] = {
        {"teacher", [&] { return open<CTeacherPublicModeMainWnd>(3); }, 0x2100, true},
        {"assistant", [&] { return open<CAssistantPublicModeMainWnd>(5); }, 0x2100, false},
        {"student", [&] { return open<CStudentPublicModeMainWnd>(1); }, 0x2000, false},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        MainWndBase *window = w.open();
        EXPECT_EQ(window->flags(), w.flags);
        ASSERT_NE(control(L"RoomList"), nullptr) << "its skin is loaded";
        // A fresh list for each window, because the engine's cases are added only for the window
        // registered for them and must not carry over to the next one.
        std::vector<recordwatch::PostedCase> cases = recordwatch::postedRecordCases();
        // The begin and end iterators come from separate calls, so this relies on
        // engineTextCases() giving the same container each time.
        if (w.engineEvents)
            cases.insert(cases.end(), recordwatch::engineTextCases().begin(), recordwatch::engineTextCases().end());
        for (const auto &c : cases) {
            SCOPED_TRACE(c.id);
            // The records are made anew for each window and each id, because sending hands them to
            // the window, which has to free them.
            const recordwatch::Posted posted = c.make();
            // Watching has to start before the send, since the records may be gone when it
            // returns. One or two objects can be watched; with one, the second place is null.
            recordwatch::watch(posted.objects[0], posted.objects.size() > 1 ? posted.objects[1] : nullptr);
            send(c.id, posted.wParam, posted.lParam);
            // Read straight after the send, so the handler must have freed the records by the time
            // it returns. A message with two records, such as one in each parameter, must give 2,
            // not 1.
            EXPECT_EQ(recordwatch::freed(), int(posted.objects.size()));
            // The watch is dropped before the next case, whose new records may be given the same
            // memory.
            recordwatch::clear();
        }
    }
}

TEST_F(PublicModeMainWndTest, TeacherQuizAndSigninChecksFollowTheirMessages)
{
    open<CTeacherPublicModeMainWnd>(3);
    // The order matters, as each value starts from the state the one before left. 1 ticks and
    // enables, 2 unticks and disables, the second 1 must undo both, and 0 unticks but leaves the
    // box enabled.
    const struct { LPARAM value; bool selected; bool enabled; } cases[] = {
        {1, true, true}, {2, false, false}, {1, true, true}, {0, false, true},
    };
    for (UINT id : {2064u, 2070u}) {
        // 2064 drives the poll box and 2070 the sign-in box; both are put through the same four
        // values, carried in lParam.
        auto *check = static_cast<DuiLib::COptionUI *>(control(id == 2064 ? L"StartPollCheck" : L"StartSigninCheck"));
        ASSERT_NE(check, nullptr);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << id << " " << c.value);
            send(id, 0, c.value);
            EXPECT_EQ(check->IsSelected(), c.selected);
            EXPECT_EQ(check->IsEnabled(), c.enabled);
        }
    }
}

TEST_F(PublicModeMainWndTest, AKickOutIsAskedWithAnyLanguageTableAndNeverWithout)
{
    open<CAssistantPublicModeMainWnd>(5);
    const struct
    {
        const char *name;
        // The first table holds only text 30, so it has entries but none for the question itself.
        // That is enough for the box to be shown; an empty table is not.
        std::map<int, QString> texts;
        bool asks;
    } cases[] = {
        {"a file without the kick's texts", {{30, QStringLiteral("System")}}, true},
        {"no table", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built before the message is sent, because whether the handler asks depends on the table
        // in place at that moment.
        mainwndtest::LanguageFile file(c.texts);
        bool asked = false;
        // The answer refers to `asked`, which lives for one round only. With no table the box
        // never comes and the answer stays armed, so it is taken out below before the round ends.
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            asked = true;
            box->Close(CTQCheckMessageBox::kCancel);
        });
        send(2043, 0, 77);
        // The box is modal within the handler: it has been answered, or was never shown.
        DuiLib::CWindowWnd::SetModalHook(nullptr);
        EXPECT_EQ(asked, c.asks);
    }
}

TEST_F(PublicModeMainWndTest, TheTeachersMediaExitLeavesTheWindowWhileASessionLossIsTold)
{
    // The handle is kept instead of the window pointer, because the checks go on after the window
    // has closed and IsWindow needs nothing but the handle.
    const HWND hwnd = open<CTeacherPublicModeMainWnd>(3)->GetHWND();
    bool openAfterExit = false;
    // Runs while the session loss box is up: the exit event is posted, the queue is emptied so
    // that it is handled, and the window is looked at before the box is answered. Looking after
    // the answer would prove nothing, since the window closes then anyway.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        ::PostMessageW(hwnd, WM_USER_TRTC_EXIT_ROOM, 0, 0);
        duitest::settle();
        openAfterExit = ::IsWindow(hwnd);
        box->Close(IDOK);
    });
    // Comes back only after the box has been answered, so `openAfterExit` is set by the next line.
    send(WM_USER_SAME_NAME_LOGIN, 0, 0);
    EXPECT_TRUE(openAfterExit) << "the exit event does not close it under the box";
    EXPECT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(hwnd); })) << "closed once the box is answered";
}

TEST_F(PublicModeMainWndTest, TeacherMediaEntryFailuresAreShownAndASecondResultIsIgnored)
{
    // No elapsed time (0) fails as a negative code does; only the first result counts.
    auto *window = open<CTeacherPublicModeMainWnd>(3);
    // Marks the end of the log so far; only text written after this point is searched for the two
    // codes.
    const int before = logText().size();
    send(WM_USER_TRTC_ENTER_ROOM, 0, 0);
    send(WM_USER_TRTC_ENTER_ROOM, 0, -7);
    // Both results are sent before the log is read, so one piece of text shows that the first was
    // reported and the second was not.
    const QString log = logText().mid(before);
    // With or without its language text.
    EXPECT_TRUE(log.contains(QRegularExpression("code = 0|Error : 0\\)"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QRegularExpression("code = -7|Error : -7"))) << "the second result is ignored";
    // The failed first result still sets MediaResultSeen, while InMediaRoom stays clear: having
    // had an answer and being in the room are kept apart.
    EXPECT_TRUE(window->flags() & MainWndBase::MediaResultSeen);
    EXPECT_FALSE(window->flags() & MainWndBase::InMediaRoom);
}

TEST_F(PublicModeMainWndTest, TeacherMediaEntryWithNoElapsedTimeLeavesTheWindowOutsideTheRoom)
{
    auto *window = open<CTeacherPublicModeMainWnd>(3);
    // Kept for the wait at the end, when the window itself is expected to be gone.
    const HWND hwnd = window->GetHWND();
    send(WM_USER_TRTC_ENTER_ROOM, 0, 0);
    EXPECT_FALSE(window->flags() & MainWndBase::InMediaRoom);
    // Outside the room no exit event comes: leaving closes the window at once.
    window->quitAsCloseBox();
    EXPECT_TRUE(mainwndtest::waitFor([&] { return !::IsWindow(hwnd); }));
}

TEST_F(PublicModeMainWndTest, ASilentDeviceAtMediaEntryUnticksOnlyTheOwnRolesBarBoxes)
{
    // The teacher's bar belongs to roles 3, 5 and 128 (the teacher's running class opens his
    // microphone, raising its volume, before the devices are read); a student-like role's bar is
    // not in this skin.
    const struct
    {
        // The same teacher window is opened under each role. With role 5 both boxes start ticked,
        // the volumes read 0 and the boxes end unticked; with roles 1 and 132 the same silence
        // leaves them ticked.
        int role;
        bool unticked;
    } cases[] = {{5, true}, {1, false}, {132, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        open<CTeacherPublicModeMainWnd>(c.role);
        CGlobalContext::instance()->setRoomState(2);
        // The volumes are set to zero before the entry result is sent, because the handler reads
        // the devices while it deals with that result.
        TRTCCloudCore::instance()->setMicVolume(0);
        TRTCCloudCore::instance()->setSpeakerVolume(0);
        // Ticked without raising an event, so the only thing that can untick the boxes afterwards
        // is the entry result.
        for (const wchar_t *name : {L"MicCheck", L"SpeakerCheck"})
            option(name)->Selected(true, false);
        // Any elapsed time above zero counts as a successful entry; 0 would be treated as a
        // failure and the devices would not be the matter tested.
        send(WM_USER_TRTC_ENTER_ROOM, 0, LPARAM(80));
        EXPECT_EQ(!option(L"MicCheck")->IsSelected(), c.unticked);
        EXPECT_EQ(!option(L"SpeakerCheck")->IsSelected(), c.unticked);
    }
}

TEST_F(PublicModeMainWndTest, TheFirstJoinAppliesTheOwnChatBanAndOnlyTheStagedWindowsTakeTheLiveState)
{
    const struct
    {
        const char *name;
        std::function<MainWndBase *()> open;
        bool takesLiveState;
    } windows[] = {
        {"classic", [&] { return open<CMainWnd>(1); }, true},
        {"teacher", [&] { return open<CTeacherPublicModeMainWnd>(3); }, true},
        {"assistant", [&] { return open<CAssistantPublicModeMainWnd>(5); }, false},
        {"student", [&] { return open<CStudentPublicModeMainWnd>(1); }, false},
    };
    for (const auto &w : windows) {
        // Only the bit 0x80 bans the user from chat. 0x01 is there to show that another bit set in
        // the same byte leaves the chat open.
        for (const std::uint8_t userFlags : {std::uint8_t(0x00), std::uint8_t(0x01), std::uint8_t(0x80)}) {
            SCOPED_TRACE(testing::Message() << w.name << " flags " << int(userFlags));
            MainWndBase *window = w.open();
            CGlobalContext *context = CGlobalContext::instance();
            context->setActFlags(0xFFF7); // chat allowed, as the start leaves the room record
            // Cleared so that a ban seen below can come only from the reply and not from the round
            // before.
            context->setUserFlags(0);
            // A copy, not a reference: it is compared with the window's state after the join has
            // been handled.
            const livestate::Bytes before = window->liveState();

            // All bytes are zero except the whiteboard's page, so a window that takes the reply's
            // live state is known by the 7 alone.
            std::array<std::uint8_t, 17> live = {};
            live[livestate::Whiteboard] = 7;
            // The reply repeats 0xFFF7, which leaves chat allowed for the room. The user flags are
            // what varies between the three rounds, so a disabled input can only be the user's own
            // ban.
            send(WM_USER_JOINROOM_RESULT, 1,
                 mainwndtest::joinReply(context->userInfo().role, 2, 0xFFF7, 1800, live, userFlags));
            // The chat and live state checks mean something only once the join was accepted, so
            // the test stops here if it was not.
            ASSERT_TRUE(window->flags() & MainWndBase::JoinedFlag);

            const bool banned = userFlags & 0x80;
            ASSERT_NE(control(L"InputEdit"), nullptr);
            EXPECT_EQ(control(L"InputEdit")->IsEnabled(), !banned);
            // The send button is checked only where the skin has one, while the input box is
            // required in all four windows.
            if (DuiLib::CControlUI *sendButton = control(L"SendTextBtn"))
                EXPECT_EQ(sendButton->IsEnabled(), !banned);
            // The reply's whiteboard page 7 (not on the air), or the window's own state kept.
            if (w.takesLiveState)
                EXPECT_EQ(livestate::pageAt(window->liveState(), livestate::Whiteboard), 7);
            else
                EXPECT_EQ(window->liveState(), before);
        }
    }
}

TEST(RewardAuthentication, ATrueAnswerIsKeptForThatTeacherOnly)
{
    // A teacher's true reward answer is kept for the rest of the process: the case runs in a child
    // process of its own, where no earlier answer is kept.
    if (!qortest::runningAsTestChild()) {
        // In the parent run this starts the child and returns; the body below runs only in the
        // child.
        qortest::runCurrentTestInChild();
        return;
    }
    mainwndtest::dataFolder();
    qortest::LegacyWebServer web;
    ASSERT_TRUE(web.start());
    // Sends the program's web requests to the local server, which has to be started first.
    win32::setWinHttpTransport(web.transport());
    // Counts the requests that really reach the server. An answer taken from the cache leaves the
    // number as it was, which is how the two are told apart.
    QMap<QByteArray, int> asked;
    web.route("/ajax/liveReward/getTeacherRewardAuthentication", [&](const qortest::TestHttpServer::Request &r) {
        // Takes everything after "id=", so the id has to be the last parameter: a target ending in
        // "?id=71" gives "71".
        const QByteArray id = r.target.mid(r.target.indexOf("id=") + 3);
        ++asked[id];
        if (id == "71")
            return qortest::LegacyWebServer::json(R"({"success":true})");
        if (id == "73")
            return qortest::LegacyWebServer::json(R"({"canReward":true})");
        if (id == "74")
            return qortest::LegacyWebServer::json(R"({"message":"no"})");
        return qortest::LegacyWebServer::json(R"({"success":false})");
    });
    // Under this rule `success` decides when the reply has it, and `canReward` is read only when
    // it does not. Teacher 73's reply has only `canReward` and is a yes; teacher 74's has neither
    // and is a no.
    const RewardReplyRule rule = RewardReplyRule::SuccessElseCanReward;
    EXPECT_TRUE(requestRewardAuthentication(71, rule));
    // The second call gives the same yes, but the server has still been asked once.
    EXPECT_TRUE(requestRewardAuthentication(71, rule));
    EXPECT_EQ(asked.value("71"), 1) << "kept for teacher 71";
    EXPECT_FALSE(requestRewardAuthentication(72, rule)) << "another teacher is asked on his own";
    EXPECT_FALSE(requestRewardAuthentication(72, rule));
    EXPECT_EQ(asked.value("72"), 2) << "a false answer is asked again";
    EXPECT_TRUE(requestRewardAuthentication(73, rule)) << "canReward without success";
    EXPECT_FALSE(requestRewardAuthentication(74, rule));
    // The words are matched as the log writes them, spelling included.
    EXPECT_TRUE(logText().contains("no Json item 'sucess'"));
    // The local server's transport is taken out before `web` is destroyed at the end of the test.
    win32::setWinHttpTransport(win32::WinHttpTransport{});
}

TEST(RewardAuthentication, EachWindowReadsTheReplyByItsOwnRule)
{
    // A teacher's true reward answer is kept for the rest of the process: the case runs in a child
    // process of its own, where no earlier answer is kept.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    mainwndtest::dataFolder();
    qortest::LegacyWebServer web;
    ASSERT_TRUE(web.start());
    win32::setWinHttpTransport(web.transport());
    struct Case {
        std::uint32_t teacher;
        const char *reply;
        // `classic` is the answer expected under CanRewardDecides and `publicMode` the one under
        // SuccessElseCanReward. `missingItem` says whether the first of the two calls logs an item
        // it did not find.
        bool classic;
        bool publicMode;
        bool missingItem;
    };
    // With both items there the rules disagree: 81 is no by `canReward` but yes by `success`, and
    // 82 the other way round. With only `success` true (83) both say yes. With only `canReward`
    // true (84) the first rule still says no, while the second accepts it.
    const Case cases[] = {
        {81, R"({"success":true,"canReward":false})", false, true, false},
        {82, R"({"success":false,"canReward":true})", true, false, false},
        {83, R"({"success":true})", true, true, true},
        {84, R"({"canReward":true})", false, true, true},
        {85, R"({"message":"none"})", false, false, true},
    };
    QMap<QByteArray, QByteArray> replies;
    for (const Case &c : cases)
        replies[QByteArray::number(c.teacher)] = c.reply;
    QMap<QByteArray, int> asked;
    web.route("/ajax/liveReward/getTeacherRewardAuthentication", [&](const qortest::TestHttpServer::Request &r) {
        const QByteArray id = r.target.mid(r.target.indexOf("id=") + 3);
        ++asked[id];
        return qortest::LegacyWebServer::json(replies.value(id));
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        // Taken anew in each round, so that a log line about an earlier teacher's reply does not
        // count for this one.
        const int before = logText().size();
        EXPECT_EQ(requestRewardAuthentication(c.teacher, RewardReplyRule::CanRewardDecides), c.classic);
        EXPECT_EQ(logText().mid(before).contains("no Json item 'sucess'"), c.missingItem);
        // A yes read one way does not answer the other way from the cache.
        EXPECT_EQ(requestRewardAuthentication(c.teacher, RewardReplyRule::SuccessElseCanReward), c.publicMode);
        // Two requests for each teacher, even for 83, where the first rule already gave a yes and
        // the second gives the same: the cached yes belongs to one rule only.
        EXPECT_EQ(asked.value(QByteArray::number(c.teacher)), 2);
    }
    win32::setWinHttpTransport(win32::WinHttpTransport{});
}

// The teacher window against the scripted classroom server and the TRTC facade.
class TeacherJoinTest : public PublicModeMainWndTest
{
protected:
    // The order is fixed: the server has to run before its gate port can be written to the ini
    // file, and the context is dropped last, so that the next use makes a new one with the file in
    // place.
    void SetUp() override
    {
        PublicModeMainWndTest::SetUp();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        QFile ini(QString::fromStdWString(getAppDataDir()) + "Tessaly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(server_.gatePort()).toLatin1());
        ini.close();
        CGlobalContext::destroyInstance();
    }
    CTeacherPublicModeMainWnd *startTeacher()
    {
        // User 1001 and room 5001 come back later: sentTypes() picks out that user's messages, and
        // the expected enterRoom call names both numbers.
        const std::wstring items = QStringLiteral("classid=6001&roomid=5001&proxycourseid=7001&proxyid=8001&roomname=R"
                                                  "&userid=1001&username=t&screenname=T&roletype=2&starttime="
                                                  "19700101090000&dur=45&publishMode=1")
                                       .toStdWString();
        // The command line goes into the context before the window is opened and the client
        // started.
        CGlobalContext::instance()->setCommandLine(CString((L"Rodaduri://" + encodeBase64Utf8(items)).c_str()));
        auto *window = open<CTeacherPublicModeMainWnd>(3);
        // The timings, in milliseconds, are set before StartClient, so the first connection
        // already runs with them.
        CProtocolMgr::Timings t;
        t.receiveWaitMs = 200;
        t.gateWaitMs = 100;
        t.connectTimeoutMs = 3000;
        window->protocol().setTimings(t);
        // On failure the last 600 characters of the log are shown. The window is returned all the
        // same, and the caller's own waits then fail.
        EXPECT_TRUE(window->StartClient()) << logText().right(600).toStdString();
        return window;
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    // The message types user 1001 sent, in order.
    std::vector<int> sentTypes()
    {
        // Asks the server for its events at each call, so it can be polled. Messages of other
        // users are left out and the order is kept, which the searches for one type after another
        // depend on.
        std::vector<int> types;
        for (const QJsonValue &e : server_.state().value("events").toArray())
            if (e.toObject().value("user").toInt() == 1001)
                types.push_back(e.toObject().value("type").toInt());
        return types;
    }
    static bool journalHas(const std::string &prefix)
    {
        const auto calls = TRTCTEST::journal();
        // rfind with position 0 looks only at the start of the entry, so this is a "begins with"
        // test: "enterRoom" finds the call whatever arguments follow.
        return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
    }

    qortest::LegacyClassroomServer server_;
};

TEST_F(TeacherJoinTest, EntersTheMediaRoomAsAnchorAndBeginsARunningClassAgain)
{
    // The join reply has to be scripted before the client starts, because the client asks for it
    // as soon as it has connected. Room state 2 is what makes the class a running one.
    script({{"action", "join"}, {"classTime", 1800}, {"role", 3}, {"roomState", 2}});
    CTeacherPublicModeMainWnd *window = startTeacher();
    ASSERT_TRUE(waitFor([&] { return window->flags() & MainWndBase::JoinedFlag; }));
    // The parts are the app id from the context, user 1001, room 5001 and role 20. Further
    // arguments may follow, since only the beginning is compared.
    const std::string enter = "enterRoom " + std::to_string(CGlobalContext::instance()->trtcAppId()) + " 1001 5001 20";
    ASSERT_TRUE(waitFor([&] { return journalHas(enter); })) << "anchor role 20 in room 5001";
    ASSERT_TRUE(waitFor([&] { return window->flags() & MainWndBase::InMediaRoom; }));
    auto *classState = static_cast<DuiLib::COptionUI *>(control(L"ClassStateCheck"));
    EXPECT_TRUE(classState->IsSelected()) << "a running class is begun again";
    // The room record, then the live state.
    ASSERT_TRUE(waitFor([&] {
        const auto types = sentTypes();
        // The live state is searched for from the room record onwards, so the order counts: 811
        // followed by 828 passes, 828 followed by 811 does not.
        const auto room = std::find(types.begin(), types.end(), 811);
        return room != types.end() && std::find(room, types.end(), 828) != types.end();
    }));
    EXPECT_TRUE(journalHas("startPublishing")) << "publish mode puts the class on the CDN";

    // A dropped link rejoins the room but never enters the media room again.
    const int before = logText().size();
    // The log position is taken before the drop, so the message waited for can only be that of
    // this reconnection.
    script({{"action", "drop"}, {"user", 1001}});
    ASSERT_TRUE(waitFor([&] { return logText().mid(before).contains("Infor : Reconnection reg_server successfully!"); }));
    const auto calls = TRTCTEST::journal();
    // Counted over the whole journal after the link is back: the one entry is the first join's,
    // and a second would show that the rejoin had entered the media room again.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string &c) { return c.rfind("enterRoom", 0) == 0; }),
              1);
    EXPECT_FALSE(window->flags() & MainWndBase::OfflineFlag);

    // Ending the class sends room state 4; closing leaves the media room, whose exit closes the window.
    classState->Selected(false);
    // Read with no wait in between, so unticking the box must change the state before Selected()
    // returns.
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 4u);
    ::SendMessageW(window->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // A window with no handle and a handle that is no longer a window both count as closed.
    ASSERT_TRUE(waitFor([&] { return !window->GetHWND() || !::IsWindow(window->GetHWND()); }));
    EXPECT_TRUE(journalHas("exitRoom"));
}

TEST_F(TeacherJoinTest, PermissionItemsSendTheRoomRecordAsEachSays)
{
    script({{"action", "join"}, {"classTime", 1800}, {"role", 3}, {"roomState", 2}});
    CTeacherPublicModeMainWnd *window = startTeacher();
    // Both records must be in before counting starts; one that came in late would be counted as
    // sent by a menu item.
    ASSERT_TRUE(waitFor([&] {
        const auto types = sentTypes();
        const auto room = std::find(types.begin(), types.end(), 811);
        return room != types.end() && std::find(room, types.end(), 828) != types.end();
    })) << "the join's own room record and live state";
    // Everything up to here belongs to the join. The later searches begin at this index, so its
    // 811 is not counted.
    const std::size_t start = sentTypes().size();
    CGlobalContext *context = CGlobalContext::instance();
    // Both permissions start out allowed. By the cases below, bit 0x1 is speaking and bit 0x2 is
    // chat: forbidding speech turns 0x3 into 0x2, and forbidding chat turns 0x2 into 0x0.
    context->setActFlags(0x3);
    auto *permissions = static_cast<CTQMenuComboUI *>(control(L"PermissionCombo"));
    auto *applySpeak = static_cast<DuiLib::COptionUI *>(control(L"ApplySpeakCheck"));
    ASSERT_TRUE(permissions && applySpeak);
    const struct
    {
        const char *what;
        // Items 0 and 1 allow and forbid speaking, 2 and 3 allow and forbid chat. Each case starts
        // from the flags the one before left, so their order is part of the test.
        int item;
        bool sends;
        std::uint32_t flags;
    } cases[] = {
        {"speaking allowed again is sent all the same", 0, true, 0x3},
        {"speaking forbidden", 1, true, 0x2},
        {"speaking forbidden again sends nothing", 1, false, 0x2},
        {"chat allowed again sends nothing", 2, false, 0x2},
        {"chat forbidden", 3, true, 0x0},
        {"chat allowed", 2, true, 0x2},
    };
    int sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Enabled and ticked again in each round, so the reset by item 1 shows even when speaking
        // was forbidden already and nothing is sent.
        applySpeak->SetEnabled(true);
        applySpeak->Selected(true, false);
        // Another entry first, quietly, so that the entry is chosen anew.
        permissions->SelectItem(c.item == 0 ? 1 : 0, false);
        permissions->SelectItem(c.item);
        duitest::settle();
        EXPECT_EQ(context->actFlags(), c.flags);
        // Four of the six cases send a record: the first, second, fifth and sixth. Only the total
        // is compared, once they have all arrived.
        sent += c.sends ? 1 : 0;
        if (c.item == 1) {
            EXPECT_FALSE(applySpeak->IsSelected()) << "the speak request is reset either way";
            EXPECT_FALSE(applySpeak->IsEnabled());
            EXPECT_EQ(applySpeak->GetToolTip(), DuiLib::CDuiString(L"老师已禁止发言"));
        }
    }
    // A request behind them all: once it is in, so is every room record sent before it.
    ASSERT_TRUE(window->protocol().sendType833());
    // The wait is for the last request, not for a number of records, so a record too many is
    // caught as well as one too few.
    ASSERT_TRUE(waitFor([&] {
        const auto types = sentTypes();
        return std::find(types.begin() + std::ptrdiff_t(start), types.end(), 833) != types.end();
    }));
    const auto types = sentTypes();
    EXPECT_EQ(std::count(types.begin() + std::ptrdiff_t(start), types.end(), 811), sent);
}

TEST_F(PublicModeMainWndTest, TeacherStageKeepsItsMaximumAndTheSpeakerComboFollowsIt)
{
    auto *window = open<CTeacherPublicModeMainWnd>(3);
    CGlobalContext::instance()->setRoomState(2);
    const std::uint32_t room = CGlobalContext::instance()->roomId();
    // Builds a role change as the room's server would send it. The window frees the record, so a
    // new one is needed for each call.
    auto roleChange = [&](std::uint32_t user, int role) {
        auto *r = new RoleChangeRecord();
        // The room id goes into the first four bytes of the block; a record whose id is not the
        // current room's is dropped.
        std::memcpy(r->roomBlock.data(), &room, sizeof room);
        r->user.userId = user;
        r->user.role = std::uint8_t(role);
        r->user.screenName = QString("s%1").arg(user).toStdWString().c_str();
        r->sender = 0;
        send(WM_USER_ROLE_CHANGED, 0, LPARAM(r));
    };
    DuiLib::CControlUI *combo = control(L"MaxSpeakerNumCombo");
    ASSERT_NE(combo, nullptr);
    // Six users go through role 131 to 132, one more than the stage holds. With 11 to 15 on it the
    // stage is full, and when 16 comes 11 has to leave. The combo is disabled from the first of
    // them on.
    for (std::uint32_t user = 11; user <= 16; ++user) {
        roleChange(user, 131);
        roleChange(user, 132);
        EXPECT_FALSE(combo->IsEnabled());
    }
    std::vector<std::uint32_t> stage;
    for (const UserInfo &u : window->speakers().list())
        stage.push_back(u.userId);
    EXPECT_EQ(stage, (std::vector<std::uint32_t>{12, 13, 14, 15, 16})) << "the oldest left the full stage";
    // A forged sender, or a record of another room, changes nobody's role.
    auto *otherRoom = new RoleChangeRecord();
    otherRoom->user.userId = 12;
    otherRoom->user.role = 1;
    send(WM_USER_ROLE_CHANGED, 0, LPARAM(otherRoom));
    // This one names the right room and differs from an accepted record only in its sender, 99
    // instead of 0.
    auto *forged = new RoleChangeRecord();
    std::memcpy(forged->roomBlock.data(), &room, sizeof room);
    forged->user.userId = 12;
    forged->user.role = 1;
    forged->sender = 99;
    send(WM_USER_ROLE_CHANGED, 0, LPARAM(forged));
    EXPECT_EQ(window->speakers().count(), 5u);
    // Role 1 takes each of the five off the stage, and only when the last is gone does the combo
    // come back.
    for (std::uint32_t user = 12; user <= 16; ++user)
        roleChange(user, 1);
    EXPECT_TRUE(window->speakers().empty());
    EXPECT_TRUE(combo->IsEnabled()) << "enabled again when the last speaker left";
}

TEST_F(PublicModeMainWndTest, ALiveDocumentTakesTheAirFromTheWhiteboardButKeepsItsPage)
{
    auto *window = open<CTeacherPublicModeMainWnd>(3);
    // In the state byte 0x40 means live and the low bits give the position, so 0x42 is live in
    // position 2. The window takes over the array.
    auto *whiteboard = new std::uint8_t[3]{7, 0, 0x42}; // page 7, live in position 2
    send(2030, 1, LPARAM(whiteboard));
    auto *document = new LiveDocRecord();
    document->page = 3;
    document->documentId = 99;
    document->state = 0x41; // live in position 1
    send(WM_USER_LIVE_DOC, 0, LPARAM(document));
    // A reference, taken after both messages, so it shows the state they left together.
    const auto &s = window->liveState();
    EXPECT_EQ(s[0] & 0x03, 0x01) << "a paged document, no longer the whiteboard";
    EXPECT_EQ(s[12], 7) << "the whiteboard keeps its page";
    // The whiteboard's byte was 0x42. Losing the air clears 0x40, and the position becomes the
    // document's 1, which gives 0x01.
    EXPECT_EQ(s[14], 0x01) << "not live, in the document's position";
    EXPECT_EQ(s[11], 0x41);
    EXPECT_EQ(s[1], 3);
    EXPECT_EQ(s[3], 99);
}

TEST_F(PublicModeMainWndTest, RemovingADocumentDeletesItsOwnFilesOnlyAndOnlyForAManager)
{
    open<CTeacherPublicModeMainWnd>(3);
    QTemporaryDir downloads;
    QDir dir(downloads.path());
    // One name is the beginning of the other, so a deletion by "12*" instead of the exact names
    // would take document 123's files with it.
    for (const char *name : {"12", "123"}) {
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
        // Each document has a plain file and a folder of pages named with "_p"; removing the
        // document has to delete both.
        dir.mkpath(QString(name) + "_p");
        QFile(dir.filePath(QString(name) + "_p/Slide1.jpg")).open(QIODevice::WriteOnly);
    }
    for (std::uint64_t id : {12u, 123u}) {
        DocFileInfo info;
        info.fileId = id;
        info.cookie = std::uint32_t(id); // ids and cookies both tell documents apart
        info.state = CDocFileManager::kUnpacked;
        info.folder = CString(downloads.path().toStdWString().c_str());
        // The owner is neither 0 nor 77, so the three removals below come from a stranger, the
        // server and the owner.
        info.owner = 4242;
        CDocFileManager::instance().addFile(info);
    }
    auto remove = [&](std::uint64_t id, std::uint32_t sender) {
        auto *r = new DocRemoveRecord();
        r->documentId = id;
        // The record carries the cookie as well, here the same number as the id.
        r->argument = std::uint16_t(id);
        send(WM_USER_DOC_REMOVE, sender, LPARAM(r));
    };
    // The refused removal comes first, so the checks that 123 is still there cover both this one
    // and the removal of 12.
    remove(123, 77); // neither the owner nor a manager
    remove(12, 0);   // the server
    EXPECT_FALSE(dir.exists("12"));
    EXPECT_FALSE(dir.exists("12_p"));
    EXPECT_TRUE(dir.exists("123")) << "a name that only begins with 12 is another document's";
    EXPECT_TRUE(dir.exists("123_p/Slide1.jpg"));
    DocFileInfo left;
    // The entry has to leave the manager's list as well as the disk.
    EXPECT_FALSE(CDocFileManager::instance().queryFile(12, 12, left));
    EXPECT_TRUE(CDocFileManager::instance().queryFile(123, 123, left)) << "the forged removal changed nothing";
    remove(123, 4242); // its owner
    EXPECT_FALSE(dir.exists("123_p"));
    EXPECT_TRUE(logText().contains("Warning : message 2081 from sender 77 dropped"));
}

TEST_F(PublicModeMainWndTest, AGrantedExtensionHoldsItsButtonAndIsReportedForPinnedRolesOnly)
{
    qortest::LegacyWebServer web;
    ASSERT_TRUE(web.start());
    win32::setWinHttpTransport(web.transport());
    web.route("/ajax/live/resetEndTime", qortest::LegacyWebServer::json(R"({"success":true})"));
    const struct { int role; bool reports; } cases[] = {{3, false}, {128, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // Requests from the round before stay in the server's list and are skipped from here on.
        const int before = web.requestsTo("/ajax/live/resetEndTime").size();
        const auto reported = [&] { return web.requestsTo("/ajax/live/resetEndTime").mid(before); };
        auto *window = open<CTeacherPublicModeMainWnd>(c.role);
        // The countdown is set first, so the extension has a time to start from. The number is
        // allocated because the window frees it.
        send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(600)));
        // The new class time, not the amount added: it goes from 600 to 660, and the report for
        // role 128 says addTime=1.
        send(WM_USER_EXTEND_TIME, 0, 660);
        EXPECT_EQ(window->classTime(), 660u);
        DuiLib::CControlUI *button = control(L"ExtendTimeCheck");
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->IsEnabled()) << "held after a granted extension";
        // The timer message is sent by hand, so the test need not wait for the real time to run
        // out.
        send(WM_TIMER, MainWndBase::ExtendAgainTimer, 0);
        EXPECT_TRUE(button->IsEnabled());
        if (c.reports) {
            ASSERT_TRUE(waitFor([&] { return !reported().isEmpty(); }));
            // The class is named by the room id. The end of the target is compared, so these two
            // parameters must come last and in this order.
            const QByteArray expected = "addTime=1&classTimeId=" + QByteArray::number(CGlobalContext::instance()->roomId());
            const QByteArray target = reported().first().target;
            EXPECT_TRUE(target.endsWith(expected)) << target.toStdString();
        } else {
            // Shows that nothing was sent without waiting for a fixed time: requests go out in
            // order, so once this later removal has arrived, a report queued before it would have
            // arrived too.
            removeOverTheWeb(web, 78);
            EXPECT_TRUE(reported().isEmpty()) << "own role 3 is not reported";
        }
    }
    // The window is closed while the local server's transport is still in place, so a request it
    // may still make does not go elsewhere.
    close();
    win32::setWinHttpTransport(win32::WinHttpTransport{});
}

TEST_F(PublicModeMainWndTest, TheAssistantsExtensionLeavesItsTimeBoxAsItWas)
{
    auto *window = open<CAssistantPublicModeMainWnd>(5);
    DuiLib::CControlUI *button = control(L"ExtendTimeCheck");
    ASSERT_NE(button, nullptr);
    // Kept before the extension, to compare with the hint shown afterwards.
    const QString tip = CString(button->GetToolTip()).toQString();
    send(WM_USER_CLASS_COUNTDOWN, 0, LPARAM(new std::uint32_t(600)));
    send(WM_USER_EXTEND_TIME, 0, 660);
    EXPECT_EQ(window->classTime(), 660u);
    // The teacher's button is held after the same two messages; the assistant's stays enabled,
    // although the class time has changed in both windows.
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(CString(button->GetToolTip()).toQString(), tip);
    close();
}

TEST_F(PublicModeMainWndTest, FailureReportsShowTheirCodeAndNumbersWithoutANoticeShowNothing)
{
    open<CTeacherPublicModeMainWnd>(3);
    int boxes = 0;
    const int before = logText().size();
    // Arms the answer for one box only, so it has to be called again before each message that may
    // show one.
    auto answer = [&] {
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            ++boxes;
            box->Close(IDOK);
        });
    };
    answer();
    // wParam is the kind of failure and lParam the code to be shown, so two kinds with different
    // codes can be told apart in the log.
    send(2033, 2, -5);
    answer();
    send(2033, 3, -6);
    const QString log = logText().mid(before);
    EXPECT_EQ(boxes, 2);
    EXPECT_TRUE(log.contains("-5") && log.contains("-6")) << log.toStdString();
    // Notice 15 and numbers outside the table, a failure kind outside 1 to 4: no box at all.
    answer();
    // One armed answer serves all four messages: a box from any of them would raise the count
    // above 2.
    send(2037, 15, 0);
    send(2037, 25, 0);
    send(2033, 9, 0);
    send(2033, 1, 0); // no file id
    EXPECT_EQ(boxes, 2);
    // No box came, so the last answer is still armed. It refers to `boxes` and has to go before
    // that variable does.
    DuiLib::CWindowWnd::SetModalHook(nullptr);
}

TEST_F(PublicModeMainWndTest, TeacherMenusSetThePermissionsAndTheStageMaximum)
{
    auto *window = open<CTeacherPublicModeMainWnd>(3);
    CGlobalContext *context = CGlobalContext::instance();
    context->setActFlags(0x3);
    auto *permissions = static_cast<CTQMenuComboUI *>(control(L"PermissionCombo"));
    ASSERT_NE(permissions, nullptr);
    // Each choice starts from the flags the one before left: 0x3 becomes 0x2, then 0x0, then 0x1,
    // then 0x3 again. Each item changes one bit and keeps the other.
    const struct { int item; std::uint32_t flags; } cases[] = {
        {1, 0x2}, // NoSpeak
        {3, 0x0}, // NoChat
        {0, 0x1}, // AllowSpeak
        {2, 0x3}, // AllowChat
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        permissions->SelectItem(c.item);
        duitest::settle();
        EXPECT_EQ(context->actFlags(), c.flags);
    }
    auto *maximum = static_cast<CTQMenuComboUI *>(control(L"MaxSpeakerNumCombo"));
    ASSERT_NE(maximum, nullptr);
    // Item 1 stands for 3, so the maximum comes from the entry and not from its index.
    maximum->SelectItem(1); // "3"
    duitest::settle();
    EXPECT_EQ(window->speakers().maximum(), 3);

    // The answer menu only sets the mode: an element named like a settings item opens no page.
    // This skin has no answer menu; one goes in beside the maximum's.
    auto *bar = static_cast<DuiLib::CContainerUI *>(maximum->GetParent()->GetInterface(L"Container"));
    ASSERT_NE(bar, nullptr);
    auto *answers = new CTQMenuComboUI; // the bar owns it
    answers->SetName(L"AutoAnswerCombo");
    ASSERT_TRUE(bar->Add(answers));
    auto *about = new CTQTextMenuElementUI; // the combo owns it
    about->SetName(L"AboutSetting");
    about->SetText(L"询问");
    ASSERT_TRUE(answers->Add(about));
    // The entry just added is the last one, whatever the combo held before.
    answers->SelectItem(answers->GetCount() - 1);
    duitest::settle();
    EXPECT_EQ(answers->GetText(), DuiLib::CDuiString(L"询问"));
    // The entry's name alone must not open the settings window, so that window is looked for by
    // its class and title.
    EXPECT_FALSE(win32::findOwnWindow(QStringLiteral("__tqv3SettingWnd__"), QStringLiteral("SettingWnd")));
}

TEST_F(PublicModeMainWndTest, AKickOutIsConfirmedAndACourseRemovalCarriesTheLoginCookie)
{
    qortest::LegacyWebServer web;
    ASSERT_TRUE(web.start());
    win32::setWinHttpTransport(web.transport());
    web.route("/liveCourse.do", qortest::LegacyWebServer::json(R"({"success":true})"));
    open<CTeacherPublicModeMainWnd>(3);
    // Set before the kicks, since each removal request takes the login cookie from the context.
    CGlobalContext::instance()->setCookieString(L"LRTQUSS=abc;");
    // Only a confirmed box that is also ticked removes the user from the course. Confirming
    // without the tick and cancelling both send no request for user 77.
    const struct { UINT answer; bool removes; } cases[] = {
        {CTQCheckMessageBox::kCancel, false},
        {CTQCheckMessageBox::kOk, false},
        {CTQCheckMessageBox::kOk | CTQCheckMessageBox::kChecked, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // All rounds use the same path, so requests of earlier ones are skipped.
        const int before = web.requestsTo("/liveCourse.do").size();
        const auto removals = [&] { return web.requestsTo("/liveCourse.do").mid(before); };
        bool asked = false;
        duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
            asked = true;
            box->Close(c.answer);
        });
        send(2043, 0, 77);
        EXPECT_TRUE(asked) << "the box asks first";
        if (c.removes) {
            ASSERT_TRUE(waitFor([&] { return !removals().isEmpty(); }));
            const qortest::TestHttpServer::Request removal = removals().first();
            EXPECT_TRUE(removal.target.contains("action=deleteStudent&userId=77&handlerId=1001"));
            EXPECT_TRUE(removal.header("Cookie").contains("LRTQUSS=abc")) << "the server can check the handler";
        } else {
            removeOverTheWeb(web, 78);
            const QList<qortest::TestHttpServer::Request> removed = removals();
            // The list is not empty here, since the helper's own removal of user 78 is in it; what
            // must not be there is one for user 77.
            EXPECT_TRUE(std::none_of(removed.begin(), removed.end(), [](const qortest::TestHttpServer::Request &r) {
                return r.target.contains("userId=77&");
            }));
        }
    }
    close();
    win32::setWinHttpTransport(win32::WinHttpTransport{});
}
