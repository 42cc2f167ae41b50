// Memory of the client in a class: on the local stack as scripts/run starts it, the teacher's
// test build of the client (with the companion programs of the run set beside it) is measured at
// its start page, in the small class with the whiteboard and one student, and after some minutes
// of that class with strokes and chat. Each figure is the resident and proportional set size
// (/proc/PID/smaps_rollup) of the client and of every process it started: QtWebEngine's helpers,
// companions. Beside them, on a display of its own and read at the same moments (proportional
// sizes depend on what else maps the same pages): the start-up benchmark's bare QtWebEngine
// program showing the same start page, and its bare Qt widgets window. Prints every process, the
// totals, the ratios to the baselines and the client's growth over the class.
//   bench_footprint [minutes]    (default 10; a fraction for a short run)
#include "ClassScriptFixture.h"
#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

using classscript::Client;
using classscript::kWait;
using footprint::ProcessMemory;
using footprint::Totals;

const QString kClass = QStringLiteral("5002"); // the small class of the demo data
const QString kTeacher = QStringLiteral("1001");
const QString kStudent = QStringLiteral("2001");
// The companion programs the run set builds beside the client.
const QStringList kRunSetCompanions = {"kestrun", "QorBugReport", "tovrin", "vantor", "zegowriter", "trtcwriter"};
// A program is read once it has settled: pages go on laying out, decoding and collecting for a
// while after their load has ended. Readings this far apart, until two agree within 1%.
constexpr int kSettleStepMs = 3000;
constexpr int kSettleLimitMs = 45000;
// One round of the class's activity (a stroke and a chat message each way) starts this often.
constexpr int kRoundMs = 10000;

double mb(qint64 kb) { return double(kb) / 1024.0; }

void idle(int ms)
{
    qortest::waitUntil([] { return false; }, ms);
}

void print(const QString &what, const QList<ProcessMemory> &processes)
{
    std::printf("%s\n", qPrintable(what));
    for (const ProcessMemory &p : processes)
        std::printf("  %-34s pid %-8lld RSS %8.1f MB  PSS %8.1f MB\n", qPrintable(p.name), p.pid, mb(p.rssKb),
                    mb(p.pssKb));
    const Totals totals = footprint::totalsOf(processes);
    std::printf("  %-34s %-12s RSS %8.1f MB  PSS %8.1f MB  (%d processes)\n", "total", "", mb(totals.rssKb),
                mb(totals.pssKb), totals.processes);
    std::fflush(stdout);
}

qint64 pidOf(Client &client)
{
    return qortest::readFile(client.path(QStringLiteral("pid"))).trimmed().toLongLong();
}

QList<ProcessMemory> memoryOf(Client &client)
{
    return footprint::processTreeMemory(pidOf(client), client.appDir());
}

double ratio(qint64 figure, qint64 baseline) { return baseline > 0 ? double(figure) / double(baseline) : 0.0; }

// One moment's reading: the teacher's client, the two baselines and the student's client.
struct Reading
{
    QList<ProcessMemory> client;
    QList<ProcessMemory> web;
    QList<ProcessMemory> bare;
    QList<ProcessMemory> student;
};

// The reading once the resident sizes of the client and of the QtWebEngine baseline have both
// settled (or the limit passed).
Reading settled(const std::function<Reading()> &read)
{
    const auto steady = [](const QList<ProcessMemory> &before, const QList<ProcessMemory> &after) {
        const qint64 a = footprint::totalsOf(before).rssKb;
        return qAbs(footprint::totalsOf(after).rssKb - a) * 100 <= a;
    };
    QElapsedTimer clock;
    clock.start();
    idle(kSettleStepMs);
    Reading last = read();
    while (clock.elapsed() < kSettleLimitMs) {
        idle(kSettleStepMs);
        const Reading now = read();
        const bool done = steady(last.client, now.client) && steady(last.web, now.web);
        last = now;
        if (done)
            break;
    }
    return last;
}

Reading report(const QString &when, const Reading &reading)
{
    print("client " + when, reading.client);
    print("bare QtWebEngine program on the same start page, " + when, reading.web);
    print("bare Qt widgets window, " + when, reading.bare);
    return reading;
}

// A baseline program on this display, kept running beside the client so that both are read at
// the same moments: proportional sizes depend on what else maps the same pages at that moment.
class Baseline
{
public:
    ~Baseline()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    // Starts it and waits until it printed `ready`; false (and a line on stderr) when it did not.
    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
               const QByteArray &ready)
    {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, arguments);
        QByteArray said;
        if (qortest::waitUntil([&] {
                said += process_.readAll();
                return said.contains(ready) || process_.state() == QProcess::NotRunning;
            }, kWait) && said.contains(ready))
            return true;
        std::fprintf(stderr, "bench_footprint: %s did not print \"%s\": %s\n", qPrintable(program), ready.constData(),
                     said.constData());
        return false;
    }
    QList<ProcessMemory> read() const { return footprint::processTreeMemory(process_.processId()); }

private:
    QProcess process_;
};

class FootprintRun : public classscript::ClassScript
{
public:
    explicit FootprintRun(double minutes) : minutes_(minutes) { artefactPrefix = QStringLiteral("bench-footprint"); }
    void TestBody() override {}
    ~FootprintRun() override { TearDown(); }

    int measure()
    {
        for (const QString &program : kRunSetCompanions)
            teacher.addCompanion(program);
        SetUp();
        if (stack.state() != QProcess::Running)
            return 1;
        if (!step("sign-in", [&] { return signIn(kClass); }))
            return 1;
        const QString startUrl = classscript::browserAt(teacher, QStringLiteral("/start/")).url;
        if (startUrl.isEmpty()) {
            std::fprintf(stderr, "bench_footprint: the teacher shows no start page\n");
            return 1;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-zygote");
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const char *folder : {"data", "config", "cache"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                       root.filePath(QStringLiteral("baseline/") + folder));
        env.insert("HOME", root.filePath("baseline"));
        Baseline bare;
        Baseline web;
        if (!bare.start(QStringLiteral(QOR_TEST_BIN_DIR "/bench_startup"), {"--bare"}, env, "painted") ||
            !web.start(QStringLiteral(QOR_TEST_BIN_DIR "/bench_startup_webview"), {startUrl}, env, "loaded"))
            return 1;
        const auto readAll = [&] {
            return Reading{memoryOf(teacher), web.read(), bare.read(), memoryOf(student)};
        };
        const Reading startPage = report("at the start page", settled(readAll));

        if (!step("teacher-enters-and-starts", [&] { return enterAndStart(kClass); }) ||
            !step("student-joins", [&] { return enter(student, kClass); }) ||
            !step("seats-show-each-other", [&]() -> QString {
                if (!qortest::waitUntil([&] { return classscript::showsUser(teacher.seats(), kStudent); }, kWait))
                    return "the teacher's seats do not show the student";
                if (!qortest::waitUntil([&] { return classscript::showsUser(student.seats(), kTeacher); }, kWait))
                    return "the student's seats do not show the teacher";
                return {};
            }) ||
            !step("first-stroke-and-chat", [&] { return firstRound(); }))
            return 1;
        const Reading inClass = report("in the small class", settled(readAll));

        // The class goes on: a stroke and a chat message each way every round, a reading a minute.
        QElapsedTimer clock;
        clock.start();
        const qint64 length = qint64(minutes_ * 60000);
        int rounds = 1;
        qint64 nextReading = 60000;
        while (clock.elapsed() < length) {
            const qint64 started = clock.elapsed();
            if (const QString why = round(rounds); !why.isEmpty()) {
                std::fprintf(stderr, "bench_footprint: round %d: %s\n", rounds, qPrintable(why));
                return 1;
            }
            ++rounds;
            if (clock.elapsed() >= nextReading) {
                const Totals now = footprint::totalsOf(memoryOf(teacher));
                const Totals base = footprint::totalsOf(web.read());
                std::printf("  after %4.1f min: client RSS %8.1f MB  PSS %8.1f MB (%d processes); bare QtWebEngine "
                            "program RSS %8.1f MB  PSS %8.1f MB\n",
                            clock.elapsed() / 60000.0, mb(now.rssKb), mb(now.pssKb), now.processes, mb(base.rssKb),
                            mb(base.pssKb));
                std::fflush(stdout);
                nextReading += 60000;
            }
            idle(int(qBound<qint64>(0, started + kRoundMs - clock.elapsed(), length - clock.elapsed())));
        }
        const Reading after = report(QStringLiteral("after %1 min of the class (%2 rounds of a stroke and a chat "
                                                    "message each way)")
                                         .arg(minutes_, 0, 'f', 1)
                                         .arg(rounds),
                                     readAll());

        std::printf("\nsummary, PSS (RSS) of each program and every process it started, read at the same moments:\n");
        for (const auto &[what, reading] : {std::pair<const char *, const Reading *>{"at the start page", &startPage},
                                            {"in the small class", &inClass},
                                            {"after the class's minutes", &after}}) {
            const Totals client = footprint::totalsOf(reading->client);
            const Totals base = footprint::totalsOf(reading->web);
            const Totals widgets = footprint::totalsOf(reading->bare);
            const Totals other = footprint::totalsOf(reading->student);
            std::printf("  %s: client %.1f MB (%.1f MB, %d processes), bare QtWebEngine program %.1f MB (%.1f MB), "
                        "bare widgets window %.1f MB (%.1f MB), the student's client %.1f MB (%.1f MB)\n",
                        what, mb(client.pssKb), mb(client.rssKb), client.processes, mb(base.pssKb), mb(base.rssKb),
                        mb(widgets.pssKb), mb(widgets.rssKb), mb(other.pssKb), mb(other.rssKb));
            std::printf("  %s: ratio client / bare QtWebEngine program %.2f (%.2f)%s; client / bare widgets window "
                        "%.2f (%.2f)\n",
                        what, ratio(client.pssKb, base.pssKb), ratio(client.rssKb, base.rssKb),
                        reading == &inClass ? " (goal <= 1.3)" : "", ratio(client.pssKb, widgets.pssKb),
                        ratio(client.rssKb, widgets.rssKb));
        }
        // Other programs of the machine that start or end move every proportional size: the PSS
        // growth is that of the client's share beside the baseline read at the same moments.
        const Totals first = footprint::totalsOf(inClass.client);
        const Totals last = footprint::totalsOf(after.client);
        const double shareBefore = ratio(first.pssKb, footprint::totalsOf(inClass.web).pssKb);
        const double shareAfter = ratio(last.pssKb, footprint::totalsOf(after.web).pssKb);
        std::printf("growth of the client over %.1f min of the class: RSS %+.1f%%, PSS beside the bare QtWebEngine "
                    "program %+.1f%% (goal <= 5%%)\n",
                    minutes_, 100.0 * (ratio(last.rssKb, first.rssKb) - 1), 100.0 * (ratio(shareAfter, shareBefore) - 1));
        return 0;
    }

private:
    // The teacher takes the pen; his first stroke reaches the student's page, and a chat message
    // each way reaches the other's chat page.
    QString firstRound()
    {
        const QRect page = student.rectOf("whiteBoardPanel");
        if (!page.isValid())
            return "the student shows no whiteboard page";
        const int before = classscript::redPixels(student.screenshot(), page);
        if (!qortest::waitUntil([&] { return teacher.result("find penButton").toArray().first().toObject().value("enabled").toBool(); }, kWait))
            return "the teacher's pen stays disabled";
        if (!teacher.click("penButton"))
            return "no pen button";
        for (Client *client : {&teacher, &student}) {
            if (!client->waitLogged("chat:chatloginResponse: 1"))
                return client->role() + "'s chat did not sign in";
        }
        if (const QString why = round(0); !why.isEmpty())
            return why;
        if (!qortest::waitUntil([&] { return classscript::redPixels(student.screenshot(), page) > before + 200; }, kWait))
            return "the student's page shows no stroke";
        return {};
    }

    // One round: a stroke of the teacher's across his page, and a chat message each way.
    QString round(int number)
    {
        const QRect board = teacher.rectOf("whiteBoardPanel");
        if (!board.isValid())
            return "the teacher shows no whiteboard page";
        const QPoint c = board.center() + QPoint(0, (number % 7 - 3) * 30);
        QList<QPoint> stroke;
        for (int i = 0; i <= 12; ++i)
            stroke.append(c + QPoint(-300 + 50 * i, (i % 2) ? 40 : -40));
        if (!teacher.drag(stroke))
            return "no stroke";
        const QList<std::pair<Client *, Client *>> ways{{&teacher, &student}, {&student, &teacher}};
        for (const auto &[from, to] : ways) {
            const QString text = QStringLiteral("round %1 from the %2").arg(number).arg(from->role());
            if (!from->command("chat " + text).value("ok").toBool())
                return from->role() + "'s chat box did not send";
            if (!qortest::waitUntil([&] { return to->result("chatjs PAGE.texts()").toString().contains(text); }, kWait))
                return to->role() + "'s chat page does not show \"" + text + "\"";
        }
        return {};
    }

    const double minutes_;
};

} // namespace

int main(int argc, char **argv)
{
    // The baselines run on a display of this program's own, as the client runs on its.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QStringList arguments{QStringLiteral("--composite"), QStringLiteral("--"), QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        return QProcess::execute(QStringLiteral(QOR_SOURCE_DIR "/testing/xvfb/qor-xvfb"), arguments);
    }
    QCoreApplication app(argc, argv);
    const double minutes = argc > 1 ? QByteArray(argv[1]).toDouble() : 10.0;
    if (minutes <= 0) {
        std::fprintf(stderr, "usage: bench_footprint [minutes]\n");
        return 2;
    }
    FootprintRun run(minutes);
    return run.measure();
}
