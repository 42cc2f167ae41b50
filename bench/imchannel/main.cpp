// Round trip of a 200-byte classroom message from one client's page carrier to another's, one at
// a time, through the Node signalling peer; beside it the same round trip between two npm
// socket.io-client 4.8 clients on the same peer (their median, measured by the script).
#include "ClientContext.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "common/RatioReporter.h"
#include "model/User.h"
#include "model/serialization/StateLocalSaver.h"

#include "SignallingServer.h"
#include "LocalPosts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// One client: a hidden view with its page carrier, counting what reaches it.
struct PageClient
{
    WebKitView view;
    MsgChannelByJs carrier{nullptr};
    int received = 0;
    bool loggedIn = false;
    QEventLoop *waiting = nullptr;

    PageClient()
    {
        QObject::connect(&carrier, &MsgChannelBase::signal_onReciveStream, [this] {
            ++received;
            if (waiting)
                waiting->quit();
        });
        QObject::connect(&carrier, &MsgChannelBase::signal_loginResponse, [this] { loggedIn = true; });
        carrier.createPage(&view);
    }
    ~PageClient() { carrier.releaseView(); }

    bool login()
    {
        bool loaded = false;
        QObject::connect(view.page()->mainFrame(), &WebKitFrame::loadFinished, [&loaded](bool ok) { loaded = ok; });
        carrier.initLocalPage();
        if (!spinUntil([&] { return loaded; }))
            return false;
        carrier.enterRoom();
        return spinUntil([this] { return loggedIn; });
    }
};

// Handles events until the client has received that many messages. The wait ends in the handler
// that counts the message, as a slot of the client would see it: polling the count between turns
// of the event loop would add the loop's own turns (up to its 5 ms slice) to the figure.
bool waitReceived(PageClient &client, int count)
{
    if (client.received >= count)
        return true;
    QEventLoop loop;
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    client.waiting = &loop;
    loop.exec();
    client.waiting = nullptr;
    return client.received >= count;
}

// Two signed-in clients of class c1 in one room of a local signalling peer.
struct Classroom
{
    QTemporaryDir dir;
    qortest::SignallingServer server{qortest::SignallingServer::Options{{}, {}, 0, 0, true}};
    std::unique_ptr<PageClient> sender;
    std::unique_ptr<PageClient> receiver;
    QString error;

    bool open()
    {
        if (!qortest::SignallingServer::available(&error) || !server.start()) {
            if (error.isEmpty())
                error = server.error();
            return false;
        }
        qputenv("QOR_APP_DIR", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        const QByteArray classConfig = QJsonDocument(QJsonObject{{"imserverUrl", server.address() + "/"}}).toJson();
        if (!writeText(dir.filePath("app.ini"), qortest::withLocalPosts(R"({"appId":"app1","startMode":"testisolated"})")) ||
            !writeText(dir.filePath("user_config.ini"), R"({"businessServerUrl":"http://127.0.0.1:9/"})") ||
            !writeText(dir.filePath("class_config.ini"), classConfig) || !ClientContext::initialize()) {
            error = "client context";
            return false;
        }
        StateLocalSaver::createInstance();
        ClientContext *context = ClientContext::instance();
        context->setCurrentUser(R"({"id":"t1","name":"Teacher","type":"teacher","token":"tok"})");
        context->setCurrentClass(R"({"id":"c1","institutionId":7,"status":2,"teacher_id":"t1"})");
        User *user = context->getCurrentUser();
        if (!user || !context->getCurrentClass()) {
            error = "user or class";
            return false;
        }
        sender = std::make_unique<PageClient>();
        if (!sender->login()) {
            error = "sender login";
            return false;
        }
        // The second client logs in under another user of the same class.
        user->setId("s1");
        user->setType("student");
        receiver = std::make_unique<PageClient>();
        if (!receiver->login()) {
            error = "receiver login";
            return false;
        }
        return true;
    }
};

// Opened by the first benchmark that asks and left running to the process's end.
Classroom *g_classroom = nullptr;

Classroom *classroom()
{
    if (!g_classroom) {
        g_classroom = new Classroom();
        if (!g_classroom->open())
            std::fprintf(stderr, "bench_imchannel: %s\n", qPrintable(g_classroom->error));
    }
    return g_classroom;
}

void BM_PageCarrierRoundTrip(benchmark::State &state)
{
    Classroom *room = classroom();
    if (!room->receiver || !room->receiver->loggedIn) {
        state.SkipWithError(qPrintable(room->error));
        return;
    }
    const QString body = QStringLiteral("{\"api\":\"bench\",\"text\":\"%1\"}").arg(QString(170, QLatin1Char('r')));
    std::vector<double> times;
    for (auto _ : state) {
        const int target = room->receiver->received + 1;
        QElapsedTimer clock;
        clock.start();
        room->sender->carrier.sendStreamByChannel(QStringLiteral("stream"), body, QString(), QStringLiteral("0"), true);
        if (!waitReceived(*room->receiver, target)) {
            state.SkipWithError("message not delivered");
            return;
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // The npm figure is a median: compared with the median, not the mean of the iterations.
    if (!times.empty()) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
    }
}
BENCHMARK(BM_PageCarrierRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The npm client's median delivery time, measured once by its script and reported per iteration.
void BM_NodeSocketIoClientRoundTrip(benchmark::State &state)
{
    static double deliverySeconds = -1;
    Classroom *room = classroom();
    if (deliverySeconds < 0 && room->server.port() > 0) {
        QProcess node;
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                   {QStringLiteral(QOR_JS_CLIENT_BENCH), QStringLiteral("--address"), room->server.address(),
                    QStringLiteral("--iterations"), QStringLiteral("200"), QStringLiteral("--count"), QStringLiteral("10"),
                    QStringLiteral("--sizes"), QStringLiteral("200"), QStringLiteral("--room"), QStringLiteral("bench-imchannel")});
        if (node.waitForFinished(120000) && node.exitCode() == 0) {
            const QJsonObject result = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
            deliverySeconds = result.value(QStringLiteral("deliveryUs")).toDouble() / 1e6;
        }
    }
    if (deliverySeconds < 0) {
        state.SkipWithError("the node client did not run");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(deliverySeconds);
    state.counters["median_us"] = deliverySeconds * 1e6;
}
BENCHMARK(BM_NodeSocketIoClientRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return qorbench::runWithRatios({{"BM_PageCarrierRoundTrip/manual_time", "BM_NodeSocketIoClientRoundTrip/manual_time",
                                       "median_us", "median round trip, goal <= 2x"}},
                                   [] {
                                       if (g_classroom)
                                           g_classroom->dir.remove();
                                   });
}
