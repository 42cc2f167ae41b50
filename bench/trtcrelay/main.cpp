// Measures one TRTC report round through the event relay: a volume report of 32 users and a
// statistics report with 32 remote records, copied by the handler and delivered to a receiver on
// the main thread. "queued" makes the callbacks on an SDK-like thread (the real case), "direct"
// on the main thread, where the relay delivers at once (the baseline). "tick_%" is the share of
// the 300 ms volume tick one round takes, in per cent.
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"

#include "../common/RatioReporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kUsers = 32;
constexpr double kTickSeconds = 0.300;

// The SDK's arrays of one round.
struct Round
{
    Round()
    {
        for (int i = 0; i < kUsers; ++i)
            names.push_back("student-" + std::to_string(i));
        for (int i = 0; i < kUsers; ++i) {
            volumes.push_back({names[i].c_str(), std::uint32_t(i * 3)});
            TRTCRemoteStatistics record;
            record.userId = names[i].c_str();
            record.frameRate = 15;
            record.width = 320;
            record.height = 180;
            remote.push_back(record);
        }
        statistics.remoteStatisticsArray = remote.data();
        statistics.remoteStatisticsArraySize = kUsers;
    }
    void sendThrough(TRtcEngineEventHandler &handler)
    {
        handler.onUserVoiceVolume(volumes.data(), kUsers, 90);
        handler.onStatistics(statistics);
    }
    std::vector<std::string> names;
    std::vector<TRTCVolumeInfo> volumes;
    std::vector<TRTCRemoteStatistics> remote;
    TRTCStatistics statistics;
};

// Counts what arrives on the main thread, reading every copied user id as the context does.
struct Receiver
{
    explicit Receiver(TRtcEngineEventHandler &handler)
    {
        QObject::connect(handler.signalObject(), &TRtcSignalObject::signal_onUserVoiceVolume, &context,
                         [this](const QVector<TRtcUserValue> &volumes, int) {
                             for (const TRtcUserValue &entry : volumes)
                                 checksum += entry.userId.size() + entry.value;
                             ++received;
                         });
        QObject::connect(handler.signalObject(), &TRtcSignalObject::signal_onStatistics, &context,
                         [this](const TRtcStatisticsCopy &statis) {
                             for (const TRtcStreamStats &record : statis.remote)
                                 checksum += record.userId.size() + record.frameRate;
                             ++received;
                         });
    }
    QObject context;
    int received = 0;
    long long checksum = 0;
};

void setTick(benchmark::State &state, double seconds)
{
    state.counters["tick_%"] = 100.0 * seconds / double(state.iterations()) / kTickSeconds;
}

void BM_RelayDirect(benchmark::State &state)
{
    TRtcEngineEventHandler handler;
    Receiver receiver(handler);
    Round round;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        round.sendThrough(handler);
    setTick(state, double(timer.nsecsElapsed()) / 1e9);
    benchmark::DoNotOptimize(receiver.checksum);
}
BENCHMARK(BM_RelayDirect)->Unit(benchmark::kMicrosecond);

void BM_RelayQueued(benchmark::State &state)
{
    TRtcEngineEventHandler handler;
    Receiver receiver(handler);
    Round round;
    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0;
    bool done = false;
    std::thread sdk([&] {
        int sent = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return done || asked > sent; });
            if (done)
                return;
            lock.unlock();
            round.sendThrough(handler);
            ++sent;
        }
    });
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++asked;
        }
        wake.notify_one();
        const int wanted = asked * 2;
        while (receiver.received < wanted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    setTick(state, double(timer.nsecsElapsed()) / 1e9);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_one();
    sdk.join();
    benchmark::DoNotOptimize(receiver.checksum);
}
BENCHMARK(BM_RelayQueued)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    return qorbench::runWithRatios({{"BM_RelayQueued", "BM_RelayDirect", "", "queued round vs direct call"}});
}
