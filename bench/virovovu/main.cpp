// Measures the stroke record's binary form (writing and reading one free-hand record of 10 to
// 10,000 points, the size of message bodies and saved pages) and the painting of a whole page of
// 100 to 10,000 free-hand strokes of 50 points into a 1280 x 720 drawing widget. The paint
// benchmark reports each paint as a fraction of the 16 ms frame budget ("frame" counter).
#include "control/PageRender.h"
#include "data/BrushData.h"
#include "interface/PageData.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr double FrameBudgetSeconds = 0.016;

BrushDataPtr freehandRecord(int points, QRandomGenerator &random, int strokeId)
{
    BrushDataPtr brush(new BrushData);
    Pen pen;
    pen.type = PenPen;
    pen.size = 3;
    brush->setPen(pen);
    brush->setDocId(QStringLiteral("bench-doc"));
    brush->setUserId(7);
    brush->setStrokeId(strokeId);
    brush->setAreaWidth(Width);
    brush->setAreaHeight(Height);
    brush->setFlag(FlagDrawn, true);
    QList<Point> list;
    list.reserve(points);
    int x = random.bounded(Width);
    int y = random.bounded(Height);
    for (int i = 0; i < points; ++i) {
        x = qBound(0, x + random.bounded(-12, 13), Width - 1);
        y = qBound(0, y + random.bounded(-12, 13), Height - 1);
        list.append(Point(x, y, 16));
    }
    brush->appendPoints(list);
    return brush;
}

void encodeRecord(benchmark::State &state)
{
    QRandomGenerator random(1);
    const BrushDataPtr brush = freehandRecord(int(state.range(0)), random, 0);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << brush.data();
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(bytes);
}

void decodeRecord(benchmark::State &state)
{
    QRandomGenerator random(1);
    const BrushDataPtr brush = freehandRecord(int(state.range(0)), random, 0);
    QByteArray encoded;
    {
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << brush.data();
    }
    for (auto _ : state) {
        QDataStream stream(encoded);
        BrushData read;
        stream >> &read;
        benchmark::DoNotOptimize(read.pointCount());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * encoded.size());
}

struct BenchOwner : IManager
{
};

// One drawing area with one page holding `strokes` free-hand strokes of 50 points.
struct BenchPage
{
    explicit BenchPage(int strokes)
    {
        pageData.docId = QStringLiteral("bench-doc");
        pageData.pageId = 1;
        pageData.areaWidth = Width;
        pageData.areaHeight = Height;
        pageData.roomData = &roomData;
        global.setRoomData(&roomData);
        global.setPageData(&pageData);
        owner.setGlobalManager(&global);
        area.resize(Width, Height);
        area.updateCanvasArea(Width, Height);
        page = std::make_unique<PageRender>(&owner);
        page->setView(&area);
        QRandomGenerator random(42);
        QList<BrushDataPtr> records;
        for (int i = 0; i < strokes; ++i)
            records.append(freehandRecord(50, random, i));
        page->unSerialization(records, true);
    }

    RoomData roomData;
    PageData pageData;
    GlobalManager global;
    BenchOwner owner;
    VirovovuArea area;
    std::unique_ptr<PageRender> page;
};

void paintPage(benchmark::State &state)
{
    BenchPage bench(int(state.range(0)));
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        timer.start();
        bench.page->repaint(nullptr);
        nanoseconds += timer.nsecsElapsed();
    }
    const double perPaint = double(nanoseconds) / 1e9 / double(state.iterations());
    state.counters["frame"] = perPaint / FrameBudgetSeconds;
    state.counters["strokes"] = double(state.range(0));
}

} // namespace

BENCHMARK(encodeRecord)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(decodeRecord)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(paintPage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library's debug lines would swamp the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
