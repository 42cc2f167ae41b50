// The login cycle against the test server: load balancer, access servers in turn, login, the
// failures that end a cycle, relogin after a loss, forced logout and the online number.
#include "AceLogCapture.h"
#include "LoggedInClients.h"
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "LoopbackPort.h"
#include "TaskLogTail.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactMgr.h"
#include "parlo/ParloSettings.h"
#include "win32/sysinfo/SystemInfo.h"

#include "client_packet_acc.pb.h"
#include "client_packet_login.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;
using qortest::closedPort;

namespace {

// Returns once a relogin armed before the call would have begun: the relogin is a window timer
// of this thread, and Qt fires a thread's timers in the order they fall due, so a timer of the
// same delay started now fires after it.
bool passReloginDelay(int delayMs)
{
    bool passed = false;
    // A precise timer, since a coarse one may be shifted by a few percent and could fire ahead of
    // the relogin it has to follow.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, [&] { passed = true; });
    // The extra five seconds only bound the wait on a slow machine; normally the timer ends it.
    return processUntil([&] { return passed; }, delayMs + 5000);
}

// Writes each callback down as a short text in arrival order and keeps the last record of each
// kind, so tests can compare whole sequences.
struct Sink : IConnectSink
{
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> logins; // status, state
    Login_S2C reply;
    ForceLogout_S2C forced;
    GetOnlineUserNum_S2C online;
    std::thread::id errorThread;
    // When set, runs inside the login callback, for tests that send something from there.
    std::function<void()> onLogin;

    int OnLogin(CLoginInfoEx *info) override
    {
        events.push_back("login");
        logins.push_back({info->status, info->state});
        // Copied before the hook runs, so the hook already sees the reply in the sink.
        reply = info->reply;
        if (onLogin)
            onLogin();
        return 0;
    }
    int OnStatus(std::int32_t status) override
    {
        events.push_back("status " + std::to_string(status));
        return 0;
    }
    int OnLogout() override
    {
        events.push_back("logout");
        return 0;
    }
    int OnForceLogout(ForceLogout_S2C *record) override
    {
        events.push_back("forced");
        forced = *record;
        return 0;
    }
    int OnOnlineNum(GetOnlineUserNum_S2C *record) override
    {
        events.push_back("online");
        online = *record;
        return 0;
    }
    int OnSocketError(SocketErrorState *record) override
    {
        events.push_back("socket error " + std::to_string(record->error_code));
        // Kept so a test can check that a loss noticed elsewhere is still reported on the thread
        // that owns the manager.
        errorThread = std::this_thread::get_id();
        return 0;
    }
    int count(const std::string &event) const
    {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of matching events.
        for (const std::string &e : events)
            n += e == event;
        return n;
    }
};

constexpr quint32 Loopback = 0x7F000001;
// Both times are far below the 120000 and 60000 that TearDown puts back, so timeouts and relogins
// happen within a test.
constexpr int LoginTimeoutMs = 1500;
constexpr int ReloginDelayMs = 300;

// Runs a load balancer and an access server on loopback, with one sink on a new connect manager
// for each test.
class ConnectMgrTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // Static, so one directory serves all tests of the run and is removed only at the end of
        // the process.
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path() + QStringLiteral("/run")));
        ASSERT_TRUE(lbs.start());
        ASSERT_TRUE(acc.start());
        // The first port refuses connections, so with these settings a login has to get past one
        // failed balancer port before it reaches the server.
        ParloSettings::instance().setLbs("127.0.0.1", {closedPort(), lbs.port()});
        ParloSettings::instance().setLoginTimes(LoginTimeoutMs, ReloginDelayMs);
        lbsProtocol.setLbsServers({{Loopback, {acc.port()}}});
        // The uid is above 4294967295, so a place that keeps only 32 bits of it shows.
        accProtocol.setAccount(QStringLiteral("42"), 9000000001LL, QStringLiteral("Ann"));
        connect = TransactConnectMgr();
        ASSERT_NE(connect, nullptr);
        connect->AddSink(&sink);
    }

    void TearDown() override
    {
        // The manager calls back into `sink`, a member of this fixture, so it is released before
        // the fixture goes away.
        ReleaseTransactMgr();
        // The settings are one object for the whole process; values left behind would reach the
        // tests that follow.
        ParloSettings::instance().setLbs(std::string(), {6000, 80});
        ParloSettings::instance().setLoginTimes(120000, 60000);
    }

    // The interface lacks the state and status the tests look at, so this relies on
    // TransactConnectMgr handing out a CConnectMgr.
    CConnectMgr *manager() const { return static_cast<CConnectMgr *>(connect); }

    void login(std::int32_t defaultStatus = 2, const std::u16string &account = u"42")
    {
        // The parameters are a member and not a local because Login may write to them and a test
        // reads the result afterwards.
        params.default_status = defaultStatus;
        params.account = account;
        connect->Login(&params);
    }

    bool waitForLogins(std::size_t count, int timeoutMs = 5000)
    {
        // Waits for the total number of results since the sink was last replaced, not for further
        // ones.
        return processUntil([&] { return sink.logins.size() >= count; }, timeoutMs);
    }

    LegacyWhiteboardServer lbs;
    LegacyWhiteboardServer acc;
    // The protocols are declared behind the servers they are bound to, since members are built in
    // declaration order and destroyed in reverse.
    LegacyWhiteboardProtocol lbsProtocol{lbs};
    LegacyWhiteboardProtocol accProtocol{acc};
    IConnectMgr *connect = nullptr;
    CLoginInfo params;
    Sink sink;
};

} // namespace

TEST_F(ConnectMgrTest, ACycleThroughTheSecondLbsPortAndTheSecondAccessServerLogsIn)
{
    AceLogCapture log;
    const quint16 refusing = closedPort();
    lbsProtocol.setLbsServers({{Loopback, {refusing}}, {0xE0000001, {80}}, {Loopback, {acc.port()}}});
    // Both loopback entries share the address: one server, its ports in order. The multicast
    // address is skipped and left out of the line of servers.
    login(255);
    EXPECT_EQ(params.default_status, 0); // 255 is "unset"
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0], std::make_pair(0, int(LoggedIn)));
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1], "status 0");
    // The number counts the three entries of the reply, although the skipped one is missing from
    // the list and the two loopback entries are merged.
    EXPECT_TRUE(log.contains("acc host from lbs : num = 3, host = {127.0.0.1:" + std::to_string(refusing) +
                             ",|127.0.0.1:" + std::to_string(acc.port()) + ",|}\n"))
        << log.text();
    EXPECT_TRUE(log.contains("acc host skipped : ip = 224.0.0.1\n")) << log.text(); // a negative int32 on the wire
    EXPECT_TRUE(log.contains("try connect lbs : host = 127.0.0.1, port = " + std::to_string(lbs.port())));
    EXPECT_TRUE(log.contains("try connect acc : ip = 2130706433, port = " + std::to_string(refusing)));
    // The refused first port never received a request, so the balancer that answered saw exactly
    // one.
    EXPECT_EQ(lbs.received(0x50100).size(), 1);
    EXPECT_TRUE(lbs.received(0x50100)[0].body.isEmpty());
}

// A balancer on this machine named by the loopback name, not an address, may send the login to
// an access server on this machine too.
TEST_F(ConnectMgrTest, ABalancerNamedLocalhostKeepsALoopbackAccessServer)
{
    AceLogCapture log;
    // The mixed case checks that the name counts as local however it is written.
    ParloSettings::instance().setLbs("LocalHost", {lbs.port()});
    login(2);
    ASSERT_TRUE(waitForLogins(1)) << log.text();
    EXPECT_EQ(sink.logins[0], std::make_pair(2, int(LoggedIn)));
    EXPECT_FALSE(log.contains("acc host skipped")) << log.text();
}

TEST_F(ConnectMgrTest, LoginCarriesTheParametersAndLaterFramesTheUid)
{
    login(2);
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0], std::make_pair(2, int(LoggedIn)));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"login", "status 2"}));
    EXPECT_EQ(sink.reply.uid, 9000000001ULL);
    EXPECT_EQ(sink.reply.usr_name, u"Ann");
    EXPECT_EQ(sink.reply.default_status, 2);

    const auto accFrames = acc.received(0x60001);
    ASSERT_EQ(accFrames.size(), 1);
    ClientPacketLogin::ConnectAcc_C2S hello;
    ASSERT_TRUE(hello.ParseFromArray(accFrames[0].body.constData(), accFrames[0].body.size()));
    EXPECT_EQ(hello.client_type(), 1);
    EXPECT_EQ(hello.client_os_flag(), 0);
    const auto loginFrames = acc.received(0x60003);
    ASSERT_EQ(loginFrames.size(), 1);
    ClientPacketLogin::Login_C2S request;
    ASSERT_TRUE(request.ParseFromArray(loginFrames[0].body.constData(), loginFrames[0].body.size()));
    EXPECT_EQ(request.account(), "42");
    EXPECT_EQ(request.default_status(), 2);
    EXPECT_EQ(request.account_type(), 0);
    EXPECT_EQ(loginFrames[0].uid, 0u); // before the reply

    // The login result is reported on the client side, and the acknowledgement may still be on its
    // way to the server, so its arrival is awaited.
    ASSERT_TRUE(processUntil([&] { return acc.received(0x60005).size() == 1; }, 5000));
    ClientPacketLogin::LoginComplete_C2S complete;
    const auto completeFrame = acc.received(0x60005)[0];
    ASSERT_TRUE(complete.ParseFromArray(completeFrame.body.constData(), completeFrame.body.size()));
    EXPECT_EQ(complete.uid(), 9000000001LL);
    EXPECT_EQ(completeFrame.uid, 9000000001ULL); // big-endian at offset 21, checked by the server's codec
    // The uid starts at byte 21, behind 2 + 4 + 4 + 4 + 2 bytes and five single ones. 9000000001
    // is 00 00 00 02 18 71 1a 01, so byte 21 is 00 and byte 28 is 01.
    EXPECT_EQ(quint8(completeFrame.bytes[21]), 0x00);
    EXPECT_EQ(quint8(completeFrame.bytes[28]), quint8(9000000001ULL & 0xFF));

    // The online number, both ways with seq 7; 0x60017 reads the same; time_now keeps its low half.
    accProtocol.setOnlineNum(11, 12, (5LL << 32) | 77);
    CSvcDataBase request7;
    request7.seq = 7;
    EXPECT_EQ(connect->GetOnlineNum(&request7), 0);
    ASSERT_TRUE(processUntil([&] { return sink.count("online") == 1; }, 5000));
    const auto onlineFrame = acc.received(0x60016)[0];
    EXPECT_EQ(onlineFrame.seq, 7u);
    EXPECT_EQ(onlineFrame.uid, 9000000001ULL);
    EXPECT_TRUE(onlineFrame.body.isEmpty());
    EXPECT_EQ(sink.online.seq, 7u);
    EXPECT_EQ(sink.online.uid, 11u);
    EXPECT_EQ(sink.online.jid, 12u);
    EXPECT_EQ(sink.online.time_now, 77u);
    // Nobody asked for this one: the server pushes it, and it must end in the same callback with
    // its own numbers.
    acc.sendRaw(LegacyWhiteboardProtocol::onlineNumFrame(0x60017, 7, 21, 22, 99));
    ASSERT_TRUE(processUntil([&] { return sink.count("online") == 2; }, 5000));
    EXPECT_EQ(sink.online.seq, 7u);
    EXPECT_EQ(sink.online.uid, 21u);
    EXPECT_EQ(sink.online.time_now, 99u);

    connect->Logout();
    // Checked without pumping events, so the logout has to be reported before Logout returns.
    EXPECT_EQ(sink.events.back(), "logout");
    EXPECT_EQ(manager()->state(), Idle);
    EXPECT_EQ(manager()->status(), 255);
}

TEST_F(ConnectMgrTest, WhatASinkSendsOnTheLoginResultFollowsTheAcknowledgement)
{
    CSvcDataBase request;
    // The request is sent from inside the callback, the earliest moment at which a sink knows of
    // the login.
    sink.onLogin = [&] { connect->GetOnlineNum(&request); };
    login();
    ASSERT_TRUE(waitForLogins(1));
    ASSERT_TRUE(processUntil([&] { return acc.received(0x60016).size() == 1; }, 5000));
    QList<quint32> order;
    for (const LegacyWhiteboardServer::Frame &frame : acc.received())
        order.append(frame.cmdId);
    EXPECT_LT(order.indexOf(0x60005), order.indexOf(0x60016));
    // indexOf gives -1 for an id that is not there, which would pass the comparison above, so the
    // acknowledgement's presence is checked separately.
    EXPECT_NE(order.indexOf(0x60005), -1);
}

TEST_F(ConnectMgrTest, TheOsFlagFollowsTheSystemVersion)
{
    struct Case
    {
        bool fails;
        DWORD major;
        DWORD minor;
        int flag;
    };
    // 5.1, 6.0, 6.1 and 6.2 map to 1 to 4. Any other pair tried here gives 0, and so does a
    // failing query, even with 6.1 in the row.
    const Case cases[] = {{false, 5, 1, 1},  {false, 6, 0, 2},  {false, 6, 1, 3}, {false, 6, 2, 4},
                          {false, 6, 3, 0},  {false, 10, 0, 0}, {true, 6, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + (c.fails ? " failing" : ""));
        win32::OsVersionInfo version;
        version.majorVersion = c.major;
        version.minorVersion = c.minor;
        // A null pointer makes the version query fail.
        win32::setVersionForTesting(c.fails ? nullptr : &version);
        acc.clearReceived();
        sink = Sink();
        login();
        const bool loggedIn = waitForLogins(1);
        // Reset ahead of the assertion, which leaves the test on failure and would carry the
        // override into later tests.
        win32::resetVersionForTesting();
        ASSERT_TRUE(loggedIn);
        connect->Logout();
        const auto frames = acc.received(0x60001);
        ASSERT_EQ(frames.size(), 1);
        ClientPacketLogin::ConnectAcc_C2S hello;
        ASSERT_TRUE(hello.ParseFromArray(frames[0].body.constData(), frames[0].body.size()));
        EXPECT_EQ(hello.client_os_flag(), c.flag);
    }
}

// Each case breaks one step of the first cycle and names the state it must stop in. The result has
// to come once, with status 255, and no new cycle may follow.
TEST_F(ConnectMgrTest, FailedFirstCyclesReportTheirStateAndDoNotRetry)
{
    struct Case
    {
        const char *name;
        // Applied after the common setup of the round, so it only has to change what makes the
        // case fail.
        std::function<void(ConnectMgrTest &)> arrange;
        int state;
    };
    const std::vector<Case> cases = {
        {"load balancer down", [](ConnectMgrTest &) {
             ParloSettings::instance().setLbs("127.0.0.1", {closedPort(), closedPort()});
         }, LbsExhausted},
        {"no load balancer host", [](ConnectMgrTest &) { ParloSettings::instance().setLbs("", {6000, 80}); },
         LbsExhausted},
        {"empty access list", [](ConnectMgrTest &t) { t.lbsProtocol.setLbsServers({}); }, AccessExhausted},
        // Ports beyond 16 bits would name the access server's own port once cut.
        {"only unusable access servers", [](ConnectMgrTest &t) {
             // Cut to 16 bits, port + 65536 and port - 65536 both equal the server's real port, so
             // a cut made before the range check would log in.
             const qint32 port = t.acc.port();
             t.lbsProtocol.setLbsServers({{0x00000001, {80}}, {0xE0000001, {80}}, {0xFFFFFFFF, {80}},
                                          {Loopback, {0, port + 65536, port - 65536}}});
         }, AccessExhausted},
        {"access server never answers", [](ConnectMgrTest &t) { t.accProtocol.setSilent(true); }, LoginTimedOut},
        {"login refused", [](ConnectMgrTest &t) { t.accProtocol.setLoginRefusal(QStringLiteral("42"), 5); }, Idle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand so that each case starts with a new manager, as state left by the
        // previous failure could hide a wrong result.
        TearDown();
        sink = Sink();
        lbs.clearReceived();
        acc.clearReceived();
        // Undoes what earlier cases arranged, since the two servers live on through the whole
        // loop.
        lbsProtocol.setLbsServers({{Loopback, {acc.port()}}});
        accProtocol.setSilent(false);
        accProtocol.setLoginRefusal(QStringLiteral("42"), 0);
        ParloSettings::instance().setLbs("127.0.0.1", {closedPort(), lbs.port()});
        ParloSettings::instance().setLoginTimes(LoginTimeoutMs, ReloginDelayMs);
        connect = TransactConnectMgr();
        connect->AddSink(&sink);
        c.arrange(*this);
        login();
        // The silent server is given up only after the login timeout, so the wait must be longer
        // than that.
        ASSERT_TRUE(waitForLogins(1, LoginTimeoutMs + 3000));
        EXPECT_EQ(sink.logins[0], std::make_pair(255, c.state));
        EXPECT_EQ(sink.events.back(), "status 255");
        const int lbsRequests = lbs.received(0x50100).size();
        // Created after the failure, so it holds only what is logged from here on; a restart line
        // in it would mean a relogin was armed.
        AceLogCapture log;
        ASSERT_TRUE(passReloginDelay(ReloginDelayMs));
        EXPECT_FALSE(log.contains("try restart connect lbs")) << log.text(); // the relogin's first step
        EXPECT_EQ(sink.logins.size(), 1u);
        EXPECT_EQ(lbs.received(0x50100).size(), lbsRequests);
    }
}

TEST_F(ConnectMgrTest, AnUnreadableLoginReplyKeepsTheLineOpenAndArmsRelogin)
{
    for (auto kind : {LegacyWhiteboardProtocol::LoginReply::CutBody,
                      LegacyWhiteboardProtocol::LoginReply::NonUtf8Name}) {
        SCOPED_TRACE(int(kind));
        sink = Sink();
        acc.clearReceived();
        accProtocol.setLoginReply(kind);
        login();
        // The state is polled because this reply produces no login callback to wait for.
        ASSERT_TRUE(processUntil([&] { return manager()->state() == LoggedIn; }, 5000));
        EXPECT_TRUE(sink.logins.empty()); // no result from a reply that cannot be read
        EXPECT_EQ(manager()->status(), 255);
        EXPECT_TRUE(acc.received(0x60005).isEmpty());

        // The line was left open: its loss is reported and the armed relogin logs in.
        accProtocol.setLoginReply(LegacyWhiteboardProtocol::LoginReply::Normal);
        acc.closeConnections();
        ASSERT_TRUE(processUntil([&] { return sink.count("socket error 3") == 1; }, 5000));
        ASSERT_TRUE(waitForLogins(1));
        EXPECT_EQ(sink.logins[0], std::make_pair(2, int(LoggedIn)));
        // Returns the manager to idle, so the second kind of reply starts a cycle of its own.
        connect->Logout();
    }
}

TEST_F(ConnectMgrTest, ALostConnectionStartsANewCycleAfterTheReloginDelay)
{
    login();
    ASSERT_TRUE(waitForLogins(1));
    // The server must have registered the connection before it is told to close it, or there would
    // be nothing to close.
    ASSERT_TRUE(acc.waitForConnections(1, 5000));
    acc.closeConnections();
    ASSERT_TRUE(processUntil([&] { return sink.count("socket error 3") == 1; }, 5000));
    EXPECT_EQ(sink.errorThread, std::this_thread::get_id()); // the UI thread
    EXPECT_EQ(manager()->status(), 255);
    // The loss changes the status at once, while the state stays until the relogin begins.
    EXPECT_EQ(manager()->state(), LoggedIn);
    ASSERT_TRUE(waitForLogins(2));
    EXPECT_EQ(sink.logins[1], std::make_pair(2, int(LoggedIn)));
    // One request for each cycle: the relogin asks the balancer again and does not go straight
    // back to the access server.
    EXPECT_EQ(lbs.received(0x50100).size(), 2);
    // The relogin keeps the uid of the earlier login in its headers.
    EXPECT_EQ(acc.received(0x60003).last().uid, 9000000001ULL);

    // A relogin cycle that fails reports nothing and tries again after the delay.
    lbs.clearReceived();
    // With an empty list the balancer still answers, so the requests it receives count the relogin
    // attempts.
    lbsProtocol.setLbsServers({});
    acc.closeConnections();
    // The second request shows that the failed relogin armed another one.
    ASSERT_TRUE(processUntil([&] { return lbs.received(0x50100).size() >= 2; }, 5000));
    EXPECT_EQ(sink.logins.size(), 2u);
}

TEST_F(ConnectMgrTest, AForcedLogoutEndsTheSession)
{
    login();
    ASSERT_TRUE(waitForLogins(1));
    ASSERT_TRUE(acc.waitForConnections(1, 5000));
    // Three different numbers, for code, reason and seq, so that swapped fields show in the checks
    // below.
    acc.sendRaw(LegacyWhiteboardProtocol::forceLogoutFrame(3, 8, 4));
    ASSERT_TRUE(processUntil([&] { return sink.count("forced") == 1; }, 5000));
    EXPECT_EQ(sink.forced.seq, 4u);
    EXPECT_EQ(sink.forced.rsp_code, 3);
    EXPECT_EQ(sink.forced.reason, 8);
    EXPECT_EQ(manager()->state(), Idle);
    EXPECT_EQ(manager()->status(), 255);
    AceLogCapture log;
    // Unlike a lost connection, a forced logout must not arm a relogin, so the delay is waited out
    // and the log has to stay without a restart.
    ASSERT_TRUE(passReloginDelay(ReloginDelayMs));
    EXPECT_FALSE(log.contains("try restart connect lbs")) << log.text(); // the relogin's first step
    EXPECT_EQ(sink.logins.size(), 1u);
    EXPECT_EQ(lbs.received(0x50100).size(), 1);
}

TEST_F(ConnectMgrTest, TheAccessListHoldsEachServerOnceAndAtMost64)
{
    AceLogCapture log;
    // Searches the whole captured log on each call, so later counts include the lines of earlier
    // cycles.
    const auto count = [&](const std::string &what) {
        const std::string text = log.text();
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const quint16 refusing = closedPort();
    lbsProtocol.setLbsServers({{Loopback, {refusing, acc.port()}}, {Loopback, {refusing}}});
    login();
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0].second, LoggedIn);
    // The second entry repeats an address and port already held: tried once.
    EXPECT_EQ(count("try connect acc : ip = 2130706433, port = " + std::to_string(refusing) + "\n"), 1);
    connect->Logout();
    // Taken so that the attempts of the first cycle can be subtracted further down.
    const int triedBefore = count("try connect acc : ip = ");

    // 70 servers in one reply: 64 are kept and tried, the rest dropped with a line each.
    QList<LegacyWhiteboardProtocol::ServerEntry> many;
    for (quint32 i = 0; i < 70; ++i)
        many.append({0x7F000100 + i, {qint32(refusing)}});
    lbsProtocol.setLbsServers(many);
    sink = Sink();
    login();
    // All 64 servers have to refuse in turn before the result comes, hence the longer limit.
    ASSERT_TRUE(waitForLogins(1, 20000));
    EXPECT_EQ(sink.logins[0].second, AccessExhausted);
    EXPECT_EQ(count("try connect acc : ip = ") - triedBefore, 64);
    EXPECT_EQ(count("acc host skipped, list full"), 6);
}

TEST_F(ConnectMgrTest, PortsInAnyWireFormAreTriedInArrivalOrderAndAServerWithoutPortsIsDropped)
{
    AceLogCapture log;
    const quint16 first = closedPort();
    const quint16 second = closedPort();
    // Protobuf varint, the low seven bits first, with the top bit set while more follow: 300
    // becomes ac 02.
    const auto varint = [](quint32 value) {
        QByteArray out;
        for (; value >= 0x80; value >>= 7)
            out.append(char(value | 0x80));
        return out.append(char(value));
    };
    // Tag 0x12 is field 2 with a length in front: one server entry of the reply.
    const auto entry = [&](const QByteArray &info) { return QByteArray("\x12", 1) + varint(info.size()) + info; };
    // 127.0.0.3 without ports; then the loopback server with one port unpacked, one in a packed
    // entry of its own, and the last unpacked again.
    const QByteArray portless = QByteArray("\x08", 1) + varint(Loopback + 2);
    const QByteArray packed = varint(second);
    // Ports are field 2 in two wire forms: tag 0x10 for a single varint and tag 0x12 for a packed
    // run. A reader has to accept both within one message and keep their order.
    const QByteArray mixed = QByteArray("\x08", 1) + varint(Loopback) + QByteArray("\x10", 1) + varint(first) +
                             QByteArray("\x12", 1) + varint(packed.size()) + packed + QByteArray("\x10", 1) +
                             varint(acc.port());
    // Holds back the server's own answer, so that the hand-built one sent below is the only reply.
    lbsProtocol.dropReplies(0x50100, 1);
    login();
    ASSERT_TRUE(processUntil([&] { return lbs.received(0x50100).size() == 1; }, 5000));
    lbs.sendRaw(LegacyWhiteboardServer::frame(0x50100, 0, entry(portless) + entry(mixed)));
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0].second, LoggedIn);
    // The portless server is still counted and printed, with nothing behind its colon; it is
    // dropped only when servers are tried.
    EXPECT_TRUE(log.contains("acc host from lbs : num = 2, host = {127.0.0.3:|127.0.0.1:" + std::to_string(first) +
                             "," + std::to_string(second) + "," + std::to_string(acc.port()) + ",|}\n"))
        << log.text();
    const std::string text = log.text();
    const std::size_t a = text.find("try connect acc : ip = 2130706433, port = " + std::to_string(first) + "\n");
    const std::size_t b = text.find("try connect acc : ip = 2130706433, port = " + std::to_string(second) + "\n");
    const std::size_t c = text.find("try connect acc : ip = 2130706433, port = " + std::to_string(acc.port()) + "\n");
    // Checking c is enough: npos is the largest value, so the two comparisons below would fail if
    // a or b were missing.
    ASSERT_NE(c, std::string::npos) << text;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(text.find("try connect acc : ip = 2130706435"), std::string::npos) << text;
}

TEST_F(ConnectMgrTest, PortsLeftByAnEarlierCycleAreTriedBeforeANewerReply)
{
    AceLogCapture log;
    const quint16 refusing = closedPort();
    // The working port comes first, so the login succeeds before the refusing one is reached and
    // that port stays on the list.
    lbsProtocol.setLbsServers({{Loopback, {acc.port(), refusing}}});
    login();
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0].second, LoggedIn);
    connect->Logout();

    // The first server still holds its second port; the newer reply's server comes behind it.
    lbsProtocol.setLbsServers({{Loopback + 1, {refusing}}});
    sink = Sink();
    login();
    ASSERT_TRUE(waitForLogins(1));
    // The leftover port and the new server both refuse, so the cycle tries both and then gives up.
    EXPECT_EQ(sink.logins[0], std::make_pair(255, int(AccessExhausted)));
    const std::string text = log.text();
    const std::size_t reply = text.find("acc host from lbs : num = 1, host = {127.0.0.2:");
    ASSERT_NE(reply, std::string::npos) << text;
    // Searching from the newer reply onwards leaves out whatever the first cycle logged.
    const std::size_t left = text.find("try connect acc : ip = 2130706433, port = " + std::to_string(refusing), reply);
    const std::size_t newer = text.find("try connect acc : ip = 2130706434, port = " + std::to_string(refusing), reply);
    ASSERT_NE(left, std::string::npos) << text;
    ASSERT_NE(newer, std::string::npos) << text;
    EXPECT_LT(left, newer);
}

TEST_F(ConnectMgrTest, LogoutBeforeAnyLoginOnlyReportsTheLogout)
{
    connect->Logout();
    // There is no status event beside it, as no login had changed the status.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"logout"}));
    EXPECT_EQ(connect->SetLbsHost(nullptr), 0);
}

TEST(ConnectMgrSend, AMessageAbove65535BytesIsRefused)
{
    // A bare sender on a manager of its own: the size limit is checked without servers or a login.
    struct Sender : CTransactBase
    {
    } sender;
    CTransactMgr mgr;
    sender.SetTransactMgr(&mgr);
    AceLogCapture log;
    ClientPacketLogin::ConnectAcc_C2S message;
    // A length above 16383 takes three varint bytes, which puts this text exactly on the limit.
    message.set_client_ver(std::string(65531, 'v')); // 1 tag + 3 length + 65531 = 65535
    ASSERT_EQ(message.ByteSizeLong(), 65535u);
    // No server runs in this test, so 0 says that the size was accepted and not that anything
    // arrived.
    EXPECT_EQ(sender.SendMessage(0x60001, message), 0);
    // One more byte makes 65536, the first size that is refused.
    message.set_client_ver(std::string(65532, 'v'));
    EXPECT_EQ(sender.SendMessage(0x60001, message), -1);
    EXPECT_TRUE(log.contains("packet_body error\n")) << log.text();
}

TEST_F(ConnectMgrTest, TheClientFlagIsTheFirstEthernetAdapterAddress)
{
    QTemporaryDir sysfs;
    // Writes a made-up network adapter in the layout of Linux sysfs, with one small file for each
    // attribute.
    const auto adapter = [&](const QString &name, const char *type, const char *address, const char *index) {
        const QString dir = sysfs.path() + QStringLiteral("/class/net/") + name;
        QDir().mkpath(dir);
        const auto write = [&](const char *file, const char *text) {
            QFile f(dir + QLatin1Char('/') + QLatin1String(file));
            f.open(QIODevice::WriteOnly);
            f.write(text);
        };
        write("type", type);
        write("address", address);
        write("ifindex", index);
    };
    // 772 is the loopback type, 512 PPP and 1 Ethernet. The two other adapters have lower indexes,
    // so picking by index alone would choose wrongly.
    adapter(QStringLiteral("lo"), "772\n", "00:00:00:00:00:00\n", "1\n");
    adapter(QStringLiteral("ppp0"), "512\n", "\n", "2\n");
    adapter(QStringLiteral("eth0"), "1\n", "0a:1b:2c:3d:4e:5f\n", "3\n");
    struct Case
    {
        QString root;
        std::string flag;
    };
    // A root without adapters gives an empty flag. Otherwise the address goes out in capitals with
    // dashes in place of colons.
    for (const Case &c : {Case{sysfs.path() + QStringLiteral("/none"), ""},
                          Case{sysfs.path(), "0A-1B-2C-3D-4E-5F"}}) {
        SCOPED_TRACE(c.flag);
        qputenv("QOR_SYSFS_ROOT", QFile::encodeName(c.root));
        acc.clearReceived();
        sink = Sink();
        login();
        ASSERT_TRUE(waitForLogins(1));
        connect->Logout();
        const auto frames = acc.received(0x60001);
        ASSERT_EQ(frames.size(), 1);
        ClientPacketLogin::ConnectAcc_C2S hello;
        ASSERT_TRUE(hello.ParseFromArray(frames[0].body.constData(), frames[0].body.size()));
        EXPECT_EQ(hello.client_flag(), c.flag);
    }
    // The environment belongs to the whole process, so the override is taken back for later tests.
    qunsetenv("QOR_SYSFS_ROOT");
}

TEST_F(ConnectMgrTest, RequestBodiesHoldOnlyTheFieldsSetAndAnswersAtTheirDefaultsAreRead)
{
    QTemporaryDir sysfs;
    const QString eth0 = sysfs.path() + QStringLiteral("/class/net/eth0/");
    QDir().mkpath(eth0);
    for (const auto &[file, text] : {std::pair{"type", "1\n"}, {"address", "0a:1b:2c:3d:4e:5f\n"}, {"ifindex", "2\n"}}) {
        QFile f(eth0 + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    struct Case
    {
        const char *name;
        std::u16string version;
        bool versionFails;
        bool adapter;
        std::u16string account;
        std::int32_t defaultStatus;
        qint32 accessRspCode;
        const char *accessBody;
        const char *loginBody;
        const char *completeBody;
    };
    // The expected bodies are protobuf bytes in hex: 12 02 34 32 is field 2 with the two
    // characters 42, 10 03 is the flag 3 for system 6.1, 28 02 is field 5 holding status 2, and 08
    // 81 b4 c4 c3 21 is uid 9000000001 as a varint. Status 0 in the first case is left out of the
    // request.
    const Case cases[] = {
        // Unknown system, no version, no adapter: only the client type; account_type 0 is left out.
        {"bare", u"", true, false, u"42", 0, 0, "08 01", "12 02 34 32", "08 81 b4 c4 c3 21"},
        // Texts go out as UTF-8, fields in ascending order. An access answer with a code still
        // admits the login, and a login answer without uid is acknowledged with an empty body.
        {"full", u"5.2 \u00e9", false, true, u"Zo\u00eb", 2, 7,
         "08 01 10 03 2a 06 35 2e 32 20 c3 a9 32 11 30 41 2d 31 42 2d 32 43 2d 33 44 2d 34 45 2d 35 46",
         "12 04 5a 6f c3 ab 28 02", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        win32::OsVersionInfo version;
        version.majorVersion = 6;
        version.minorVersion = 1;
        win32::setVersionForTesting(c.versionFails ? nullptr : &version);
        qputenv("QOR_SYSFS_ROOT", QFile::encodeName(c.adapter ? sysfs.path() : sysfs.path() + QStringLiteral("/none")));
        accProtocol.setAccessRspCode(c.accessRspCode);
        connect->SetClientVersion(c.version.c_str());
        acc.clearReceived();
        sink = Sink();
        login(c.defaultStatus, c.account);
        const bool loggedIn = waitForLogins(1);
        // Both overrides are removed before the assertion, so a failed login does not pass them
        // on.
        win32::resetVersionForTesting();
        qunsetenv("QOR_SYSFS_ROOT");
        ASSERT_TRUE(loggedIn);
        EXPECT_EQ(sink.logins[0], std::make_pair(int(c.defaultStatus), int(LoggedIn)));
        ASSERT_TRUE(processUntil([&] { return acc.received(0x60005).size() == 1; }, 5000));
        connect->Logout();
        ASSERT_EQ(acc.received(0x60001).size(), 1);
        ASSERT_EQ(acc.received(0x60003).size(), 1);
        EXPECT_EQ(acc.received(0x60001)[0].body.toHex(' ').toStdString(), c.accessBody);
        EXPECT_EQ(acc.received(0x60003)[0].body.toHex(' ').toStdString(), c.loginBody);
        EXPECT_EQ(acc.received(0x60005)[0].body.toHex(' ').toStdString(), c.completeBody);
    }

    // An online-number answer without fields hands on three zeros.
    accProtocol.setOnlineNum(0, 0, 0);
    sink = Sink();
    login();
    ASSERT_TRUE(waitForLogins(1));
    // Filled with ones first, so the zeros checked below can only come from the answer.
    sink.online.uid = sink.online.jid = sink.online.time_now = 1;
    CSvcDataBase request;
    connect->GetOnlineNum(&request);
    ASSERT_TRUE(processUntil([&] { return sink.count("online") == 1; }, 5000));
    EXPECT_EQ(sink.online.uid, 0u);
    EXPECT_EQ(sink.online.jid, 0u);
    EXPECT_EQ(sink.online.time_now, 0u);
}

TEST_F(ConnectMgrTest, AnswerCodesOfTheLoadBalancerAndTheAccessServerAreNotRead)
{
    // Neither code is a refusal, and neither is taken from the answer at all.
    const TaskLogTail parseLog("parse_task");
    // Both codes are nonzero, so a login that took either for a refusal would stop here.
    lbsProtocol.setLbsRspCode(-9);
    accProtocol.setAccessRspCode(7);
    login();
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0].second, LoggedIn);
    EXPECT_EQ(acc.received(0x60003).size(), 1);
    // The name rsp_code must not turn up in the parse log either.
    EXPECT_EQ(parseLog.text().find("rsp_code"), std::string::npos) << parseLog.text();
}

TEST_F(ConnectMgrTest, AFixedAccessServerIsTriedOnceAndTheListIsSkipped)
{
    // The load balancer lists a refusing server; the fixed one is used instead.
    lbsProtocol.setLbsServers({{Loopback, {closedPort()}}});
    // The balancer offers only a closed port, so the login can succeed through the fixed server
    // alone.
    connect->SetSpecificAccess(acc.port(), u"127.0.0.1");
    login();
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0].second, LoggedIn);
    connect->Logout();
    login(); // the fixed server is used up
    ASSERT_TRUE(waitForLogins(2));
    EXPECT_EQ(sink.logins[1], std::make_pair(255, int(AccessExhausted)));
    connect->ClearSpecificAccess();
}

TEST_F(ConnectMgrTest, AConnectionLostDuringTheFirstCycleFailsIt)
{
    accProtocol.setSilent(true);
    login();
    // The line is cut only after the request has arrived, so the loss meets the cycle while it
    // waits for the answer.
    ASSERT_TRUE(processUntil([&] { return acc.received(0x60001).size() == 1; }, 5000));
    acc.closeConnections();
    ASSERT_TRUE(waitForLogins(1));
    // The loss itself is reported first, then the failed login that follows from it.
    EXPECT_EQ(sink.events.front(), "socket error 3");
    // The result names the state in which the loss struck, not one reached afterwards.
    EXPECT_EQ(sink.logins[0], std::make_pair(255, int(AccessRequestSent)));
}

TEST_F(ConnectMgrTest, SetLbsHostNullKeepsTheHostAndEmptyRestoresTheSetting)
{
    AceLogCapture log;
    connect->SetLbsHost(u"127.0.0.2"); // nothing listens there
    connect->SetLbsHost(nullptr);
    login();
    ASSERT_TRUE(waitForLogins(1));
    EXPECT_EQ(sink.logins[0], std::make_pair(255, int(LbsExhausted)));
    // Only the host was replaced; the ports still come from the settings.
    EXPECT_TRUE(log.contains("try connect lbs : host = 127.0.0.2, port = " + std::to_string(lbs.port())));
    // With the settings' host back in use, the next login finds the running balancer again.
    connect->SetLbsHost(u"");
    login();
    ASSERT_TRUE(waitForLogins(2));
    EXPECT_EQ(sink.logins[1].second, LoggedIn);
}
