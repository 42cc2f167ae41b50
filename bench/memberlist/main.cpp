// The member list of a large class, for 50, 500 and 5000 members: the communicator's parse of
// a member range reply, the member list's change check with the page push, and the member data
// text, each with the ratio to a bare QJsonDocument parse of the same reply ("x_bare_parse"),
// measured in the same run. Log output is dropped.
#include "../common/BenchMain.h"
#include "../common/ClientBench.h"

#include "ClientContext.h"
#include "plugins/LargeClassStudentInfo.h"
#include "adapter/channelmanager/OnlineListCommunicator.h"
#include "view/memberlist/MemberListWebView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The benchmark functions receive only a State, so main hands them the view through this pointer.
// It is set just before the benchmarks run and reset before the view goes out of scope, so nothing
// may use it outside that span.
MemberListWebView *g_list = nullptr;

// Each entry of "data" is a string that itself holds a member's JSON, so a reader has to parse
// twice. The flags vary by index: canTalk is 1 for members 0, 7, 14, and handup for 0, 11, 22.
QString reply(int members)
{
    QJsonArray data;
    for (int i = 0; i < members; ++i) {
        data.append(QString::fromUtf8(QJsonDocument(QJsonObject{{"uid", QStringLiteral("s%1").arg(i)},
                                                                {"username", QStringLiteral("Student %1").arg(i)},
                                                                {"avatar", "http://a.example.com/p.png"},
                                                                {"device", 3},
                                                                {"talkNum", i % 4},
                                                                {"canTalk", i % 7 == 0 ? 1 : 0},
                                                                {"handup", i % 11 == 0 ? 1 : 0}})
                                          .toJson(QJsonDocument::Compact)));
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"onlinestudents", members},
                                                       {"from", 0},
                                                       {"to", members},
                                                       {"data", data},
                                                       {"unspeakList", "[\"s3\"]"}})
                                 .toJson(QJsonDocument::Compact));
}

QVector<OnlineMemberItem> parsed(const QString &text)
{
    QVector<OnlineMemberItem> items;
    // The outer parse yields only strings, so each member costs another fromJson. This is the work
    // that counts as one bare parse.
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).object().value("data").toArray())
        items.append(OnlineMemberItem::fromJson(QJsonDocument::fromJson(v.toString().toUtf8()).object(), "uid"));
    return items;
}

// Nanoseconds of one bare parse of the reply (the whole document and its member texts).
double bareNs(const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    // Averages 20 parses to even out the noise of a single one.
    const int rounds = 20;
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(parsed(text));
    return double(clock.nsecsElapsed()) / rounds;
}

// Times body over the benchmark's iterations and divides by the bare parse. The text must be the
// reply of the same member count, or the ratio compares different amounts of work.
template<typename Body> void measure(benchmark::State &state, const QString &text, Body body)
{
    // Measured before the clock starts, so the baseline's own time stays out of the figure.
    const double bare = bareNs(text);
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state)
        body();
    // Time per iteration over bare time: 10 iterations in 3 ms are 300,000 ns each, and with a
    // bare parse of 100,000 ns the counter is 3. qMax keeps the divisor from being zero.
    state.counters["x_bare_parse"] = double(clock.nsecsElapsed()) / double(qMax<qint64>(1, state.iterations())) / bare;
    state.counters["members"] = double(state.range(0));
}

void replyParse(benchmark::State &state)
{
    const QString text = reply(int(state.range(0)));
    OnlineListCommunicator list;
    list.setLoginState(true);
    measure(state, text, [&] {
        list.slot_onRecvOnlineMemberData(text);
        QCoreApplication::processEvents(); // the delivery of the complete range
    });
}

void membersChangedAndPush(benchmark::State &state)
{
    const QVector<OnlineMemberItem> a = parsed(reply(int(state.range(0))));
    // The same members in reverse order: equal in size and content, but a different list when
    // compared item by item. Alternating the two keeps the amount of work per push constant.
    QVector<OnlineMemberItem> b = a;
    std::reverse(b.begin(), b.end());
    bool flip = false;
    measure(state, reply(int(state.range(0))), [&] {
        // A changed list each time, so the whole push runs.
        g_list->onRecvOnlineMembersList(flip ? a : b, QStringLiteral("[\"s3\"]"));
        flip = !flip;
    });
}

void memberDataJs(benchmark::State &state)
{
    // The list is handed over before measure starts, so the timed body is the memberDataJs call
    // alone.
    g_list->onRecvOnlineMembersList(parsed(reply(int(state.range(0)))), QStringLiteral("[]"));
    measure(state, reply(int(state.range(0))), [] { benchmark::DoNotOptimize(LargeClassStudentInfo::instance()->memberDataJs()); });
}

// Runs the baseline as a benchmark of its own. Its ratio should come out near 1, and the distance
// from 1 shows how noisy the run is.
void bareParse(benchmark::State &state)
{
    const QString text = reply(int(state.range(0)));
    measure(state, text, [&] { benchmark::DoNotOptimize(parsed(text)); });
}

BENCHMARK(replyParse)->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(membersChangedAndPush)->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(memberDataJs)->Arg(50)->Arg(500)->Arg(5000);
BENCHMARK(bareParse)->Arg(50)->Arg(500)->Arg(5000);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!qorbench::startBenchClient(dir))
        return 1;
    {
        // The inner scope destroys the view before the client is stopped below.
        MemberListWebView list;
        list.initialize();
        list.webView()->setHtml(QStringLiteral("<script>var n=0;window.stuList={setStudentInfoEx:function(t){n+=t.length;}};</script>"));
        g_list = &list;
        benchmark::RunSpecifiedBenchmarks();
        g_list = nullptr;
    }
    LargeClassStudentInfo::instance()->clear();
    qorbench::stopBenchClient();
    benchmark::Shutdown();
    return 0;
}
