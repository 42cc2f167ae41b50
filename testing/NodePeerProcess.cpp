/*
 * Runs a Node script as a child process and talks to it over short blocking TCP connections, a new
 * one for each request. start() launches the program, collects its first output and takes the
 * control port from it; control() and state() both go through request(), which refuses to work
 * until that port is known. Failures are handed back as values: start() returns false and fills
 * error_, while the requests return a JSON object.
 */
#include "NodePeerProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpSocket>

namespace qortest {

namespace {

// Gives a local failure the same return type as the peer's answer, so a caller checks one object
// for both.
QJsonObject failure(const QString &why)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

} // namespace

NodePeerProcess::NodePeerProcess(QString name) : name_(std::move(name))
{
    // The peer's own complaints go straight to the test's standard error.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

NodePeerProcess::~NodePeerProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // End of input asks the peer to leave by itself; kill() is for one still running after 3 s, so
    // destruction can block for about 6 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString NodePeerProcess::nodeProgram()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

bool NodePeerProcess::start(const QStringList &arguments, int timeoutMs, const QString &controlKey)
{
    const QString node = nodeProgram();
    if (node.isEmpty()) {
        error_ = QStringLiteral("node is not installed");
        return false;
    }
    process_.start(node, arguments);
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("node did not start: ") + process_.errorString();
        return false;
    }
    // The clock starts once the process is up, so waiting for the start line has the full
    // timeoutMs to itself.
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    // Output may come in pieces, so they are joined until the text ends in a newline. Waiting at
    // most 200 ms at a time lets the loop notice a child that has ended; with 120 ms left it waits
    // 120.
    while (!line.endsWith('\n')) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || process_.state() != QProcess::Running) {
            error_ = QStringLiteral("the %1 did not report its ports").arg(name_);
            return false;
        }
        process_.waitForReadyRead(int(qMin<qint64>(left, 200)));
        line += process_.readAllStandardOutput();
    }
    // Text that is no JSON object gives an empty one, whose port is 0, so bad JSON and a missing
    // control key both end in the check below.
    startLine_ = QJsonDocument::fromJson(line.trimmed()).object();
    controlPort_ = port(controlKey);
    if (controlPort_ <= 0) {
        error_ = QStringLiteral("unexpected start line: ") + QString::fromUtf8(line);
        return false;
    }
    return true;
}

QJsonObject NodePeerProcess::control(const QJsonObject &action, int timeoutMs)
{
    return request("POST", QJsonDocument(action).toJson(QJsonDocument::Compact), timeoutMs);
}

QJsonObject NodePeerProcess::state(int timeoutMs)
{
    return request("GET", QByteArray(), timeoutMs);
}

QJsonObject NodePeerProcess::request(const QByteArray &method, const QByteArray &body, int timeoutMs)
{
    if (controlPort_ <= 0)
        return failure(QStringLiteral("not started"));
    // Started before connecting, so the time spent on the connection also counts against the wait
    // for the answer.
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
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return failure(QStringLiteral("control endpoint did not answer"));
        socket.waitForReadyRead(int(qMin<qint64>(left, 200)));
        response += socket.readAll();
    }
    // Bytes that came in together with the close are still buffered when the loop ends; without
    // this read the tail of the answer could be lost.
    response += socket.readAll();
    // The status line is not examined: the body after the blank line alone decides the result.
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
