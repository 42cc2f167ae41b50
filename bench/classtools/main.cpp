// The native classroom tools' hot paths. A full-screen reward frame (one PNG of the built-in
// animation) is decoded as the player does on each tick; its baseline is the 40 ms frame interval,
// printed as the fraction of it used. A snapshot selection of the whole screen is written as the
// tool writes it (copy out of the frozen screen, JPEG quality 100) at 1920 x 1080 and 3840 x 2160;
// the baseline is a bare QImage::save of the same picture.
#include "common/RatioReporter.h"

#include "view/common/widgets/PngaFile.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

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

} // namespace

BENCHMARK(rewardFrameDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(frameInterval)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotSave)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(bareSave)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PngaFile pnga;
    if (!pnga.read(QStringLiteral(":/gif/images/class_reward.pnga")) || pnga.frames.isEmpty())
        return 1;
    rewardFrames() = pnga.frames;
    qorbench::RatioReporter reporter({
        {"rewardFrameDecode", "frameInterval/manual_time", "", "share of the 40 ms frame interval"},
        {"snapshotSave/1920/1080", "bareSave/1920/1080", "", "snapshot write vs QImage::save, 1080p"},
        {"snapshotSave/3840/2160", "bareSave/3840/2160", "", "snapshot write vs QImage::save, 4K"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
