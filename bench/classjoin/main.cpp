// "Join" to the first remote picture: on the local stack as scripts/run starts it, the teacher's
// test build of the client enters the small class and starts it; then the student's clicks
// "Join" on its start page, and the figure is the time until one of its seats shows the
// teacher's camera (read back from the picture drawn into the seat's window). Beside it, the
// stack's own round trips for the same join made by bare clients in the same run: the business
// calls the student's client made for it, the signalling login and room entry (a bare npm
// socket.io client), the whiteboard room's entry and the relay's subscription to the teacher's
// first frame.
#include "ClassScriptFixture.h"
#include "common/BenchMain.h"
#include "common/NullRoomCallback.h"
#include "common/RatioReporter.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuInterface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const QString kClass = QStringLiteral("5002"); // the small class of the demo data
const QString kTeacher = QStringLiteral("1001");

// Steps of the join as the client logs them. The log reaches its files in batches, so a step's time
// is when its batch was seen: an upper bound.
const QStringList kSteps = {QStringLiteral("CefWebAdapter::InvokeMethod \"joinClassRoomWithCallback\""),
                            QStringLiteral("DefaultBusinessService::createRequest:"),
                            QStringLiteral("--API: joinClassRoom BSRC_OK"),
                            QStringLiteral("life-cycle:ClassRoomPage::setup"),
                            QStringLiteral("MainWindow::classRoomJoined"),
                            QStringLiteral("ClassRoomPage::showFullScreen"),
                            QStringLiteral("ClassBoard::joinClassRoom:"),
                            QStringLiteral("ClassRoomPage::classBoardReady"),
                            QStringLiteral("MainWindow::onClassRoomReady"),
                            QStringLiteral("ClassBoard::enteredStreamRoom:"),
                            QStringLiteral("VirovovuRoom::EnterRoom"),
                            QStringLiteral("VirovovuRoom::onEnterSuccess"),
                            QStringLiteral("channellog:control loginResponse")};

// What one run measured, in milliseconds; 0 where it failed.
struct Figures
{
    double join = 0;
    double business = 0;
    double signalling = 0;
    double whiteboard = 0;
    double relay = 0;
    double bare() const { return business + signalling + whiteboard + relay; }
};

// The unique log lines holding the text (the client's output repeats its log files' lines).
QSet<QString> linesWith(const QString &log, const QString &text)
{
    const QString mark = QStringLiteral("[KVAPP]");
    QSet<QString> lines;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (line.contains(text))
            lines.insert((line.startsWith(mark) ? line.mid(mark.size()) : line).trimmed());
    }
    return lines;
}

// The business addresses the client asked for, beacons ("/report", "/record") left out: they do
// not hold the join up.
QStringList businessCalls(const QSet<QString> &lines)
{
    static const QRegularExpression request(QStringLiteral("createRequest:(http\\S+)"));
    QStringList urls;
    for (const QString &line : lines) {
        const QString url = request.match(line).captured(1);
        if (!url.isEmpty() && !url.endsWith(QLatin1String("/report")) && !url.endsWith(QLatin1String("/record")))
            urls.append(url);
    }
    return urls;
}

// One bare GET after another, each to its answer; the sum of their times.
double bareBusinessCalls(const QStringList &urls)
{
    QNetworkAccessManager network;
    double total = 0;
    for (const QString &url : urls) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        if (!qortest::waitUntil([&] { return reply->isFinished(); }, classscript::kWait))
            return 0;
        total += clock.nsecsElapsed() / 1e6;
        reply->deleteLater();
    }
    return total;
}

// A bare npm socket.io client's login and room entry as another student of the class.
double bareSignallingEnter(const QString &url)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QOR_SIGNALLING_MODULES));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {QStringLiteral(QOR_ENTER_SCRIPT), url, QStringLiteral("2002"),
                                        QStringLiteral("Bearer demo-student-two-token"), kClass});
    if (!node.waitForFinished(classscript::kWait)) {
        node.kill();
        node.waitForFinished();
    }
    const QString said = QString::fromUtf8(node.readAllStandardOutput() + node.readAllStandardError());
    const QRegularExpressionMatch ms = QRegularExpression(QStringLiteral("enter_ms ([0-9.]+)")).match(said);
    if (!ms.hasMatch())
        std::fprintf(stderr, "bench_classjoin: the bare signalling member did not enter: %s\n", qPrintable(said));
    return ms.captured(1).toDouble();
}

// The whiteboard library's room entered on its own, as another student of the class.
double bareWhiteboardEnter(quint16 port)
{
    DllInit(L"127.0.0.1", port, L"bench");
    qorbench::NullRoomCallback operate;
    auto *room = new RoomImpl;
    room->init(Virovovu::RoleStudent, nullptr, &operate, false, false, true);
    QElapsedTimer clock;
    clock.start();
    room->enter(2002, kClass, Virovovu::roomType(2), QStringLiteral("2002"));
    const bool entered = qortest::waitUntil([&] { return room->isEntered(); }, classscript::kWait);
    const double ms = clock.nsecsElapsed() / 1e6;
    room->uninit();
    room->Release();
    return entered ? ms : 0;
}

// A bare relay client: connects, subscribes to the stream and reads until its first frame.
double bareRelaySubscribe(const QString &relay, const QString &streamKey)
{
    const QStringList hostPort = relay.split(QLatin1Char(':'));
    if (hostPort.size() != 2)
        return 0;
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(hostPort.at(0), quint16(hostPort.at(1).toUInt()));
    if (!socket.waitForConnected(classscript::kWait))
        return 0;
    socket.write("SUB " + streamKey.toUtf8() + '\n');
    QByteArray read;
    const QByteArray header = "FRAME " + streamKey.toUtf8() + ' ';
    if (!qortest::waitUntil([&] {
            read += socket.readAll();
            return read.startsWith(header) || read.contains('\n' + header);
        }, classscript::kWait))
        return 0;
    return clock.nsecsElapsed() / 1e6;
}

// The class script's opening, as the end-to-end tests hold it, with the student's join timed.
class JoinRun : public classscript::ClassScript
{
public:
    JoinRun() { artefactPrefix = QStringLiteral("bench-classjoin"); }
    void TestBody() override {}

    Figures measure()
    {
        Figures figures;
        SetUp();
        if (stack.state() != QProcess::Running)
            return figures;
        if (!step("sign-in", [&] { return signIn(kClass); }) ||
            !step("teacher-enters-and-starts", [&] { return enterAndStart(kClass); }) ||
            !step("teacher-publishes", [&]() -> QString {
                return qortest::waitUntil([&] { return classscript::showsUser(teacher.seats(), kTeacher); }, classscript::kWait)
                           ? QString()
                           : QStringLiteral("the teacher's own seat shows no camera");
            }))
            return figures;
        const QSet<QString> before = linesWith(student.log(), QStringLiteral("createRequest:"));
        if (!step("student-joins-and-sees-the-teacher", [&]() -> QString {
            // The pointer rests on the button; the press itself is the page's click, made through
            // the control channel: an xdotool run takes 50-120 ms to start before it presses.
            const QPoint button = classscript::joinButton(student, kClass);
            if (!student.xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())}))
                return "no pointer";
            // When the join's steps showed in the student's log, for the breakdown printed below.
            classscript::Since since(student);
            QMap<int, double> seen;
            QElapsedTimer clock;
            clock.start();
            if (!student.command("js document.getElementById('join-" + kClass + "').click()").value("ok").toBool())
                return "no click";
            std::printf("  %7.1f ms  the click made\n", clock.nsecsElapsed() / 1e6);
            if (!qortest::waitUntil([&] {
                    for (int i = 0; i < kSteps.size(); ++i) {
                        if (!seen.contains(i) && since.logged(kSteps.at(i)))
                            seen.insert(i, clock.nsecsElapsed() / 1e6);
                    }
                    return classscript::showsUser(student.seats(), kTeacher);
                }, classscript::kWait))
                return "the student's seats do not show the teacher";
            figures.join = clock.nsecsElapsed() / 1e6;
            for (auto it = seen.cbegin(); it != seen.cend(); ++it)
                std::printf("  %7.1f ms  %s\n", it.value(), qPrintable(kSteps.at(it.key())));
            return {};
        }))
            return figures;

        // The same join's round trips by bare clients, while the class goes on.
        const QString log = student.log();
        const QStringList calls = businessCalls(linesWith(log, QStringLiteral("createRequest:")) - before);
        figures.business = bareBusinessCalls(calls);
        figures.signalling = bareSignallingEnter(env.value(QStringLiteral("QOR_LOCAL_STACK_SIGNALLING")));
        QRegularExpressionMatchIterator ports =
            QRegularExpression(QStringLiteral("\"virovovuport\": \"([1-9][0-9]*)\"")).globalMatch(log);
        quint16 whiteboardPort = 0;
        while (ports.hasNext())
            whiteboardPort = quint16(ports.next().captured(1).toUInt());
        figures.whiteboard = whiteboardPort ? bareWhiteboardEnter(whiteboardPort) : 0;
        figures.relay = bareRelaySubscribe(env.value(QStringLiteral("QOR_MEDIA_RELAY")),
                                           QStringLiteral("demo_%1_%2_3").arg(kClass, kTeacher));
        std::printf("join's business calls (%d): %s\n", int(calls.size()), qPrintable(calls.join(QLatin1Char(' '))));
        std::printf("bare round trips, ms: business %.1f, signalling enter %.1f, whiteboard enter %.1f, relay subscribe to "
                    "the first frame %.1f\n",
                    figures.business, figures.signalling, figures.whiteboard, figures.relay);
        if (figures.business <= 0 || figures.signalling <= 0 || figures.whiteboard <= 0 || figures.relay <= 0)
            figures.business = 0; // a part failed: no baseline
        return figures;
    }

    ~JoinRun() override { TearDown(); }
};

const Figures &figures()
{
    static const Figures measured = [] {
        JoinRun run;
        return run.measure();
    }();
    return measured;
}

void report(benchmark::State &state, double Figures::*value)
{
    const double ms = figures().*value;
    for (auto _ : state) {
        if (ms <= 0) {
            state.SkipWithError("not measured");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void joinToFirstRemoteFrame(benchmark::State &state) { report(state, &Figures::join); }
void bareRoundTripsOfTheJoin(benchmark::State &state)
{
    const Figures &measured = figures();
    for (auto _ : state) {
        if (measured.business <= 0) {
            state.SkipWithError("not measured");
            break;
        }
        state.SetIterationTime(measured.bare() / 1000.0);
    }
}

} // namespace

BENCHMARK(joinToFirstRemoteFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bareRoundTripsOfTheJoin)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    return qorbench::runWithRatios({{"joinToFirstRemoteFrame/iterations:1/manual_time",
                                     "bareRoundTripsOfTheJoin/iterations:1/manual_time", "",
                                     "\"Join\" to the teacher's picture in a seat; goal < 1.5 s"}});
}
