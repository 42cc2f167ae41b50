// Measures the stroke record's binary form (writing and reading one free-hand record of 10 to
// 10,000 points, the size of message bodies and saved pages), the painting of a whole page of
// 100 to 10,000 free-hand strokes of 50 points into a 1280 x 720 drawing widget, and what a user's
// actions cost on such a page: a mouse move while drawing, finishing a stroke, undoing it, the
// steps of dragging a selection, another user's stroke arriving and another user's delete, and
// switching to a page shown before. Each reports its time as a fraction of the 16 ms frame budget
// ("frame" counter); the table at the end sets each action beside the full repaint of its page.
// The drawing widget paints free-hand segments from stamps it keeps: "stamps_kb" is their memory
// at the end of each run (bounded by the widget's budget). The end of another user's stroke, which
// lets that user's layer go, is set beside the same end followed by malloc_trim(0) (each end's cost
// before the widget's trims waited for the burst of strokes to be over), with 0 to 256 MB more of
// fragmented heap in the process.
#include "../common/RatioReporter.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "data/CmdData.h"
#include "data/BrushData.h"
#include "interface/PageData.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/MouseAction.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"
#include "view/VirovovuArea.h"

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr double FrameBudgetSeconds = 0.016;

BrushDataPtr freehandRecord(int points, QRandomGenerator &random, int strokeId, int userId = 7)
{
    BrushDataPtr brush(new BrushData);
    Pen pen;
    pen.type = PenPen;
    pen.size = 3;
    brush->setPen(pen);
    brush->setDocId(QStringLiteral("bench-doc"));
    brush->setUserId(userId);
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

// Baseline of the two above: the same record's bytes through a stream in one block each way, the
// least any encoder or decoder of the format can cost.
void copyRecord(benchmark::State &state)
{
    QRandomGenerator random(1);
    const BrushDataPtr brush = freehandRecord(int(state.range(0)), random, 0);
    QByteArray encoded;
    {
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << brush.data();
    }
    QByteArray back(encoded.size(), Qt::Uninitialized);
    for (auto _ : state) {
        QByteArray out;
        QDataStream writer(&out, QIODevice::WriteOnly);
        writer.writeRawData(encoded.constData(), encoded.size());
        QDataStream reader(out);
        reader.readRawData(back.data(), back.size());
        benchmark::DoNotOptimize(back.data());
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

void reportStamps(benchmark::State &state, VirovovuArea &area)
{
    state.counters["stamps_kb"] = double(area.segmentStamps().usedBytes()) / 1024.0;
}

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
    reportStamps(state, bench.area);
}

// A drawing area as the library builds it (page manager, view manager, drawing widget) with pages
// 1 and 2 each holding `strokes` free-hand strokes, half of them the local user's (7), half another
// user's (8), page 1 shown. The user's actions go through the page manager as the widget's would.
struct BenchArea
{
    static constexpr int LocalUser = 7;
    static constexpr int OtherUser = 8;

    explicit BenchArea(int strokes) : random(42)
    {
        roomData.setUserId(LocalUser);
        roomData.setPermi(Virovovu::PermissionReadWrite);
        setPen(PenPen);
        pageData.docId = QStringLiteral("bench-doc");
        pageData.pageId = -1;
        pageData.areaWidth = Width;
        pageData.areaHeight = Height;
        pageData.roomData = &roomData;
        global.setRoomData(&roomData);
        global.setPageData(&pageData);
        global.attachManagers();
        auto *views = static_cast<ViewManager *>(global.getManager(GlobalManager::ViewManagerId));
        area = static_cast<VirovovuArea *>(views->createView(nullptr, ViewManager::DrawingView));
        area->attachManager(&global);
        area->resize(Width, Height);
        area->updateCanvasArea(Width, Height);
        pages = static_cast<PageManager *>(global.getManager(GlobalManager::PageManagerId));
        for (int pageId : {2, 1}) {
            pages->showPage(pageId);
            QList<BrushDataPtr> records;
            for (int i = 0; i < strokes; ++i)
                records.append(freehandRecord(50, random, i / 2, i % 2 ? OtherUser : LocalUser));
            pages->getPage(pageId, false)->unSerialization(records, true);
        }
    }

    void setPen(int type)
    {
        Pen pen;
        pen.type = type;
        pen.size = 3;
        pen.color = 0xFF2040C0;
        roomData.setPen(pen);
    }

    QSharedPointer<PageRender> page() { return pages->getPage(pages->currentPageId(), false); }

    void mouse(int action, const Point &p)
    {
        MouseAction event;
        event.action = action;
        event.point = p;
        event.button = Qt::LeftButton;
        event.buttons = action == MouseRelease ? 0 : Qt::LeftButton;
        pages->dispatchMouseEvent(event);
    }

    Point randomPoint() { return Point(random.bounded(Width), random.bounded(Height)); }

    // Press and 48 moves of a free-hand stroke; the release is left to the caller.
    Point drawWithoutRelease()
    {
        Point p = randomPoint();
        mouse(MousePress, p);
        for (int i = 0; i < 48; ++i) {
            p = Point(qBound(0, p.x + random.bounded(-12, 13), Width - 1), qBound(0, p.y + random.bounded(-12, 13), Height - 1));
            mouse(MouseMove, p);
        }
        return p;
    }

    QRandomGenerator random;
    RoomData roomData;
    PageData pageData;
    GlobalManager global;
    VirovovuArea *area = nullptr; // owned by the view manager
    PageManager *pages = nullptr;
};

// Times only `act` of each iteration; `prepare` and `restore` bring the page to the state the
// action starts from and back. Reports the mean as a fraction of the frame budget.
template <typename Prepare, typename Act, typename Restore>
void measureAction(benchmark::State &state, Prepare prepare, Act act, Restore restore)
{
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        prepare();
        timer.start();
        act();
        const qint64 elapsed = timer.nsecsElapsed();
        restore();
        nanoseconds += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    state.counters["frame"] = double(nanoseconds) / 1e9 / double(state.iterations()) / FrameBudgetSeconds;
    state.counters["strokes"] = double(state.range(0));
}

void nothing() {}

// One mouse move of the free-hand pen while a stroke is being drawn.
void penMove(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    Point p = bench.randomPoint();
    bench.mouse(MousePress, p);
    measureAction(state, nothing,
        [&] {
            p = Point(qBound(0, p.x + bench.random.bounded(-12, 13), Width - 1),
                qBound(0, p.y + bench.random.bounded(-12, 13), Height - 1));
            bench.mouse(MouseMove, p);
        },
        nothing);
    bench.mouse(MouseRelease, p);
    reportStamps(state, *bench.area);
}

// The release that finishes a 50-point free-hand stroke; the stroke is undone afterwards.
void finishStroke(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    Point last;
    measureAction(state, [&] { last = bench.drawWithoutRelease(); }, [&] { bench.mouse(MouseRelease, last); },
        [&] { bench.pages->undo(); });
    reportStamps(state, *bench.area);
}

// Undo of the stroke just drawn.
void undoStroke(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    measureAction(state,
        [&] {
            const Point last = bench.drawWithoutRelease();
            bench.mouse(MouseRelease, last);
        },
        [&] { bench.pages->undo(); }, nothing);
    reportStamps(state, *bench.area);
}

// Dragging one of the local user's strokes from the middle of the page's order with the selection
// tool: the first step of the drag (the stroke leaves the base layer), a later step, or the drop.
void moveSelection(benchmark::State &state, int phase)
{
    BenchArea bench(int(state.range(0)));
    bench.setPen(PenSelect);
    const QList<StrokePtr> strokes = bench.page()->strokes();
    int next = strokes.size() / 2;
    Point grip;
    Point at;
    const auto step = [&](int dx) {
        at = Point(grip.x + dx, grip.y + dx / 2);
        bench.mouse(MouseMove, at);
    };
    measureAction(state,
        [&] {
            // The stroke's first point, where nothing of the local user's lies above it.
            StrokePtr stroke;
            do {
                stroke = strokes.at(next);
                next = (next + 2) % strokes.size();
            } while (stroke->data()->userId() != BenchArea::LocalUser);
            grip = stroke->viewPoints().first();
            bench.mouse(MousePress, grip);
            step(8); // the drag starts
            if (phase >= 1)
                step(12);
            if (phase >= 2)
                step(16);
        },
        [&] {
            if (phase == 0)
                step(12);
            else if (phase == 1)
                step(20);
            else
                bench.mouse(MouseRelease, at);
        },
        [&] {
            if (phase < 2)
                bench.mouse(MouseRelease, at);
            bench.pages->undo();
        });
    reportStamps(state, *bench.area);
}

// Points [from, from + count) of another user's stroke record, as the part of it sent with action.
BrushDataPtr recordPart(const BrushDataPtr &whole, int from, int count, int action)
{
    BrushDataPtr part(new BrushData(*whole));
    part->setPoints(whole->points().mid(from, count));
    part->setAction(action);
    return part;
}

// The other user taking their stroke off the page again.
void dropStroke(BenchArea &bench, int strokeId)
{
    CmdData drop;
    drop.setType(CmdDrop);
    drop.setUserId(BenchArea::OtherUser);
    drop.setPageId(1);
    drop.setStrokeIds({strokeId});
    bench.page()->receiveCommand(&drop);
}

// Another user's whole 50-point stroke arriving (start, three continuations, end), then taken off
// the page again by its author.
void remoteStroke(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    int strokeId = 100000;
    QList<BrushDataPtr> parts;
    measureAction(state,
        [&] {
            const BrushDataPtr whole = freehandRecord(50, bench.random, ++strokeId, BenchArea::OtherUser);
            whole->setPageId(1);
            parts.clear();
            const int size = whole->points().size();
            for (int from = 0; from < size; from += 13)
                parts.append(recordPart(whole, from, 13,
                                        from == 0 ? ActionStart : from + 13 >= size ? ActionEnd : ActionContinue));
        },
        [&] {
            for (const BrushDataPtr &part : qAsConst(parts))
                bench.pages->receiveStroke(part);
        },
        [&] { dropStroke(bench, strokeId); });
    reportStamps(state, *bench.area);
}

// Another user deleting one of their strokes from the middle of the page's order; put back after.
void remoteDelete(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    const int count = int(state.range(0)) / 2;
    int strokeId = count / 2;
    const auto command = [&](bool deleted) {
        CmdData cmd;
        cmd.setType(CmdDelete);
        cmd.setUserId(BenchArea::OtherUser);
        cmd.setPageId(1);
        cmd.setStrokeIds({strokeId});
        cmd.setFlag(uchar(deleted ? FlagDeleted : 0xFF & ~FlagDeleted));
        bench.pages->dispatchCmd(cmd);
    };
    measureAction(state, [&] { strokeId = (strokeId + 7) % count; }, [&] { command(true); }, [&] { command(false); });
    reportStamps(state, *bench.area);
}

// A heap like the client's in a class: `megabytes` of blocks of 16 bytes to 64 KB, a tenth of them
// allocated by each of eight other threads (the client's Qt, web and media threads have arenas of
// their own), every other block freed again, so that free chunks lie all over the arenas.
class ClassHeap
{
public:
    explicit ClassHeap(int megabytes)
    {
        constexpr int Threads = 8;
        const std::size_t share = std::size_t(megabytes) << 20 >> 1;
        std::vector<std::vector<void *>> kept(Threads + 1);
        fill(kept[0], share, 0);
        std::vector<std::thread> threads;
        for (int i = 1; i <= Threads; ++i)
            threads.emplace_back([&kept, share, i] { fill(kept[i], share / Threads, unsigned(i)); });
        for (std::thread &thread : threads)
            thread.join();
        for (const std::vector<void *> &blocks : kept)
            m_blocks.insert(m_blocks.end(), blocks.begin(), blocks.end());
    }
    ~ClassHeap()
    {
        for (void *block : m_blocks)
            std::free(block);
    }
    ClassHeap(const ClassHeap &) = delete;
    ClassHeap &operator=(const ClassHeap &) = delete;

private:
    static void fill(std::vector<void *> &kept, std::size_t bytes, unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<void *> all;
        for (std::size_t total = 0; total < bytes;) {
            const std::size_t size = random() % 10 ? 16 + random() % 512 : 4096 + random() % (60 * 1024);
            void *block = std::malloc(size);
            std::memset(block, 1, size);
            all.push_back(block);
            total += size;
        }
        for (void *block : all) {
            if (random() % 2)
                std::free(block);
            else
                kept.push_back(block);
        }
    }

    std::vector<void *> m_blocks;
};

// The end of another user's stroke on a page of 1,000 strokes, in a process whose heap holds
// `range(0)` MB more: as the widget handles it ("freed"), and followed by malloc_trim(0) as each
// end was before ("trimmed"). The difference is one trim of such a heap, what the widget now
// spends once a burst of strokes is over.
void remoteStrokeEnd(benchmark::State &state, bool trimmed)
{
    ClassHeap heap(int(state.range(0)));
    BenchArea bench(1000);
    // A class's heap has been trimmed before: the first trim of the fresh one is no stroke end's.
    malloc_trim(0);
    int strokeId = 100000;
    QElapsedTimer timer;
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        const BrushDataPtr whole = freehandRecord(50, bench.random, ++strokeId, BenchArea::OtherUser);
        whole->setPageId(1);
        bench.pages->receiveStroke(recordPart(whole, 0, 25, ActionStart));
        bench.pages->receiveStroke(recordPart(whole, 25, 24, ActionContinue));
        const BrushDataPtr end = recordPart(whole, 49, 1, ActionEnd);
        timer.start();
        bench.pages->receiveStroke(end);
        if (trimmed)
            malloc_trim(0);
        const qint64 elapsed = timer.nsecsElapsed();
        nanoseconds += elapsed;
        state.SetIterationTime(double(elapsed) / 1e9);
        dropStroke(bench, strokeId);
    }
    state.counters["frame"] = double(nanoseconds) / 1e9 / double(state.iterations()) / FrameBudgetSeconds;
    state.counters["heap_mb"] = double(state.range(0));
}

// Showing a page that was shown before, from the other page.
void switchPage(benchmark::State &state)
{
    BenchArea bench(int(state.range(0)));
    int target = 2;
    measureAction(state, nothing, [&] { bench.pages->showPage(target); }, [&] { target = 3 - target; });
    reportStamps(state, *bench.area);
}

} // namespace

BENCHMARK(encodeRecord)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(decodeRecord)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(copyRecord)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(paintPage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Each action runs a fixed number of times on one page: building a page of 10,000 strokes costs
// far more than the actions themselves.
#define QOR_ACTION(bench, iterations) \
    bench->Arg(100)->Arg(1000)->Arg(10000)->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMicrosecond)
QOR_ACTION(BENCHMARK(penMove), 400);
QOR_ACTION(BENCHMARK(finishStroke), 40);
QOR_ACTION(BENCHMARK(undoStroke), 40);
QOR_ACTION(BENCHMARK_CAPTURE(moveSelection, lift, 0), 40);
QOR_ACTION(BENCHMARK_CAPTURE(moveSelection, step, 1), 40);
QOR_ACTION(BENCHMARK_CAPTURE(moveSelection, drop, 2), 40);
QOR_ACTION(BENCHMARK(remoteStroke), 40);
QOR_ACTION(BENCHMARK(remoteDelete), 40);
QOR_ACTION(BENCHMARK(switchPage), 40);
#define QOR_STROKE_END(way, trimmed) \
    BENCHMARK_CAPTURE(remoteStrokeEnd, way, trimmed)->Arg(0)->Arg(64)->Arg(256)->Iterations(40)->UseManualTime() \
        ->Unit(benchmark::kMicrosecond)
QOR_STROKE_END(freed, false);
QOR_STROKE_END(trimmed, true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library's debug lines would swamp the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *way : {"encodeRecord", "decodeRecord"})
        pairs.push_back({std::string(way) + "/10000", "copyRecord/10000", "bytes_per_second",
            "of a bare copy of the bytes; goal: at least 200 MB/s"});
    for (const char *action : {"penMove", "finishStroke", "undoStroke", "moveSelection/lift", "moveSelection/step",
             "moveSelection/drop", "remoteStroke", "remoteDelete", "switchPage"}) {
        const bool move = std::string(action) == "penMove";
        const std::string iterations = move ? "400" : "40";
        for (const char *strokes : {"100", "1000", "10000"})
            pairs.push_back({std::string(action) + "/" + strokes + "/iterations:" + iterations + "/manual_time",
                std::string("paintPage/") + strokes, "frame",
                move ? "of a full repaint; goal at 10000: under 0.05 frame" : "of a full repaint; goal at 10000: under 0.25 frame"});
    }
    for (const char *heap : {"0", "64", "256"})
        pairs.push_back({std::string("remoteStrokeEnd/trimmed/") + heap + "/iterations:40/manual_time",
            std::string("remoteStrokeEnd/freed/") + heap + "/iterations:40/manual_time", "frame",
            std::string("each end trimmed, as before, to now; ") + heap + " MB more heap"});
    return qorbench::runWithRatios(pairs);
}
