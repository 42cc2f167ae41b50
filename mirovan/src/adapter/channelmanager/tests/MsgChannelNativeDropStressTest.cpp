// The native carrier over the real signalling library streams to, or from, a peer channel
// while the signalling peer closes transports at scripted points; each case runs many times at
// once, one peer server per run: every message arrives once and in order, and the carrier reports
// each close as a drop it came back from. SENDRAL_STRESS_RUNS sets the runs of a case (20).
#include "ChannelTestSupport.h"

#include "adapter/business/HostUrlCenter.h"

#include "SignallingServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using channeltest::ChannelFixture;
using qortest::waitUntil;

constexpr int kMessages = 400;
constexpr int kWindow = 20;
constexpr int kWindowWaitMs = 25;
// How long after the last send every run has to deliver it all.
constexpr int kDeliveryTimeoutMs = 30000;

int runsPerCase()
{
    const int runs = qEnvironmentVariableIntValue("SENDRAL_STRESS_RUNS");
    return runs > 0 ? runs : 20;
}

// The carrier's peer in the room: a channel of the library driven directly, its acks counted
// and what it receives kept. Called on the channel's network thread.
class PeerHost : public MsgChannelNotify, public OnlineMembersNotify
{
public:
    void onStartConnect() override {}
    void onConnectSucess() override {}
    void loginResponse() override { ++logins; }
    void disconnect() override { ++disconnects; }
    void loginFailed(int) override {}
    void onReciveStream(const char *, const char *message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        received << QString::fromUtf8(message);
    }
    void onReciveLowQualityMsg(const char *, const char *) override {}
    void onServerPushMessage(const char *, const char *) override {}
    void onPong(int) override {}
    void onRecvUnusualNOtify(const char *) override {}
    void onKeyMessageSent(const char *, const char *) override {}
    void onDisplayClassOperate(const char *, const char *) override {}
    void onScanQRCodeUpload(const char *) override {}
    void onRecordLog(const char *, const char *text) override
    {
        if (qstrncmp(text, "cpp-recv send ack :", 19) == 0)
            ++acks;
    }
    void onMemberChanged(int) override {}
    void onRecvOnlineMemberData(const char *) override {}
    void onRecvMemberStateChange(const char *) override {}
    void onRecvSearchResult(const char *) override {}

    QStringList texts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }

    std::atomic<int> logins{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> acks{0};
    std::mutex mutex;
    QStringList received;
};

struct Close
{
    bool carrier;       // the carrier's transport, else the peer's
    const char *after;  // "sent", "relayed" or "replayed" (see the peer's "closeAt")
    int count;
};

struct DropCase
{
    const char *name;
    bool carrierSends;  // the carrier streams to the peer, else the peer to the carrier
    std::vector<Close> closes;
};

std::ostream &operator<<(std::ostream &out, const DropCase &c)
{
    return out << c.name;
}

// One run: a peer server, the carrier on it and the library channel beside it.
struct CarrierRun
{
    std::unique_ptr<qortest::SignallingServer> server;
    std::unique_ptr<MsgChannelNative> carrier;
    PeerHost host;
    ChannelInterface *peer = nullptr;
    QStringList carrierReceived;
    int carrierAcks = 0;
    int carrierLogins = 0;
    int carrierDisconnects = 0;
};

class MsgChannelNativeDropStress : public ChannelFixture, public ::testing::WithParamInterface<DropCase>
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        QString why;
        if (!qortest::SignallingServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        joinClass();
        HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
        MsgChannelNative::setLibrary({&createChannelInterface, &releaseChannelInterface});
    }

    void TearDown() override
    {
        for (CarrierRun &run : runs) {
            if (run.carrier)
                run.carrier->reset();
            if (run.peer) {
                run.peer->leaveRoom();
                releaseChannelInterface(run.peer);
            }
        }
        runs.clear();
        HostUrlCenter::instance()->changeLineManually("imserverUrl", false);
        ChannelFixture::TearDown();
    }

    void startServer(CarrierRun &run)
    {
        qortest::SignallingServer::Options options;
        options.quiet = true;
        run.server = std::make_unique<qortest::SignallingServer>(options);
        ASSERT_TRUE(run.server->start()) << run.server->error().toStdString();
    }

    // The carrier (user u1) and a peer (p1) in the class's room on the run's own server.
    void enterRun(CarrierRun &run)
    {
        context()->setConfigValue("imserverUrl", run.server->address());
        context()->setConfigValue("imserverUrlbackup", "");
        run.carrier = std::make_unique<MsgChannelNative>(nullptr);
        MsgChannelNative *carrier = run.carrier.get();
        QObject::connect(carrier, &MsgChannelBase::signal_onReciveStream, carrier,
                         [&run](const QString &, const QString &message) { run.carrierReceived << message; });
        QObject::connect(carrier, &MsgChannelBase::signal_onRecordLog, carrier,
                         [&run](const QString &, const QString &text) {
                             if (text.startsWith(QLatin1String("cpp-recv send ack :")))
                                 ++run.carrierAcks;
                         });
        QObject::connect(carrier, &MsgChannelBase::signal_loginResponse, carrier, [&run] { ++run.carrierLogins; });
        QObject::connect(carrier, &MsgChannelBase::signal_disconnect, carrier, [&run] { ++run.carrierDisconnects; });
        carrier->enterRoom();

        run.peer = createChannelInterface();
        run.peer->setListener(&run.host);
        run.peer->setRoomListener(&run.host);
        const QJsonObject config{
            {"address", run.server->address()},
            {"user", QJsonObject{{"userid", "p1"}, {"username", "p1"}, {"token", "tok"}, {"role", "1"}}},
            {"room", QJsonObject{{"roomid", currentClass()->getClassUniqueId()}, {"institutionid", "7"}}},
        };
        run.peer->enterRoom(QJsonDocument(config).toJson(QJsonDocument::Compact).constData());
    }

    std::vector<CarrierRun> runs;
};

TEST_P(MsgChannelNativeDropStress, EveryMessageArrivesOnceAndInOrder)
{
    const DropCase &c = GetParam();
    runs = std::vector<CarrierRun>(runsPerCase());
    // Every server before any channel: a process forked while the channels' network threads
    // run can hang before it starts.
    for (CarrierRun &run : runs)
        ASSERT_NO_FATAL_FAILURE(startServer(run));
    for (CarrierRun &run : runs)
        enterRun(run);
    for (CarrierRun &run : runs) {
        ASSERT_TRUE(waitUntil([&] { return run.carrierLogins == 1 && run.host.logins == 1; }, 30000));
        for (const Close &close : c.closes) {
            ASSERT_TRUE(run.server
                            ->control({{"action", "closeAt"}, {"userid", close.carrier ? "u1" : "p1"},
                                       {"after", close.after}, {"count", close.count}})
                            .value("ok")
                            .toBool());
        }
    }

    // Every run's sender as fast as its acks allow, and on while its transport is down.
    QStringList expected;
    for (int i = 1; i <= kMessages; ++i) {
        const QString text = QStringLiteral("m%1").arg(i);
        expected << text;
        for (CarrierRun &run : runs) {
            if (c.carrierSends)
                run.carrier->sendStreamByChannel("stream", text, "", "0", false);
            else
                run.peer->sendMessage("stream", text.toUtf8().constData(), "", false, false);
        }
        QElapsedTimer waited;
        waited.start();
        auto windowOpen = [&] {
            for (const CarrierRun &run : runs) {
                if (i - (c.carrierSends ? run.carrierAcks : run.host.acks.load()) >= kWindow)
                    return false;
            }
            return true;
        };
        while (!windowOpen() && waited.elapsed() < kWindowWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    int carrierCloses = 0;
    int peerCloses = 0;
    for (const Close &close : c.closes)
        ++(close.carrier ? carrierCloses : peerCloses);
    int delivered = 0;
    QElapsedTimer sinceLastSend;
    sinceLastSend.start();
    for (size_t r = 0; r < runs.size(); ++r) {
        CarrierRun &run = runs[r];
        auto received = [&] { return c.carrierSends ? run.host.texts() : run.carrierReceived; };
        const int left = int(qMax<qint64>(0, kDeliveryTimeoutMs - sinceLastSend.elapsed()));
        waitUntil([&] { return received().size() >= expected.size(); }, left);
        QCoreApplication::processEvents();
        const QStringList got = received();
        if (got == expected)
            ++delivered;
        else
            ADD_FAILURE() << "run " << r << ": " << got.size() << " received";
        EXPECT_EQ(run.carrierDisconnects, carrierCloses) << "run " << r;
        EXPECT_EQ(run.host.disconnects, peerCloses) << "run " << r;
        EXPECT_EQ(run.carrierLogins, 1 + carrierCloses) << "run " << r;
        EXPECT_EQ(run.host.logins, 1 + peerCloses) << "run " << r;
    }
    std::cout << c.name << ": " << delivered << " of " << runs.size()
              << " runs delivered every message once, in order" << std::endl;
}

const DropCase kCases[] = {
    {"CarrierReceiverCloses", false, {{true, "relayed", 250}}},
    {"CarrierSenderCloses", true, {{true, "sent", 150}}},
    {"BothClose", false, {{false, "sent", 150}, {true, "relayed", 250}}},
    {"CarrierClosesDuringTheReplay", false, {{true, "relayed", 100}, {true, "replayed", 30}}},
};

INSTANTIATE_TEST_SUITE_P(Closes, MsgChannelNativeDropStress, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DropCase> &info) { return std::string(info.param.name); });

} // namespace
