// Seats for 1, 7, 17 and 33 users: building each seat (seat widget with its canvas and overlay
// window, holder, status and control bars) and rendering it, and after a move of the window
// that holds them, the time until every overlay lies over its seat again. Baselines from the
// same run: the same number of bare frames with a native child, moved the same way.
#include "common/RatioReporter.h"

#include "ClientContext.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

struct Strip
{
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<PreviewVideoHolder>> holders;
    QList<PreviewFrame *> seats;
};

Strip buildSeats(int count)
{
    Strip strip;
    strip.window = std::make_unique<QWidget>();
    strip.window->setGeometry(10, 10, 100 * count, 80);
    auto *row = new QHBoxLayout(strip.window.get());
    for (int i = 0; i < count; ++i) {
        auto *seat = new MainWindowPreviewFrame(strip.window.get(), false, false);
        seat->setFixedSize(96, 72);
        row->addWidget(seat);
        strip.holders.push_back(
            std::make_unique<PreviewVideoHolder>(nullptr, VideoSourceRemotePlayer, nullptr, seat, StreamTypeVideoAudio, false));
        auto *status = new RyPreviewStatusBar(seat->foregroundFrame(), strip.holders.back().get());
        status->setup();
        auto *bar = new PreviewControlBar(seat->foregroundFrame(), strip.holders.back().get());
        bar->setupUi();
        strip.seats << seat;
    }
    strip.window->show();
    for (auto &holder : strip.holders)
        holder->render();
    QCoreApplication::processEvents();
    return strip;
}

std::unique_ptr<QWidget> bareFrames(int count)
{
    auto window = std::make_unique<QWidget>();
    window->setGeometry(10, 10, 100 * count, 80);
    auto *row = new QHBoxLayout(window.get());
    for (int i = 0; i < count; ++i) {
        auto *frame = new QFrame(window.get());
        frame->setFixedSize(96, 72);
        auto *native = new QWidget(frame);
        native->setAttribute(Qt::WA_NativeWindow);
        native->resize(96, 72);
        row->addWidget(frame);
    }
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void seatBuild(benchmark::State &state)
{
    for (auto _ : state) {
        Strip strip = buildSeats(int(state.range(0)));
        benchmark::DoNotOptimize(strip.seats.size());
        state.PauseTiming();
        strip.holders.clear();
        strip.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void bareBuild(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = bareFrames(int(state.range(0)));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

bool overlaysFollow(const Strip &strip)
{
    for (PreviewFrame *seat : strip.seats) {
        if (seat->foregroundFrame()->pos() != seat->mapToGlobal(QPoint(0, 0)))
            return false;
    }
    return true;
}

void overlayFollow(benchmark::State &state)
{
    Strip strip = buildSeats(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        strip.window->move(10 + (++step % 2) * 40, 10);
        // Each seat hears its own move only through its layout; the owner lays them out again.
        for (PreviewFrame *seat : strip.seats)
            seat->updateLayout();
        while (!overlaysFollow(strip))
            QCoreApplication::processEvents();
    }
    strip.holders.clear();
}

void bareMove(benchmark::State &state)
{
    auto window = bareFrames(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        window->move(10 + (++step % 2) * 40, 10);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(seatBuild)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(bareBuild)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(overlayFollow)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareMove)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMicrosecond);

void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    QFile ini(dir.filePath(QStringLiteral("app.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(R"({"appId":"app1"})") < 0)
        return 1;
    ini.close();
    qInstallMessageHandler(dropMessages);
    if (!ClientContext::initialize())
        return 1;
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *n : {"1", "7", "17", "33"}) {
        pairs.push_back({std::string("seatBuild/") + n, std::string("bareBuild/") + n, "", "seat build vs bare frames"});
        pairs.push_back({std::string("overlayFollow/") + n, std::string("bareMove/") + n, "", "overlays follow a move"});
    }
    qorbench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ClientContext::uninitialize();
    qInstallMessageHandler(nullptr);
    benchmark::Shutdown();
    return 0;
}
