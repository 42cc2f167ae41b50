// sendral beside the npm socket.io-client 4.8 (websocket transport), in one run on one local
// signalling peer. Two channels in one room: the round trip of an acknowledged "stream" message,
// one at a time (to its ack at the sender, and to its delivery at the other channel; medians),
// and the throughput of a burst of messages of 200 bytes and of 4 KB (until every one is
// acknowledged and delivered; the second of two bursts, the first warming the peer up). The
// JavaScript client runs the same steps in js-client-bench.js. The peer's JavaScript gets faster
// as it runs, so whichever client came second met a warmer peer: one uncounted pass of each
// comes first, then the counted passes alternate which client goes first, each in a room of its
// own, and every figure is the median of its passes. The peer's CPU time over each counted
// burst shows whether the peer, one Node thread, is what bounds a client's throughput.
//
//   bench_sendral [--count 10000] [--iterations 2000] [--passes 3]
#include "ChannelImp.h"
#include "SignallingServer.h"
#include "common/ProcessCpu.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {200, 4096};
constexpr int kWarmUp = 50;
constexpr int kWaitMs = 120000;

int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

template <class T>
T median(std::vector<T> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts acks (from the channel's log line) and deliveries, with the time of the latest. It
// wakes the waiting thread only once a count reaches what it waits for.
class BenchHost : public MsgChannelNotify, public OnlineMembersNotify
{
public:
    void onStartConnect() override {}
    void onConnectSucess() override {}
    void loginResponse() override
    {
        joined = true;
        signal();
    }
    void disconnect() override {}
    void loginFailed(int) override {}
    void onReciveStream(const char *, const char *) override
    {
        lastReceived = nowUs();
        if (++received >= receivedTarget)
            signal();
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
        static const char ack[] = "cpp-recv send ack :";
        if (std::strncmp(text, ack, sizeof ack - 1) != 0)
            return;
        lastAck = nowUs();
        if (++acks >= ackTarget)
            signal();
    }
    void onMemberChanged(int) override {}
    void onRecvOnlineMemberData(const char *) override {}
    void onRecvMemberStateChange(const char *) override {}
    void onRecvSearchResult(const char *) override {}

    bool waitFor(const std::function<bool()> &pred)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(kWaitMs), pred);
    }
    bool waitForAcks(long n)
    {
        ackTarget = n;
        return waitFor([&] { return acks >= n; });
    }
    bool waitForReceived(long n)
    {
        receivedTarget = n;
        return waitFor([&] { return received >= n; });
    }

    std::atomic<bool> joined{false};
    std::atomic<long> acks{0};
    std::atomic<long> received{0};
    std::atomic<int64_t> lastAck{0};
    std::atomic<int64_t> lastReceived{0};
    std::atomic<long> ackTarget{0};
    std::atomic<long> receivedTarget{0};

private:
    void signal()
    {
        { std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
};

struct Figures
{
    double ackUs = 0;
    double deliveryUs = 0;
    double throughput[2] = {0, 0};  // messages per second, per size
    double cpuUs[2] = {0, 0};       // the client process's user and system time per message, per size
    double peerCpuUs[2] = {0, 0};   // the peer's user and system time per message, per size
};

std::string configOf(const QString &address, const std::string &room, const std::string &userid,
                     const std::string &role)
{
    return nlohmann::json{
        {"address", address.toStdString()},
        {"user", {{"userid", userid}, {"username", userid}, {"token", "token-" + userid}, {"role", role}}},
        {"room", {{"roomid", room}, {"institutionid", "i7"}, {"classmode", 1}}},
    }
        .dump();
}

bool runSendral(const QString &address, qint64 peerPid, const std::string &room, int count, int iterations,
                Figures *out)
{
    BenchHost senderHost;
    BenchHost receiverHost;
    auto sender = std::make_unique<sendral::ChannelImp>();
    auto receiver = std::make_unique<sendral::ChannelImp>();
    sender->setListener(&senderHost);
    receiver->setListener(&receiverHost);
    sender->enterRoom(configOf(address, room, "c-sender", "1").c_str());
    receiver->enterRoom(configOf(address, room, "c-receiver", "2").c_str());
    if (!senderHost.waitFor([&] { return senderHost.joined.load(); })
        || !receiverHost.waitFor([&] { return receiverHost.joined.load(); })) {
        std::fprintf(stderr, "bench_sendral: the channels did not join\n");
        return false;
    }

    const std::string text(200, 'r');
    std::vector<int64_t> ackTimes;
    std::vector<int64_t> deliveryTimes;
    for (int i = 0; i < iterations + kWarmUp; ++i) {
        const long ackTarget = senderHost.acks + 1;
        const long receivedTarget = receiverHost.received + 1;
        const int64_t t0 = nowUs();
        sender->sendMessage("bench", text.c_str(), "", false, true);
        if (!senderHost.waitForAcks(ackTarget) || !receiverHost.waitForReceived(receivedTarget)) {
            std::fprintf(stderr, "bench_sendral: a round trip did not finish\n");
            return false;
        }
        if (i >= kWarmUp) {
            ackTimes.push_back(senderHost.lastAck - t0);
            deliveryTimes.push_back(receiverHost.lastReceived - t0);
        }
    }
    out->ackUs = double(median(ackTimes));
    out->deliveryUs = double(median(deliveryTimes));

    for (size_t s = 0; s < 2; ++s) {
        const std::string body(size_t(kSizes[s]), 'x');
        // The first burst warms the peer up (its JavaScript is compiled as it runs); the second counts.
        for (int round = 0; round < 2; ++round) {
            const long ackBase = senderHost.acks;
            const long receivedBase = receiverHost.received;
            // The peer's time is read outside the client's counted time, as its end is.
            const double peer0 = qorbench::processCpuMs(peerPid);
            const double cpu0 = qorbench::ownCpuMs() * 1000.0;
            const int64_t t0 = nowUs();
            for (int i = 0; i < count; ++i)
                sender->sendMessage("bench", body.c_str(), "", false, true);
            if (!senderHost.waitForAcks(ackBase + count) || !receiverHost.waitForReceived(receivedBase + count)) {
                std::fprintf(stderr, "bench_sendral: a burst did not finish\n");
                return false;
            }
            out->throughput[s] = count / (double(nowUs() - t0) / 1e6);
            out->cpuUs[s] = (qorbench::ownCpuMs() * 1000.0 - cpu0) / count;
            const double peer1 = qorbench::processCpuMs(peerPid);
            out->peerCpuUs[s] = peer0 > 0 && peer1 > 0 ? (peer1 - peer0) * 1000 / count : 0;
        }
    }
    sender->leaveRoom();
    receiver->leaveRoom();
    return true;
}

bool runJavaScript(const QString &address, qint64 peerPid, const std::string &room, int count, int iterations,
                   Figures *out)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        std::fprintf(stderr, "bench_sendral: node is not installed\n");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(node, {QStringLiteral(QOR_BENCH_DIR "/js-client-bench.js"), QStringLiteral("--address"), address,
                   QStringLiteral("--count"), QString::number(count), QStringLiteral("--iterations"),
                   QString::number(iterations), QStringLiteral("--room"), QString::fromStdString(room),
                   QStringLiteral("--sizes"), QStringLiteral("%1,%2").arg(kSizes[0]).arg(kSizes[1]),
                   QStringLiteral("--peer-pid"), QString::number(peerPid)});
    if (!p.waitForFinished(kWaitMs * 3) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_sendral: the JavaScript client failed\n");
        return false;
    }
    const QJsonObject result = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
    out->ackUs = result.value(QStringLiteral("ackUs")).toDouble();
    out->deliveryUs = result.value(QStringLiteral("deliveryUs")).toDouble();
    const QJsonObject throughput = result.value(QStringLiteral("throughput")).toObject();
    const QJsonObject cpu = result.value(QStringLiteral("cpuUs")).toObject();
    const QJsonObject peerCpu = result.value(QStringLiteral("peerCpuUs")).toObject();
    for (size_t s = 0; s < 2; ++s) {
        const QString size = QString::number(kSizes[s]);
        out->throughput[s] = throughput.value(size).toDouble();
        out->cpuUs[s] = cpu.value(size).toDouble();
        out->peerCpuUs[s] = peerCpu.value(size).toDouble();
    }
    return out->ackUs > 0 && out->throughput[0] > 0;
}

// Each figure's median over the passes.
Figures medianOf(const std::vector<Figures> &passes)
{
    const auto of = [&](auto field) {
        std::vector<double> values;
        for (const Figures &f : passes)
            values.push_back(field(f));
        return median(values);
    };
    Figures m;
    m.ackUs = of([](const Figures &f) { return f.ackUs; });
    m.deliveryUs = of([](const Figures &f) { return f.deliveryUs; });
    for (size_t s = 0; s < 2; ++s) {
        m.throughput[s] = of([s](const Figures &f) { return f.throughput[s]; });
        m.cpuUs[s] = of([s](const Figures &f) { return f.cpuUs[s]; });
        m.peerCpuUs[s] = of([s](const Figures &f) { return f.peerCpuUs[s]; });
    }
    return m;
}

void row(const char *what, double ours, double theirs, bool higherIsBetter)
{
    const double ratio = theirs > 0 ? ours / theirs : 0;
    const bool met = higherIsBetter ? ratio >= 1.0 : ratio <= 1.0;
    std::printf("%-44s %12.1f %18.1f %10.2f   %s\n", what, ours, theirs, ratio, met ? "yes" : "no");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int count = 10000;
    int iterations = 2000;
    int passes = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--iterations") == 0)
            iterations = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--passes") == 0)
            passes = std::max(1, std::atoi(argv[i + 1]));
    }

    qortest::SignallingServer::Options options;
    options.quiet = true;
    qortest::SignallingServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "bench_sendral: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString address = server.address();
    const qint64 peerPid = server.processId();
    const auto pass = [&](bool js, int n, Figures *out) {
        const std::string room = (js ? "bench-js-" : "bench-c-") + std::to_string(n);
        return js ? runJavaScript(address, peerPid, room, count, iterations, out)
                  : runSendral(address, peerPid, room, count, iterations, out);
    };
    Figures warmUp;
    if (!pass(false, 0, &warmUp) || !pass(true, 0, &warmUp))
        return 1;
    std::vector<Figures> oursPasses(static_cast<size_t>(passes));
    std::vector<Figures> theirPasses(static_cast<size_t>(passes));
    for (int n = 0; n < passes; ++n) {
        Figures &mine = oursPasses[size_t(n)];
        Figures &other = theirPasses[size_t(n)];
        const bool jsFirst = n % 2 == 0;
        if (!pass(jsFirst, n + 1, jsFirst ? &other : &mine) || !pass(!jsFirst, n + 1, jsFirst ? &mine : &other))
            return 1;
    }
    const Figures ours = medianOf(oursPasses);
    const Figures theirs = medianOf(theirPasses);

    std::printf("sendral and socket.io-client 4.8 (websocket) on one local signalling peer, %d round trips, "
                "bursts of %d messages; medians of %d passes each\n\n",
                iterations, count, passes);
    std::printf("%-44s %12s %18s %10s   %s\n", "", "sendral", "socket.io-client", "ratio", "goal met");
    row("round trip, emit to ack (us, median)", ours.ackUs, theirs.ackUs, false);
    row("round trip, emit to delivery (us, median)", ours.deliveryUs, theirs.deliveryUs, false);
    row("throughput, 200 B messages (msg/s)", ours.throughput[0], theirs.throughput[0], true);
    row("throughput, 4 KB messages (msg/s)", ours.throughput[1], theirs.throughput[1], true);
    // The single-threaded Node peer limits both throughputs; the clients' own CPU time shows the cost.
    const auto cpuRow = [](const char *what, double mine, double other) {
        const double ratio = other > 0 ? mine / other : 0;
        std::printf("%-44s %12.2f %18.2f %10.2f   %s\n", what, mine, other, ratio, ratio <= 0.7 ? "yes" : "no");
    };
    cpuRow("client CPU per message, 200 B (us)", ours.cpuUs[0], theirs.cpuUs[0]);
    cpuRow("client CPU per message, 4 KB (us)", ours.cpuUs[1], theirs.cpuUs[1]);
    // No goals: what the peer spends on each client's messages, and how near it runs to a whole CPU.
    const auto peerRow = [](const char *what, double mine, double other) {
        std::printf("%-44s %12.2f %18.2f %10.2f\n", what, mine, other, other > 0 ? mine / other : 0);
    };
    peerRow("peer CPU per message, 200 B (us)", ours.peerCpuUs[0], theirs.peerCpuUs[0]);
    peerRow("peer CPU per message, 4 KB (us)", ours.peerCpuUs[1], theirs.peerCpuUs[1]);
    // Its CPU time a message times the client's messages a second.
    const auto busy = [](const Figures &f) { return f.peerCpuUs[0] * f.throughput[0] / 1e6; };
    peerRow("peer busy in the 200 B burst (CPUs)", busy(ours), busy(theirs));
    std::printf("\nratio: sendral divided by socket.io-client; the goal is a round trip no longer, a "
                "throughput no lower and at most 0.7 times the client CPU time per message.\n");
    return 0;
}
