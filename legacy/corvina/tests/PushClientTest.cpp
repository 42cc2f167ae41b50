// The push conversation against the launcher's push server: login, confirmation, keep-alives,
// split and oversized datagrams, datagrams from elsewhere, giving up, and a prompt stop.
#include "CKeepAliveSrv.h"
#include "PushPacket.h"
#include "WindowMessages.h"

#include "CorvinaPushServer.h"

#include "win/WinUser.h"
#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvina;
using qortest::CorvinaPushServer;

namespace {

constexpr std::uint32_t kUser = 4242;

// Posted to the inbox after the client's own messages: once it is in, so are they.
constexpr UINT kMarker = WM_USER + 999;

struct Inbox
{
    std::vector<std::vector<std::uint8_t>> packets;
    bool marked = false;
    win32::MessageWindow window{"PushInbox", "", [this](MSG *msg, LRESULT *) {
                                    if (msg->message == kMarker) {
                                        marked = true;
                                        return true;
                                    }
                                    if (msg->message != UM_PUSH_MESSAGE)
                                        return false;
                                    auto *block = reinterpret_cast<std::uint8_t *>(msg->lParam);
                                    packets.emplace_back(block, block + msg->wParam);
                                    delete[] block;
                                    return true;
                                }};
    int count(std::uint8_t type) const
    {
        int n = 0;
        for (const auto &p : packets)
            n += p.size() >= 10 && p[9] == type;
        return n;
    }
};

bool pump(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

std::string header(std::uint8_t type, std::uint16_t bodyLength, std::uint32_t user = kUser)
{
    PushPacket packet;
    packet.userId = user;
    packet.messageId = 77;
    packet.type = type;
    const auto bytes = packet.encode();
    std::string out(bytes.begin(), bytes.end());
    out[10] = char(bodyLength & 0xff);
    out[11] = char(bodyLength >> 8);
    return out;
}

class PushClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.start());
        CKeepAliveSrv::Timing timing;
        timing.confirmWaitMs = 400;
        timing.keepAliveMs = 300;
        client_.setTiming(timing);
    }
    bool startClient()
    {
        return client_.start(L"127.0.0.1", std::uint16_t(server_.port()), PushPacket::make(kUser, 1, Action_Login),
                             inbox_.window.hwnd(), PushPacket::make(kUser, 2, Action_KeepAlive), kUser);
    }

    CorvinaPushServer server_;
    Inbox inbox_;
    CKeepAliveSrv client_;
};

} // namespace

TEST_F(PushClientTest, ConfirmedLoginKeepsAliveAndDeliversWholePacketsOnly)
{
    // The login stays unconfirmed until this thread has seen its answer, however long that takes
    // under load: a short confirmation wait would log in again meanwhile and clear the
    // confirmation given here.
    CKeepAliveSrv::Timing timing;
    timing.keepAliveMs = 300;
    client_.setTiming(timing);
    ASSERT_TRUE(startClient());
    ASSERT_TRUE(pump([&] { return inbox_.count(Action_Login) == 1; }));
    client_.setLoginConfirmed(true);
    EXPECT_TRUE(server_.waitFor([](const auto &p) {
        int n = 0;
        for (const auto &x : p)
            n += x.type == Action_KeepAlive;
        return n >= 2;
    }));

    // A header announcing 10 bytes in a 40-byte datagram is dropped; a packet split over two
    // datagrams, the first filling 256 bytes, is delivered whole; a datagram from another port
    // never arrives.
    server_.sendRaw(header(Action_AddLiveCourse, 10) + std::string(20, '1'));
    server_.sendRawFromElsewhere(header(Action_AddLiveCourse, 3) + "123");
    const std::string big = header(Action_AddLiveCourse, 400) + std::string(400, '7');
    server_.sendRaw(big.substr(0, 256));
    server_.sendRaw(big.substr(256));
    // The whole packet came in after the other port's datagram, which was sent before it.
    ASSERT_TRUE(pump([&] {
        return std::any_of(inbox_.packets.begin(), inbox_.packets.end(),
                           [](const auto &p) { return p[9] == Action_AddLiveCourse && p.size() == 420u; });
    }));
    ASSERT_EQ(inbox_.count(Action_AddLiveCourse), 1);

    // Sends from the UI thread share the socket with the client thread's reconnections.
    const auto confirm = PushPacket::make(kUser, 77, Action_ConfirmMsg);
    EXPECT_TRUE(client_.sendPacket(confirm.data(), int(confirm.size())));
    // Keep-alives go on meanwhile: the confirmation need not be the last packet by the time this
    // thread looks.
    EXPECT_TRUE(server_.waitFor([](const auto &p) {
        return std::any_of(p.begin(), p.end(), [](const auto &x) { return x.type == Action_ConfirmMsg; });
    }));

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(client_.stop());
    EXPECT_LT(timer.elapsed(), 10000) << "the threads end at their next short turn";
    ASSERT_TRUE(::PostMessage(inbox_.window.hwnd(), kMarker, 0, 0));
    ASSERT_TRUE(pump([&] { return inbox_.marked; }));
    EXPECT_EQ(inbox_.count(Action_Disconnected), 0) << "a stop reports no disconnection";
}

TEST_F(PushClientTest, SilentServerGetsFiveReconnectsThenOneNotice)
{
    server_.setSilent(true);
    ASSERT_TRUE(startClient());
    ASSERT_TRUE(pump([&] { return inbox_.count(Action_Disconnected) == 1; }, 15000));
    // The first login and five reconnections.
    EXPECT_TRUE(server_.waitFor([](const auto &p) {
        int n = 0;
        for (const auto &x : p)
            n += x.type == Action_Login;
        return n == 6;
    }));
    const auto &notice = inbox_.packets.back();
    ASSERT_EQ(notice.size(), 20u);
    PushPacket packet;
    PushPacket::decode(notice.data(), int(notice.size()), packet);
    EXPECT_EQ(packet.userId, kUser);
    EXPECT_EQ(packet.type, Action_Disconnected);
    client_.stop();
}

TEST_F(PushClientTest, ARefusedLoginWaitsForItsConfirmationAsASilentServerDoes)
{
    // A port where nothing listens: the system reports the refusal on the socket, which is a
    // failed read, not a failed wait; each pass still waits for the confirmation.
    int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length), 0);
    ::close(probe);

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(client_.start(L"127.0.0.1", ntohs(address.sin_port), PushPacket::make(kUser, 1, Action_Login),
                              inbox_.window.hwnd(), PushPacket::make(kUser, 2, Action_KeepAlive), kUser));
    ASSERT_TRUE(pump([&] { return inbox_.count(Action_Disconnected) == 1; }, 15000));
    EXPECT_GE(timer.elapsed(), 5 * 400) << "five passes of the confirmation wait";
    client_.stop();
}

TEST_F(PushClientTest, AnAddressInTheShortDottedFormReachesTheServer)
{
    ASSERT_TRUE(client_.start(L"127.1", std::uint16_t(server_.port()), PushPacket::make(kUser, 1, Action_Login),
                              inbox_.window.hwnd(), PushPacket::make(kUser, 2, Action_KeepAlive), kUser));
    EXPECT_TRUE(server_.waitFor([](const auto &p) { return !p.empty() && p.front().type == Action_Login; }));
    client_.stop();
}

// A logout right after a login stops a client whose thread may not have run yet: the stop holds
// and ends it.
TEST_F(PushClientTest, AStopRightAfterTheStartEndsTheClient)
{
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(startClient()) << i;
        EXPECT_TRUE(client_.stop()) << i;
    }
}

TEST_F(PushClientTest, BadAddressesStartNothing)
{
    for (const wchar_t *address : {L"", L"0.0.0.0", L"not.an.address", L"300.1.1.1"})
        EXPECT_FALSE(client_.start(address, 9, {}, 0, {}, kUser)) << QString::fromWCharArray(address).toStdString();
    EXPECT_FALSE(client_.start(L"127.0.0.1", 0, {}, 0, {}, kUser));
    EXPECT_EQ(CKeepAliveSrv::actionName(6), L"Action_ConfirmMsg");
    EXPECT_EQ(CKeepAliveSrv::actionName(7), L"");
}
