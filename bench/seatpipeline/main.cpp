// A whole class's video on one client: its own camera and five other users' streams at 640 x 360
// and 15 frames a second. The figure is the share of one core the client's pipeline takes for
// them: the RTC camera capture publishing with its preview in a seat, and five RTC players
// drawing into seats, all six shown. The baseline is the engine's bare frame delivery of the same
// streams: one publisher and five players handing each frame to a listener, no window. The other
// users' streams come from publishers in this process; their own cost, measured alone first, is
// taken off both figures.
#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcStreamContext.h"
#include "common/BenchMain.h"
#include "common/ClientBench.h"
#include "common/ProcessCpu.h"
#include "common/RatioReporter.h"

#include <media/engine/MediaEngine.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRemote = 5;
constexpr int kWidth = 640;
constexpr int kHeight = 360;
int windowMs = 4000;

// The share of one core (per cent) the process takes while its event loop runs for the window,
// after a second to settle; `started` is called as the window starts, `ended` with its seconds.
double corePercent(const std::function<void()> &started = {}, const std::function<void(double)> &ended = {})
{
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    if (started)
        started();
    const double cpu = qorbench::ownCpuMs() / 1000.0;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double percent = (qorbench::ownCpuMs() / 1000.0 - cpu) / seconds * 100.0;
    if (ended)
        ended(seconds);
    return percent;
}

// Counts frames; called on the engine's thread.
struct FrameCounter : mediaengine::PublisherListener, mediaengine::PlayerListener
{
    std::atomic<int> frames{0};
    void onCaptureEvent(mediaengine::CaptureEvent) override {}
    void onPublishStats(const mediaengine::PublishStats &) override {}
    void onLocalFrame(const mediaengine::FramePtr &) override { ++frames; }
    void onPlayerStatus(mediaengine::PlayerStatus) override {}
    void onPlayerError(int) override {}
    void onPlayStats(const mediaengine::PlayStats &) override {}
    void onRemoteFrame(const mediaengine::FramePtr &) override { ++frames; }
};

std::string remoteUser(int i) { return "s" + std::to_string(i + 1); }

// A seat's window, shown.
std::unique_ptr<QFrame> seat()
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(kWidth, kHeight);
    frame->show();
    return frame;
}

// The pictures drawn into the seats so far, by their frame numbers.
std::uint32_t framesShown(const std::vector<std::unique_ptr<QFrame>> &seats)
{
    std::uint32_t shown = 0;
    for (const auto &frame : seats)
        shown += mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(frame->winId())).frameNumber;
    return shown;
}

struct Figures
{
    double sources = 0;  // the other users' publishers alone
    double bare = 0;     // with the engine's bare delivery
    double pipeline = 0; // with the client's pipeline instead
    double bareFps = 0;
    double pipelineFps = 0;
    bool ok = false;
};

Figures measure()
{
    Figures figures;
    // The client's folders outlive the client, which is stopped as the program ends.
    static QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir))
        return figures;
    ClientContext::instance()->setCurrentUser(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok"})");
    RtcStreamContext::initialize(R"({"appId":"app1","userId":"t1","userName":"Teacher"})");
    if (!StreamContext::isInitialized()) {
        std::fprintf(stderr, "bench_seatpipeline: the RTC context did not start\n");
        return figures;
    }
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));

    std::vector<std::shared_ptr<mediaengine::Publisher>> others;
    for (int i = 0; i < kRemote; ++i)
        others.push_back(mediaengine::Control::publishUserStream(remoteUser(i), kWidth, kHeight));
    figures.sources = corePercent();

    {
        FrameCounter counter;
        auto own = mediaengine::Engine::instance().createPublisher();
        own->setListener(&counter);
        own->setUserId("t1");
        own->setCamera("camera-0");
        own->setCaptureSize(kWidth, kHeight, 15);
        own->setEncodeSize(kWidth, kHeight, 15);
        own->setPublishKey("t1_bare");
        own->startPublish();
        std::vector<std::shared_ptr<mediaengine::Player>> players;
        for (int i = 0; i < kRemote; ++i) {
            players.push_back(mediaengine::Engine::instance().createPlayer());
            players.back()->setListener(&counter);
            players.back()->setStreamKey(remoteUser(i) + "_1");
            players.back()->play();
        }
        int before = 0;
        figures.bare = corePercent([&] { before = counter.frames; },
                                   [&](double seconds) { figures.bareFps = (counter.frames - before) / seconds; });
        for (auto &player : players)
            player->release();
        own->release();
    }

    {
        CaptureAdapter *capture = StreamContext::createCameraCaptureAdapter();
        auto *camera = dynamic_cast<RtcCameraCaptureAdapter *>(capture);
        std::vector<std::unique_ptr<QFrame>> seats;
        seats.push_back(seat());
        camera->setCaptureSize(QSize(kWidth, kHeight));
        camera->setEncodedResolution(QSize(kWidth, kHeight));
        camera->setDeviceId(QStringLiteral("camera-0"), QStringLiteral("microphone-0"));
        camera->setPreviewFrame(seats.back().get());
        camera->addPublishStream(StreamContext::makeStreamId(QStringLiteral("t1"), 3));
        camera->enableSendStream(true);
        camera->start();
        std::vector<std::unique_ptr<PlayerAdapter>> players;
        for (int i = 0; i < kRemote; ++i) {
            seats.push_back(seat());
            players.emplace_back(StreamContext::createPlayerAdapter());
            players.back()->setVideoFrame(seats.back().get());
            players.back()->setStream(QString::fromStdString(remoteUser(i) + "_1"), 3);
            players.back()->play();
        }
        std::uint32_t before = 0;
        figures.pipeline = corePercent([&] { before = framesShown(seats); },
                                       [&](double seconds) { figures.pipelineFps = (framesShown(seats) - before) / seconds; });
        for (auto &player : players)
            player->stop();
        players.clear();
        camera->stop();
        camera->release();
    }
    for (auto &publisher : others)
        publisher->release();
    figures.ok = figures.bareFps > 0 && figures.pipelineFps > 0;
    std::printf("other users' publishers alone: %.1f %% of one core; frames a second: bare delivery %.1f, "
                "client's seats %.1f (6 x 15 = 90 expected)\n",
                figures.sources, figures.bareFps, figures.pipelineFps);
    return figures;
}

const Figures &figures()
{
    static const Figures measured = measure();
    return measured;
}

void report(benchmark::State &state, double Figures::*value)
{
    const Figures &measured = figures();
    for (auto _ : state) {
        if (!measured.ok) {
            state.SkipWithError("not measured");
            break;
        }
        state.SetIterationTime(windowMs / 1000.0);
    }
    state.counters["core_percent"] = std::max(0.01, measured.*value - measured.sources);
}

void clientPipeline(benchmark::State &state) { report(state, &Figures::pipeline); }
void bareDelivery(benchmark::State &state) { report(state, &Figures::bare); }

} // namespace

BENCHMARK(clientPipeline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareDelivery)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // --window_ms=N: how long each part is measured (default 4000).
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window_ms=", 12) == 0) {
            windowMs = std::max(100, std::atoi(argv[i] + 12));
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            --i;
        }
    }
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    return qorbench::runWithRatios({{"clientPipeline/iterations:1/manual_time", "bareDelivery/iterations:1/manual_time",
                                     "core_percent", "per cent of one core, 6 seats; goal < 10 % of one core"}},
                                   [] {
                                       StreamContext::uninitialize();
                                       qorbench::stopBenchClient();
                                   });
}
