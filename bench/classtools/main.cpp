// The native classroom tools' hot paths. A full-screen reward frame (one PNG of the built-in
// animation) is decoded as the player does on each tick; its baseline is the 40 ms frame interval,
// printed as the fraction of it used. A snapshot selection of the whole screen is written as the
// tool writes it (copy out of the frozen screen, JPEG quality 100) at 1920 x 1080 and 3840 x 2160;
// the baseline is a bare QImage::save of the same picture. Thirty publishing students of a small
// class are moved into the gather view, each as the gather chain moves one seat (the container
// hands out its floating seat, the view lays it on a grid place), and given back at closing; the
// baseline is the 1.5 s that the chain's 50 ms steps take for thirty seats.
#include "common/BenchMain.h"
#include "common/ClientBench.h"
#include "common/QuietPlayer.h"
#include "common/RatioReporter.h"

#include "ClientContext.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "view/common/widgets/PngaFile.h"
#include "view/gather/GatherMusicPlayer.h"
#include "view/gather/GatherView.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/previewframe/FloatPreviewFrame.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

QList<QByteArray> &rewardFrames()
{
    static QList<QByteArray> frames;
    return frames;
}

void rewardFrameDecode(benchmark::State &state)
{
    const QList<QByteArray> &frames = rewardFrames();
    int index = 0;
    QImage frame;
    for (auto _ : state) {
        frame.loadFromData(frames.at(index), "PNG");
        benchmark::DoNotOptimize(frame.bits());
        index = (index + 1) % frames.size();
    }
}

// The frame interval as a fixed time per iteration, so that the ratio is the budget's fraction.
void frameInterval(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(0.040);
}

QImage screenPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff);
    }
    return image;
}

void snapshotSave(benchmark::State &state)
{
    const QPixmap frozen = QPixmap::fromImage(screenPicture(int(state.range(0)), int(state.range(1))));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("snap.jpg"));
    for (auto _ : state)
        frozen.copy(0, 0, frozen.width(), frozen.height()).save(path, "JPG", 100);
}

void bareSave(benchmark::State &state)
{
    const QImage picture = screenPicture(int(state.range(0)), int(state.range(1)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bare.jpg"));
    for (auto _ : state)
        picture.save(path, "JPG", 100);
}

using qorbench::QuietPlayer;

constexpr int kGatherSeats = 30;

void gatherSeats(benchmark::State &state)
{
    ActorsSmall32ClassPreviewFrameFlexible strip;
    strip.initLayout();
    strip.resize(1600, 200);
    strip.show();
    QList<User *> students;
    std::vector<std::unique_ptr<QuietPlayer>> players;
    for (int id = 1; id <= kGatherSeats; ++id)
        students << UserManager::instance()->addOrUpdateUser(QString::number(id), QStringLiteral("S"),
                                                             QStringLiteral("student"), QString(), QString());
    strip.setStudents(students);
    for (User *student : qAsConst(students)) {
        players.push_back(std::make_unique<QuietPlayer>());
        strip.addActorPreview(student, players.back().get(), VideoSourceRemotePlayer, StreamTypeVideoAudio);
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        GatherView view(nullptr);
        view.setScaleFactor(1.0f);
        view.setupUi(nullptr, {});
        view.setGeometry(0, 0, 1280, 724);
        view.show();
        state.ResumeTiming();
        for (int n = 0; n < kGatherSeats; ++n) {
            const QString id = QString::number(n + 1);
            FloatPreviewFrame *frame = strip.changePreviewToGather(id, StreamTypeVideoAudio);
            view.addStudentPreview(n / 6, n % 6, frame);
            if (frame)
                frame->setVisible(true);
        }
        view.refreshView();
        for (FloatPreviewFrame *frame : view.stopGatherPreview())
            strip.changeGatherToPreview(frame);
        strip.changeGaherToPreviewEnd();
        QCoreApplication::processEvents();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// The time the chain's steps take for thirty seats.
void gatherChain(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(kGatherSeats * 0.050);
}

} // namespace

BENCHMARK(rewardFrameDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(frameInterval)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotSave)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(bareSave)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(gatherSeats)->Unit(benchmark::kMillisecond);
BENCHMARK(gatherChain)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir))
        return 1;
    PngaFile pnga;
    if (!pnga.read(QStringLiteral(":/gif/images/class_reward.pnga")) || pnga.frames.isEmpty())
        return 1;
    rewardFrames() = pnga.frames;
    return qorbench::runWithRatios({
        {"rewardFrameDecode", "frameInterval/manual_time", "", "share of the 40 ms frame interval"},
        {"snapshotSave/1920/1080", "bareSave/1920/1080", "", "snapshot write vs QImage::save, 1080p"},
        {"snapshotSave/3840/2160", "bareSave/3840/2160", "", "snapshot write vs QImage::save, 4K"},
        {"gatherSeats", "gatherChain/manual_time", "", "30 seats in and out vs the 1.5 s chain"},
    }, qorbench::stopBenchClient);
}
