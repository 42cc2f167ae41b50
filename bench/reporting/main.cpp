// Measures the report path against the loopback report sink: 10,000 typical key-event beacons
// queued from the main thread through ReportManager, beside a bare QNetworkAccessManager GET
// loop to the same sink; the same beacons while the main line fails (retry, line change, failed
// list); and what one report function costs its caller (fill, filter holding about 2,000 recent
// keys, URL), beside building the same URL by hand, as a share of a 16 ms frame.
#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "report/KeyEventMsg.h"
#include "report/ReportClock.h"
#include "report/ReportFunctions.h"
#include "report/reportmanager/ReportManager.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "report-sink/ReportSink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "../common/BenchMain.h"
#include "../common/ClientBench.h"
#include "../common/RatioReporter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kBeacons = 10000;
constexpr double kFrameNs = 16e6; // frame_share: time per call over the 16 ms frame
qortest::ReportSink *g_sink = nullptr;

void useLines()
{
    ClientContext::instance()->setConfigValue("reportServerUrl", g_sink->lineUrl(0));
    ClientContext::instance()->setConfigValue("reportServerUrlbackup", g_sink->lineUrl(1));
    HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
    HostUrlCenter::instance()->getUrl("reportServerUrl");
}

KeyEventMsg *typicalBeacon(int i)
{
    auto *msg = new AVEventMsg();
    fillCommonFields(msg);
    msg->setChannel(QStringLiteral("critical.gif"));
    msg->setUid(QStringLiteral("t1"));
    msg->setUname(QStringLiteral("Teacher One"));
    msg->setCategory(QStringLiteral("3"));
    msg->setLid(QStringLiteral("c1_7"));
    msg->setOpt(QStringLiteral("av_event"));
    msg->setSubopt(QStringLiteral("on_publish_start"));
    msg->setSdkType(QStringLiteral("rtc"));
    msg->setExtra(QStringLiteral("t1_1-%1").arg(i));
    msg->setCode(QStringLiteral("1019"));
    return msg;
}

int arrivedOn(int line)
{
    int count = 0;
    for (const qortest::Beacon &beacon : g_sink->beacons())
        count += beacon.line == line && beacon.answered;
    return count;
}

void BM_ReportManagerBeacons(benchmark::State &state)
{
    useLines();
    for (auto _ : state) {
        g_sink->clear();
        for (int i = 0; i < kBeacons; ++i)
            ReportManager::instance()->reportMessage(typicalBeacon(i), true);
        g_sink->waitFor([](const QList<qortest::Beacon> &all) { return all.size() >= kBeacons; }, 120000);
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
}

void BM_BareNetworkGetLoop(benchmark::State &state)
{
    QNetworkAccessManager network;
    const QString url = g_sink->lineUrl(0) + QStringLiteral("critical.gif?");
    std::unique_ptr<KeyEventMsg> sample(typicalBeacon(0));
    const QString query = sample->toQueryString();
    for (auto _ : state) {
        g_sink->clear();
        int finished = 0;
        QEventLoop loop;
        for (int i = 0; i < kBeacons; ++i) {
            QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url + query, QUrl::TolerantMode)));
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&finished, &loop, reply] {
                reply->deleteLater();
                if (++finished == kBeacons)
                    loop.quit();
            });
        }
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * kBeacons);
}

void BM_ReportManagerBeaconsMainLineFailing(benchmark::State &state)
{
    for (auto _ : state) {
        useLines();
        g_sink->clear();
        g_sink->setFault(0, qortest::ReportSink::Fault::ServerError);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kBeacons; ++i)
            ReportManager::instance()->reportMessage(typicalBeacon(i), true);
        // Beacons built before the line change wait in the failed list, which a resend empties: it
        // sends at most 100 of them and drops the rest. Resent until a resend brings no more; the
        // time is that of the last arrival.
        qint64 lastArrival = 0;
        bool resent = false;
        while (arrivedOn(1) < kBeacons) {
            const int before = arrivedOn(1);
            if (g_sink->waitFor([before](const QList<qortest::Beacon> &) { return arrivedOn(1) > before; }, 5000)) {
                lastArrival = clock.nsecsElapsed();
                resent = false;
                continue;
            }
            if (resent)
                break;
            ReportManager::instance()->resendFailedMsg();
            resent = true;
        }
        state.SetIterationTime(double(lastArrival) / 1e9);
        g_sink->setFault(0, qortest::ReportSink::Fault::None);
        state.counters["dropped"] = kBeacons - arrivedOn(1);
        state.SetItemsProcessed(arrivedOn(1));
    }
}

// The report filter holds about 2,000 recent passes: each key comes back after its last pass
// left the one-minute window.
void BM_ReportFunctionCallerCost(benchmark::State &state)
{
    useLines();
    qint64 now = 1700000000000;
    ReportClock::set([&now] { return now; });
    FrequencyFilter::instance()->clear();
    constexpr int kKeys = 1999;
    QStringList messages;
    for (int i = 0; i < kKeys; ++i)
        messages << QStringLiteral("camera-ready-%1").arg(i);
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        reportKeyTip(QStringLiteral("media"), QStringLiteral("1003"), messages.at(i));
        i = (i + 1) % kKeys;
        now += 31;
    }
    state.counters["frame_share"] = double(timer.nsecsElapsed()) / double(state.iterations()) / kFrameNs;
    ReportClock::set(nullptr);
}

// What a caller would write by hand for the same beacon: a query of the same items and the URL.
void BM_HandBuiltUrl(benchmark::State &state)
{
    const QString base = g_sink->lineUrl(0);
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QUrlQuery query;
        for (const char *key : {"id", "time", "guid", "uid", "os", "instid", "utype", "cv", "platform", "framework",
                                "uname", "uphone", "osv", "uemail", "instid_type", "category", "course_id", "lid",
                                "lessonType", "lesson_state", "opt", "extra", "sdk_type", "app", "module", "code",
                                "status"})
            query.addQueryItem(QString::fromLatin1(key), QStringLiteral("value-%1").arg(i));
        QUrl url(base + QStringLiteral("critical.gif"));
        url.setQuery(query);
        benchmark::DoNotOptimize(url.toString());
        ++i;
    }
    state.counters["frame_share"] = double(timer.nsecsElapsed()) / double(state.iterations()) / kFrameNs;
}

BENCHMARK(BM_ReportManagerBeacons)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareNetworkGetLoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportManagerBeaconsMainLineFailing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFunctionCallerCost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandBuiltUrl)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir, R"({"appId":"app1","evniornment":"test"})"))
        return 1;
    qortest::ReportSink sink;
    if (!sink.start())
        return 1;
    g_sink = &sink;
    return qorbench::runWithRatios({
        {"BM_ReportManagerBeacons/iterations:1/real_time", "BM_BareNetworkGetLoop/iterations:1/real_time",
         "items_per_second", "beacons per second beside bare GETs"},
        {"BM_ReportManagerBeaconsMainLineFailing/iterations:1/manual_time",
         "BM_BareNetworkGetLoop/iterations:1/real_time", "items_per_second", "with retry, line change, failed list"},
        {"BM_ReportFunctionCallerCost", "BM_HandBuiltUrl", "", "caller's cost; frame_share is of 16 ms"},
    }, [&] {
        ReportManager::instance()->uninit();
        g_sink = nullptr;
        qorbench::stopBenchClient();
    });
}
