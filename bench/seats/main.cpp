// Seats for 1, 7, 17 and 33 users: building each seat (seat widget with its canvas and overlay
// window, holder, status and control bars) and rendering it, and after a move of the window
// that holds them, the time until every overlay lies over its seat again. Baselines from the
// same run: the same number of bare frames with a native child, moved the same way, and those
// frames followed by bare top-level windows (one per frame, or one over the row). Each build
// also counts the native windows it made (X windows under Xvfb). Then 17 streams of 640x360 at
// 15 fps painted into 17 seats: delivered frames per second per seat and the CPU share, beside
// the same pictures on plain labels.
#include "common/BenchMain.h"
#include "common/ClientBench.h"
#include "common/ProcessCpu.h"
#include "common/RatioReporter.h"

#include "ClientContext.h"
#include "view/MainWindowPreviewFrame.h"
#include "view/previewframe/PreviewControlBar.h"
#include "view/previewframe/PreviewStatusBar.h"
#include "view/previewframe/VideoForegroundFrame.h"
#include "view/previewframe/VideoHolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <functional>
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

// The native windows (each an X window under Xvfb) alive now.
int nativeWindows()
{
    return QGuiApplication::allWindows().size();
}

void seatBuild(benchmark::State &state)
{
    const int before = nativeWindows();
    for (auto _ : state) {
        Strip strip = buildSeats(int(state.range(0)));
        benchmark::DoNotOptimize(strip.seats.size());
        state.counters["windows"] = nativeWindows() - before;
        state.PauseTiming();
        strip.holders.clear();
        strip.window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void bareBuild(benchmark::State &state)
{
    const int before = nativeWindows();
    for (auto _ : state) {
        auto window = bareFrames(int(state.range(0)));
        state.counters["windows"] = nativeWindows() - before;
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

// Qt's own cost of keeping top-level windows over a moved window: bare frameless translucent
// windows moved straight after the window and awaited the same way, either one over each bare
// frame or, for comparison, a single one over the whole row of frames.
void followWithBareOverlays(benchmark::State &state, bool oneForAll)
{
    auto window = bareFrames(int(state.range(0)));
    std::vector<std::pair<QWidget *, std::unique_ptr<QWidget>>> overlays;
    const auto addOverlay = [&](QWidget *under, const QSize &size) {
        auto overlay = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        overlay->setAttribute(Qt::WA_TranslucentBackground);
        overlay->setGeometry(QRect(under->mapToGlobal(QPoint(0, 0)), size));
        overlay->show();
        overlays.emplace_back(under, std::move(overlay));
    };
    if (oneForAll) {
        addOverlay(window.get(), window->size());
    } else {
        for (QFrame *frame : window->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            addOverlay(frame, frame->size());
    }
    QCoreApplication::processEvents();
    const auto follow = [&] {
        for (const auto &overlay : overlays)
            if (overlay.second->pos() != overlay.first->mapToGlobal(QPoint(0, 0)))
                return false;
        return true;
    };
    int step = 0;
    for (auto _ : state) {
        window->move(10 + (++step % 2) * 40, 10);
        for (const auto &overlay : overlays)
            overlay.second->move(overlay.first->mapToGlobal(QPoint(0, 0)));
        // As after a bare move, the window system's answers to earlier moves are taken once.
        do
            QCoreApplication::processEvents();
        while (!follow());
    }
}

void bareOverlayFollow(benchmark::State &state)
{
    followWithBareOverlays(state, false);
}

void bareRowOverlayFollow(benchmark::State &state)
{
    followWithBareOverlays(state, true);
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

constexpr int kStreams = 17;
constexpr int kSourceFps = 15;
constexpr int kStreamMs = 2000;

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

QImage streamPicture(int tick)
{
    QImage picture(640, 360, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv((tick * 7) % 360, 200, 200));
    QPainter painter(&picture);
    painter.fillRect((tick * 13) % 600, 100, 40, 40, Qt::white);
    return picture;
}

// Runs the sources for kStreamMs and reports delivered fps per stream and CPU per cent.
void runStreams(benchmark::State &state, const std::function<void(const QImage &)> &deliver, PaintCounter &counter)
{
    for (auto _ : state) {
        counter.paints = 0;
        int tick = 0;
        QTimer source;
        source.setInterval(1000 / kSourceFps);
        QObject::connect(&source, &QTimer::timeout, [&] { deliver(streamPicture(++tick)); });
        const double cpuStart = qorbench::ownCpuMs();
        QElapsedTimer wall;
        wall.start();
        source.start();
        QEventLoop loop;
        QTimer::singleShot(kStreamMs, &loop, &QEventLoop::quit);
        loop.exec();
        source.stop();
        const double seconds = wall.elapsed() / 1000.0;
        const double cpu = (qorbench::ownCpuMs() - cpuStart) / 1000.0;
        state.counters["delivered_fps"] = counter.paints / seconds / kStreams;
        state.counters["source_fps"] = tick / seconds;
        state.counters["cpu_%"] = 100.0 * cpu / seconds;
    }
}

void seatStreams(benchmark::State &state)
{
    Strip strip = buildSeats(kStreams);
    PaintCounter counter;
    for (PreviewFrame *seat : strip.seats)
        seat->installEventFilter(&counter);
    runStreams(state, [&](const QImage &picture) {
        for (PreviewFrame *seat : strip.seats)
            seat->setImage(&picture, 0, 0, seat->width(), seat->height());
    }, counter);
    strip.holders.clear();
}

void labelStreams(benchmark::State &state)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    PaintCounter counter;
    QList<QLabel *> labels;
    for (int i = 0; i < kStreams; ++i) {
        auto *label = new QLabel(&window);
        label->setFixedSize(96, 72);
        label->setScaledContents(true);
        label->installEventFilter(&counter);
        row->addWidget(label);
        labels << label;
    }
    window.show();
    runStreams(state, [&](const QImage &picture) {
        const QPixmap pixmap = QPixmap::fromImage(picture);
        for (QLabel *label : labels)
            label->setPixmap(pixmap);
    }, counter);
}

BENCHMARK(seatStreams)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(labelStreams)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(seatBuild)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(bareBuild)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMillisecond);
BENCHMARK(overlayFollow)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareMove)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareOverlayFollow)->Arg(1)->Arg(7)->Arg(17)->Arg(33)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareRowOverlayFollow)->Arg(17)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir))
        return 1;
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *n : {"1", "7", "17", "33"}) {
        pairs.push_back({std::string("seatBuild/") + n, std::string("bareBuild/") + n, "", "seat build vs bare frames"});
        pairs.push_back({std::string("overlayFollow/") + n, std::string("bareMove/") + n, "", "overlays follow a move"});
        pairs.push_back({std::string("overlayFollow/") + n, std::string("bareOverlayFollow/") + n, "",
                         "overlays follow a move vs bare top-level windows following it"});
        pairs.push_back({std::string("seatBuild/") + n, std::string("bareBuild/") + n, "windows", "native windows a seat makes"});
    }
    pairs.push_back({"bareRowOverlayFollow/17", "bareMove/17", "", "one bare top-level window over 17 frames follows a move"});
    pairs.push_back({"seatStreams/iterations:1", "labelStreams/iterations:1", "delivered_fps", "17 streams at 15 fps"});
    pairs.push_back({"seatStreams/iterations:1", "labelStreams/iterations:1", "cpu_%", "CPU of 17 streams"});
    return qorbench::runWithRatios(pairs, qorbench::stopBenchClient);
}
