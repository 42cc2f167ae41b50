// The member data of a large class with 3000 students: LargeClassStudentInfo::memberDataJs
// wrapped in the member list's script call, as every join sends it, beside a plain
// QJsonDocument serialisation of the same records ("x_plain_json"), measured in the same run.
#include "plugins/LargeClassStudentInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStudents = 3000;

// Empties the shared store first, since the benchmark library may call the benchmark function
// again with another iteration count. The differing divisors mix the flags: student 91 is muted (7
// × 13) and may speak, but has no hand up.
void fill()
{
    LargeClassStudentInfo *info = LargeClassStudentInfo::instance();
    info->clear();
    for (int i = 0; i < kStudents; ++i) {
        LargeClassStudent s;
        s.uid = QStringLiteral("s%1").arg(i);
        s.uname = QStringLiteral("Student %1").arg(i);
        s.avatar = QStringLiteral("http://a.example.com/p%1.png").arg(i);
        s.muted = i % 13 == 0;
        s.talking = i % 97 == 0;
        s.canTalk = i % 7 == 0;
        s.handup = i % 11 == 0;
        s.talkNum = i % 4;
        s.device = 3;
        info->addStudent(s);
    }
}

// Walks the store in its own order and builds the rows anew on each call, so lookups and row
// building count towards the baseline, not just toJson.
QByteArray plainJson()
{
    QJsonArray rows;
    const LargeClassStudentInfo *info = LargeClassStudentInfo::instance();
    for (const QString &uid : info->order()) {
        LargeClassStudent s;
        info->getStudent(uid, s);
        rows.append(QJsonObject{{"uid", s.uid}, {"uname", s.uname}, {"avatar", s.avatar}, {"muted", s.muted},
                                {"device", s.device}, {"talkNum", s.talkNum}, {"handup", s.handup},
                                {"canTalk", s.canTalk}, {"talking", s.talking}});
    }
    return QJsonDocument(QJsonObject{{"data", rows}}).toJson(QJsonDocument::Compact);
}

// Mean of 20 serialisations in nanoseconds; the store must be filled beforehand.
double plainNs()
{
    const int rounds = 20;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(plainJson());
    return double(clock.nsecsElapsed()) / rounds;
}

void BM_MemberDataScript(benchmark::State &state)
{
    fill();
    // Taken ahead of the state loop, so the baseline's cost stays out of the benchmark's reported
    // time.
    const double baseline = plainNs();
    // A separate clock, because the ratio needs the elapsed time inside this function.
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const QString script = QStringLiteral("window.stuList.setStudentInfoEx(JSON.stringify(%1))")
                                   .arg(LargeClassStudentInfo::instance()->memberDataJs());
        benchmark::DoNotOptimize(script);
    }
    // Per iteration, like the baseline; qMax keeps the divisor at 1 or more.
    const double ns = double(clock.nsecsElapsed()) / double(qMax<qint64>(1, state.iterations()));
    state.counters["students"] = kStudents;
    state.counters["plain_json_ms"] = baseline / 1e6;
    // Above 1 the script is slower: 6 ms against a 4 ms baseline gives 1.5.
    state.counters["x_plain_json"] = ns / baseline;
}
BENCHMARK(BM_MemberDataScript)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
