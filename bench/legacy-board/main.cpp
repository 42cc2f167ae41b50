// Ends a free-hand stroke of 1,000 and 10,000 points drawn on a page: on a legacy area (the
// stroke cut at the service's 65,535-byte message limit while it is drawn, each piece converted
// to the packet record, serialized and queued to the network layer) and, as the baseline, as the
// whiteboard library sends it (each step of the stroke in its binary form, queued). The figure is
// the release plus every send the stroke caused, per stroke; "frame" is its share of a 16 ms
// frame, and the table at the end gives the ratio to the baseline.
#include "../common/RatioReporter.h"
#include "control/PageRender.h"
#include "data/BrushData.h"
#include "interface/LibrarySettings.h"
#include "interface/PageData.h"
#include "interface/RoomImpl.h"
#include "parlo/CTransactMgr.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/MouseAction.h"
#include "user/RoomData.h"

#include <QApplication>
#include <QDataStream>
#include <QList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <type_traits>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameBudgetSeconds = 0.016;

// Time spent in the sends of one stroke.
struct SendClock
{
    Clock::duration spent{};
    int sends = 0;
};

// The legacy room: its sends, timed.
class TimedLegacyRoom : public RoomImpl
{
public:
    void sendStroke(const BrushData &record) override
    {
        const Clock::time_point start = Clock::now();
        RoomImpl::sendStroke(record);
        clock.spent += Clock::now() - start;
        ++clock.sends;
    }
    SendClock clock;
};

// The whiteboard library's send of a stroke step: its binary form, queued to the sender.
class TimedSharedRoom : public RoomImpl
{
public:
    void sendStroke(const BrushData &record) override
    {
        const Clock::time_point start = Clock::now();
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        out << &record;
        queue.append(body);
        if (queue.size() > 64)
            queue.clear();
        clock.spent += Clock::now() - start;
        ++clock.sends;
    }
    bool sendsWholeStrokes() const override { return false; }
    int strokeByteLimit() const override { return 0; }
    SendClock clock;
    QList<QByteArray> queue;
};

struct BenchOwner : IManager
{
};

template <typename Room>
struct BenchPage
{
    BenchPage()
    {
        pageData.docId = QStringLiteral("bench-doc");
        pageData.pageId = 1;
        pageData.areaWidth = 1280;
        pageData.areaHeight = 720;
        pageData.roomData = RoomData::instance();
        Pen pen;
        pen.type = PenPen;
        RoomData::instance()->setPen(pen);
        RoomData::instance()->setPermi(Virovovu::PermissionReadWrite);
        global.setRoomData(RoomData::instance());
        global.setPageData(&pageData);
        global.setBackend(&room);
        owner.setGlobalManager(&global);
        page = std::make_unique<PageRender>(&owner);
    }

    void mouse(int action, const Point &p)
    {
        MouseAction event;
        event.action = action;
        event.point = p;
        page->onMouseEvent(event);
    }

    Room room;
    PageData pageData;
    GlobalManager global;
    BenchOwner owner;
    std::unique_ptr<PageRender> page;
};

template <typename Room>
void strokeEnd(benchmark::State &state)
{
    const int points = int(state.range(0));
    BenchPage<Room> bench;
    // The legacy form only where the legacy room is measured (its room switches it on).
    LibrarySettings::instance()->variant.legacyStrokeForm = std::is_same<Room, TimedLegacyRoom>::value;
    double seconds = 0;
    for (auto _ : state) {
        bench.room.clock = SendClock();
        bench.mouse(MousePress, Point(10, 10));
        for (int i = 1; i < points; ++i)
            bench.mouse(MouseMove, Point(10 + i % 1200, 10 + (i / 1200) * 20 + (i % 3)));
        const Clock::time_point start = Clock::now();
        bench.mouse(MouseRelease, Point(600, 700));
        const double elapsed =
            std::chrono::duration<double>(Clock::now() - start + bench.room.clock.spent).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        state.counters["messages"] = bench.room.clock.sends;
        state.PauseTiming();
        bench.page = std::make_unique<PageRender>(&bench.owner);
        state.ResumeTiming();
    }
    state.counters["frame"] = benchmark::Counter(seconds / FrameBudgetSeconds, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK_TEMPLATE(strokeEnd, TimedLegacyRoom)->Name("legacyStrokeEnd")->Arg(1000)->Arg(10000)->Iterations(20)->UseManualTime();
BENCHMARK_TEMPLATE(strokeEnd, TimedSharedRoom)->Name("virovovuStrokeEnd")->Arg(1000)->Arg(10000)->Iterations(20)->UseManualTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library's debug lines would swamp the figures.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The network layer without a connection: a send is framed and handed to it all the same.
    parlo::InitTransactMgr();
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *points : {"1000", "10000"})
        pairs.push_back({std::string("legacyStrokeEnd/") + points + "/iterations:20/manual_time",
            std::string("virovovuStrokeEnd/") + points + "/iterations:20/manual_time", "",
            "of the whiteboard library's stroke end; see \"frame\" for the share of 16 ms"});
    return qorbench::runWithRatios(pairs, [&] {
        parlo::ReleaseTransactMgr();
    });
}
