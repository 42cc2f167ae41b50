// Measures zegowriter's frame feed at 1280x720 and 1920x1080: one captured BGRA frame through
// the adapter's frame callback into the SDK's client, which converts and publishes it. The
// baseline is the conversion the SDK's own screen publisher does per frame (BGRA to I420); each
// run reports "budget_%", its share of the 33 ms frame at 30 fps, and the feed reports
// "vs_baseline", its cost over the baseline's measured in the same run.
#include "RecorderOptions.h"
#include "ZegoRecordAdapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <map>
#include <vector>

namespace {

constexpr double kFrameSeconds = 0.033;
std::map<int, double> g_baselineSeconds; // per frame, by width

void frameSizes(benchmark::internal::Benchmark *bench)
{
    bench->Args({1280, 720})->Args({1920, 1080});
}

std::vector<char> bgraPicture(int width, int height)
{
    std::vector<char> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i * 7) ^ (i >> 9));
    return pixels;
}

double perFrame(benchmark::State &state, double seconds)
{
    return state.iterations() > 0 ? seconds / double(state.iterations()) : 0;
}

void BM_SdkConversionBaseline(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<char> bgra = bgraPicture(width, height);
    std::vector<uint8_t> y(size_t(width) * height), u(size_t(width / 2) * (height / 2)), v(u.size());
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        libyuv::ARGBToI420(reinterpret_cast<const uint8_t *>(bgra.data()), width * 4, y.data(), width, u.data(),
                           width / 2, v.data(), width / 2, width, height);
        benchmark::ClobberMemory();
    }
    const double each = perFrame(state, timer.nsecsElapsed() / 1e9);
    g_baselineSeconds[width] = each;
    state.counters["budget_%"] = 100.0 * each / kFrameSeconds;
}
BENCHMARK(BM_SdkConversionBaseline)->Apply(frameSizes);

// An initialised adapter publishing a cloud record: the SDK holds its client.
recorder::ZegoRecordAdapter *publishingAdapter()
{
    static recorder::ZegoRecordAdapter *adapter = [] {
        recorder::RecorderOptions o;
        o.sdkAppId = "1234";
        o.signKey = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
        o.dataPath = QDir::tempPath() + "/bench_recorderfeed";
        recorder::setOptions(o);
        auto *a = new recorder::ZegoRecordAdapter();
        a->initialize();
        a->startCloudRecord("rtmp://bench.test/live/b1", "b1");
        QElapsedTimer wait;
        wait.start();
        while (!a->isRecording() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return a;
    }();
    return adapter;
}

void BM_RecorderFeed(benchmark::State &state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    recorder::ZegoRecordAdapter *adapter = publishingAdapter();
    if (!adapter->isRecording()) {
        state.SkipWithError("the SDK did not start publishing");
        return;
    }
    const std::vector<char> bgra = bgraPicture(width, height);
    zego_screencapture_video_frame_format format{};
    format.width = width;
    format.height = height;
    format.strides[0] = width * 4;
    format.video_pixel_format = 4;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        recorder::ZegoRecordAdapter::OnScreenCaptureData(bgra.data(), unsigned(bgra.size()), &format, 0, 1000, adapter);
        benchmark::ClobberMemory();
    }
    const double each = perFrame(state, timer.nsecsElapsed() / 1e9);
    state.counters["budget_%"] = 100.0 * each / kFrameSeconds;
    if (g_baselineSeconds[width] > 0)
        state.counters["vs_baseline"] = each / g_baselineSeconds[width];
}
BENCHMARK(BM_RecorderFeed)->Apply(frameSizes);

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
