// Measures the pixel work of the media adapters: I420 to ARGB (local capture frames), ARGB to
// I420 (pushed pictures), ARGB scaling without filtering (screen area and overlays) at 640x480,
// 1280x720 and 1920x1080; then one window snapshot tick and one mixed picture. The last two
// report "budget_%", the share of the 60 ms snapshot tick one run takes, in per cent.
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"
#include "adapter/windowsnapshotprovider/PixelConvert.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr double kTickSeconds = 0.060;

void frameSizes(benchmark::internal::Benchmark *bench)
{
    bench->Args({640, 480})->Args({1280, 720})->Args({1920, 1080});
}

// A picture with some variation, so that conversion does not see one flat colour.
std::vector<uchar> argbPicture(int width, int height)
{
    std::vector<uchar> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uchar((i * 7) ^ (i >> 9));
    return pixels;
}

void setBytes(benchmark::State &state, int width, int height)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

void reportBudget(benchmark::State &state, double seconds)
{
    if (state.iterations() > 0)
        state.counters["budget_%"] = 100.0 * seconds / double(state.iterations()) / kTickSeconds;
}

void BM_ArgbToI420(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const std::vector<uchar> argb = argbPicture(width, height);
    std::vector<uchar> i420(size_t(I420Layout(width, height).totalSize()));
    for (auto _ : state) {
        argbToI420(argb.data(), width, height, i420.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, width, height);
}
BENCHMARK(BM_ArgbToI420)->Apply(frameSizes);

void BM_I420ToArgb(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const I420Layout layout(width, height);
    std::vector<uchar> i420(size_t(layout.totalSize()));
    argbToI420(argbPicture(width, height).data(), width, height, i420.data());
    std::vector<uchar> argb(size_t(width) * size_t(height) * 4);
    const uchar *y = i420.data();
    const uchar *u = y + layout.ySize();
    const uchar *v = u + layout.chromaSize();
    for (auto _ : state) {
        i420ToArgb(y, width, u, layout.chromaStride, v, layout.chromaStride, argb.data(), width, height);
        benchmark::ClobberMemory();
    }
    setBytes(state, width, height);
}
BENCHMARK(BM_I420ToArgb)->Apply(frameSizes);

// A frame of each size scaled into the mixed picture's 960 x 720 screen area.
void BM_ArgbScaleToScreenArea(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const std::vector<uchar> argb = argbPicture(width, height);
    std::vector<uchar> scaled(960 * 720 * 4);
    for (auto _ : state) {
        scaleArgb(argb.data(), width, height, scaled.data(), 960, 720);
        benchmark::ClobberMemory();
    }
    setBytes(state, width, height);
}
BENCHMARK(BM_ArgbScaleToScreenArea)->Apply(frameSizes);

class BenchWidget : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(30, 90, 160));
        painter.fillRect(QRect(40, 40, width() / 2, height() / 2), QColor(220, 200, 40));
    }
};

// Shows the class window and waits until it has been painted into its backing store.
void showPainted(QWidget &window)
{
    window.resize(1280, 720);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    window.repaint();
}

class TickedProvider : public WindowSnapShotProvider
{
public:
    using WindowSnapShotProvider::takeSnapshot;
};

class TickedMix : public KmMixStreamProvider
{
public:
    using KmMixStreamProvider::takeSnapshot;
};

// One tick: the 1280 x 720 class window copied out of the backing store into the queue, and the
// picture taken by a capture.
void BM_SnapshotTick(benchmark::State &state)
{
    BenchWidget window;
    showPainted(window);
    TickedProvider provider;
    provider.attachWidget(&window);
    provider.start();
    std::vector<uchar> picture(1280 * 720 * 4);
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        provider.takeSnapshot();
        uchar *data = picture.data();
        int width = 1280;
        int height = 720;
        provider.captureImage(data, width, height);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    reportBudget(state, seconds);
}
BENCHMARK(BM_SnapshotTick)->Unit(benchmark::kMillisecond);

// One mixed picture of 1280 x 720: background, a snapshot of the shared area scaled into the
// screen area, a 640 x 480 camera frame into the camera area; then its conversion to I420 for
// the push.
void BM_MixTick(benchmark::State &state)
{
    BenchWidget window;
    showPainted(window);
    TickedMix provider;
    provider.setLayout(QSize(1280, 720), QRect(0, 0, 960, 720), QRect(960, 0, 320, 240));
    provider.attachWidget(&window);
    provider.start();
    provider.setOverlayEnabled(true);
    const std::vector<uchar> camera = argbPicture(640, 480);
    std::vector<uchar> picture(1280 * 720 * 4);
    std::vector<uchar> i420(size_t(I420Layout(1280, 720).totalSize()));
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        provider.takeSnapshot();
        provider.setOverlayFrame(camera.data(), 640, 480);
        uchar *data = picture.data();
        int width = 1280;
        int height = 720;
        provider.captureImage(data, width, height);
        argbToI420(picture.data(), 1280, 720, i420.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    reportBudget(state, seconds);
}
BENCHMARK(BM_MixTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The providers log their start and stop; the measurement needs a quiet console.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
