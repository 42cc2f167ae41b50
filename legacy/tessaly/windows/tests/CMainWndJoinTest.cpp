// The classic window against the scripted classroom server: start, join, members, a dropped link
// and its rejoin, a refused first join, a refused rejoin, a short join reply, kick-off.
#include "windows/CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CLoginWnd.h"
#include "store/CSqliteMgr.h"

#include "duilib/UIManager.h"
#include "duilib/UIRichEdit.h"
#include "duilib/WinImplBase.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "mfc/Bstr.h"
#include "duilib/testing/SkinHarness.h"
#include "win/WinUser.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowState.h"

#include "LegacyClassroomServer.h"
#include "MainWndTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace tessaly;
using qortest::LegacyClassroomServer;
using mainwndtest::waitFor;
using mainwndtest::shownText;

namespace {

// Runs the real window against two local servers: server_ plays the gateway and the classroom,
// web_ answers the web requests. A case scripts the server, starts the window with a launcher
// command line, and waits on the flags or the log, since replies arrive while messages are being
// handled. The members are destroyed in reverse order, so the window goes before the servers it
// talks to.
class CMainWndJoinTest : public ::testing::Test
{
protected:
    // The order matters: the data folder must be set before the settings path is built from it,
    // and the server must be running before its gate port can be written. Dropping the context
    // instance keeps the role, room state and command line of an earlier case out of this one.
    void SetUp() override
    {
        mainwndtest::dataFolder();
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
        // A length in characters of the decoded text, not in bytes, because newLog cuts the same
        // decoded text at this position.
        logStart_ = logText().size();
        QFile ini(QString::fromStdWString(getAppDataDir()) + "Tessaly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(server_.gatePort()).toLatin1());
        ini.close();
        CGlobalContext::destroyInstance();
        DuiLib::CPaintManagerUI::SetResourcePath(QStringLiteral(TESSALY_SKIN_DIR).toStdWString().c_str());
    }
    void TearDown() override { mainwndtest::closeWindow(window_); }
    // Points the settings' gateway at a port nothing listens on (picked at run time).
    void gateToClosedPort()
    {
        // Listening without a port number lets the system pick a free one. Once the probe is
        // closed nothing accepts there, so a connection to it fails. Call this before the start,
        // as it overwrites the settings SetUp wrote.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QFile ini(QString::fromStdWString(getAppDataDir()) + "Tessaly.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(port).toLatin1());
    }
    // The window as start-up makes it with this command line, started.
    bool startWith(const CString &commandLine)
    {
        CGlobalContext::instance()->setCommandLine(commandLine);
        window_ = std::make_unique<CMainWnd>();
        // Short waits keep the cases quick. They are set before the window is created and started,
        // so the first link already uses them.
        CProtocolMgr::Timings t;
        t.receiveWaitMs = 200;
        t.gateWaitMs = 100;
        t.connectTimeoutMs = 3000;
        window_->protocol().setTimings(t);
        if (!window_->Create(0, L"TessalyV3", 0x10C70000, win32::WS_EX_APPWINDOW, 0, 0, 0, 0))
            return false;
        // The context must know the window's handle before StartClient runs. The result of
        // StartClient is passed on, so false means either that the window could not be made or
        // that the start was refused.
        CGlobalContext::instance()->setMainWindow(window_->GetHWND());
        duitest::layout(*window_);
        return window_->StartClient();
    }
    QString loginText() const
    {
        // Without a login window the text is empty, so a caller that compares with a real text
        // fails instead of crashing.
        CLoginWnd *login = window_->loginWindow();
        return login ? login->paintManager().FindControl(L"Information")->GetText().toQString() : QString();
    }
    // The window as start-up makes it, for this user, started.
    bool start(std::uint32_t userId, int role)
    {
        // The launcher hands over the class as key=value pairs, encoded in Base64 behind a prefix.
        // Only the user and the role vary; the ids 5001 to 8001 are the same for each case, and
        // user 1001 gets the screen name S1001.
        const std::wstring items = QStringLiteral("classid=6001&roomid=5001&proxycourseid=7001&proxyid=8001&roomname=R"
                                                  "&userid=%1&username=user%1&screenname=S%1&roletype=%2&starttime="
                                                  "19700101090000&dur=45")
                                       .arg(userId)
                                       .arg(role)
                                       .toStdWString();
        return startWith(CString((L"Rodaduri://" + encodeBase64Utf8(items)).c_str()));
    }
    // A failed assertion here leaves only this helper: the failure is recorded, but the calling
    // case goes on.
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    QString logText() const
    {
        // The logger keeps the file it opened first, whichever test set the folder.
        QFile file(QString::fromStdWString(CLogger::instance().logPath()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Cases that run several rounds move logStart_ forward, so that a line from an earlier round
    // cannot satisfy a later wait.
    QString newLog() const { return logText().mid(logStart_); }
    bool joined() const { return window_->flags() & CMainWnd::JoinedFlag; }

    LegacyClassroomServer server_;
    qortest::LegacyWebServer web_;
    std::unique_ptr<CMainWnd> window_;
    int logStart_ = 0;
};

} // namespace

TEST_F(CMainWndJoinTest, JoinsListsMembersAndRejoinsAfterADroppedLink)
{
    // Scripted before the start, since the join follows from it. The user asks for role 1 and is
    // granted 3, so the role checked below can only come from the reply.
    script({{"action", "join"}, {"classTime", 1800}, {"role", 3}, {"roomState", 2}});
    script({{"action", "members"}, {"extra", 2}});
    ASSERT_TRUE(start(1001, 1));
    ASSERT_TRUE(waitFor([&] { return joined(); }));
    EXPECT_EQ(CGlobalContext::instance()->userRole(), 3) << "the role granted by the server";
    EXPECT_EQ(CGlobalContext::instance()->roomState(), 2u);
    EXPECT_TRUE(window_->flags() & CMainWnd::ManagerRole);
    EXPECT_TRUE(newLog().contains("Infor : Join Room Class Time(1800l),role(3)")) << newLog().toStdString();
    // The label joins the room name R from the command line with its proxycourseid, 7001.
    EXPECT_EQ(window_->paintManager().FindControl(L"ClassNameLabel")->GetText(), DuiLib::CDuiString(L"R(课程ID:7001)"));
    EXPECT_EQ(window_->userSig(), CString(L"test-signature"));
    CString stored;
    std::uint64_t stamp = 0;
    ASSERT_TRUE(CSqliteMgr::instance()->GetSigInfo(stored, 1001, stamp));
    EXPECT_EQ(stored, CString(L"test-signature"));
    // The two 32-bit halves make one number: 7 | (9 << 32) = 38654705671. Swapped halves would
    // give a different value.
    EXPECT_EQ(stamp, 7u | (std::uint64_t(9) << 32)) << "a low, b high";
    // Two invented members and the user himself make three.
    ASSERT_TRUE(waitFor([&] { return window_->members().present().size() == 3; }));
    EXPECT_EQ(window_->members().present()[0].userId, 1001u) << "the teacher before invented students";
    // A chat ban goes to the server and then marks the member's row.
    const std::uint32_t student = window_->members().present()[1].userId;
    ::SendMessageW(window_->GetHWND(), 2061, 1, LPARAM(student));
    UserInfo row;
    ASSERT_TRUE(static_cast<CTQRoomListUI *>(window_->paintManager().FindControl(L"RoomList"))->findUser(student, &row));
    // Bit 0x80 of the row's flags marks the chat ban; it is what both lists are checked for.
    EXPECT_TRUE(row.flags & 0x80);
    // Lifting it clears the mark in the member list and in a search that lists him.
    DuiLib::CControlUI *edit = window_->paintManager().FindControl(L"SearchEdit");
    edit->SetText(window_->members().present()[1].screenName.GetString());
    // The last argument asks for the notification to be handled at once and not queued, so the
    // search list is filled when the next line reads it.
    window_->paintManager().SendNotify(edit, L"return", 0, 0, false);
    ASSERT_TRUE(static_cast<CTQRoomListUI *>(window_->paintManager().FindControl(L"SearchList"))->findUser(student, &row));
    EXPECT_TRUE(row.flags & 0x80) << "the search lists the ban";
    ::SendMessageW(window_->GetHWND(), 2061, 0, LPARAM(student));
    // Each list is asked for its own row, because lifting the ban must reach both and not just the
    // member list.
    for (const wchar_t *name : {L"RoomList", L"SearchList"}) {
        ASSERT_TRUE(static_cast<CTQRoomListUI *>(window_->paintManager().FindControl(name))->findUser(student, &row));
        EXPECT_FALSE(row.flags & 0x80) << QString::fromWCharArray(name).toStdString();
    }

    script({{"action", "drop"}, {"user", 1001}});
    ASSERT_TRUE(waitFor([&] { return newLog().contains("Infor : Reconnection reg_server successfully!"); }));
    EXPECT_TRUE(newLog().contains("Error : offline from regserver. Reconnecting..."));
    EXPECT_FALSE(window_->flags() & CMainWnd::OfflineFlag);
    // This line is written for a first join, so the count stays at 1 after the rejoin has
    // succeeded.
    EXPECT_EQ(newLog().count("Infor : JoinRoomResult, roomstate"), 1) << "a rejoin is no first join";
}

// Any success (wParam above 0) keeps the signature with its time; a result of 0 leaves the one held.
TEST_F(CMainWndJoinTest, OnlyASuccessfulResultReplacesTheSignatureHeld)
{
    ASSERT_TRUE(start(1004, 1));
    ASSERT_TRUE(waitFor([&] { return joined(); }));
    ASSERT_EQ(window_->userSig(), CString(L"test-signature"));
    struct Case
    {
        WPARAM result;
        const char *text;
        const wchar_t *expected;
        std::uint64_t stamp;
    };
    // The order is needed: the first row expects the signature from the join to be still held, the
    // second then replaces it. Its stamp is (3 << 32) | 2 = 12884901890, with valueA in the low
    // half and valueB in the high one.
    const Case cases[] = {{WPARAM(0), "ignored", L"test-signature", 0},
                          {WPARAM(2), "second-signature", L"second-signature", (std::uint64_t(3) << 32) | 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.result));
        auto *record = new SignatureRecord;
        std::strcpy(record->signature, c.text);
        record->valueA = 2;
        record->valueB = 3;
        ::SendMessageW(window_->GetHWND(), WM_USER_QUERYTLS_RESULT, c.result, LPARAM(record));
        EXPECT_EQ(window_->userSig(), CString(c.expected));
        CString stored;
        std::uint64_t stamp = 0;
        ASSERT_TRUE(CSqliteMgr::instance()->GetSigInfo(stored, 1004, stamp));
        EXPECT_EQ(stored, CString(c.expected));
        // A stamp of 0 in the table means "do not compare"; that row only checks that the text has
        // stayed.
        if (c.stamp)
            EXPECT_EQ(stamp, c.stamp);
    }
}

TEST_F(CMainWndJoinTest, WhileOfflineTheRelinkAndTheRejoinNeverDropALinkTheOtherMade)
{
    // Offline with the rejoin pending, then a failed link arms the relink as well; whichever
    // tick links first, the other finds its link up and leaves it with its join on its way.
    struct Case
    {
        const char *first;
        UINT_PTR firstTimer;
        std::uint32_t user;
    };
    // Each round has its own user, because the server's event list is kept across rounds and
    // joins() picks out events by user.
    const Case cases[] = {{"relink", CMainWnd::RelinkTimer, 1006}, {"rejoin", CMainWnd::RejoinTimer, 1007}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        // The window's timers fire only when the test sends them.
        win32::ManualTickClock clock;
        script({{"action", "join"}, {"classTime", 1800}, {"role", 1}, {"roomState", 2}});
        ASSERT_TRUE(start(c.user, 1));
        ASSERT_TRUE(waitFor([&] { return joined(); }));
        // Counts the server's events of type 803 for this user. Each comparison adds 1 or 0 to the
        // count.
        const auto joins = [&] {
            int count = 0;
            for (const QJsonValue &e : server_.state().value("events").toArray())
                count += e.toObject().value("type").toInt() == 803 && e.toObject().value("user").toInt() == int(c.user);
            return count;
        };
        const int before = joins();
        // Moved forward so that the wait for the reconnection line cannot be met by the round
        // before.
        logStart_ = logText().size();

        script({{"action", "drop"}, {"user", int(c.user)}});
        ASSERT_TRUE(waitFor([&] { return window_->flags() & CMainWnd::OfflineFlag; }));
        ::SendMessageW(window_->GetHWND(), WM_USER_LINK_RESULT, 0, LPARAM(-1));
        // The message above, with wParam 0, reports a failed link while the window is offline,
        // which arms the relink beside the pending rejoin. Both timers are then in play.
        const HWND hwnd = window_->GetHWND();
        ::SendMessageW(hwnd, WM_TIMER, c.firstTimer, 0);
        // Checked straight after the tick, so the link must be made inside the timer handler and
        // not some time later.
        ASSERT_TRUE(window_->protocol().isLinked());
        // Sends both ticks, the one that linked included. Either of them linking afresh would drop
        // the link and cost the join already under way, which would show as a second join in the
        // count below.
        for (UINT_PTR tick : {CMainWnd::RelinkTimer, CMainWnd::RejoinTimer})
            ::SendMessageW(hwnd, WM_TIMER, tick, 0);
        EXPECT_TRUE(window_->protocol().isLinked());

        ASSERT_TRUE(waitFor([&] { return newLog().contains("Infor : Reconnection reg_server successfully!"); }))
            << newLog().toStdString();
        EXPECT_FALSE(window_->flags() & CMainWnd::OfflineFlag);
        EXPECT_EQ(joins(), before + 1) << "one join after the drop, not a second one over a dropped link";
        // KillTimer returns zero when there is no such timer, so the call doubles as a check that
        // the relink has already ended.
        EXPECT_FALSE(::KillTimer(hwnd, CMainWnd::RelinkTimer)) << "the reconnection ends the relink";
        // Closed inside the loop, while the manual clock of this round is still in place; the web
        // answers are then set up again for the next round's window.
        mainwndtest::closeWindow(window_);
        ASSERT_TRUE(mainwndtest::answerWebLocally(web_));
    }
}

TEST_F(CMainWndJoinTest, ACommandLineTheStartCannotReadShowsItsTextAndTheWindowStaysHidden)
{
    // The result of the parse (the administrator form's for a line without the launcher's
    // prefix) names the text; only the first one keeps the login window's dots running.
    const struct
    {
        const wchar_t *commandLine;
        int textId;
        bool countdown;
    } cases[] = {
        {L"", 1, true},
        {L"mirovan://start", 2, false},
        {L"Tessaly_Adm://roomid=5001&userid=1001", 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.commandLine).toStdString());
        logStart_ = logText().size();
        EXPECT_FALSE(startWith(CString(c.commandLine)));
        CLoginWnd *login = window_->loginWindow();
        ASSERT_TRUE(login);
        EXPECT_FALSE(win32::IsWindowVisible(window_->GetHWND()));
        // The empty fallback tells the two set-ups apart: a text means a language table is there,
        // an empty one means there is none. In the second case no wording can be compared, and the
        // login window's timer must still be running whatever the row says.
        const QString text = shownText(c.textId, "");
        if (!text.isEmpty())
            EXPECT_EQ(loginText(), text);
        // Without a language table nothing is shown and the dots go on as the login window began.
        EXPECT_EQ(::KillTimer(login->GetHWND(), CLoginWnd::kDotTimer) != 0, text.isEmpty() || c.countdown);
        EXPECT_FALSE(newLog().contains("Infor : LinkServer")) << "no link is tried";
        // Each row starts a window of its own, so this one has to be gone before the next is made.
        mainwndtest::closeWindow(window_);
    }
}

TEST_F(CMainWndJoinTest, AFailedLinkOrSignatureBeforeTheJoinIsToldInTheLoginWindowOrLogged)
{
    // Has to come before the start, which takes the gateway's port from these settings.
    gateToClosedPort();
    // The start succeeds although nothing listens: the failure of the link is reported later by a
    // message, so it is waited for and not read from the result.
    ASSERT_TRUE(start(1006, 1));
    // The start's own link fails at once and tells the login window so.
    ASSERT_TRUE(waitFor([&] { return loginText().startsWith("Server Error Code = ") || loginText() == shownText(13, "-"); }))
        << newLog().toStdString();
    const QString lead = shownText(13, "");
    const struct
    {
        WPARAM wParam;
        LPARAM code;
        // Code -1 is worded with text 13 where there is a language table, while 10061 shows the
        // bare code either way. The third row expects what the second one left, so the rows must
        // keep their order.
        QString shown;
    } cases[] = {
        {0, -1, lead.isEmpty() ? QStringLiteral("Server Error Code = -1") : lead},
        {0, 10061, QStringLiteral("Server Error Code = 10061")},
        // A sent join is no failure: the text stays.
        {1, 0, QStringLiteral("Server Error Code = 10061")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.code));
        ::SendMessageW(window_->GetHWND(), WM_USER_LINK_RESULT, c.wParam, c.code);
        EXPECT_EQ(loginText(), c.shown);
    }
    // KillTimer finding nothing shows that no relink was armed: before a first join a failed link
    // is only reported.
    EXPECT_FALSE(::KillTimer(window_->GetHWND(), CMainWnd::RelinkTimer)) << "no relink before a first join";
    // A signature that could not be fetched is told there too.
    const QString noSignature = shownText(77, "");
    ::SendMessageW(window_->GetHWND(), WM_USER_QUERYTLS_RESULT, WPARAM(-1), 0);
    // Without a language table there is no text for this failure, and the label keeps the last
    // link error.
    EXPECT_EQ(loginText(), noSignature.isEmpty() ? QStringLiteral("Server Error Code = 10061") : noSignature);

    // The handle is kept because the window object cannot be relied on after Close, while IsWindow
    // can still be asked about a handle.
    const HWND login = window_->loginWindow()->GetHWND();
    window_->loginWindow()->Close(1);
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(login); }));
    logStart_ = logText().size();
    ::SendMessageW(window_->GetHWND(), WM_USER_LINK_RESULT, 0, 10061);
    EXPECT_TRUE(newLog().contains("Error : Not Login, but no login window")) << newLog().toStdString();
    ::SendMessageW(window_->GetHWND(), WM_USER_QUERYTLS_RESULT, WPARAM(-1), 0);
    // With no login window to show it, the same text goes to the log in brackets; without a
    // language table the brackets are expected to be empty.
    EXPECT_TRUE(newLog().contains("Error : Login Room Failed, but can not find login window to set the error msg. (" +
                                  noSignature + ")"))
        << newLog().toStdString();
}

TEST_F(CMainWndJoinTest, ARefusedFirstJoinShowsItsTextInTheLoginWindowAndTheClientStays)
{
    script({{"action", "join"}, {"result", -1993}});
    ASSERT_TRUE(start(1002, 1));
    CLoginWnd *login = window_->loginWindow();
    ASSERT_TRUE(login) << "the start hands over to the login window";
    EXPECT_TRUE(win32::IsWindowVisible(login->GetHWND()));
    EXPECT_FALSE(win32::IsWindowVisible(window_->GetHWND())) << "the main window waits behind it";
    // Without a text of its own the refusal is worded with the general one and the code.
    const QString lead = shownText(17, "");
    // For code -1993 this is the text with "(Error : -1993)" behind it, or the general sentence
    // ending in "code = -1993" when there is no text.
    const QString refusal =
        lead.isEmpty() ? QStringLiteral("Error : Login Room Failed, code = -1993") : lead + "(Error : -1993)";
    // The log is waited for first, so the label is read only after the refusal has been handled.
    ASSERT_TRUE(waitFor([&] { return newLog().contains(refusal); })) << newLog().toStdString();
    EXPECT_FALSE(joined());
    ASSERT_EQ(window_->loginWindow(), login) << "the login window stays";
    EXPECT_EQ(login->paintManager().FindControl(L"Information")->GetText().toQString(), refusal);
    EXPECT_TRUE(::IsWindow(window_->GetHWND()));

    // Started again, the old login window gives way to a new one.
    const HWND first = login->GetHWND();
    window_->openLoginWindow();
    ASSERT_TRUE(waitFor([&] { return !::IsWindow(first); }, 3000));
    ASSERT_TRUE(window_->loginWindow());
    EXPECT_NE(window_->loginWindow()->GetHWND(), first);
}

TEST_F(CMainWndJoinTest, ARefusedRejoinShowsTheBoxAndTheProgramClosesOnceTheMediaRoomIsLeft)
{
    script({{"action", "join"}, {"classTime", 1800}, {"role", 1}, {"roomState", 2}});
    ASSERT_TRUE(start(1005, 1));
    // Waits for the media room as well as the join: the case is about leaving that room, so the
    // link must not drop before it has been entered.
    ASSERT_TRUE(waitFor([&] { return joined() && (window_->flags() & CMainWnd::InMediaRoom); }));

    // The server refuses every join from now on; the dropped link's rejoin is one.
    script({{"action", "join"}, {"result", -1990}});
    QString caption, text, warning;
    bool answered = false;
    // Set up before the drop, because the box opens while the wait below is handling messages. The
    // three texts are copied before Close, as the controls go away with the box.
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        answered = true;
        DuiLib::CPaintManagerUI &pm = dynamic_cast<DuiLib::WindowImplBase *>(box)->paintManager();
        caption = pm.FindControl(L"BoxCaption")->GetText().toQString();
        text = pm.FindControl(L"MsgText")->GetText().toQString();
        warning = pm.FindControl(L"WarningText")->GetText().toQString();
        box->Close(IDOK);
    });
    // The journal may already hold calls, so only the entries after this point are searched for
    // exitRoom.
    const std::size_t journalBefore = TRTCTEST::journal().size();
    script({{"action", "drop"}, {"user", 1005}});
    // A closed window shows either as an empty handle or as one that is no longer a window, so
    // both end the wait.
    ASSERT_TRUE(waitFor([&] { return !window_->GetHWND() || !::IsWindow(window_->GetHWND()); }))
        << newLog().toStdString();
    EXPECT_TRUE(answered) << "the box was shown";
    EXPECT_TRUE(newLog().contains("Error : offline from regserver. Reconnecting..."));
    EXPECT_FALSE(newLog().contains("Infor : Reconnection reg_server successfully!"));
    EXPECT_EQ(caption, shownText(110, "Error"));
    const QString lead = shownText(163, "");
    EXPECT_EQ(text, lead.isEmpty() ? QStringLiteral("Error : re-Join Room Failed. Code = -1990") : lead + " -1990");
    EXPECT_EQ(warning, shownText(164, "Program will be closed..."));
    EXPECT_TRUE(newLog().contains("Infor : quit classroom (1)"));
    EXPECT_FALSE(window_->leaving()) << "not the kick-off's close at once";
    const auto calls = TRTCTEST::journal();
    // Guards the search below, which steps journalBefore entries in from the start and would run
    // past the end of a shorter journal.
    ASSERT_GE(calls.size(), journalBefore);
    EXPECT_TRUE(std::any_of(calls.begin() + std::ptrdiff_t(journalBefore), calls.end(),
                            [](const std::string &c) { return c.rfind("exitRoom", 0) == 0; }))
        << "the media room was left before the close";
}

TEST_F(CMainWndJoinTest, TheMediaRoomResultClosesTheLoginWindowAndShowsTheMainWindow)
{
    script({{"action", "join"}, {"classTime", 1800}, {"role", 1}, {"roomState", 2}});
    ASSERT_TRUE(start(1004, 1));
    ASSERT_TRUE(window_->loginWindow());
    // Taken now, because loginWindow() is expected to be null once the media result has come.
    const HWND login = window_->loginWindow()->GetHWND();
    // The join enters the media room, whose result hands the screen back to the main window.
    ASSERT_TRUE(waitFor([&] { return joined() && (window_->flags() & CMainWnd::MediaResultSeen); }));
    EXPECT_FALSE(window_->loginWindow());
    EXPECT_TRUE(win32::IsWindowVisible(window_->GetHWND()));
    // The main window lets go of the login window first and its handle disappears later, hence a
    // wait of its own.
    EXPECT_TRUE(waitFor([&] { return !::IsWindow(login); }, 3000));
}

TEST_F(CMainWndJoinTest, AShortJoinReplyAndAForgedKickChangeNothingAKickOffCloses)
{
    ASSERT_TRUE(start(1003, 1));
    ASSERT_TRUE(waitFor([&] { return joined(); }));
    // A join reply of 20 bytes: logged by the protocol client and never reaches the window.
    script({{"action", "send"}, {"user", 1003}, {"type", 803}, {"result", 1}, {"payload", QString(40, '0')}});
    ASSERT_TRUE(waitFor([&] { return newLog().contains("Error : protocol message too short, dropped, type=803, len=20"); }));
    // Still the one line from the real join, so the short reply was not taken for another.
    EXPECT_EQ(newLog().count("Infor : Join Room Class Time"), 1);

    // Type 824 is the kick-off and is logged as message 2086. It counts only from sender 0, so the
    // same message from 4242 is dropped.
    script({{"action", "send"}, {"user", 1003}, {"type", 824}, {"sender", 4242}, {"payload", ""}});
    // Waiting for the warning makes sure the forged kick has been dealt with before leaving() is
    // read and before the box's answer is set up for the real one.
    ASSERT_TRUE(waitFor([&] { return newLog().contains("Warning : message 2086 from sender 4242 dropped"); }));
    EXPECT_FALSE(window_->leaving());
    bool answered = false;
    duitest::answerNextModal([&](DuiLib::CWindowWnd *box) {
        answered = true;
        box->Close(IDOK);
    });
    script({{"action", "send"}, {"user", 1003}, {"type", 824}, {"sender", 0}, {"payload", ""}});
    ASSERT_TRUE(waitFor([&] { return !window_->GetHWND() || !::IsWindow(window_->GetHWND()); }))
        << newLog().toStdString();
    EXPECT_TRUE(answered) << "the box was shown";
    EXPECT_TRUE(window_->leaving());
    EXPECT_TRUE(newLog().contains("Infor : Kick Off Time("));
    EXPECT_TRUE(newLog().contains("Infor : message box " + shownText(111, "Warning") + ": " +
                                  shownText(126, "You are Kicked off, the program will be terminated!")))
        << newLog().toStdString();
}

TEST_F(CMainWndJoinTest, AChatTextWithAFlowerGoesToTheRoomAndComesBackFromAnother)
{
    ASSERT_TRUE(start(1004, 1));
    ASSERT_TRUE(waitFor([&] { return joined(); }));
    // The picture codes have to be loaded first, as the lookup of "[/flower]" below depends on
    // them.
    CGlobalContext::instance()->loadEmotions(CString(QStringLiteral(TESSALY_SKIN_DIR "/Skin/Emotion")));
    auto *input = static_cast<DuiLib::CRichEditUI *>(window_->paintManager().FindControl(L"InputEdit"));
    auto *output = static_cast<DuiLib::CRichEditUI *>(window_->paintManager().FindControl(L"OutputEdit"));
    input->SetText(L"hello ");
    // Puts the caret behind the text, so that the picture is inserted after "hello " and the line
    // reads "hello [/flower]".
    input->SetSel(-1, -1);
    const CString flower = CGlobalContext::instance()->lookupText(CString(L"[/flower]"));
    ::SendMessageW(window_->GetHWND(), 2036, 0, LPARAM(::SysAllocString(flower.GetString())));
    // The key press goes to the edit widget itself, so the text is sent along the same way as when
    // a user presses Return.
    QTest::keyClick(input->editor(), Qt::Key_Return);

    QString payload;
    ASSERT_TRUE(waitFor([&] {
        // Looks for chat events, type 808, sent by this user. If there are several the last one
        // wins, and an empty payload keeps the wait going.
        for (const QJsonValue &e : server_.state().value("events").toArray())
            if (e.toObject().value("type").toInt() == 808 && e.toObject().value("user").toInt() == 1004)
                payload = e.toObject().value("payload").toString();
        return !payload.isEmpty();
    }));
    // The server reports the payload as hex digits, so it is turned back into bytes before the
    // code is searched for.
    EXPECT_TRUE(QByteArray::fromHex(payload.toLatin1()).contains("[/flower]")) << "the picture travels as its code";

    // The same text from another member of the room.
    script({{"action", "send"}, {"user", 1004}, {"type", 808}, {"sender", 2002}, {"payload", payload}});
    // Two hits are expected: the user's own line and the copy from member 2002. The text is read
    // with codes, because plain text would not show a picture as "[/flower]".
    ASSERT_TRUE(waitFor([&] { return CString(output->GetTextWithCodes()).toQString().count("hello [/flower]") == 2; }))
        << CString(output->GetTextWithCodes()).toQString().toStdString();
    EXPECT_NE(window_->members().find(2002), nullptr) << "the sender is listed";
}
