#include "SignallingServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpSocket>

namespace qortest {

namespace {

QString nodeProgram()
{
    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    return node;
}

QJsonObject failure(const QString &why)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

} // namespace

SignallingServer::SignallingServer() : SignallingServer(Options()) {}

SignallingServer::SignallingServer(Options options) : options_(std::move(options))
{
    // The peer's own complaints go straight to the test's standard error.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SignallingServer::~SignallingServer()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // The peer ends when its standard input closes.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString SignallingServer::folder()
{
    return QStringLiteral(QOR_SIGNALLING_SERVER_DIR);
}

bool SignallingServer::available(QString *why)
{
    QString reason;
    if (nodeProgram().isEmpty())
        reason = QStringLiteral("node is not installed");
    else if (!QFileInfo(folder() + QStringLiteral("/node_modules/socket.io")).isDir())
        reason = QStringLiteral("run `npm ci` in ") + folder();
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool SignallingServer::start(int timeoutMs)
{
    if (!available(&error_))
        return false;
    QStringList args{folder() + QStringLiteral("/server.js")};
    if (!options_.certFile.isEmpty() && !options_.keyFile.isEmpty())
        args << QStringLiteral("--cert") << options_.certFile << QStringLiteral("--key") << options_.keyFile;
    if (options_.pingIntervalMs > 0)
        args << QStringLiteral("--ping-interval") << QString::number(options_.pingIntervalMs);
    if (options_.pingTimeoutMs > 0)
        args << QStringLiteral("--ping-timeout") << QString::number(options_.pingTimeoutMs);
    if (options_.quiet)
        args << QStringLiteral("--quiet");
    process_.start(nodeProgram(), args);
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("node did not start: ") + process_.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (!line.endsWith('\n')) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || process_.state() != QProcess::Running) {
            error_ = QStringLiteral("the signalling peer did not report its ports");
            return false;
        }
        process_.waitForReadyRead(qMin(left, 200));
        line += process_.readAll();
    }
    const QJsonObject info = QJsonDocument::fromJson(line.trimmed()).object();
    port_ = info.value(QStringLiteral("port")).toInt();
    controlPort_ = info.value(QStringLiteral("control")).toInt();
    if (port_ <= 0 || controlPort_ <= 0) {
        error_ = QStringLiteral("unexpected start line: ") + QString::fromUtf8(line);
        return false;
    }
    return true;
}

QString SignallingServer::address() const
{
    const bool tls = !options_.certFile.isEmpty() && !options_.keyFile.isEmpty();
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

QJsonObject SignallingServer::control(const QJsonObject &action, int timeoutMs)
{
    return request("POST", QJsonDocument(action).toJson(QJsonDocument::Compact), timeoutMs);
}

QJsonObject SignallingServer::state(int timeoutMs)
{
    return request("GET", QByteArray(), timeoutMs);
}

QJsonObject SignallingServer::request(const QByteArray &method, const QByteArray &body, int timeoutMs)
{
    if (controlPort_ <= 0)
        return failure(QStringLiteral("not started"));
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(controlPort_));
    if (!socket.waitForConnected(timeoutMs))
        return failure(QStringLiteral("control endpoint unreachable: ") + socket.errorString());
    const QByteArray path = method == "GET" ? QByteArrayLiteral("/state") : QByteArrayLiteral("/");
    QByteArray head = method + ' ' + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket.write(head + body);
    QByteArray response;
    // HTTP/1.0: the peer closes the connection after its answer.
    while (socket.state() == QAbstractSocket::ConnectedState) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0)
            return failure(QStringLiteral("control endpoint did not answer"));
        socket.waitForReadyRead(qMin(left, 200));
        response += socket.readAll();
    }
    response += socket.readAll();
    const int split = response.indexOf("\r\n\r\n");
    if (split < 0)
        return failure(QStringLiteral("control answer without body"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.mid(split + 4), &error);
    if (!doc.isObject())
        return failure(QStringLiteral("control answer is not JSON: ") + error.errorString());
    return doc.object();
}

} // namespace qortest
