// A teacher's test build of the client in a large class on the local stack, as the class scripts
// start it, with its students played by one node process (testing/crowd-peer/crowd.js), each a
// member of the real signalling server of his own. The teacher enters and starts the class; then,
// a phase after the other: a small class joins (the first students), the class fills up to all of
// them within the join window, the students chat, hands go up and down, the teacher rewards all
// and mutes the whole class's chat. Figures, each beside a baseline of the same run and the
// ratio: the teacher's event-loop stalls (the control channel's 5 ms probe) in each phase beside
// the idle class before anyone joined; messages the teacher sends and his CPU a join (his
// process's /proc/PID/stat) for the last joiners of the full class beside the first of the small
// one; his memory (RSS) after each phase beside the started class; the time from a student's hand
// to the teacher's member list in the full class beside the small one and beside the bare
// signalling relay of one student's message to another. Where a join's wait for the teacher's
// answer goes: the part up to the server's taking of that answer and the part after it, the
// crowd's own event-loop delay, and the processor a join takes of the server and of the crowd.
//
//   bench_largeclass [--students N] [--small N] [--join-seconds S] [--chat-seconds S]
//                    [--chat-rate R] [--chat-members N] [--hands N]
#include "ClassScriptFixture.h"
#include "common/ProcessCpu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const QString kClass = QStringLiteral("5003"); // the large class of the demo data
const QString kTeacher = QStringLiteral("1001");

struct Options
{
    int students = 2000;
    int small = 50;
    double joinSeconds = 60;
    double chatSeconds = 20;
    int chatRate = 50;
    int chatMembers = 200;
    int hands = 200;
};

// CLOCK_MONOTONIC, as the crowd's and the teacher's times are (libstdc++'s steady clock).
double monotonicNs()
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The process's resident memory in MB.
double rssMb(qint64 pid)
{
    for (const QByteArray &line : qortest::readFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The node programs the stack started (the signalling server among them).
QList<qint64> nodeChildren(qint64 parent)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = qortest::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent && stat.contains("(node)"))
            found.append(pid);
    }
    return found;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// One row of the table: the figure, its baseline, their ratio and the goal.
void row(const char *name, double figure, const char *baselineName, double baseline, const char *goal)
{
    std::printf("%-44s %10.2f   %-34s %10.2f %8.2f   %s\n", name, figure, baselineName, baseline,
                baseline > 0 ? figure / baseline : 0.0, goal);
}

class LargeClassRun : public classscript::ClassScript
{
public:
    explicit LargeClassRun(const Options &options) : options_(options)
    {
        artefactPrefix = QStringLiteral("bench-largeclass");
        clients = {&teacher};
        stackArguments << QStringLiteral("--data") << root.filePath(QStringLiteral("data.json"));
    }
    void TestBody() override {}
    ~LargeClassRun() override
    {
        if (crowd_.state() != QProcess::NotRunning) {
            crowd_.write("{\"cmd\":\"quit\"}\n");
            if (!crowd_.waitForFinished(10000)) {
                crowd_.kill();
                crowd_.waitForFinished(5000);
            }
        }
        TearDown();
    }

    // The demo data with the large class's students: `students` more users with tokens of
    // their own; the crowd's list of them beside it.
    bool writeData()
    {
        QJsonObject data = QJsonDocument::fromJson(qortest::readFile(QOR_SOURCE_DIR "/testing/local-stack/demo-data.json")).object();
        QJsonArray users = data.value("users").toArray();
        QJsonArray classStudents;
        QJsonArray crowd;
        for (int i = 0; i < options_.students; ++i) {
            const QString id = QString::number(100000 + i);
            const QString name = QStringLiteral("Student %1").arg(i);
            const QString token = QStringLiteral("crowd-token-%1").arg(i);
            users.append(QJsonObject{{"id", id}, {"name", name}, {"type", "student"}, {"token", token},
                                     {"mobile", QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))},
                                     {"institutions", QJsonArray{"0"}}});
            classStudents.append(QJsonObject{{"id", id}, {"name", name}});
            crowd.append(QJsonObject{{"id", id}, {"name", name}, {"token", token}});
        }
        data.insert("users", users);
        QJsonArray classes = data.value("classes").toArray();
        for (int i = 0; i < classes.size(); ++i) {
            QJsonObject entry = classes.at(i).toObject();
            if (entry.value("id").toString() == kClass) {
                entry.insert("students", classStudents);
                classes.replace(i, entry);
            }
        }
        data.insert("classes", classes);
        return qortest::writeFile(root.filePath("data.json"), QJsonDocument(data).toJson(QJsonDocument::Compact)) &&
               qortest::writeFile(root.filePath("crowd.json"), QJsonDocument(crowd).toJson(QJsonDocument::Compact));
    }

    // One command of the crowd and its answer; an empty object when it did not answer in time.
    QJsonObject crowd(const QJsonObject &command, int timeoutMs = 300000)
    {
        crowd_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        QJsonObject answer;
        qortest::waitUntil([&] {
            while (crowd_.canReadLine()) {
                const QJsonObject line = QJsonDocument::fromJson(crowd_.readLine()).object();
                if (line.value("cmd").toString() == command.value("cmd").toString())
                    answer = line;
            }
            return !answer.isEmpty() || crowd_.state() == QProcess::NotRunning;
        }, timeoutMs);
        if (answer.isEmpty())
            std::fprintf(stderr, "bench_largeclass: the crowd did not answer %s: %s\n",
                         QJsonDocument(command).toJson(QJsonDocument::Compact).constData(),
                         crowd_.readAllStandardError().constData());
        return answer;
    }

    // The teacher's stalls since the last reading: {"ticks","p50","p99","max"}.
    QJsonObject stalls() { return teacher.result("stalls").toObject(); }

    // The event loop measured while nothing happens but the class itself.
    void idle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        qortest::waitUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
    }

    // The raised (or lowered) hands' times from the crowd's sending to the teacher's list, in
    // ms; fewer than sent when some did not arrive.
    std::vector<double> handLatencies(int count, bool up, int gapMs)
    {
        const QJsonObject sent = crowd({{"cmd", "hands"}, {"count", count}, {"up", up}, {"gapMs", gapMs}})
                                     .value("sentNs").toObject();
        QJsonObject seen;
        qortest::waitUntil([&] {
            const QJsonObject more = teacher.result("handsseen").toObject().value(up ? "up" : "down").toObject();
            for (auto it = more.begin(); it != more.end(); ++it)
                seen.insert(it.key(), it.value());
            return seen.size() >= sent.size();
        }, 30000);
        std::vector<double> ms;
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            if (seen.contains(it.key()))
                ms.push_back((seen.value(it.key()).toDouble() - it.value().toDouble()) / 1e6);
        }
        return ms;
    }

    // One phase's stalls and memory, printed as they come.
    struct Phase
    {
        QString name;
        QJsonObject stalls;
        double rss = 0;
    };
    Phase endPhase(const QString &name)
    {
        Phase phase{name, stalls(), rssMb(teacher.pid())};
        std::printf("phase %-22s stalls p50 %.2f p99 %.2f max %.2f ms (%d ticks), RSS %.1f MB\n", qPrintable(name),
                    phase.stalls.value("p50").toDouble(), phase.stalls.value("p99").toDouble(),
                    phase.stalls.value("max").toDouble(), phase.stalls.value("ticks").toInt(), phase.rss);
        std::fflush(stdout);
        phases_.push_back(phase);
        return phase;
    }

    // A join segment's cost a join: messages the teacher sent and his CPU.
    struct JoinCost
    {
        double messages = 0;
        double cpu = 0;
        double serverCpu = 0; // the signalling server's, and the crowd's
        double crowdCpu = 0;
        QJsonObject apis;
        QJsonObject answer;
    };
    JoinCost joinSegment(int from, int to)
    {
        const double seconds = options_.joinSeconds * double(to - from) / double(options_.students);
        crowd({{"cmd", "count"}});
        const double cpuBefore = qorbench::processCpuMs(teacher.pid());
        // Whose processor the joins take: the teacher's, the signalling server's, the crowd's.
        const QList<qint64> servers = nodeChildren(stack.processId());
        const auto serversMs = [&] {
            double total = 0;
            for (qint64 pid : servers)
                total += qorbench::processCpuMs(pid);
            return total;
        };
        const double serverBefore = serversMs();
        const double crowdBefore = qorbench::processCpuMs(crowd_.processId());
        QElapsedTimer wall;
        wall.start();
        JoinCost cost;
        cost.answer = crowd({{"cmd", "join"}, {"from", from}, {"to", to}, {"seconds", seconds}, {"chat", options_.chatMembers}});
        const double wallMs = std::max<qint64>(1, wall.elapsed());
        const double serverMs = serversMs() - serverBefore;
        const double crowdMs = qorbench::processCpuMs(crowd_.processId()) - crowdBefore;
        std::printf("join %d..%d: processor shares over %.1f s: teacher %.0f %%, signalling server %.0f %%, crowd %.0f %%\n",
                    from, to, wallMs / 1000, (qorbench::processCpuMs(teacher.pid()) - cpuBefore) * 100 / wallMs,
                    serverMs * 100 / wallMs, crowdMs * 100 / wallMs);
        // What the teacher answers to the last joiners arrives after their entries.
        const QJsonObject counted = crowd({{"cmd", "count"}});
        const int joins = std::max(1, to - from);
        cost.messages = counted.value("messages").toDouble() / joins;
        cost.cpu = (qorbench::processCpuMs(teacher.pid()) - cpuBefore) / joins;
        cost.serverCpu = serverMs / joins;
        cost.crowdCpu = crowdMs / joins;
        cost.apis = counted.value("apis").toObject();
        std::printf("join %d..%d in %.1f s: %s; the teacher sent %s\n", from, to, seconds,
                    QJsonDocument(cost.answer).toJson(QJsonDocument::Compact).constData(),
                    QJsonDocument(cost.apis).toJson(QJsonDocument::Compact).constData());
        return cost;
    }

    bool run()
    {
        if (!writeData()) {
            std::fprintf(stderr, "bench_largeclass: cannot write the class's data\n");
            return false;
        }
        SetUp();
        if (stack.state() != QProcess::Running)
            return false;
        if (!step("sign-in", [&] { return signIn(kClass); }) ||
            !step("teacher-enters-and-starts", [&] { return enterAndStart(kClass); }))
            return false;
        const qint64 pid = teacher.pid();
        // Hands are timed from here on.
        teacher.result("handsseen");

        QProcessEnvironment nodeEnv = QProcessEnvironment::systemEnvironment();
        nodeEnv.insert("NODE_PATH", QStringLiteral(QOR_SIGNALLING_MODULES));
        crowd_.setProcessEnvironment(nodeEnv);
        crowd_.start("node", {QStringLiteral(QOR_CROWD_SCRIPT), env.value("QOR_LOCAL_STACK_SIGNALLING"), kClass, kTeacher,
                              root.filePath("crowd.json")});
        if (!crowd_.waitForStarted()) {
            std::fprintf(stderr, "bench_largeclass: the crowd did not start\n");
            return false;
        }

        // The started class before anyone joined: the stalls' and the memory's baseline.
        stalls();
        idle(5000);
        const Phase started = endPhase("started-idle");

        const JoinCost first = joinSegment(0, options_.small);
        const Phase smallJoin = endPhase("small-class-joins");
        const std::vector<double> smallUp = handLatencies(std::min(20, options_.small), true, 50);
        handLatencies(std::min(20, options_.small), false, 50);
        const QJsonArray relay = crowd({{"cmd", "relay"}, {"count", 20}}).value("ms").toArray();
        std::vector<double> relayMs;
        for (const QJsonValue &v : relay)
            relayMs.push_back(v.toDouble());
        endPhase("small-class-hands");

        const int lastFrom = std::max(options_.small, options_.students - options_.small);
        const JoinCost middle = joinSegment(options_.small, lastFrom);
        const JoinCost last = joinSegment(lastFrom, options_.students);
        // Entry to the last joinAck, the small class's hands left out.
        const double fillSeconds = (first.answer.value("ms").toDouble() + middle.answer.value("ms").toDouble() +
                                    last.answer.value("ms").toDouble()) / 1000.0;
        // Those in the class: a login the stack's business server did not confirm in time leaves
        // its student out, as it would a student's client until it logs in again.
        const int inClass = first.answer.value("joined").toInt() + middle.answer.value("joined").toInt() +
                            last.answer.value("joined").toInt();
        const Phase fullJoin = endPhase("class-fills");

        const QJsonObject chatted =
            crowd({{"cmd", "chat"}, {"rate", options_.chatRate}, {"seconds", options_.chatSeconds}});
        std::printf("chat: %s\n", QJsonDocument(chatted).toJson(QJsonDocument::Compact).constData());
        const Phase chat = endPhase("chat");

        const int hands = std::min(options_.hands, options_.students);
        const std::vector<double> up = handLatencies(hands, true, 20);
        const std::vector<double> down = handLatencies(hands, false, 20);
        const Phase handPhase = endPhase("hands");

        // The reward with the teacher's own clicks where his client offers a reward for all; a
        // large class's offers none, so there the teacher's client sends the award of every
        // student to the room, as it does once the business server took a reward.
        crowd({{"cmd", "mark"}});
        QElapsedTimer phaseClock;
        phaseClock.start();
        const double rewardAt = monotonicNs();
        double rewardMs = 0;
        bool clicked = false;
        if (teacher.centreOf("rewardAllButton").x() >= 0) {
            clicked = teacher.click("rewardAllButton") && teacher.click("rewardCount1");
        } else {
            QJsonArray awards;
            for (int i = 0; i < options_.students; ++i)
                awards.append(QJsonObject{{"targetid", QString::number(100000 + i)}, {"rcnt", 1}, {"allrcnt", 1},
                                          {"currentcnt", 1}, {"animation_id", "1"}});
            clicked = teacher.command("award " + QJsonDocument(QJsonObject{{"data", awards}}).toJson(QJsonDocument::Compact))
                          .value("ok").toBool();
            std::printf("reward: the teacher's client offers no reward for all here; it sends the award of all\n");
        }
        if (clicked) {
            const QJsonObject heard = crowd({{"cmd", "waitAward"}, {"count", inClass}, {"timeoutMs", 60000}});
            std::printf("reward: %d of %d students in the class heard it\n", heard.value("got").toInt(), inClass);
            if (heard.value("got").toInt() > 0)
                rewardMs = (heard.value("lastNs").toDouble() - rewardAt) / 1e6;
        }
        // The teacher's own handling of what came back (his award too) inside the window.
        idle(int(std::max<qint64>(0, 3000 - phaseClock.elapsed())));
        const Phase reward = endPhase("reward-all");

        crowd({{"cmd", "mark"}});
        phaseClock.start();
        const int chatters = std::min(options_.chatMembers, options_.students);
        const double muteAt = monotonicNs();
        double muteMs = 0;
        if (teacher.command("chatmuteall").value("ok").toBool()) {
            const QJsonObject heard = crowd({{"cmd", "waitMute"}, {"count", chatters}, {"timeoutMs", 60000}});
            std::printf("mute: %d of %d chat members heard it\n", heard.value("got").toInt(), chatters);
            if (heard.value("got").toInt() > 0)
                muteMs = (heard.value("lastNs").toDouble() - muteAt) / 1e6;
        } else {
            std::printf("mute: the teacher's client has no chat box to mute from\n");
        }
        idle(int(std::max<qint64>(0, 3000 - phaseClock.elapsed())));
        const Phase mute = endPhase("mute-all");

        const auto p = [](const Phase &phase, const char *key) { return phase.stalls.value(key).toDouble(); };
        std::printf("\n%d students (%d in the class; small class %d), joins over %.0f s (all in after %.1f s), chat %d lines/s for %.0f s "
                    "from %d chat members, %d hands; load: %s\n",
                    options_.students, inClass, options_.small, options_.joinSeconds, fillSeconds, options_.chatRate,
                    options_.chatSeconds, chatters, hands, qPrintable(loadAverage()));
        std::printf("%-44s %10s   %-34s %10s %8s   %s\n", "figure", "value", "baseline", "value", "ratio", "goal");
        for (const Phase *phase : {&smallJoin, &fullJoin, &chat, &handPhase, &reward, &mute}) {
            const QByteArray name = ("stall p99 ms, " + phase->name).toUtf8();
            row(name.constData(), p(*phase, "p99"), "p99 ms, started idle", p(started, "p99"), "p99 < 50 ms");
        }
        for (const Phase *phase : {&fullJoin, &chat, &handPhase, &reward, &mute}) {
            const QByteArray name = ("stall p50 / max ms, " + phase->name).toUtf8();
            std::printf("%-44s %5.2f / %7.1f\n", name.constData(), p(*phase, "p50"), p(*phase, "max"));
        }
        row("all in (entries to the last joinAck), s", fillSeconds, "entries paced over, s", options_.joinSeconds,
            "within 60 s");
        const auto ack = [](const JoinCost &cost, const char *key) {
            return cost.answer.value("ackMs").toObject().value(key).toDouble();
        };
        row("join to joinAck p50 ms, last joiners", ack(last, "p50"), "first joiners (small class)", ack(first, "p50"), "");
        row("join to joinAck p99 ms, last joiners", ack(last, "p99"), "first joiners (small class)", ack(first, "p99"), "");
        row("join to joinAck p99 ms, the filling", ack(middle, "p99"), "first joiners (small class)", ack(first, "p99"), "");
        // Where the wait is: up to the server's taking of the teacher's answer (the server reads
        // the join and the answer, the teacher answers), or after it (its relay to the student).
        const auto split = [](const JoinCost &cost, const char *part, const char *key) {
            return cost.answer.value(part).toObject().value(key).toDouble();
        };
        row("  of it up to the server's taking, p99", split(middle, "toServerAckMs", "p99"), "first joiners (small class)",
            split(first, "toServerAckMs", "p99"), "");
        row("  of it after the server's taking, p99", split(middle, "fromServerAckMs", "p99"), "first joiners (small class)",
            split(first, "fromServerAckMs", "p99"), "");
        row("crowd's event-loop delay p99 ms, filling", split(middle, "loopMs", "p99"), "first joiners (small class)",
            split(first, "loopMs", "p99"), "");
        std::printf("%-44s %10.1f\n", "crowd's event-loop delay max ms, filling", split(middle, "loopMs", "max"));
        row("messages sent a join, last joiners", last.messages, "first joiners (small class)", first.messages,
            "flat with the class");
        row("CPU ms a join, last joiners", last.cpu, "first joiners (small class)", first.cpu, "flat with the class");
        // A join is pushed to every member: the server's work a join grows with the class.
        row("server CPU ms a join, last joiners", last.serverCpu, "first joiners (small class)", first.serverCpu,
            "grows with the class");
        row("crowd CPU ms a join, last joiners", last.crowdCpu, "first joiners (small class)", first.crowdCpu, "");
        double most = 0;
        for (const Phase &phase : phases_)
            most = std::max(most, phase.rss);
        row("RSS MB, most after a phase", most, "started idle", started.rss, "growth < 100 MB");
        std::printf("%-44s %10.1f\n", "RSS growth MB", most - started.rss);
        row("hand to list p50 ms, full class", percentile(up, 0.5), "small class", percentile(smallUp, 0.5), "< 1000 ms");
        row("hand to list p99 ms, full class", percentile(up, 0.99), "small class", percentile(smallUp, 0.99), "< 1000 ms");
        row("hand to list max ms, full class", percentile(up, 1.0), "bare relay max", percentile(relayMs, 1.0), "< 1000 ms");
        row("hand to list p50 ms, full class", percentile(up, 0.5), "bare relay p50", percentile(relayMs, 0.5), "< 1000 ms");
        row("hand lowered p50 ms, full class", percentile(down, 0.5), "bare relay p50", percentile(relayMs, 0.5), "");
        std::printf("%-44s %10d of %d raised, %d lowered\n", "hands in the list", int(up.size()), hands, int(down.size()));
        row("reward to the last student ms", rewardMs, "bare relay p50", percentile(relayMs, 0.5), "");
        row("chat mute to the last member ms", muteMs, "bare relay p50", percentile(relayMs, 0.5), "");
        std::printf("teacher's RSS by phase, MB:");
        for (const Phase &phase : phases_)
            std::printf(" %s %.1f;", qPrintable(phase.name), phase.rss);
        std::printf("\n");
        return first.answer.value("acked").toInt() == options_.small && up.size() == size_t(hands) && pid > 0;
    }

private:
    static QString loadAverage()
    {
        return QString::fromUtf8(qortest::readFile("/proc/loadavg")).section(' ', 0, 2);
    }

    Options options_;
    QProcess crowd_;
    std::vector<Phase> phases_;
};

} // namespace

int main(int argc, char **argv)
{
    // The clients have displays of their own; this program shows nothing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString key = args.at(i);
        const double value = args.at(i + 1).toDouble();
        if (key == "--students")
            options.students = int(value);
        else if (key == "--small")
            options.small = int(value);
        else if (key == "--join-seconds")
            options.joinSeconds = value;
        else if (key == "--chat-seconds")
            options.chatSeconds = value;
        else if (key == "--chat-rate")
            options.chatRate = int(value);
        else if (key == "--chat-members")
            options.chatMembers = int(value);
        else if (key == "--hands")
            options.hands = int(value);
        else {
            std::fprintf(stderr, "bench_largeclass: unknown argument %s\n", qPrintable(key));
            return 2;
        }
    }
    if ((args.size() - 1) % 2 != 0 || options.small < 2 || options.students < options.small) {
        std::fprintf(stderr, "bench_largeclass: options come in pairs; at least 2 small-class students, no more than "
                             "the students\n");
        return 2;
    }
    LargeClassRun run(options);
    const bool measured = run.run();
    if (!measured)
        std::fprintf(stderr, "bench_largeclass: not measured (see above)\n");
    return measured ? 0 : 1;
}
