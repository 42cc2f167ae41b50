// The transaction manager: the command table, received frames through a first stage on the
// parsing thread to the UI stage on the owner thread, the login timers and record ownership.
#include "AceLogCapture.h"
#include "LegacyWhiteboardServer.h"
#include "TestSupport.h"
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CITalkSvc.h"
#include "parlo/CNetUtilMgr.h"
#include "parlo/CSvcDataBase.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "parlo/SPacketBodyBase.h"
#include "parlo/TPacketRecord.h"
#include "parlo/TTaskLog.h"
#include "parlo/mbFactory.h"

#include "win32/msg/Timers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <ace/Message_Block.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace parlo;
using qortest::LegacyWhiteboardServer;

namespace {

std::atomic<int> g_recordsAlive{0};

struct TestRecord : CSvcDataBase
{
    TestRecord() { ++g_recordsAlive; }
    ~TestRecord() override { --g_recordsAlive; }
    std::string body;
};

// A manager of test commands: 0x80002 hands a record out, 0x80005 hands nothing out.
class TestMgr : public CTransactBase
{
public:
    int RegisterHandlers() override
    {
        transactMgr()->RegisterCmd(0x80002, this, static_cast<FirstStage>(&TestMgr::first),
                                   static_cast<UiStage>(&TestMgr::ui));
        transactMgr()->RegisterCmd(0x80005, this, static_cast<FirstStage>(&TestMgr::firstNothing),
                                   static_cast<UiStage>(&TestMgr::ui));
        return 0;
    }

    int first(TPacketRecord *packet, CSvcDataBase **out)
    {
        firstThread = std::this_thread::get_id();
        TPacketBody<0x80002> body;
        if (UnpackBody(packet, &body, nullptr) != 0)
            return -1;
        auto *record = new TestRecord;
        record->seq = packet->header.seq;
        record->body.assign(body.data() ? body.data() : "", body.size());
        *out = record;
        return 0;
    }

    int firstNothing(TPacketRecord *, CSvcDataBase **) { return -1; }

    int ui(CSvcDataBase *record)
    {
        uiThread = std::this_thread::get_id();
        std::lock_guard<std::mutex> lock(mutex);
        if (!record) {
            delivered.push_back("(null)");
            return 0;
        }
        const auto *test = static_cast<TestRecord *>(record);
        delivered.push_back(std::to_string(test->seq) + ":" + test->body);
        return 0;
    }

    std::mutex mutex;
    std::vector<std::string> delivered;
    std::thread::id firstThread;
    std::thread::id uiThread;
};

bool processUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

class TransactMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        // The hidden window's record goes to a runtime folder of this test program's own.
        static QTemporaryDir runtime;
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtime.path() + QStringLiteral("/run")));
        ASSERT_EQ(mgr.Init(), 0);
        test.SetTransactMgr(&mgr);
        test.RegisterHandlers();
    }

    void TearDown() override { mgr.Uninit(); }

    void connectToServer()
    {
        ASSERT_TRUE(server.start());
        ASSERT_EQ(mgr.svc()->connect(server.port(), 0x7F000001, 1), 0);
        ASSERT_TRUE(server.waitForConnections(1, 5000));
        ASSERT_TRUE(processUntil([&] { return static_cast<CITalkSvc *>(mgr.svc())->state() == 2; }, 5000));
    }

    CTransactMgr mgr;
    TestMgr test;
    LegacyWhiteboardServer server;
};

} // namespace

TEST_F(TransactMgrTest, CommandTableGroupsAndOrphans)
{
    // The probe manager took 0x60001 at Init; groups 0 to 8 exist once 0x8xxxx is registered.
    EXPECT_NE(mgr.FindCmd(0x60001), nullptr);
    EXPECT_EQ(mgr.groupCount(), 9u);
    EXPECT_EQ(mgr.groupCapacity(8), 256u);
    mgr.RegisterCmd(0x80100, &test, static_cast<FirstStage>(&TestMgr::firstNothing), static_cast<UiStage>(&TestMgr::ui));
    EXPECT_EQ(mgr.groupCapacity(8), 288u);
    EXPECT_NE(mgr.FindCmd(0x80100), nullptr);
    EXPECT_EQ(mgr.FindCmd(0x80101), nullptr);   // inside the grown group, empty
    EXPECT_EQ(mgr.FindCmd(0x90001), nullptr);   // group beyond the count
    EXPECT_EQ(mgr.FindCmd(0x40001), nullptr);   // group not made
    EXPECT_EQ(mgr.FindCmd(0x80200), nullptr);   // index beyond the capacity
    // The last registration of an id wins.
    mgr.RegisterCmd(0x80002, &test, static_cast<FirstStage>(&TestMgr::firstNothing), static_cast<UiStage>(&TestMgr::ui));
    EXPECT_EQ(mgr.FindCmd(0x80002)->firstStage, static_cast<FirstStage>(&TestMgr::firstNothing));

    TPacketRecord orphan(1);
    orphan.header.cmd_id = 0x90001;
    AceLogCapture log;
    EXPECT_EQ(mgr.OnPacket(&orphan), -1);
    EXPECT_TRUE(log.contains("orphan cmd_id = 90001")) << log.text();
    EXPECT_EQ(mgr.OnPacket(nullptr), -1);

    // On the owner thread alike: a posted record of an id without an entry is deleted, never delivered.
    EXPECT_EQ(mgr.PostNotify(0x40001, new TestRecord), 0);
    ASSERT_TRUE(processUntil([&] { return log.contains("orphan cmd_id = 40001"); }, 2000)) << log.text();
    EXPECT_EQ(g_recordsAlive.load(), 0);
    EXPECT_TRUE(test.delivered.empty());
}

TEST_F(TransactMgrTest, InitGivesEveryCommandToItsManager)
{
    auto *const connect = dynamic_cast<CTransactBase *>(mgr.GetConnectMgr());
    auto *const classes = dynamic_cast<CTransactBase *>(mgr.GetClassMgr());
    auto *const board = dynamic_cast<CTransactBase *>(mgr.GetVirovovuMgr());
    ASSERT_TRUE(connect && classes && board);
    // The connection manager is made after the probe, so the access reply is its own.
    std::vector<std::pair<std::uint32_t, CTransactBase *>> owners = {
        {0x50100, connect}, {0x60001, connect}, {0x60003, connect}, {0x60007, connect},
        {0x60016, connect}, {0x60017, connect}, {0x70001, classes}, {0x70003, classes},
        {0x70005, classes}, {0x70006, classes}, {0x70009, classes}, {0x7000a, classes},
        {0x7000b, classes}, {0x70100, classes}, {0x70102, classes},
    };
    // 0x80002 and 0x80005 are this fixture's own since SetUp.
    for (std::uint32_t id = 0x80001; id <= 0x80011; ++id) {
        if (id != 0x80002 && id != 0x80005)
            owners.push_back({id, board});
    }
    for (const auto &[id, owner] : owners) {
        const CTransactMgr::CmdEntry *entry = mgr.FindCmd(id);
        ASSERT_NE(entry, nullptr) << std::hex << id;
        EXPECT_EQ(entry->transact, owner) << std::hex << id;
    }
    // Nothing is registered for the heartbeat's answer or the login acknowledgement.
    EXPECT_EQ(mgr.FindCmd(0x60010), nullptr);
    EXPECT_EQ(mgr.FindCmd(0x60005), nullptr);
    // Index 256 grew the load-balancer and class groups by 32.
    EXPECT_EQ(mgr.groupCapacity(5), 288u);
    EXPECT_EQ(mgr.groupCapacity(6), 256u);
    EXPECT_EQ(mgr.groupCapacity(7), 288u);
}

TEST_F(TransactMgrTest, SinkPlacesAreReused)
{
    int a = 0, b = 0, c = 0;
    test.addSinkPlace(&a);
    test.addSinkPlace(&a);
    test.addSinkPlace(&b);
    EXPECT_EQ(test.sinkPlaces(), (std::vector<void *>{&a, &b}));
    test.removeSinkPlace(&a);
    test.addSinkPlace(&c);
    EXPECT_EQ(test.sinkPlaces(), (std::vector<void *>{&c, &b}));
}

TEST_F(TransactMgrTest, ReceivedFramesReachTheUiStageInOrderOnTheOwnerThread)
{
    // The log file outlives the run: only what this test adds to it counts.
    const auto parseLog = [] {
        std::ifstream in(TTaskLog::pathFor("parse_task"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::size_t logStart = parseLog().size();
    connectToServer();
    server.sendFrame(0x80002, 1, "one");
    server.sendFrame(0x80005, 2, "dropped by its first stage");
    server.sendFrame(0x80002, 3, "three");
    server.sendFrame(0x12345, 4, "orphan");
    server.sendFrame(0x80002, 5, QByteArray());
    // A last frame on the same connection: any frame before it that got through is in by then.
    server.sendFrame(0x80002, 6, "last");
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard<std::mutex> lock(test.mutex);
        return !test.delivered.empty() && test.delivered.back() == "6:last";
    }, 30000));
    std::lock_guard<std::mutex> lock(test.mutex);
    EXPECT_EQ(test.delivered, (std::vector<std::string>{"1:one", "3:three", "5:", "6:last"}));
    EXPECT_EQ(test.uiThread, std::this_thread::get_id());
    EXPECT_NE(test.firstThread, std::this_thread::get_id());
    EXPECT_EQ(g_recordsAlive.load(), 0);
    const std::string log = parseLog();
    EXPECT_NE(log.find("orphan cmd_id = 12345", std::min(logStart, log.size())), std::string::npos);
}

TEST_F(TransactMgrTest, SentBodiesCarryTheHeaderWords)
{
    connectToServer();
    mgr.uid = 0x0000000500000007ull;
    TPacketBody<0x80001> body;
    ACE_Message_Block *block = nullptr;
    mbFactory::Instance().NewBlock(block, 64);
    block->copy("body", 4);
    body.set(block);
    EXPECT_EQ(test.SendBody(&body, 42, 0, 0), 0);
    ASSERT_TRUE(server.waitForFrames(1, 5000));
    const auto frame = server.received().first();
    EXPECT_EQ(frame.cmdId, 0x80001u);
    EXPECT_EQ(frame.seq, 42u);
    EXPECT_EQ(frame.byte16, 1);
    EXPECT_EQ(frame.byte18, 2);
    EXPECT_EQ(frame.uid, 0x0000000500000007ull);
    EXPECT_EQ(frame.body, QByteArray("body"));
}

TEST_F(TransactMgrTest, NullRecordsRunTheUiStageAndQueuedRecordsGoWithTheWindow)
{
    EXPECT_EQ(mgr.PostNotify(0x80002, nullptr), 0);
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard<std::mutex> lock(test.mutex);
        return !test.delivered.empty();
    }, 2000));
    EXPECT_EQ(test.delivered.front(), "(null)");

    // Records still queued when the manager goes are deleted, never delivered.
    for (int i = 0; i < 3; ++i)
        mgr.PostNotify(0x80002, new TestRecord);
    EXPECT_EQ(g_recordsAlive.load(), 3);
    mgr.Uninit();
    EXPECT_EQ(g_recordsAlive.load(), 0);
    QCoreApplication::processEvents(); // runs whatever is still queued: no deleted record is delivered
    EXPECT_EQ(test.delivered.size(), 1u);
    // Posting to the destroyed window fails, and its record is deleted.
    EXPECT_EQ(mgr.PostNotify(0x80002, new TestRecord), -1);
    EXPECT_EQ(g_recordsAlive.load(), 0);
}

// A probe's socket state goes out under the access-reply command with no record, and the
// connection manager owns that command's entry: the delivery must leave the manager alone.
TEST_F(TransactMgrTest, AProbeStateUnderTheAccessCommandIsDeliveredHarmlessly)
{
    auto *probe = static_cast<CNetUtilMgr *>(mgr.GetNetUtilMgr());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->OnProbeState(1), 0);
    // Handled after the probe's message, which was posted first.
    EXPECT_EQ(mgr.PostNotify(0x80005, nullptr), 0);
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard<std::mutex> lock(test.mutex);
        return !test.delivered.empty();
    }, 2000));
    EXPECT_EQ(test.delivered.front(), "(null)");
}

TEST_F(TransactMgrTest, LoginTimerStartedTwiceFiresOnce)
{
    // The connection manager's handler logs each firing of timer 1006.
    win32::ManualTickClock clock;
    AceLogCapture log;
    const auto firings = [&] {
        const std::string text = log.text();
        int count = 0;
        for (std::size_t at = text.find("OnLoginTimer()"); at != std::string::npos;
             at = text.find("OnLoginTimer()", at + 1))
            ++count;
        return count;
    };
    mgr.StartLoginTimer();
    clock.advance(60000);
    mgr.StartLoginTimer(); // a second start before it fired
    clock.advance(119999);
    EXPECT_EQ(firings(), 0);
    clock.advance(1);
    EXPECT_EQ(firings(), 1);
    clock.advance(500000);
    EXPECT_EQ(firings(), 1);
    mgr.StartLoginTimer();
    mgr.StopLoginTimer();
    clock.advance(240000);
    EXPECT_EQ(firings(), 1);
}

TEST_F(TransactMgrTest, AnotherProcessesResultMessageIsRefused)
{
    // A number that is no record of ours: taken, it would be dereferenced.
    const qortest::LogCapture warnings;
    QProcess peer;
    peer.start(QStringLiteral(QOR_TEST_BIN_DIR "/parlopeer"),
               {QString::number(mgr.m_hWnd), QString::number(0x12345678)});
    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_EQ(peer.exitCode(), 0); // the message layer took the post
    // The foreign post comes another way than our own below, so ours is no marker: its refusal is.
    ASSERT_TRUE(processUntil([&] { return warnings.contains(QStringLiteral("from another process refused")); }, 10000))
        << warnings.text().toStdString();
    // Our own post still arrives.
    mgr.PostNotify(0x80002, nullptr);
    ASSERT_TRUE(processUntil([&] {
        std::lock_guard<std::mutex> lock(test.mutex);
        return !test.delivered.empty();
    }, 2000));
    EXPECT_EQ(test.delivered, std::vector<std::string>{"(null)"});
}

TEST(TransactMgrGlobal, OneManagerPerProcess)
{
    EXPECT_EQ(ReleaseTransactMgr(), 0); // none yet
    EXPECT_EQ(InitTransactMgr(), 0);
    ITansactMgr *first = TransactMgr();
    EXPECT_EQ(InitTransactMgr(), 0);
    EXPECT_EQ(TransactMgr(), first);
    EXPECT_NE(TransactNetUtilMgr(), nullptr);
    EXPECT_NE(TransactSvcHostMgr(), nullptr);
    EXPECT_NE(TransactConnectMgr(), nullptr);
    EXPECT_EQ(ReleaseTransactMgr(), 0);
}
