// The link sequence against the scripted classroom peer: gate fallbacks, each failure's 2072,
// the update offer, the signature, the join, rejoin after a dropped link and the keep-alive.
#include "ProtocolTestSupport.h"

#include <QJsonDocument>
#include <QScopeGuard>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace tessaly;
using namespace tessalytest;
using qortest::LegacyClassroomServer;

namespace {

// Starts real clients against a scripted classroom server or a small hand-made gate and follows
// the link from the version query to the join, checking both what the window receives and what the
// peer saw. Tests of this fixture script the server before they create a client, because linking
// starts at once; unlike a fixture with a ready link, this one only starts the server. The gate
// tests further down use plain sockets and a peer thread, since they need replies the scripted
// server is not asked for. The last tests need no peer at all.
class ProtocolLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useProgramDataFolder();
        ASSERT_TRUE(server_.start()) << server_.error().toStdString();
    }
    void script(const QJsonObject &action) { ASSERT_TRUE(server_.control(action).value("ok").toBool()); }
    // Requests in the order the gate got them, each with its transport, type and payload.
    QJsonArray gateRequests() { return server_.state().value("gate").toArray(); }
    // Picks the events of one message type out of the server's record, keeping their order, so a
    // test can count what reached the server. Each call asks the server afresh, which lets it be
    // polled.
    QJsonArray events(int type)
    {
        QJsonArray out;
        for (const QJsonValue &e : server_.state().value("events").toArray())
            if (e.toObject().value("type").toInt() == type)
                out.append(e);
        return out;
    }

    LegacyClassroomServer server_;
};

// Follows one successful link from end to end: version query on UDP, the same again on TCP, server
// list, signature and join, with the bytes checked at each step that sends some.
TEST_F(ProtocolLinkTest, LinksOverTcpWhenTheGateIsSilentOnUdpAndJoinsTheRoom)
{
    script({{"action", "version"}, {"udp", "silent"}, {"tcp", "current"}});
    Client client;
    linkClient(client, 1001, server_.gatePort());
    // Read before the event loop has had a turn, so a posted result cannot have been delivered
    // yet.
    ASSERT_EQ(client.window.count(WM_USER_LINK_RESULT), 0) << "the result is posted, not sent";
    ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
    EXPECT_EQ(client.last(WM_USER_LINK_RESULT)->wParam, 1u);
    EXPECT_EQ(client.last(WM_USER_LINK_RESULT)->lParam, 0);

    const QJsonArray gate = gateRequests();
    // The unanswered UDP query, its repeat over TCP and the server list query; more may follow,
    // hence no exact count.
    ASSERT_GE(gate.size(), 3);
    EXPECT_EQ(gate[0].toObject().value("transport").toString(), "udp");
    EXPECT_EQ(gate[1].toObject().value("transport").toString(), "tcp");
    // 3.2.1.7: four numbers and the flag byte; then the server list query of the room.
    EXPECT_EQ(gate[1].toObject().value("payload").toString(), QStringLiteral("030002000100070001"));
    EXPECT_EQ(gate[2].toObject().value("type").toInt(), 801);
    // Two little-endian 32-bit numbers: 0x1389 is 5001 and 0x01F4 is 500, both of which appear
    // again in the join.
    EXPECT_EQ(gate[2].toObject().value("payload").toString(), QStringLiteral("89130000f4010000"));

    ASSERT_TRUE(client.waitCount(WM_USER_QUERYTLS_RESULT, 1));
    const MSG *tls = client.last(WM_USER_QUERYTLS_RESULT);
    // wParam 1 means that lParam points to a signature; with 0 there is none, so this is asserted
    // before the pointer is used.
    ASSERT_EQ(tls->wParam, 1u);
    const auto *signature = reinterpret_cast<const SignatureRecord *>(tls->lParam);
    EXPECT_STREQ(signature->signature, "test-signature");
    EXPECT_EQ(signature->valueA, 7u);
    EXPECT_EQ(signature->valueB, 9u);

    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    EXPECT_EQ(client.last(WM_USER_JOINROOM_RESULT)->wParam, 1u);
    const QJsonArray joins = events(803);
    ASSERT_EQ(joins.size(), 1);
    const QByteArray join = QByteArray::fromHex(joins[0].toObject().value("payload").toString().toLatin1());
    ASSERT_GE(join.size(), 48);
    // Starts at a value other than the one expected, so that a copy that did nothing would be
    // noticed.
    std::uint64_t start = 1;
    // The start time lies at byte 23, where an 8-byte number is not aligned, so it is copied out
    // and not read through a pointer.
    std::memcpy(&start, join.constData() + 23, 8);
    EXPECT_EQ(start, 3600u) << "09:00 on 1 January 1970 in UTC+8 is one hour after the epoch";
    EXPECT_EQ(std::uint8_t(join[45]), 1) << "the own role";
    // The count of the screen name is at bytes 48 and 49 and its text starts at 50. Its low byte
    // is enough here: two characters of three bytes and four digits make 10.
    EXPECT_EQ(QString::fromUtf8(join.mid(50, std::uint8_t(join[48]))), QStringLiteral("学生1001"));
    // The whole join as the registration server reads it: the fixed 48 bytes, then screen name and user name.
    const RoomInfo &room = CGlobalContext::instance()->roomInfo();
    // Compares the join byte for byte, so a field of the wrong width or in the wrong place fails
    // even if its value is right. Fields this test does not set itself are taken from the shared
    // context.
    const QByteArray expected = le(std::uint32_t(5001)) + le(std::uint32_t(0)) + le(std::uint32_t(7001)) + le(std::uint32_t(8001))
                                + le(std::uint16_t(500)) + le(room.maxAttendance) + le(room.reserved) + le(std::uint8_t(1))
                                + le(std::uint64_t(3600)) + le(std::uint16_t(45)) + le(std::uint16_t(0)) + le(room.roomType)
                                + le(std::uint16_t(0)) + le(std::uint32_t(1001))
                                + le(CGlobalContext::instance()->regServer().serverId) + le(std::uint8_t(1))
                                + le(std::uint8_t(0x01)) + le(std::uint8_t(1)) + protoString(QStringLiteral("学生1001"))
                                + protoString(QStringLiteral("user1001"));
    EXPECT_EQ(join.toHex().toStdString(), expected.toHex().toStdString());
    // The signature did not cost a second connection to the server.
    EXPECT_EQ(server_.state().value("connections").toArray().size(), 1);
}

// Breaks one step at a time and checks that the window hears of it exactly once, with the code for
// that step, and that no link is left behind.
TEST_F(ProtocolLinkTest, EveryFailedStepPostsOneLinkResultWithItsCode)
{
    struct Case
    {
        const char *name;
        QJsonObject script;
        // Expected in lParam. It can be 0, as for the server list cut short, so success has to be
        // read from wParam.
        int error;
    };
    const QJsonObject current{{"action", "version"}, {"udp", "current"}, {"tcp", "current"}};
    const QJsonObject listOk{{"action", "serverList"}, {"udp", "ok"}, {"tcp", "ok"}};
    // Gives UDP and TCP the same behaviour, so the fallback to TCP cannot rescue the step that is
    // meant to fail.
    auto version = [](const char *mode, const char *url = "http://127.0.0.1/setup.exe") {
        return QJsonObject{{"action", "version"}, {"udp", mode}, {"tcp", mode}, {"url", url}};
    };
    auto list = [](const char *mode) { return QJsonObject{{"action", "serverList"}, {"udp", mode}, {"tcp", mode}}; };
    const Case cases[] = {
        {"gate silent on both", version("silent"), -1},
        {"short version reply", version("short"), -1},
        {"version reply of another type", version("wrongType"), -1},
        {"unknown version result", version("unknown"), -1},
        {"update without an address", version("emptyUrl"), -1},
        {"update address past the data", version("pastData"), -1},
        {"update address with a separator", version("update", "http://127.0.0.1/a.exe;rm"), -1},
        {"update address not on the web", version("update", "file:///etc/passwd"), -1},
        {"server list refused", list("refuse"), -5},
        {"two registration servers", list("twoReg"), -4},
        {"no registration server", list("noReg"), -4},
        {"no file server", list("noFile"), -2},
        {"server list cut short", list("cut"), 0},
        {"server list silent", list("silent"), -1},
        {"signature query unanswered", QJsonObject{{"action", "tls"}, {"mode", "silent"}}, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script(current);
        script(listOk);
        script({{"action", "tls"}, {"mode", "sign"}});
        // Goes last: the three calls above put the peer back to a working state after the previous
        // case, and this one then breaks a single step.
        script(c.script);
        Client client;
        linkClient(client, 1001, server_.gatePort());
        ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
        // Gives a second result, if one was posted, the chance to arrive before the count is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(client.window.count(WM_USER_LINK_RESULT), 1);
        EXPECT_EQ(client.last(WM_USER_LINK_RESULT)->wParam, 0u);
        EXPECT_EQ(int(client.last(WM_USER_LINK_RESULT)->lParam), c.error);
        // An update whose address is missing or refused must not be offered to the user; it ends
        // as a failed link with -1.
        EXPECT_EQ(client.window.count(WM_USER_VERSION_RESULT), 0);
        EXPECT_EQ(client.protocol.isLinked(), false);
    }
    script({{"action", "tls"}, {"mode", "sign"}});
}

TEST_F(ProtocolLinkTest, AThreePartVersionAndAServerListWithATailAreReadAsFarAsTheyGo)
{
    // 3.2.1: the third number needs a third full stop, so 3, 2, 0, 0 go out; 40 payload bytes
    // of server list are two entries, the last 6 bytes unused.
    script({{"action", "serverList"}, {"udp", "forty"}, {"tcp", "forty"}});
    Client client;
    // The spaces around the version are there on purpose: they must not change the first numbers
    // read.
    linkClient(client, 1001, server_.gatePort(), L" 3.2.1 ");
    ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
    EXPECT_EQ(client.last(WM_USER_LINK_RESULT)->wParam, 1u);
    EXPECT_EQ(gateRequests()[0].toObject().value("payload").toString(), QStringLiteral("030002000000000001"));
}

TEST_F(ProtocolLinkTest, AnUpdateOfferPostsTheInstallerAddressAndNoLinkResult)
{
    script({{"action", "version"}, {"udp", "update"}, {"url", "https://127.0.0.1/TessalySetup.exe"}});
    Client client;
    linkClient(client, 1001, server_.gatePort());
    ASSERT_TRUE(client.waitCount(WM_USER_VERSION_RESULT, 1));
    EXPECT_EQ(client.last(WM_USER_VERSION_RESULT)->wParam, 1u);
    EXPECT_STREQ(reinterpret_cast<const char *>(client.last(WM_USER_VERSION_RESULT)->lParam),
                 "https://127.0.0.1/TessalySetup.exe");
    // The window would have received a link result by now if one had been posted together with the
    // offer.
    QCoreApplication::processEvents();
    EXPECT_EQ(client.window.count(WM_USER_LINK_RESULT), 0);
    // An offer ends the attempt after the version query.
    EXPECT_EQ(gateRequests().size(), 1) << "the server list is not asked for";
}

// A missing signature is not an error: the link succeeds, and the signature result is posted with
// both parameters 0.
TEST_F(ProtocolLinkTest, ACachedSignatureOrARefusalLetsTheJoinGoOn)
{
    // "tiny": a signature reply of 5 bytes holds no signature and is taken as "cached".
    for (const char *mode : {"cached", "refuse", "tiny"}) {
        SCOPED_TRACE(mode);
        script({{"action", "tls"}, {"mode", mode}});
        Client client;
        linkClient(client, 1001, server_.gatePort());
        ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
        EXPECT_EQ(client.last(WM_USER_LINK_RESULT)->wParam, 1u);
        // Read with no wait of its own: the signature result must have come by the time the link
        // result does.
        EXPECT_EQ(client.last(WM_USER_QUERYTLS_RESULT)->wParam, 0u);
        EXPECT_EQ(client.last(WM_USER_QUERYTLS_RESULT)->lParam, 0);
    }
}

TEST_F(ProtocolLinkTest, MessagesAreCutAt1360BytesAndAnEmptyOneIsOneFrame)
{
    Client client;
    linkClient(client, 1001, server_.gatePort());
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    // One byte more than fits into a frame, so the same buffer serves the last length that needs
    // one frame and the first that needs two.
    const std::vector<std::uint8_t> bytes(1361, 7);
    ASSERT_TRUE(client.protocol.sendMessage(839, bytes.data(), 1360, 5001));
    ASSERT_TRUE(client.protocol.sendMessage(839, bytes.data(), 1361, 5001));
    // Length 0 with no data still has to send a frame, or the message would never reach the
    // server.
    ASSERT_TRUE(client.protocol.sendMessage(839, nullptr, 0, 5001));
    ASSERT_TRUE(waitFor([&] { return events(839).size() == 3; }));
    const QJsonArray sent = events(839);
    const std::pair<int, int> expected[] = {{1360, 1}, {1361, 2}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        // The length of the message as the server put it together, so the split of 1361 into 1360
        // and 1 must lose nothing.
        EXPECT_EQ(sent[i].toObject().value("length").toInt(), expected[i].first);
        EXPECT_EQ(sent[i].toObject().value("frames").toInt(), expected[i].second);
    }
}

// The join can fail after the link itself has succeeded. It has a result message of its own, with
// wParam 0 and the server's code in lParam.
TEST_F(ProtocolLinkTest, ARefusedJoinPostsTheResultCode)
{
    script({{"action", "join"}, {"result", -7}});
    Client client;
    linkClient(client, 1001, server_.gatePort());
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    EXPECT_EQ(client.last(WM_USER_JOINROOM_RESULT)->wParam, 0u);
    EXPECT_EQ(int(client.last(WM_USER_JOINROOM_RESULT)->lParam), -7);
}

TEST_F(ProtocolLinkTest, RejoinsAfterTheServerDropsTheLink)
{
    Client client;
    linkClient(client, 1001, server_.gatePort());
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    script({{"action", "drop"}, {"user", 1001}});
    ASSERT_TRUE(client.waitCount(WM_USER_DISCONNECTED, 1));
    // Polled after the notice, because the link state may change a moment later than the notice is
    // delivered.
    EXPECT_TRUE(waitFor([&] { return !client.protocol.isLinked(); }));
    EXPECT_FALSE(client.protocol.sendActive()) << "no keep-alive without a link";

    // Made a video speaker and banned since the first join: the rejoin says so.
    CGlobalContext::instance()->setUserRole(132);
    CGlobalContext::instance()->setUserFlag(0x80, true);
    ASSERT_TRUE(client.protocol.rejoinRoom());
    // The count runs over the client's whole life: the first join's result is one, the rejoin's
    // the second.
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 2));
    EXPECT_EQ(client.last(WM_USER_JOINROOM_RESULT)->wParam, 1u);
    const QJsonArray joins = events(803);
    ASSERT_EQ(joins.size(), 2);
    const QByteArray rejoin = QByteArray::fromHex(joins[1].toObject().value("payload").toString().toLatin1());
    ASSERT_GE(rejoin.size(), 48);
    EXPECT_EQ(std::uint8_t(rejoin[45]), 132) << "the own role now";
    // The first join sent the flags as 0x01; with 0x80 set they become 0x81, so the earlier flag
    // is kept.
    EXPECT_EQ(std::uint8_t(rejoin[46]), 0x81) << "the own flags now";
    // The new receive thread takes traffic again.
    ASSERT_TRUE(client.protocol.queryMembers());
    ASSERT_TRUE(client.waitCount(WM_USER_MEMBER_LIST, 1));
    // Still the one notice from the drop; the rejoin must not report the old connection again.
    EXPECT_EQ(client.window.count(WM_USER_DISCONNECTED), 1);
}

TEST_F(ProtocolLinkTest, StopEndsTheReceiveThreadAtOnceWithoutADisconnectNotice)
{
    Client client;
    client.protocol.setTimings([] {
        CProtocolMgr::Timings t = shortTimings();
        // A receive wait of 60 seconds makes the test tell two things apart: a stop that waited
        // for it to run out would take far longer than the 2 seconds allowed below, so stop() has
        // to end the wait itself.
        t.receiveWaitMs = 60000;
        return t;
    }());
    linkClient(client, 1001, server_.gatePort());
    client.protocol.setTimings([] {
        CProtocolMgr::Timings t = shortTimings();
        t.receiveWaitMs = 60000;
        return t;
    }());
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    QElapsedTimer timer;
    timer.start();
    client.protocol.stop();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(client.protocol.isLinked());
    // Delivers what may have been posted during the stop, so that the count of 0 is meaningful. A
    // link ended by its own side gives no notice.
    QCoreApplication::processEvents();
    EXPECT_EQ(client.window.count(WM_USER_DISCONNECTED), 0);
}

TEST_F(ProtocolLinkTest, TheKeepAliveGoesOutOnlyAfterFifteenSecondsWithoutTraffic)
{
    // The client's clock, read through the reference captured below. It is declared before the
    // client and so outlives it, and the test moves it by hand instead of waiting.
    std::uint32_t now = 100000;
    Client client;
    client.protocol.setTickSource([&now] { return now; });
    linkClient(client, 1001, server_.gatePort());
    ASSERT_TRUE(client.waitCount(WM_USER_JOINROOM_RESULT, 1));
    // The join reply was the last traffic, at tick 100000.
    now += 15000;
    // Exactly 15000 ms of silence is not yet enough. The call returns true because the link is up,
    // not because something was sent.
    EXPECT_TRUE(client.protocol.sendActive());
    now += 1;
    // 15001 ms after the last traffic the keep-alive goes out.
    EXPECT_TRUE(client.protocol.sendActive());
    EXPECT_TRUE(client.protocol.sendActive()) << "the keep-alive itself counts as traffic";
    ASSERT_TRUE(waitFor([&] { return events(838).size() >= 1; }, 5000));
    QCoreApplication::processEvents();
    // One keep-alive from three calls: the first was too early, and the third found the second's
    // traffic.
    EXPECT_EQ(events(838).size(), 1);
    client.protocol.stop();
    EXPECT_FALSE(client.protocol.sendActive());
}

// A gate whose replies come from another port than the one asked: the client's socket takes
// datagrams from the gate's own address and port only, so the answer is never read.
TEST(ProtocolGateSource, AVersionReplyFromAnotherPortIsNotTaken)
{
    useProgramDataFolder();
    // Binds a UDP socket to a port of the system's choosing. The port is 0 when bind is called,
    // and getsockname then writes the real one into `address`.
    auto udp = [](sockaddr_in &address) {
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
        return s;
    };
    sockaddr_in gateAddress, otherAddress;
    const int gate = udp(gateAddress);
    const int other = udp(otherAddress);
    // Counted in the peer thread and read by the test, hence atomic.
    std::atomic<int> requests{0};
    std::thread peer([&] {
        char buffer[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        // Lets the peer thread end by itself if no request comes for five seconds.
        timeval wait{5, 0};
        ::setsockopt(gate, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        while (::recvfrom(gate, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length) > 0) {
            ++requests;
            // A correct reply that would be accepted if it came from the gate's own port, so its
            // source is the one thing wrong with it.
            FrameHeader reply;
            reply.type = 800;
            reply.result = 1;
            reply.length = 0;
            ::sendto(other, &reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    });
    // On every way out the peer's wait ends and it is joined: a thread left joinable aborts the run.
    const auto stopPeer = qScopeGuard([&] {
        ::shutdown(gate, SHUT_RDWR);
        ::close(other);
        // Joined before the gate is closed, so the thread never receives on a descriptor that is
        // gone or has been given to something else.
        peer.join();
        ::close(gate);
    });
    Client client;
    linkClient(client, 1001, ntohs(gateAddress.sin_port));
    ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
    EXPECT_EQ(int(client.last(WM_USER_LINK_RESULT)->lParam), -1);
    // Had the version reply been taken, the server list query would have come as a second request.
    // Nothing in this test listens on TCP, so the fallback brings no answer either.
    EXPECT_EQ(requests.load(), 1) << "no server list was asked for";
}

// A gate that answers the version query on UDP with a datagram shorter than a header: that is no
// reply, so the UDP wait runs out and the query goes again over TCP.
TEST(ProtocolGateSource, AShortDatagramIsNoReplyAndTheQueryGoesOverTcp)
{
    useProgramDataFolder();
    sockaddr_in address{};
    int gate = -1;
    int listener = -1;
    // The gateway answers on one port number for both: a free UDP port may be taken on TCP by
    // another program, so fresh ones are tried until both are ours (an earlier test's closed link
    // in TIME_WAIT does not count as taken).
    for (int attempt = 0; attempt < 100 && listener < 0; ++attempt) {
        if (gate >= 0)
            ::close(gate);
        // Clears the port left from the last attempt, so that bind is given a new one.
        address = sockaddr_in{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        gate = ::socket(AF_INET, SOCK_DGRAM, 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(gate, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::getsockname(gate, reinterpret_cast<sockaddr *>(&address), &length);
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int reuse = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        // By now `address` holds the port the UDP socket received, so this asks for the same
        // number on TCP.
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(listener);
            listener = -1;
        }
    }
    ASSERT_GE(listener, 0) << "no port free on both UDP and TCP";
    // Listening begins before the client starts, so its connection is queued even if the peer
    // thread has not reached accept yet.
    ASSERT_EQ(::listen(listener, 1), 0);
    std::atomic<int> tcpRequests{0};
    std::thread peer([&] {
        char buffer[1500];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        timeval wait{5, 0};
        ::setsockopt(gate, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // Sends back the first 20 bytes of the request, half a header, from the right address and
        // port: the length alone makes it no reply.
        if (::recvfrom(gate, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength) > 0)
            ::sendto(gate, buffer, 20, 0, reinterpret_cast<sockaddr *>(&from), fromLength);
        ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const int link = ::accept(listener, nullptr, nullptr);
        if (link >= 0) {
            if (::recv(link, buffer, sizeof buffer, 0) > 0)
                ++tcpRequests;
            ::close(link); // closed before a header: the TCP query fails too
        }
    });
    // Both sockets are shut down to end the thread's waits, then the thread is joined, and only
    // then are the descriptors closed.
    const auto stopPeer = qScopeGuard([&] {
        ::shutdown(gate, SHUT_RDWR);
        ::shutdown(listener, SHUT_RDWR);
        peer.join();
        ::close(gate);
        ::close(listener);
    });
    const LogMark log;
    Client client;
    linkClient(client, 1001, ntohs(address.sin_port));
    ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
    EXPECT_EQ(int(client.last(WM_USER_LINK_RESULT)->lParam), -1);
    EXPECT_EQ(tcpRequests.load(), 1);
    // One line for each way tried: this one for the UDP wait that ran out, the next for the TCP
    // link closed without an answer.
    EXPECT_EQ(log.count("Error: request data select 10 times failed. gateway, ip = 127.0.0.1"), 1);
    EXPECT_EQ(log.count("Error: request data recv failed. gateway, ip = 127.0.0.1"), 1);
}

// Short datagrams ahead of the gate's real answer are dropped: behind one, the answer is read
// from the front of the buffer and the server list is asked for next; ten of them use up the
// waits, so a gate that keeps sending them cannot hold the client.
TEST(ProtocolGateSource, ShortDatagramsAheadOfTheReplyAreDropped)
{
    // The client waits at most ten times for an answer. One short datagram uses up one wait and
    // leaves nine for the real reply; ten use up all of them, and the reply behind them is not
    // read.
    const struct { int shorts; bool versionTaken; } cases[] = {{1, true}, {10, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shorts);
        useProgramDataFolder();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int gate = ::socket(AF_INET, SOCK_DGRAM, 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(gate, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::getsockname(gate, reinterpret_cast<sockaddr *>(&address), &length);
        std::atomic<int> requests{0};
        // Carries the type of the second request from the peer thread to the test, which can then
        // wait for it with a time limit.
        std::promise<int> secondRequest;
        std::future<int> secondType = secondRequest.get_future();
        std::thread peer([&] {
            std::uint8_t buffer[1500];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            timeval wait{5, 0};
            ::setsockopt(gate, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            while (::recvfrom(gate, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength) > 0) {
                // True for one request only, which matters because a promise may be given its
                // value just once.
                if (++requests == 2)
                    secondRequest.set_value(readFrameHeader(buffer).type);
                // Later requests are recorded but not answered, so the attempt ends in a link
                // result even when the version was taken.
                if (requests > 1)
                    continue;
                // Half the length of a header.
                const std::uint8_t junk[20] = {};
                for (int i = 0; i < c.shorts; ++i)
                    ::sendto(gate, junk, sizeof junk, 0, reinterpret_cast<sockaddr *>(&from), fromLength);
                FrameHeader reply;
                reply.type = 800;
                reply.result = 1;
                reply.length = 0;
                ::sendto(gate, &reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), fromLength);
            }
        });
        // Declared after the thread and the promise and so run before they are destroyed: the
        // thread has ended by the time the objects it refers to go away.
        const auto stopPeer = qScopeGuard([&] {
            ::shutdown(gate, SHUT_RDWR);
            peer.join();
            ::close(gate);
        });
        const LogMark log;
        Client client;
        linkClient(client, 1001, ntohs(address.sin_port));
        if (c.versionTaken) {
            // Waited for first, since get() alone would block for good if the second request never
            // came.
            ASSERT_EQ(secondType.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            EXPECT_EQ(secondType.get(), 801);
        }
        ASSERT_TRUE(client.waitCount(WM_USER_LINK_RESULT, 1));
        if (!c.versionTaken) {
            EXPECT_EQ(int(client.last(WM_USER_LINK_RESULT)->lParam), -1);
            // The reply was sent but lay behind the ten short ones, so no server list was asked
            // for.
            EXPECT_EQ(requests.load(), 1);
            EXPECT_EQ(log.count("Error: request data select 10 times failed. gateway, ip = 127.0.0.1"), 1);
        }
    }
}

// A TCP gate reply that is a header alone is taken as it came, 40 bytes: whether its length field
// announces nothing, or a payload the gate then never sends, closing or keeping the link open.
TEST(ProtocolGateSource, ATcpReplyOfAHeaderAloneIsReturnedWithItsFortyBytes)
{
    const struct
    {
        const char *name;
        // The payload length the header claims; no payload is sent in any of the cases.
        std::uint16_t announced;
        bool closeAfterHeader;
    } cases[] = {{"nothing announced", 0, false}, {"payload announced, link closed", 9, true},
                 {"payload announced, link kept open", 9, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useProgramDataFolder();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        std::atomic<int> requestBytes{0};
        std::thread peer([&] {
            timeval wait{5, 0};
            ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            const int link = ::accept(listener, nullptr, nullptr);
            // No client came within the five seconds; the test then fails in its own checks.
            if (link < 0)
                return;
            ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char buffer[1500];
            const long n = ::recv(link, buffer, sizeof buffer, 0);
            // Stored before the reply is sent, so the number is there once the client has its
            // answer.
            requestBytes = int(n);
            FrameHeader reply;
            reply.type = 800;
            reply.result = 1;
            reply.length = c.announced;
            ::send(link, &reply, sizeof reply, MSG_NOSIGNAL);
            // Kept open, the link ends when the client closes its side.
            if (!c.closeAfterHeader)
                while (::recv(link, buffer, sizeof buffer, 0) > 0) {
                }
            ::close(link);
        });
        const auto stopPeer = qScopeGuard([&] {
            ::shutdown(listener, SHUT_RDWR);
            peer.join();
            ::close(listener);
        });
        CProtocolMgr protocol;
        // In the case where the link stays open, the client has to wait for a payload that never
        // comes; short timings keep that wait small.
        protocol.setTimings(shortTimings());
        std::uint8_t buffer[kMaxFrameSize] = {};
        FrameHeader request;
        request.type = 800;
        // Nine payload bytes, left at zero, behind the 40 of the header: the 49 bytes passed below
        // and expected by the peer.
        request.length = 9;
        std::memcpy(buffer, &request, sizeof request);
        // Goes in as the room in the buffer and comes back as the number of bytes received.
        int capacity = kMaxFrameSize;
        // The buffer holds the request and then the reply. The address is passed in network byte
        // order and the port in host order, and the last argument asks for TCP, which is all this
        // peer offers.
        ASSERT_TRUE(protocol.requestServer(buffer, 49, capacity, address.sin_addr.s_addr, ntohs(address.sin_port), true));
        EXPECT_EQ(capacity, kFrameHeaderSize);
        EXPECT_EQ(readFrameHeader(buffer).type, 800);
        // The length field is handed on as it came, even when it says 9 and nothing followed, so a
        // caller has to go by the returned byte count and not by this field.
        EXPECT_EQ(readFrameHeader(buffer).length, c.announced);
        EXPECT_EQ(requestBytes.load(), 49);
    }
}

// A query with no link must fail cleanly: it returns false and logs one line for the send and one
// naming the message type. 10038 is the Windows socket error for a descriptor that is not a
// socket.
TEST(ProtocolSend, ASendWithoutALinkIsLoggedAsAFailedSendOnAClosedSocket)
{
    useProgramDataFolder();
    const LogMark log;
    CProtocolMgr protocol;
    EXPECT_FALSE(protocol.queryMembers());
    EXPECT_EQ(log.count("Error : send failed, ret=-1, code=10038"), 1);
    EXPECT_EQ(log.count("Error: send data failed, type= 804"), 1);
}

TEST(ProtocolStartTime, ReadsTheTextAsUtcPlusEight)
{
    useProgramDataFolder();
    // 08:00 in UTC+8 is midnight UTC, the very start of the count, so here 0 is a real result and
    // not a refusal.
    EXPECT_EQ(parseStartTime("19700101080000"), 0u);
    EXPECT_EQ(parseStartTime("19700101090000"), 3600u);
    EXPECT_EQ(parseStartTime("202612280930"), parseStartTime("20261228093000")) << "twelve digits: seconds 0";
    // 09:30 in UTC+8 is 01:30 UTC: 20815 days of 86400 seconds and 5400 seconds more.
    EXPECT_EQ(parseStartTime("20261228093000"), 1798421400u);
    // Separators are not accepted; text that cannot be read gives 0, as does an empty one.
    EXPECT_EQ(parseStartTime("2026-12-28"), 0u);
    EXPECT_EQ(parseStartTime(""), 0u);
    // Before 1970 there are no seconds since 1970 to send: 0, not a wrapped time far ahead.
    EXPECT_EQ(parseStartTime("19700101075959"), 0u);
    EXPECT_EQ(parseStartTime("19691231"), 0u);
}

} // namespace
