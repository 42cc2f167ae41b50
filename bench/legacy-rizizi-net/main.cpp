// The legacy whiteboard room on the loopback legacy test server, one run of each:
// - late joiner: a student's room showing a page the service stores 10,000 strokes of 50 points
//   for (answered in batches of 100) until the host is told that the pull ended and the page
//   holds every stroke;
// - ink latency: a teacher client's stroke record (20 points) sent until the student's room has
//   it delivered, decoded, on its UI thread; median and 95th percentile of 500 strokes.
// Beside them, the same two figures of the whiteboard library on its own test server, printed by
// its benchmark program (bench_virovovu_net), which this program runs once and reads, and that
// library's pull with its teacher's pauses after every fifth package off, which the legacy service
// does not make.
#include "../common/LegacyBenchApplication.h"
#include "../common/NullRoomCallback.h"
#include "../common/RatioReporter.h"
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "data/BrushPacket.h"
#include "interface/RiziziInterface.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CTransactMgr.h"
#include "parlo/ParloSettings.h"
#include "user/RoomData.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;

bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Counts the entries and the ended pulls the library reports.
class PullEnds : public qorbench::NullRoomCallback
{
public:
    void onEnterSuccess(Virovovu::Permission, const QMap<int, Virovovu::Permission> &) override { ++entered; }
    void pullStaticStrokesEnd() override { ++ends; }
    int entered = 0;
    int ends = 0;
};

struct Counter : parlo::IVirovovuSink, parlo::IConnectSink
{
    int OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *) override { return ++notices; }
    int OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *) override { return ++answers; }
    int OnLogin(parlo::CLoginInfoEx *) override { return ++logins; }
    int notices = 0;
    int answers = 0;
    int logins = 0;
};

parlo::VirovovuMouseMsg_C2S strokeRecord(int id, int points, int pageId)
{
    BrushData stroke;
    stroke.setUserId(1);
    stroke.setStrokeId(id);
    stroke.setDocId(QStringLiteral("doc"));
    stroke.setPageId(pageId);
    stroke.setFlags(FlagDrawn);
    stroke.setAction(ActionEnd);
    Pen pen;
    pen.type = PenPen;
    stroke.setPen(pen);
    for (int i = 0; i < points; ++i)
        stroke.appendPoint(Point(short(i * 3), short(i * 2), 8));
    parlo::VirovovuMouseMsg_C2S request;
    request.uid = 1;
    request.cid = 123;
    request.page_type_id = legacy::pageKeyUtf8(QStringLiteral("doc"), pageId);
    legacy::toPacket(stroke, request.brush);
    return request;
}

// What one run measured, in milliseconds.
struct Figures
{
    double pullMs = 0;
    double unpacedPullMs = 0;
    double inkMedianMs = 0;
    double inkP95Ms = 0;
    bool ok = false;
};

// The student's room and the teacher's client on the legacy test server.
Figures measureRizizi()
{
    Figures figures;
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    LegacyWhiteboardServer lbs;
    LegacyWhiteboardServer acc;
    LegacyWhiteboardProtocol lbsProtocol(lbs);
    LegacyWhiteboardProtocol accProtocol(acc);
    if (!lbs.start() || !acc.start())
        return figures;
    lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
    accProtocol.setAccount(QStringLiteral("1"), 1);
    accProtocol.setAccount(QStringLiteral("2"), 2);
    accProtocol.setPullBatch(100);
    parlo::ParloSettings::instance().setLbs("127.0.0.1", {lbs.port()});
    DllInit(L"127.0.0.1", L"bench");

    PullEnds operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleStudent, nullptr, &operate, false, false, true);
    room->enter(2, QStringLiteral("123"), Virovovu::RoomType1, QString());
    parlo::CTransactMgr teacher;
    Counter teacherSide;
    Counter studentSide;
    teacher.Init();
    teacher.GetConnectMgr()->AddSink(&teacherSide);
    teacher.GetVirovovuMgr()->AddSink(&teacherSide);
    parlo::CLoginInfo login;
    login.account = u"1";
    teacher.GetConnectMgr()->Login(&login);
    QFrame frame;
    frame.resize(800, 600);
    frame.show();
    auto *area = new VirovovuImpl;
    const auto done = [&] {
        area->uninit();
        area->Release();
        room->uninit();
        room->Release();
        teacher.Uninit();
        parlo::ParloSettings::instance().setLbs(std::string(), {6000, 80});
    };
    if (!waitFor([&] { return operate.entered == 1 && teacherSide.logins == 1; })) {
        done();
        return figures;
    }
    parlo::TransactVirovovuMgr()->AddSink(&studentSide);
    area->init(nullptr, QStringLiteral("doc"), room, &frame);
    area->setPDrawArea(0, 0, 800, 600);
    area->showPage(1);

    // The stored page: sent by the teacher beforehand, in rounds the service answers.
    constexpr int Stored = 10000;
    for (int first = 0; first < Stored; first += 500) {
        for (int id = first; id < first + 500; ++id) {
            parlo::VirovovuMouseMsg_C2S record = strokeRecord(id, 50, 2);
            teacher.GetVirovovuMgr()->VirovovuMouseMsg(&record);
        }
        if (!waitFor([&] { return teacherSide.answers >= first + 500; })) {
            done();
            return figures;
        }
    }
    const int endsBefore = operate.ends;
    QElapsedTimer clock;
    clock.start();
    area->showPage(2);
    const auto strokesOnPage2 = [&] {
        const QSharedPointer<PageRender> page = area->pageManager()->findPage(2);
        return page ? page->strokes().size() : 0;
    };
    if (!waitFor([&] { return operate.ends > endsBefore && strokesOnPage2() == Stored; }, 120000)) {
        std::fprintf(stderr, "the pull did not bring the page: %d strokes\n", strokesOnPage2());
        done();
        return figures;
    }
    figures.pullMs = clock.nsecsElapsed() / 1e6;

    // Ink latency on page 1.
    area->showPage(1);
    std::vector<double> latencies;
    for (int i = 0; i < 500; ++i) {
        parlo::VirovovuMouseMsg_C2S record = strokeRecord(Stored + i, 20, 1);
        const int before = studentSide.notices;
        clock.start();
        teacher.GetVirovovuMgr()->VirovovuMouseMsg(&record);
        if (!waitFor([&] { return studentSide.notices > before; })) {
            done();
            return figures;
        }
        latencies.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    figures.inkMedianMs = latencies[latencies.size() / 2];
    figures.inkP95Ms = latencies[latencies.size() * 95 / 100];
    parlo::TransactVirovovuMgr()->RemoveSink(&studentSide);
    done();
    figures.ok = true;
    return figures;
}

// The whiteboard library's figures from its own benchmark program.
Figures measureVirovovu()
{
    Figures figures;
    QProcess process;
    process.start(QStringLiteral(VIROVOVU_NET_BENCH), QStringList());
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_virovovu_net did not finish\n");
        return figures;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch ink =
        QRegularExpression(QStringLiteral("ink latency over \\d+ strokes: median ([0-9.]+) ms, p95 ([0-9.]+) ms")).match(out);
    const QRegularExpressionMatch pull =
        QRegularExpression(QStringLiteral("late-joiner re-sync: 10000 strokes of 50 points on the page in ([0-9.]+) ms")).match(out);
    const QRegularExpressionMatch unpaced =
        QRegularExpression(QStringLiteral("late-joiner re-sync without the teacher's pauses: 10000 strokes on the page in ([0-9.]+) ms")).match(out);
    if (!ink.hasMatch() || !pull.hasMatch() || !unpaced.hasMatch()) {
        std::fprintf(stderr, "bench_virovovu_net printed no figures:\n%s\n", qPrintable(out));
        return figures;
    }
    figures.inkMedianMs = ink.captured(1).toDouble();
    figures.inkP95Ms = ink.captured(2).toDouble();
    figures.pullMs = pull.captured(1).toDouble();
    figures.unpacedPullMs = unpaced.captured(1).toDouble();
    figures.ok = true;
    return figures;
}

const Figures &rizizi()
{
    static const Figures figures = measureRizizi();
    return figures;
}

const Figures &virovovu()
{
    static const Figures figures = measureVirovovu();
    return figures;
}

void report(benchmark::State &state, const Figures &figures, double Figures::*value)
{
    for (auto _ : state) {
        if (!figures.ok) {
            state.SkipWithError("not measured");
            break;
        }
        state.SetIterationTime(figures.*value / 1000.0);
    }
}

void riziziPull(benchmark::State &state) { report(state, rizizi(), &Figures::pullMs); }
void riziziInkMedian(benchmark::State &state) { report(state, rizizi(), &Figures::inkMedianMs); }
void riziziInkP95(benchmark::State &state) { report(state, rizizi(), &Figures::inkP95Ms); }
void virovovuPull(benchmark::State &state) { report(state, virovovu(), &Figures::pullMs); }
void virovovuUnpacedPull(benchmark::State &state) { report(state, virovovu(), &Figures::unpacedPullMs); }
void virovovuInkMedian(benchmark::State &state) { report(state, virovovu(), &Figures::inkMedianMs); }
void virovovuInkP95(benchmark::State &state) { report(state, virovovu(), &Figures::inkP95Ms); }

} // namespace

BENCHMARK(riziziPull)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(virovovuPull)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(virovovuUnpacedPull)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(riziziInkMedian)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(virovovuInkMedian)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(riziziInkP95)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(virovovuInkP95)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    const auto bench = qorbench::LegacyBenchApplication::start(argc, argv);
    if (!bench)
        return 1;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return qorbench::runWithRatios({
        {"riziziPull/iterations:1/manual_time", "virovovuPull/iterations:1/manual_time", "",
         "late joiner's 10,000-stroke page until the pull ends, against the whiteboard library"},
        {"riziziPull/iterations:1/manual_time", "virovovuUnpacedPull/iterations:1/manual_time", "",
         "the same, against the whiteboard library with its teacher's pauses off"},
        {"riziziInkMedian/iterations:1/manual_time", "virovovuInkMedian/iterations:1/manual_time", "",
         "teacher-to-student ink latency, median"},
        {"riziziInkP95/iterations:1/manual_time", "virovovuInkP95/iterations:1/manual_time", "",
         "the same, 95th percentile"},
    });
}
