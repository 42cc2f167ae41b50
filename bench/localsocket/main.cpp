// Acknowledged local-socket messages: each iteration is one message sent, echoed by the server
// and acknowledged, so the time per iteration is the round trip and items/s the acknowledged
// messages per second. The servers run on a thread of their own; the bare echo carries the
// same bytes over QLocalSocket alone, once with one connection per message (the wrapper's
// pattern) and once over one connection kept open (the transport's floor).
#include "common/RatioReporter.h"
#include "utils/localserver/LocalClientWrapper.h"
#include "utils/localserver/LocalServerWrapper.h"
#include "utils/localserver/LocalSocketMessage.h"
#include "win32/RuntimeDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kWrapperServer = QStringLiteral("bench-localsocket-wrapper");
const QString kEchoServer = QStringLiteral("bench-localsocket-echo");

QString payload(int64_t size)
{
    return QString(int(size), QLatin1Char('p'));
}

QByteArray wireBytes(int64_t size)
{
    LocalSocketMessage message;
    message.index = 1;
    message.needAck = 1;
    message.data = payload(size);
    return message.toJson().toUtf8();
}

// A bare echo server: answers every whole message on its connection with the same bytes and
// keeps the connection for the next one until the client closes it.
class BareEchoServer : public QObject
{
public:
    bool start()
    {
        const QString path = win32::localSocketPath(kEchoServer);
        QLocalServer::removeServer(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            QLocalSocket *socket = m_server.nextPendingConnection();
            auto pending = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, pending] {
                pending->append(socket->readAll());
                if (LocalSocketMessage::isComplete(*pending)) {
                    socket->write(*pending);
                    pending->clear();
                }
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        });
        return m_server.listen(path);
    }

private:
    QLocalServer m_server;
};

// The servers' thread and the objects living on it.
class ServerThread
{
public:
    bool start()
    {
        m_thread.start();
        bool ok = false;
        QMetaObject::invokeMethod(
                m_context.get(),
                [this, &ok] {
                    m_wrapper = std::make_unique<LocalServerWrapper>();
                    m_echo = std::make_unique<BareEchoServer>();
                    ok = m_wrapper->startServer(kWrapperServer) && m_echo->start();
                },
                Qt::BlockingQueuedConnection);
        return ok;
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(
                m_context.get(),
                [this] {
                    m_wrapper.reset();
                    m_echo.reset();
                },
                Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread() { m_context->moveToThread(&m_thread); }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<LocalServerWrapper> m_wrapper;
    std::unique_ptr<BareEchoServer> m_echo;
};

void BM_AcknowledgedMessage(benchmark::State &state)
{
    LocalClientWrapper client;
    const QString data = payload(state.range(0));
    QEventLoop loop;
    int code = -1;
    QObject::connect(&client, &LocalClientWrapper::signal_sendresult, &loop, [&](int, int result) {
        code = result;
        loop.quit();
    });
    for (auto _ : state) {
        client.asynchSendDataToServer(kWrapperServer, data);
        loop.exec();
        if (code != 0) {
            state.SkipWithError("message not acknowledged");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Reads on `socket` until `expected` bytes have come back.
bool readEcho(QLocalSocket &socket, int expected)
{
    int received = 0;
    while (received < expected) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
            return false;
        received += int(socket.readAll().size());
    }
    return true;
}

void BM_BareEchoPerConnection(benchmark::State &state)
{
    const QByteArray bytes = wireBytes(state.range(0));
    const QString path = win32::localSocketPath(kEchoServer);
    for (auto _ : state) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) {
            state.SkipWithError("no echo server");
            break;
        }
        socket.write(bytes);
        if (!readEcho(socket, bytes.size())) {
            state.SkipWithError("no echo");
            break;
        }
        socket.disconnectFromServer();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareEchoOneConnection(benchmark::State &state)
{
    const QByteArray bytes = wireBytes(state.range(0));
    QLocalSocket socket;
    socket.connectToServer(win32::localSocketPath(kEchoServer));
    if (!socket.waitForConnected(5000)) {
        state.SkipWithError("no echo server");
        return;
    }
    for (auto _ : state) {
        socket.write(bytes);
        if (!readEcho(socket, bytes.size())) {
            state.SkipWithError("no echo");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Payload sizes: a ping, an upload request, and a message that needs several reads.
BENCHMARK(BM_AcknowledgedMessage)->Arg(20)->Arg(600)->Arg(256 * 1024)->UseRealTime();
BENCHMARK(BM_BareEchoPerConnection)->Arg(20)->Arg(600)->Arg(256 * 1024)->UseRealTime();
BENCHMARK(BM_BareEchoOneConnection)->Arg(20)->Arg(600)->Arg(256 * 1024)->UseRealTime();

// The wrappers log every exchange; the console is not what is measured.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietHandler);
    // The sockets live in a runtime folder of this run unless one is given.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("QOR_RUNTIME_DIR"))
        qputenv("QOR_RUNTIME_DIR", runtime.path().toUtf8());

    ServerThread servers;
    if (!servers.start()) {
        fprintf(stderr, "bench_localsocket: the servers did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The wrapper keeps one connection per message, so its floor is the per-connection echo.
    std::vector<qorbench::RatioReporter::Pair> pairs;
    for (const char *size : {"20", "600", "262144"})
        pairs.push_back({std::string("BM_AcknowledgedMessage/") + size + "/real_time",
                         std::string("BM_BareEchoPerConnection/") + size + "/real_time", "items_per_second",
                         "acknowledged messages/s, goal >= 0.5x"});
    return qorbench::runWithRatios(pairs);
}
