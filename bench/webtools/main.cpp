// The web-page tools' costs under a real display: the roll-call page asks "getClassInfo" of a
// class with 1,000 online students while it waits (the page's own timing), beside the native
// call alone and as a fraction of a 16 ms frame; and a dice number received by the dice
// manager until the dice page's random(value) runs, beside a bare script run into the same page;
// and a teacher's click on the die until the student's page (another process on the loopback
// signalling server) runs random(value), beside the classroom message round trip of bench_imchannel.
#include "../common/BrowserBench.h"
#include "BusinessServer.h"
#include "ClientContext.h"
#include "SignallingServer.h"
#include "classroom-peer/PeerProcess.h"
#include "adapter/business/DefaultBusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/randomrollcall/RandomRollCallImSession.h"
#include "view/randomrollcall/RandomRollCallView.h"
#include "pages/PageServer.h"
#include "view/diceview/DiceDialogManager.h"
#include "LocalPosts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Also printed in the getClassInfo row of the results, so the figure and its label change
// together.
const int kStudents = 1000;

// The class's settings without a business server.
class LocalService : public DefaultBusinessService
{
public:
    // Answers every lookup with the same one-entry map, whatever the arguments. The address is on
    // the loopback interface, so nothing looked up here points outside the machine.
    QHash<QString, QString> getUserConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                const QString &) override
    {
        return {{QStringLiteral("businessServerUrl"), QStringLiteral("http://127.0.0.1:9/")}};
    }
    // Hands the setting back twice, as JSON text through rawText and as the returned map. Both
    // hold classKey "1" and must be changed together.
    QHash<QString, QString> getClassConfigParams(const QString &, const QString &, const QString &, const QString &,
                                                 const QString &, const QString &, const QString &, const QString &,
                                                 QString &rawText) override
    {
        rawText = QStringLiteral("{\"classKey\":\"1\"}");
        return {{QStringLiteral("classKey"), QStringLiteral("1")}};
    }
};

using qorbench::waitFor;

// The wall clock in milliseconds with microseconds, as the page's timeOrigin + now() counts.
double nowMs()
{
    // Reads the system clock rather than a steady one because the result is subtracted from
    // timestamps taken in the page, which count from the epoch. Dividing by 1000.0 keeps the
    // fraction: 1500 microseconds become 1.5 ms.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
               .count() / 1000.0;
}

// Takes its list by value, so sorting leaves the caller's samples in the order they were taken. An
// empty list gives 0, which the callers treat as no measurement. With an even count it picks the
// upper of the two middle values: for 200 samples that is index 100 after sorting.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Polls the script in the page until its result reads as non-empty text, so a script may name a
// variable that the page fills in later. If the wait runs out, the text is still empty; numbers()
// then yields no values and median() yields 0.
QString pageText(CefWebView *view, const QString &script)
{
    QString text;
    waitFor([&] {
        text = view->eval(script).toString();
        return !text.isEmpty();
    });
    return text;
}

std::vector<double> numbers(const QString &json)
{
    // Text that is not a JSON array gives an empty list, and an element that is not a number
    // counts as 0.
    std::vector<double> values;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
        values.push_back(v.toDouble());
    return values;
}

// A teacher's and a student's process on the loopback signalling and business servers: the
// teacher clicks the resting die (its page notes the wall clock) until the student's page runs
// random(value) (noted the same way); the median over the rolls, 0 on failure.
double clickToStudent(int rolls)
{
    QString why;
    if (!qortest::SignallingServer::available(&why)) {
        std::fprintf(stderr, "bench_webtools: %s\n", qPrintable(why));
        return 0;
    }
    // The servers and the folder are declared before the two peers, so on every return the peers
    // are destroyed first, while what they were started with still exists.
    qortest::SignallingServer signalling;
    qortest::BusinessServer business;
    QTemporaryDir folder;
    if (!signalling.start() || !business.start()) {
        std::fprintf(stderr, "bench_webtools: the loopback servers did not start\n");
        return 0;
    }
    qortest::PeerProcess teacher, student;
    // Succeeds only if all three steps do, in this order: the process starts, it reports its
    // stream login within 30 seconds, and its "tools" command answers with empty text. Any text in
    // that last answer counts as failure. Each peer gets its own folder, named after its id.
    const auto start = [&](qortest::PeerProcess &peer, const QString &role, const QString &id) {
        return peer.start({"--role", role, "--id", id, "--token", "tok-" + id, "--category", "1vsN", "--signalling",
                           signalling.address(), "--business", business.url(QString()), "--folder", folder.filePath(id)}) &&
               peer.waitFor(QStringLiteral("event stream-login"), 30000) && peer.command(QStringLiteral("tools")).isEmpty();
    };
    // Asks a peer for the state of its die as a JSON object. An answer that does not parse gives
    // an empty object, so a "contains" test on it is false and a "running" test reads as not
    // running.
    const auto die = [](qortest::PeerProcess &peer) {
        return QJsonDocument::fromJson(peer.command(QStringLiteral("dice")).toUtf8()).object();
    };
    // The students' process starts only after the teacher's has logged in, and the teacher's
    // "dice-click" comes once both are there. The last condition waits until both clients report a
    // "landed" value, which shows that the die exists on each side.
    if (!start(teacher, QStringLiteral("teacher"), QStringLiteral("t1")) ||
        !start(student, QStringLiteral("student"), QStringLiteral("s1")) || !teacher.command(QStringLiteral("dice-click")).isEmpty() ||
        !waitFor([&] { return die(student).contains(QStringLiteral("landed")) && die(teacher).contains(QStringLiteral("landed")); })) {
        std::fprintf(stderr, "bench_webtools: the two clients' dice did not open\n");
        return 0;
    }
    // Wraps the page's own random so that each call first stores its time and then runs as before.
    // The stamp is taken ahead of the original call, so the work of the roll itself is not
    // counted. This must be in place before the first measured click, or hits and clicks would no
    // longer match by index.
    student.command(QStringLiteral("tool-page dice window.__hits = []; var __random = window.random; window.random = "
                                   "function (v) { window.__hits.push(performance.timeOrigin + performance.now()); __random(v); }; 1"));
    // Reads the clock before the click, so the time the click handler takes is part of the delay.
    // The time is returned as text and parsed back into a number below.
    const QString clickScript = QStringLiteral(
        "tool-page dice (function () { var t = performance.timeOrigin + performance.now();"
        " document.getElementById('cube').click(); return String(t); })()");
    std::vector<double> clicks;
    for (int i = 0; i < rolls; ++i) {
        // A die still rolling takes no click: each roll starts from rest on both clients.
        if (!waitFor([&] {
                return !die(teacher).value(QStringLiteral("running")).toBool() &&
                       !die(student).value(QStringLiteral("running")).toBool();
            })) {
            std::fprintf(stderr, "bench_webtools: the die did not come to rest\n");
            return 0;
        }
        clicks.push_back(teacher.command(clickScript).toDouble());
        // Roll i has arrived when the list holds more than i entries: the first roll, i = 0, needs
        // a length of 1. Waiting here before the next click keeps entry i of the hits paired with
        // entry i of the clicks.
        if (!waitFor([&] { return student.command(QStringLiteral("tool-page dice String(window.__hits.length)")).toInt() > i; },
                     20000)) {
            std::fprintf(stderr, "bench_webtools: roll %d did not reach the student\n", i + 1);
            return 0;
        }
    }
    // The student's page may answer late on a loaded machine: its list is read until it holds every roll.
    std::vector<double> hits;
    waitFor([&] {
        hits = numbers(student.command(QStringLiteral("tool-page dice JSON.stringify(window.__hits)")));
        return hits.size() >= clicks.size();
    });
    std::vector<double> delays;
    // Both stamps are wall-clock times from processes on the same machine, so they can be
    // subtracted directly. A click at 1000.0 and a hit at 1012.5 give 12.5 ms. Should the lists
    // differ in length, only the pairs present in both are used.
    for (size_t i = 0; i < clicks.size() && i < hits.size(); ++i)
        delays.push_back(hits[i] - clicks[i]);
    const double delay = median(delays);
    // Zero is also the failure value of this function, so a median that is not positive is
    // reported here and makes main end with 1.
    if (delay <= 0)
        std::fprintf(stderr, "bench_webtools: no click delay measured (%zu clicks, %zu arrivals, median %.3f ms)\n",
                     clicks.size(), hits.size(), delay);
    return delay;
}

// The classroom message round trip of bench_imchannel in this run (its median in ms), 0 (and a
// line on stderr saying why) on failure. Its figures come as JSON in a file of their own: the
// console keeps the program's table and ratios.
double imchannelRoundTrip(bool quick)
{
    // Deleted with everything in it when the function returns, so the figures have to be read
    // before then.
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("imchannel.json"));
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--benchmark_filter=BM_PageCarrierRoundTrip"),
                          QStringLiteral("--benchmark_out=") + out, QStringLiteral("--benchmark_out_format=json"),
                          QStringLiteral("--benchmark_repetitions=1")};
    if (quick)
        arguments << QStringLiteral("--benchmark_min_time=0.01");
    bench.start(QStringLiteral(QOR_BENCH_IMCHANNEL), arguments);
    // A failed round trip ends the program with 1 and its message in the figures.
    if (!bench.waitForFinished(180000) || bench.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "bench_webtools: bench_imchannel did not run (%s)\n", qPrintable(bench.errorString()));
        return 0;
    }
    QFile file(out);
    QJsonParseError parsed{};
    // An unreadable file and unparsable text both end as a document that is not an object. Whether
    // the file is open then decides which of the two errors is printed.
    const QJsonDocument figures =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parsed) : QJsonDocument();
    if (!figures.isObject()) {
        std::fprintf(stderr, "bench_webtools: bench_imchannel wrote no JSON figures to %s (%s)\n", qPrintable(out),
                     qPrintable(file.isOpen() ? parsed.errorString() : file.errorString()));
        return 0;
    }
    // The first entry with a positive time is the answer, and an entry marked as failed that comes
    // before it ends the search.
    for (const QJsonValue &value : figures.object().value(QStringLiteral("benchmarks")).toArray()) {
        const QJsonObject run = value.toObject();
        if (run.value(QStringLiteral("error_occurred")).toBool()) {
            std::fprintf(stderr, "bench_webtools: bench_imchannel's round trip failed: %s\n",
                         qPrintable(run.value(QStringLiteral("error_message")).toString()));
            return 0;
        }
        const double time = run.value(QStringLiteral("real_time")).toDouble();
        const QString unit = run.value(QStringLiteral("time_unit")).toString();
        if (time > 0)
            return unit == QLatin1String("us") ? time / 1000 : unit == QLatin1String("ns") ? time / 1e6 : time;
    }
    std::fprintf(stderr, "bench_webtools: bench_imchannel's figures hold no round trip (exit code %d)\n",
                 bench.exitCode());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // "--quick" keeps the benchmark working with a few calls and rolls; it checks no figure.
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
    // The samples behind each median: getClassInfo calls, dice numbers sent within this process,
    // and clicks between the two peer processes.
    const int calls = quick ? 20 : 200;
    const int diceRolls = quick ? 4 : 40;
    const int clicks = quick ? 3 : 12;
    QTemporaryDir data;
    // The data, config and application directories are redirected into a temporary folder, and
    // app.ini is written there, before the application starts. Set any later, the variables could
    // miss whatever is read during startup.
    qputenv("XDG_DATA_HOME", data.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", data.filePath("config").toUtf8());
    qputenv("QOR_APP_DIR", data.filePath("app").toUtf8());
    QDir().mkpath(data.filePath("app"));
    QFile ini(data.filePath("app/app.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(qortest::withLocalPosts("{\"appId\":\"bench\"}")) < 0) {
        std::fprintf(stderr, "bench_webtools: %s not written: %s\n", qPrintable(ini.fileName()), qPrintable(ini.errorString()));
        return 1;
    }
    ini.close();
    const std::unique_ptr<QApplication> app = qorbench::startBrowserApplication(argc, argv, "bench_webtools");
    if (!app)
        return 1;
    ClientContext::initialize();
    ClientContext *context = ClientContext::instance();
    // Replaced before the user and class are set, so that settings asked for from then on come
    // from LocalService.
    context->replaceBusinessService(std::make_unique<LocalService>());
    context->setCurrentUser(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok","password":"pw"})");
    // The teacher_id equals the id of the user set above, which makes the current user the teacher
    // of this class.
    context->setCurrentClass(R"({"id":"c1","category":"1vsN","teacher_id":"t1","institutionId":7})");
    if (!context->getCurrentUser() || !context->getCurrentClass()) {
        std::fprintf(stderr, "bench_webtools: no user or class\n");
        return 1;
    }
    for (int i = 0; i < kStudents; ++i) {
        // Gives the ids 100000 to 100999. They have to be distinct, since addOrUpdateUser would
        // otherwise update an entry instead of adding one and the class would be smaller than
        // kStudents.
        const QString id = QString::number(100000 + i);
        UserManager::instance()->addOrUpdateUser(id, QStringLiteral("Student ") + id, QStringLiteral("student"),
                                                 QString(), QStringLiteral("http://127.0.0.1/a.png"));
        UserManager::instance()->getOrCreateUserState(id)->setOnline(true);
    }
    qortest::PageServer pages;
    pages.start();
    context->setConfigValue(QStringLiteral("randomRollCall"), pages.url(QStringLiteral("/tools/rollcall.html")));

    // getClassInfo: the native call alone, then the page's synchronous call.
    auto view = std::make_unique<RandomRollCallView>(nullptr);
    view->setImSession(std::make_shared<RandomRollCallImSession>());
    view->loadPage(0);
    view->show();
    if (!waitFor([&] { return view->isPageLoaded(); })) {
        std::fprintf(stderr, "bench_webtools: the roll-call page did not load\n");
        return 1;
    }
    // Each call is timed on its own and converted from nanoseconds to milliseconds. The check for
    // an empty answer comes after the timer has been read, so it adds nothing to the sample.
    std::vector<double> native;
    for (int i = 0; i < calls; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString info = view->getClassInfo();
        native.push_back(timer.nsecsElapsed() / 1e6);
        if (info.isEmpty()) {
            std::fprintf(stderr, "bench_webtools: getClassInfo answered nothing\n");
            return 1;
        }
    }
    // The loop runs from a zero timeout, so the injected script itself ends at once and the calls
    // are made in a later task of the page. window.__bench stays null until all the samples are
    // in, and pageText polls for the finished list.
    view->webView()->executeJavaScript(QStringLiteral(
        "window.__bench = null; setTimeout(function () { var t = [];"
        " for (var i = 0; i < %1; ++i) { var s = performance.now(); KVRDocJSSDK.getClassInfo(); t.push(performance.now() - s); }"
        " window.__bench = JSON.stringify(t); }, 0);").arg(calls));
    const double page = median(numbers(pageText(view->webView(), QStringLiteral("window.__bench"))));
    const double base = median(native);
    // The last figure is the share of one frame that a single call takes: a page median of 4 ms
    // prints as 0.25. A native median of 0 prints a ratio of 0 instead of dividing by it.
    std::printf("getClassInfo, %d students, page sync call   p50 %8.3f ms   baseline native call p50 %8.3f ms   ratio %.2f   "
                "of a 16 ms frame %.2f\n",
                kStudents, page, base, base > 0 ? page / base : 0.0, page / 16.0);
    // The roll-call window is closed, and given up to ten seconds to disappear, before the dice
    // are measured.
    view->CloseWindow();
    waitFor([&] { return !view->isVisible(); }, 10000);

    // A received dice number to the page's random(value), beside a bare script run.
    DiceDialogManager dice(nullptr);
    QWidget anchor;
    anchor.resize(800, 600);
    anchor.show();
    dice.setParentWidget(&anchor);
    // The room id is taken from the current class, so the message names the class this client is
    // in. The sender, t2, is a different user from the current one, t1, as for a number received
    // from someone else.
    const QString open = QStringLiteral(R"({"cmd":"open","userid":"t2","roomid":"%1"})")
                             .arg(context->getCurrentClass()->getClassUniqueId());
    dice.reciveDiceMessage(open);
    CefWebView *diceView = dice.dialog() ? dice.dialog()->webView() : nullptr;
    // The page counts as loaded once its own script has defined random, since the wrapper
    // installed next needs that function to exist.
    if (!diceView || !waitFor([&] { return diceView->eval(QStringLiteral("typeof window.random")).toString() == "function"; })) {
        std::fprintf(stderr, "bench_webtools: the dice page did not load\n");
        return 1;
    }
    diceView->executeJavaScript(QStringLiteral(
        "window.__hits = []; var __random = window.random;"
        " window.random = function (v) { window.__hits.push((performance.timeOrigin + performance.now())); __random(v); };"));
    // Waits until the wrapper's list exists, so that the first number is not sent before the page
    // can record it.
    waitFor([&] { return diceView->eval(QStringLiteral("Array.isArray(window.__hits)")).toBool(); });
    std::vector<double> sentAt;
    for (int i = 0; i < diceRolls; ++i) {
        sentAt.push_back(nowMs());
        // The numbers run through the faces of a die in turn: i = 0 gives 1, i = 5 gives 6 and i =
        // 6 starts again at 1.
        dice.reciveDiceMessage(QStringLiteral(R"({"cmd":"start","number":%1,"userid":"t2","roomid":"%2"})")
                                   .arg(i % 6 + 1)
                                   .arg(context->getCurrentClass()->getClassUniqueId()));
        // The next number is held back until this one has been recorded or ten seconds have
        // passed, so that rolls do not overlap and index i means the same roll in both lists.
        waitFor([&] { return diceView->eval(QStringLiteral("window.__hits.length")).toInt() > i; }, 10000);
    }
    const std::vector<double> hits = numbers(pageText(diceView, QStringLiteral("JSON.stringify(window.__hits)")));
    std::vector<double> bareAt;
    diceView->executeJavaScript(QStringLiteral("window.__bare = [];"));
    // The baseline follows the same pattern as the rolls, in the same page and with the same
    // count: stamp, send, wait for arrival. The ratio therefore shows what the dice path adds to
    // merely running a script.
    for (int i = 0; i < diceRolls; ++i) {
        bareAt.push_back(nowMs());
        diceView->executeJavaScript(QStringLiteral("window.__bare.push((performance.timeOrigin + performance.now()));"));
        waitFor([&] { return diceView->eval(QStringLiteral("window.__bare.length")).toInt() > i; }, 10000);
    }
    const std::vector<double> bare = numbers(pageText(diceView, QStringLiteral("JSON.stringify(window.__bare)")));
    std::vector<double> rolls, scripts;
    for (size_t i = 0; i < sentAt.size() && i < hits.size(); ++i)
        rolls.push_back(hits[i] - sentAt[i]);
    for (size_t i = 0; i < bareAt.size() && i < bare.size(); ++i)
        scripts.push_back(bare[i] - bareAt[i]);
    const double roll = median(rolls);
    const double script = median(scripts);
    std::printf("dice number to random(value)               p50 %8.3f ms   baseline bare script run p50 %8.3f ms   ratio %.2f\n",
                roll, script, script > 0 ? roll / script : 0.0);

    // Both measurements run before either result is checked, so one run can report the failures of
    // both. The two rows printed earlier stay valid even when the program ends with 1 here.
    const double click = clickToStudent(clicks);
    const double roundTrip = imchannelRoundTrip(quick);
    if (click <= 0 || roundTrip <= 0)
        return 1;
    std::printf("teacher's click to student's random(value) p50 %8.3f ms   baseline classroom message round trip %8.3f ms   "
                "ratio %.2f\n",
                click, roundTrip, click / roundTrip);
    return 0;
}
