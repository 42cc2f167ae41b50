// The network service against the legacy whiteboard test server on 127.0.0.1: connect states,
// close, heartbeats, frames in every shape the stream can bring, and the limits on bad ones.
#include "AceLogCapture.h"
#include "LegacyWhiteboardServer.h"
#include "LoopbackPort.h"
#include "parlo/CITalkSvc.h"
#include "parlo/ITalkSvc.h"
#include "parlo/ParloSettings.h"
#include "parlo/RspCode.h"
#include "parlo/SPacketBodyBase.h"
#include "parlo/TMainApp.h"
#include "parlo/TPacketRecord.h"
#include "parlo/TPeerSvc.h"
#include "parlo/TTaskLog.h"
#include "parlo/mbFactory.h"
#include "parlo/packetParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardServer;

namespace {

constexpr std::uint32_t Loopback = 0x7F000001;

// Lowers the descriptor limit to the lowest free descriptor, so none can be made until `saved`,
// the limit before, is put back. False when the limit cannot be read or set.
bool exhaustDescriptors(rlimit &saved)
{
    if (::getrlimit(RLIMIT_NOFILE, &saved) != 0)
        return false;
    const int lowestFree = ::dup(0);
    if (lowestFree < 0)
        return false;
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    return ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

struct Events
{
    struct Packet
    {
        parloHeader header;
        int decrypted = -99;
        std::string body;
        std::thread::id thread;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> states;
    std::vector<Packet> packets;

    static int callback(ITalkSvcApi::IITalkSvc *, int type, void *data, int size, void *context)
    {
        auto *self = static_cast<Events *>(context);
        EXPECT_EQ(size, 4);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (type == ITalkSvcApi::EventState) {
            self->states.push_back(*static_cast<int *>(data));
        } else if (type == ITalkSvcApi::EventPacket) {
            auto *record = static_cast<TPacketRecord *>(data);
            Packet packet;
            packet.header = record->header;
            SPacketBodyBase body;
            record->body = &body;
            packet.decrypted = packetParser::instance().decrypt(*record);
            record->body = nullptr;
            packet.body.assign(body.data() ? body.data() : "", body.size());
            packet.thread = std::this_thread::get_id();
            self->packets.push_back(packet);
        }
        self->changed.notify_all();
        return 0;
    }

    bool waitState(int state, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return std::find(states.begin(), states.end(), state) != states.end();
        });
    }

    bool waitPackets(std::size_t count, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return packets.size() >= count; });
    }

    std::vector<int> stateList()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }

    std::vector<Packet> packetList()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return packets;
    }
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sends one frame of command `Id` that carries `bytes`, in that cipher mode.
template <std::uint32_t Id>
int sendFrame(ITalkSvcApi::IITalkSvc &service, const std::string &bytes, std::uint32_t seq, std::int8_t cipherMode = 0)
{
    TPacketBody<Id> body;
    ACE_Message_Block *block = nullptr;
    mbFactory::Instance().NewBlock(block, bytes.size());
    block->copy(bytes.data(), bytes.size());
    body.set(block);
    TPacketRecord record;
    record.body = &body;
    record.header.seq = seq;
    record.header.cipher_mode = cipherMode;
    return service.send(&record);
}

// Sends one frame with a body of `size` bytes.
int sendBody(ITalkSvcApi::IITalkSvc &service, std::size_t size, std::uint32_t seq)
{
    return sendFrame<0x80001>(service, std::string(size, 'b'), seq);
}

// A listener on 127.0.0.1 that takes connections into its queue and never accepts or reads them,
// with a small receive buffer, so what is sent to it piles up on the sender's side.
struct SilentListener
{
    ~SilentListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool start()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return false;
        port = ntohs(address.sin_port);
        return true;
    }
    int fd = -1;
    std::uint16_t port = 0;
};

// Sends the server program one command and reads its answer: its one line, or with `last` the
// lines before the line `last`. What came so far when the program ends or falls silent.
QByteArray ask(QProcess &program, const char *command, const char *last = nullptr)
{
    program.write(QByteArray(command) + '\n');
    program.waitForBytesWritten(5000); // no event loop runs here to flush it
    QByteArray answer;
    for (;;) {
        while (!program.canReadLine()) {
            if (!program.waitForReadyRead(40000)) // beyond the program's own 30 s for an "await"
                return answer;
        }
        const QByteArray line = program.readLine().trimmed();
        if (!last)
            return line;
        if (line == last)
            return answer;
        answer += line + '\n';
    }
}

class TalkSvc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network threads' logs lie under the home folder: a folder per test process keeps
        // a test's log lines from mixing with those of another one running beside it.
        static QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        QStandardPaths::setTestModeEnabled(true);
        ParloSettings::instance().setConnectCheck(50, 16);
        ParloSettings::instance().setHeartbeatIntervalMs(60000);
        ParloSettings::instance().setKey({});
        ASSERT_TRUE(server.start());
        service = createTalkSvc();
        service->init(&Events::callback, &events);
    }

    void TearDown() override
    {
        EXPECT_EQ(destroyTalkSvc(service), 1);
        ParloSettings::instance().setConnectCheck(2000, 16);
        ParloSettings::instance().setHeartbeatIntervalMs(60000);
    }

    void connectToServer()
    {
        ASSERT_EQ(service->connect(server.port(), Loopback, 1), 0);
        ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
        ASSERT_TRUE(server.waitForConnections(1, 5000));
    }

    // The parse thread's log, as far as it was written.
    std::string parseLog() const { return readFile(TTaskLog::pathFor("parse_task")); }

    LegacyWhiteboardServer server;
    Events events;
    ITalkSvcApi::IITalkSvc *service = nullptr;
};

} // namespace

TEST_F(TalkSvc, ConnectsToTheServer)
{
    connectToServer();
    EXPECT_EQ(events.stateList(), std::vector<int>({ITalkSvcApi::StateConnected}));
    EXPECT_EQ(static_cast<CITalkSvc *>(service)->state(), 2u);
}

TEST_F(TalkSvc, RefusedPortGivesStateOne)
{
    service->connect(qortest::closedPort(), Loopback, 1);
    EXPECT_TRUE(events.waitState(ITalkSvcApi::StateFailed, 5000));
    const std::vector<int> states = events.stateList();
    EXPECT_EQ(std::count(states.begin(), states.end(), int(ITalkSvcApi::StateConnected)), 0);
}

// A connect that fails at once names its own error in the log, though the state event before the
// line runs owner code that leaves errno changed.
TEST_F(TalkSvc, AConnectThatFailsAtOnceLogsItsOwnError)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers probe memory through a pipe of their own, which the tight limit forbids.
    GTEST_SKIP() << "needs descriptors the sanitizers' own checks take";
#endif
    service->init(
        [](ITalkSvcApi::IITalkSvc *self, int type, void *data, int size, void *context) {
            const int result = Events::callback(self, type, data, size, context);
            errno = EAGAIN;
            return result;
        },
        &events);
    AceLogCapture log;
    // No descriptor left below the limit: the socket can't be made, so the connect fails at once.
    rlimit saved{};
    ASSERT_TRUE(exhaustDescriptors(saved));
    const int result = service->connect(server.port(), Loopback, 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(events.stateList(), std::vector<int>({ITalkSvcApi::StateFailed}));
    const std::string expected = "connect error : errno = " + std::to_string(EMFILE) + ", ip = "
                                 + std::to_string(Loopback) + ", errmsg: " + std::strerror(EMFILE) + "\n";
    EXPECT_TRUE(log.contains(expected)) << log.text();
}

TEST_F(TalkSvc, NeverCompletingConnectFailsOnTheLastCheck)
{
    qortest::NeverAcceptingListener listener;
    ASSERT_TRUE(listener.start());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(service->connect(listener.port(), Loopback, 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateFailed, 5000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // 16 checks of 50 ms.
    EXPECT_GE(elapsed, std::chrono::milliseconds(700));
    EXPECT_EQ(events.stateList(), std::vector<int>({ITalkSvcApi::StateFailed}));
}

TEST_F(TalkSvc, CloseRaisesStateFourAndNothingLater)
{
    EXPECT_EQ(service->close(), 0); // no connection: no event
    EXPECT_TRUE(events.stateList().empty());
    connectToServer();
    EXPECT_EQ(service->close(), 0);
    EXPECT_EQ(events.stateList(), std::vector<int>({2, 4}));
    EXPECT_TRUE(server.waitForConnections(0, 5000));
    server.sendFrame(0x80002, 1, "late");
    TPacketRecord record;
    EXPECT_EQ(service->send(&record), -1);
    // A frame of a new connection comes after whatever the closed one could still raise.
    connectToServer();
    server.sendFrame(0x80002, 2, "next");
    ASSERT_TRUE(events.waitPackets(1, 5000));
    EXPECT_EQ(events.stateList(), std::vector<int>({2, 4, 2}));
    const auto packets = events.packetList();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].body, "next");
}

TEST_F(TalkSvc, LostConnectionGivesStateThreeAndSendFails)
{
    TPacketRecord record;
    EXPECT_EQ(service->send(&record), -1); // before connecting
    connectToServer();
    server.closeConnections();
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateLost, 5000));
    EXPECT_EQ(service->send(&record), -1);
}

TEST_F(TalkSvc, HeartbeatAfterThePeriod)
{
    ParloSettings::instance().setHeartbeatIntervalMs(150);
    connectToServer();
    ASSERT_TRUE(server.waitForFrames(1, 5000));
    const auto frame = server.received().first();
    EXPECT_EQ(frame.cmdId, 0x60010u);
    EXPECT_EQ(frame.seq, 0u);
    EXPECT_EQ(frame.totalLength, 48u);
    EXPECT_EQ(frame.byte16, 0);
    EXPECT_EQ(frame.byte18, 0);
    EXPECT_EQ(frame.uid, 0u);
    EXPECT_TRUE(frame.body.isEmpty());
    ASSERT_TRUE(server.waitForFrames(2, 5000)); // and again every period
}

TEST_F(TalkSvc, SentRecordsReachTheServer)
{
    connectToServer();
    ASSERT_EQ(sendFrame<0x80001>(*service, "stroke", 77), 0);
    ASSERT_TRUE(server.waitForFrames(1, 5000));
    const auto frame = server.received().first();
    EXPECT_EQ(frame.cmdId, 0x80001u);
    EXPECT_EQ(frame.seq, 77u);
    EXPECT_EQ(frame.body, QByteArray("stroke"));

    // A mode the cipher has no form for is never sent.
    EXPECT_EQ(sendFrame<0x80001>(*service, "stroke", 77, 5), -1);
    EXPECT_EQ(sendFrame<0x80001>(*service, "stroke", 77, -1), -1);
}

// The close is queued behind what was sent before it (a class leave right before the logout).
TEST_F(TalkSvc, AFrameSentRightBeforeTheCloseStillGoesOut)
{
    connectToServer();
    ASSERT_EQ(sendFrame<0x70005>(*service, "leave", 0), 0);
    EXPECT_EQ(service->close(), 0);
    ASSERT_TRUE(server.waitForFrames(1, 5000));
    EXPECT_EQ(server.received().first().cmdId, 0x70005u);
    EXPECT_EQ(server.received().first().body, QByteArray("leave"));
    EXPECT_TRUE(server.waitForConnections(0, 5000));
    EXPECT_EQ(sendFrame<0x70005>(*service, "leave", 0), -1); // and nothing after it
}

// Whether this process holds `path` open (a queued file stays open until its connection closes).
bool heldOpen(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false; // nothing there to hold
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// Only a readable regular file is queued; the frame sent after it is handled after it on the
// input thread, so its arrival tells the file was looked at.
TEST_F(TalkSvc, SendFileQueuesOnlyAReadableFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("notes");
    }
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(service->sendFile(file.toUtf8().constData()), -1); // not connected yet
    connectToServer();
    const struct
    {
        QString path;
        bool queued;
    } cases[] = {{file, true}, {folder, false}, {dir.filePath(QStringLiteral("missing.txt")), false}};
    int sent = 0;
    for (const auto &c : cases) {
        ASSERT_EQ(service->sendFile(c.path.toUtf8().constData()), 0) << c.path.toStdString();
        ASSERT_EQ(sendFrame<0x80001>(*service, "after", 1), 0);
        ASSERT_TRUE(server.waitForFrames(++sent, 5000));
        EXPECT_EQ(heldOpen(c.path), c.queued) << c.path.toStdString();
    }
    service->close();
    ASSERT_TRUE(server.waitForConnections(0, 5000));
    EXPECT_FALSE(heldOpen(file)); // closed with its connection, before the socket
}

TEST_F(TalkSvc, FramesArriveInOrderOnTheParseThreadInEveryShape)
{
    connectToServer();
    const QByteArray a = LegacyWhiteboardServer::frame(0x80002, 1, "first");
    const QByteArray b = LegacyWhiteboardServer::frame(0x80005, 2, QByteArray());
    const QByteArray c = LegacyWhiteboardServer::frame(0x80007, 3, QByteArray(3000, 'c'));
    server.sendRaw(a + b);           // two frames in one write
    server.sendRaw(c, 1);            // split at every byte
    server.sendRaw(a + c, 2);        // two bytes to a write
    ASSERT_TRUE(events.waitPackets(5, 10000));
    const auto packets = events.packetList();
    ASSERT_EQ(packets.size(), 5u);
    const std::uint32_t ids[] = {0x80002, 0x80005, 0x80007, 0x80002, 0x80007};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(packets[i].header.cmd_id, ids[i]) << i;
        EXPECT_EQ(packets[i].decrypted, 0) << i;
        EXPECT_NE(packets[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(packets[0].body, "first");
    EXPECT_EQ(packets[0].header.seq, 1u);
    EXPECT_EQ(packets[1].header.total_length, 48u);
    EXPECT_EQ(packets[2].body, std::string(3000, 'c'));
    EXPECT_EQ(events.stateList(), std::vector<int>({2}));
}

TEST_F(TalkSvc, LargestFrameArrives)
{
    connectToServer();
    const QByteArray body(16777216 - 48, 'z');
    server.sendRaw(LegacyWhiteboardServer::frame(0x80003, 9, body));
    ASSERT_TRUE(events.waitPackets(1, 30000));
    const auto packet = events.packetList().front();
    EXPECT_EQ(packet.header.total_length, 16777216u);
    EXPECT_EQ(packet.body.size(), body.size());
    EXPECT_EQ(events.stateList(), std::vector<int>({2}));
}

TEST_F(TalkSvc, BadMagicAndLengthsCloseTheConnection)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *line;
    } cases[] = {
        {"magic in the wrong byte order", LegacyWhiteboardServer::badMagicFrame(), "error input packet, size = 48"},
        {"47 bytes", LegacyWhiteboardServer::headerWithLength(47) + QByteArray(1, char(0xDE)),
         "error input packet, size = 47"},
        {"2^24 + 1 bytes", LegacyWhiteboardServer::headerWithLength(16777217), "error input packet, size = 16777217"},
    };
    for (const auto &c : cases) {
        {
            std::lock_guard<std::mutex> lock(events.mutex);
            events.states.clear();
        }
        connectToServer();
        server.sendRaw(c.bytes);
        EXPECT_TRUE(events.waitState(ITalkSvcApi::StateLost, 5000)) << c.name;
        EXPECT_TRUE(server.waitForConnections(0, 5000)) << c.name;
        EXPECT_TRUE(events.packetList().empty()) << c.name;
        EXPECT_NE(parseLog().find(c.line), std::string::npos) << c.name;
    }
}

TEST_F(TalkSvc, CipheredBodiesWrongKeyAndUnknownModesKeepTheConnection)
{
    std::array<unsigned char, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>('a' + i % 26);
    ParloSettings::instance().setKey(key);
    const QByteArray rightKey(reinterpret_cast<const char *>(key.data()), 32);
    const QByteArray wrongKey(32, 'w');
    connectToServer();
    const QByteArray plain("enciphered body");
    server.sendRaw(LegacyWhiteboardServer::frame(0x80002, 1, plain, 1, rightKey));
    server.sendRaw(LegacyWhiteboardServer::frame(0x80002, 2, plain, 2, rightKey));
    server.sendRaw(LegacyWhiteboardServer::frame(0x80002, 3, plain, 2, wrongKey));
    server.sendRaw(LegacyWhiteboardServer::frame(0x80002, 4, plain, 5));
    server.sendRaw(LegacyWhiteboardServer::frame(0x80002, 5, plain, -1));
    ASSERT_TRUE(events.waitPackets(5, 5000));
    const auto packets = events.packetList();
    EXPECT_EQ(packets[0].decrypted, 0);
    EXPECT_EQ(packets[0].body, "enciphered body");
    EXPECT_EQ(packets[1].decrypted, 0);
    EXPECT_EQ(packets[1].body, "enciphered body");
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(packets[i].decrypted, RspCode::DecryptPacket) << i;
    EXPECT_EQ(events.stateList(), std::vector<int>({2}));
    const std::string log = parseLog();
    EXPECT_NE(log.find("RspCode::DecryptPacket, cmd_id = 80002"), std::string::npos);
    EXPECT_EQ(log.find(std::string(reinterpret_cast<const char *>(key.data()), 32)), std::string::npos);
    ParloSettings::instance().setKey({});
}

TEST_F(TalkSvc, TwoServicesShareTheThreadsUntilTheLastGoes)
{
    ITalkSvcApi::IITalkSvc *second = createTalkSvc();
    EXPECT_TRUE(TMainApp::instance().started());
    EXPECT_EQ(destroyTalkSvc(second), 1);
    EXPECT_TRUE(TMainApp::instance().started());
    EXPECT_EQ(destroyTalkSvc(reinterpret_cast<ITalkSvcApi::IITalkSvc *>(&events)), 0);
    connectToServer(); // still working
}

// Without the host-order flag the port comes in network byte order as the address does.
TEST_F(TalkSvc, NetworkOrderPortAndAddressReachTheServer)
{
    ASSERT_EQ(service->connect(ACE_HTONS(server.port()), ACE_HTONL(Loopback), 0), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    EXPECT_TRUE(server.waitForConnections(1, 5000));
}

TEST_F(TalkSvc, ConnectHostResolvesTheName)
{
    ASSERT_EQ(service->connectHost(server.port(), "localhost", 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    // No name at all: fails before any lookup (a made-up name could send a query off this machine).
    EXPECT_EQ(service->connectHost(server.port(), nullptr, 1), -1);
    EXPECT_EQ(events.stateList(), std::vector<int>({2, 4, 1})); // the old connection closed first
}

// The queue refuses a frame only once what waits in it has reached its limit: a frame larger
// than the limit still goes out while the queue has room.
TEST_F(TalkSvc, AFrameAboveTheSendQueueLimitGoesOutWhileTheQueueHasRoom)
{
    connectToServer();
    const std::string logPath = TTaskLog::pathFor("input_task");
    const std::size_t logBefore = readFile(logPath).size();
    EXPECT_EQ(sendBody(*service, 8388608, 1), 0);
    ASSERT_TRUE(server.waitForFrames(1, 30000));
    EXPECT_EQ(server.received().at(0).totalLength, 8388608u + 48u);
    EXPECT_EQ(sendBody(*service, 10, 2), 0);
    ASSERT_TRUE(server.waitForFrames(2, 30000));
    EXPECT_EQ(server.received().at(1).totalLength, 58u);
    EXPECT_EQ(readFile(logPath).substr(logBefore).find("out mb enqueue failed & overflow"), std::string::npos);
    EXPECT_EQ(events.stateList(), std::vector<int>({2}));
}

// A peer that reads nothing: once the socket's buffers and 8 MiB of queued frames wait, further
// frames are dropped and logged, and the connection stays.
TEST_F(TalkSvc, AFullSendQueueDropsFurtherFramesAndLogs)
{
    SilentListener silent;
    ASSERT_TRUE(silent.start());
    const std::string logPath = TTaskLog::pathFor("input_task");
    const std::size_t logBefore = readFile(logPath).size();
    ASSERT_EQ(service->connect(silent.port, Loopback, 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    // 30 MB: far more than the kernel's send buffer and the queue's 8 MiB hold together.
    for (std::uint32_t seq = 0; seq < 500; ++seq)
        ASSERT_EQ(sendBody(*service, 60000, seq), 0);

    // The input thread handles its work in posting order: a second service's connect, posted
    // after the frames, is reported only once every frame has been queued or dropped.
    Events second;
    ITalkSvcApi::IITalkSvc *other = createTalkSvc();
    other->init(&Events::callback, &second);
    ASSERT_EQ(other->connect(server.port(), Loopback, 1), 0);
    EXPECT_TRUE(second.waitState(ITalkSvcApi::StateConnected, 30000));
    EXPECT_EQ(destroyTalkSvc(other), 1);

    EXPECT_NE(readFile(logPath).substr(logBefore).find("out mb enqueue failed & overflow, nErrno = "),
              std::string::npos);
    EXPECT_EQ(events.stateList(), std::vector<int>({2})); // the sender is not told
}

// Frames wait behind a partly sent one while a frame past the queue's limit waits too: each
// frame that goes out in pieces keeps its place, so the peer reads every frame whole and in order.
TEST_F(TalkSvc, AFramePartlySentAheadOfAFullQueueKeepsItsPlace)
{
    SilentListener slow;
    ASSERT_TRUE(slow.start());
    ASSERT_EQ(service->connect(slow.port, Loopback, 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    const std::vector<std::size_t> sizes = {2000000, 2000000, 2000000, 10, 8388608};
    std::size_t expectedBytes = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_EQ(sendBody(*service, sizes[i], std::uint32_t(i + 1)), 0);
        expectedBytes += sizes[i] + 48;
    }
    // The input thread works in posting order: once a second service's connect is reported,
    // every frame above waits in the queue or the socket.
    Events second;
    ITalkSvcApi::IITalkSvc *other = createTalkSvc();
    other->init(&Events::callback, &second);
    ASSERT_EQ(other->connect(server.port(), Loopback, 1), 0);
    ASSERT_TRUE(second.waitState(ITalkSvcApi::StateConnected, 30000));
    EXPECT_EQ(destroyTalkSvc(other), 1);

    // Read through the small receive buffer, so the frames go out in many pieces.
    const int peer = ::accept(slow.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    timeval patience{30, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string stream;
    std::vector<std::uint32_t> seqs;
    std::size_t at = 0;
    bool broken = false;
    char buffer[4096];
    while (stream.size() < expectedBytes && !broken) {
        const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        stream.append(buffer, std::size_t(n));
        while (stream.size() - at >= 10) {
            const auto *head = reinterpret_cast<const unsigned char *>(stream.data() + at);
            const std::uint32_t length = std::uint32_t(head[2]) << 24 | std::uint32_t(head[3]) << 16
                                         | std::uint32_t(head[4]) << 8 | head[5];
            if (head[0] != 0x03 || head[1] != 0xD9 || length < 48) {
                broken = true;
                break;
            }
            if (stream.size() - at < length)
                break;
            seqs.push_back(std::uint32_t(head[6]) << 24 | std::uint32_t(head[7]) << 16 | std::uint32_t(head[8]) << 8
                           | head[9]);
            at += length;
        }
    }
    ::close(peer);
    EXPECT_FALSE(broken) << "the stream broke after " << seqs.size() << " frames";
    EXPECT_EQ(seqs, std::vector<std::uint32_t>({1, 2, 3, 4, 5}));
    EXPECT_EQ(stream.size(), expectedBytes);
}

TEST_F(TalkSvc, TheServerProgramServesFramesAsAProcess)
{
    QProcess program;
    program.start(QStringLiteral(QOR_TEST_BIN_DIR "/qor-legacy-whiteboard-server"), QStringList());
    ASSERT_TRUE(program.waitForReadyRead(10000));
    const quint16 port = quint16(program.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0);
    ASSERT_EQ(service->connect(port, Loopback, 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    ASSERT_EQ(ask(program, "await connections 1"), "connections 1");
    program.write("frame 80002 7 616263\n");
    program.waitForBytesWritten(5000); // no event loop runs here to flush it
    ASSERT_TRUE(events.waitPackets(1, 5000));
    EXPECT_EQ(events.packetList().front().body, "abc");
    EXPECT_EQ(events.packetList().front().header.seq, 7u);

    ASSERT_EQ(sendFrame<0x80004>(*service, "\x01\x02", 9), 0);
    ASSERT_EQ(ask(program, "await frames 1"), "frames 1");
    const QByteArray listing = ask(program, "received", "end");
    EXPECT_TRUE(listing.contains("frame 80004 9 50 0 0102")) << listing.constData();
    program.closeWriteChannel(); // standard input closed: the program ends
    EXPECT_TRUE(program.waitForFinished(10000));
}

TEST(TalkSvcQueue, TheParseQueueCountsTheReceivedBytes)
{
    ITalkSvcApi::IITalkSvc *service = createTalkSvc();
    TParseTask idle; // never started: what is put stays queued
    auto *peer = new TPeerSvc(nullptr, &TMainApp::instance().input(), &idle);
    for (int i = 0; i < 3; ++i) {
        ACE_Message_Block *block = mbFactory::Instance().GetInputBlock();
        block->wr_ptr(100);
        ASSERT_EQ(idle.putData(peer, block), 0);
    }
    EXPECT_EQ(idle.msg_queue()->message_count(), 3u);
    EXPECT_GE(idle.msg_queue()->message_bytes(), 3u * 2048u);
    EXPECT_EQ(idle.msg_queue()->high_water_mark(), 16777216u);
    idle.stop();
    EXPECT_EQ(peer->count(), 1);
    peer->release();
    destroyTalkSvc(service);
}

TEST(TaskLog, RollsToTheNextFileAtFiftyMebibytes)
{
    QStandardPaths::setTestModeEnabled(true);
    const std::string name = "roll_test";
    // Under the user's data folder whatever the host program is called.
    EXPECT_EQ(TTaskLog::folder(),
              (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/qor/logs").toStdString());
    const std::string first = TTaskLog::pathFor(name);
    ASSERT_NE(first.find("/qor/logs/roll_test_"), std::string::npos);
    const std::string zero = TTaskLog::folder() + "/roll_test_0.log";
    const std::string one = TTaskLog::folder() + "/roll_test_1.log";
    QFile::remove(QString::fromStdString(zero));
    QFile::remove(QString::fromStdString(one));
    EXPECT_EQ(TTaskLog::pathFor(name), zero);
    {
        QFile file(QString::fromStdString(zero));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TTaskLog::RollBytes - 1)); // sparse
    }
    EXPECT_EQ(TTaskLog::pathFor(name), zero);
    {
        QFile file(QString::fromStdString(zero));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(TTaskLog::RollBytes));
    }
    EXPECT_EQ(TTaskLog::pathFor(name), one);
    QFile::remove(QString::fromStdString(zero));
}

TEST(TaskLog, LinesCarryTimePriorityAndTextAndCloseLeavesOtherThreadsWriting)
{
    QStandardPaths::setTestModeEnabled(true);
    const std::string mainPath = TTaskLog::folder() + "/line_test_0.log";
    const std::string otherPath = TTaskLog::folder() + "/line_other_0.log";
    QFile::remove(QString::fromStdString(mainPath));
    QFile::remove(QString::fromStdString(otherPath));
    TTaskLog other;
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    std::thread writer([&] {
        other.openLog("line_other");
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return step == 2; });
        ACE_ERROR((LM_ERROR, "still here %d\n", 7));
        other.closeLog();
        step = 3;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
    }
    TTaskLog log;
    ASSERT_TRUE(log.openLog("line_test"));
    EXPECT_EQ(log.path, mainPath);
    ACE_DEBUG((LM_DEBUG, "send cmd_id = %x\n", 0x60010));
    log.closeLog();
    ACE_DEBUG((LM_DEBUG, "after close\n"));
    {
        std::unique_lock<std::mutex> lock(mutex);
        step = 2;
        changed.notify_all();
        changed.wait(lock, [&] { return step == 3; });
    }
    writer.join();
    const QString mainText = QString::fromStdString(readFile(mainPath));
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6}@LM_DEBUG@send cmd_id = 60010\\n$"))
                    .match(mainText)
                    .hasMatch())
        << mainText.toStdString();
    EXPECT_NE(readFile(otherPath).find("@LM_ERROR@still here 7\n"), std::string::npos);
}

TEST(FrameAssembler, AStreamInRandomChunksGivesEveryFrameInOrder)
{
    ITalkSvcApi::IITalkSvc *service = createTalkSvc();
    Events events;
    service->init(&Events::callback, &events);
    auto *owner = static_cast<CITalkSvc *>(service);
    auto *peer = new TPeerSvc(owner, &TMainApp::instance().input(), &TMainApp::instance().parse());

    QByteArray stream;
    std::vector<std::string> bodies;
    std::mt19937 random(1234);
    for (int i = 0; i < 300; ++i) {
        // Empty bodies (48-byte frames), small ones, and some past one 2048-byte block.
        const int size = i % 10 == 0 ? 0 : int(random() % (i % 7 == 0 ? 6000 : 200));
        std::string body(std::size_t(size), char('a' + i % 26));
        bodies.push_back(body);
        stream += LegacyWhiteboardServer::frame(0x80002, quint32(i), QByteArray::fromStdString(body));
    }
    // Chunks of 1 to 3000 bytes, so the six-byte prefix and the header are split every way.
    int from = 0;
    while (from < stream.size()) {
        const int size = std::min(int(1 + random() % (random() % 4 == 0 ? 3000 : 7)), stream.size() - from);
        ACE_Message_Block *block = mbFactory::Instance().GetInputBlock();
        if (block->space() < std::size_t(size))
            block->size(std::size_t(size));
        block->copy(stream.constData() + from, std::size_t(size));
        ASSERT_EQ(peer->onData(block), 0);
        from += size;
    }
    const auto packets = events.packetList();
    ASSERT_EQ(packets.size(), bodies.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].header.seq, i);
        EXPECT_EQ(packets[i].decrypted, 0);
        EXPECT_EQ(packets[i].body, bodies[i]) << i;
    }
    peer->clearOwner();
    peer->release();
    destroyTalkSvc(service);
}

// Frames already received when the connection starts closing still reach the owner: a server's
// last notices arrive together with its close.
TEST(FrameAssembler, FramesInHandWhenClosingStartsAreStillDelivered)
{
    struct Context
    {
        Events events;
        TPeerSvc *peer = nullptr;
    } context;
    ITalkSvcApi::IITalkSvc *service = createTalkSvc();
    service->init(
        [](ITalkSvcApi::IITalkSvc *self, int type, void *data, int size, void *opaque) {
            auto *c = static_cast<Context *>(opaque);
            if (type == ITalkSvcApi::EventPacket && c->events.packetList().empty())
                c->peer->requestClose();
            return Events::callback(self, type, data, size, &c->events);
        },
        &context);
    context.peer = new TPeerSvc(static_cast<CITalkSvc *>(service), &TMainApp::instance().input(),
                                &TMainApp::instance().parse());
    context.peer->addRef(); // the owner's reference

    const QByteArray bytes = LegacyWhiteboardServer::frame(0x60007, 1, "logout")
                             + LegacyWhiteboardServer::frame(0x70009, 2, "class closed");
    ACE_Message_Block *block = mbFactory::Instance().GetInputBlock();
    block->copy(bytes.constData(), std::size_t(bytes.size()));
    EXPECT_EQ(context.peer->onData(block), 0);
    const auto packets = context.events.packetList();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].body, "logout");
    EXPECT_EQ(packets[1].header.cmd_id, 0x70009u);
    EXPECT_EQ(packets[1].body, "class closed");

    EXPECT_TRUE(context.events.waitState(ITalkSvcApi::StateFailed, 5000)); // the close ran
    context.peer->clearOwner();
    context.peer->release();
    destroyTalkSvc(service);
}

// The last service going stops the threads only after a pause, so what was sent right before
// (a class leave and the logout when the room goes) still reaches the server.
TEST(TalkSvcStop, FramesSentBeforeTheLastServiceGoesStillGoOut)
{
    QStandardPaths::setTestModeEnabled(true);
    LegacyWhiteboardServer server;
    ASSERT_TRUE(server.start());
    Events events;
    ITalkSvcApi::IITalkSvc *service = createTalkSvc();
    service->init(&Events::callback, &events);
    ASSERT_EQ(service->connect(server.port(), Loopback, 1), 0);
    ASSERT_TRUE(events.waitState(ITalkSvcApi::StateConnected, 5000));
    for (const std::uint32_t id : {0x70005u, 0x60005u})
        ASSERT_EQ(sendFrame<0>(*service, "bye", id), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(destroyTalkSvc(service), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(TMainApp::instance().started());
    ASSERT_TRUE(server.waitForFrames(2, 5000));
    EXPECT_EQ(server.received().at(0).seq, 0x70005u);
    EXPECT_EQ(server.received().at(1).seq, 0x60005u);
}

// Without descriptors for its reactor the input thread can't run: a connect then fails at once
// with state 1, whether the socket is made or not, and the service goes without trouble.
TEST(TalkSvcStart, ConnectsFailAtOnceWhenTheInputThreadCouldNotStart)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs descriptors the sanitizers' own checks take";
#endif
    QStandardPaths::setTestModeEnabled(true);
    rlimit saved{};
    ASSERT_TRUE(exhaustDescriptors(saved));
    ITalkSvcApi::IITalkSvc *service = createTalkSvc();
    Events events;
    service->init(&Events::callback, &events);
    // No socket either: the attempt fails before any notification is posted.
    EXPECT_EQ(service->connect(qortest::closedPort(), Loopback, 1), -1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(TMainApp::instance().input().reactor(), nullptr);

    LegacyWhiteboardServer server;
    ASSERT_TRUE(server.start());
    // A socket, but no thread to complete the attempt.
    EXPECT_EQ(service->connect(server.port(), Loopback, 1), -1);
    EXPECT_EQ(events.stateList(), std::vector<int>({ITalkSvcApi::StateFailed, ITalkSvcApi::StateFailed}));
    EXPECT_EQ(sendBody(*service, 4, 1), -1);
    EXPECT_EQ(destroyTalkSvc(service), 1);
}
