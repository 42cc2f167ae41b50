// Receiving classroom messages: a text handed to the de-duplication agent as a carrier
// delivers it, passed to the started classroom session, parsed and announced as its signal
// (a plain "onlineDoc" message and one stamped for both carriers), beside a bare
// QJsonDocument parse of the same text. Sizes: about 0.3 KB and 64 KB. Log output is dropped.
#include "../common/BenchMain.h"
#include "../common/ClientBench.h"
#include "ClientContext.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// An "onlineDoc" message whose command carries a payload that brings the text to about size bytes.
QString docMessage(int size, int index, bool stamped)
{
    QJsonObject message {{"api", "onlineDoc"}, {"version", "1.0"}, {"actorId", "t1"}};
    if (stamped) {
        message.insert("msg_index", index);
        message.insert("msg_uuid", QStringLiteral("t1_1_%1").arg(index));
        message.insert("msg_group_key", "onlineDoc");
        message.insert("msg_receiver", "all");
        message.insert("msg_sender", "t1");
    }
    QJsonObject command {{"cmd", "gotoDocPage"}, {"docID", "doc-1"}, {"pageIndex", 3}, {"requestID", index}};
    const int base = QJsonDocument(QJsonObject {{"m", message}, {"c", command}}).toJson(QJsonDocument::Compact).size();
    command.insert("payload", QString(qMax(0, size - base - 16), QLatin1Char('x')));
    message.insert("command", command);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void dispatch(benchmark::State &state, bool stamped)
{
    ChannelWithBypassAgent *agent = ChannelWithBypassAgent::instance();
    agent->reset();
    int index = 0;
    const int size = int(state.range(0));
    QString text = docMessage(size, index, stamped);
    for (auto _ : state) {
        if (stamped) { // every copy must be new to pass the filter
            state.PauseTiming();
            text = docMessage(size, index++, true);
            state.ResumeTiming();
        }
        QMetaObject::invokeMethod(agent, "slot_recvStreamFromChannel", Qt::DirectConnection, Q_ARG(QString, text),
                                  Q_ARG(QString, QStringLiteral("t1")));
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void dispatchPlain(benchmark::State &state)
{
    dispatch(state, false);
}

void dispatchStamped(benchmark::State &state)
{
    dispatch(state, true);
}

void bareParse(benchmark::State &state)
{
    const QString text = docMessage(int(state.range(0)), 0, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text.toUtf8()).object());
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

BENCHMARK(dispatchPlain)->Arg(300)->Arg(64 * 1024);
BENCHMARK(dispatchStamped)->Arg(300)->Arg(64 * 1024);
BENCHMARK(bareParse)->Arg(300)->Arg(64 * 1024);

} // namespace

int main(int argc, char **argv)
{
    if (!qorbench::startBenchmarks(argc, argv))
        return 1;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The isolated start mode reads the user and class configuration from the app folder.
    if (!qorbench::startBenchClient(
            dir, {{"app.ini", R"({"appId":"app1","startMode":"testisolated","streamSessionEnabledAfterJoinClass":"true"})"},
                  {"user_config.ini", R"({"businessServerUrl":"http://127.0.0.1:9/"})"},
                  {"class_config.ini", R"({"classKey":"1"})"}}))
        return 1;
    ClientContext *context = ClientContext::instance();
    context->setCurrentUser(R"({"id":"s1","name":"S","type":"student","token":"t"})");
    context->setCurrentClass(R"({"id":"c1","category":"1vsN","teacher_id":"t1"})");
    DefaultImSession *session = DefaultImSession::instance();
    session->setSendObserver([](const QString &, const QString &) {});
    session->open(QString());
    session->join(QStringLiteral("s1"), QStringLiteral("S"), QStringLiteral("student"), QStringLiteral("app1"),
                  QStringLiteral("room1"));
    session->startSession();
    // The figures mean something only when a message goes all the way to the session's signal.
    int received = 0;
    QObject::connect(session, &ImSession::signal_onRecivedOnlineDocCmd, [&received] { ++received; });
    QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "slot_recvStreamFromChannel", Qt::DirectConnection,
                              Q_ARG(QString, docMessage(300, 0, false)), Q_ARG(QString, QStringLiteral("t1")));
    if (received != 1) {
        qInstallMessageHandler(nullptr);
        qCritical("bench_imdispatch: a received message does not reach the session");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    session->setSendObserver({});
    session->classStarted(false);
    session->close();
    qorbench::stopBenchClient();
    benchmark::Shutdown();
    return 0;
}
