#include "LegacyClassroomServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpSocket>

namespace qortest {

namespace {

QString nodeProgram()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    return node.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nodejs")) : node;
}

QJsonObject failed(const QString &why)
{
    return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

} // namespace

LegacyClassroomServer::LegacyClassroomServer()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

LegacyClassroomServer::~LegacyClassroomServer()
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

QString LegacyClassroomServer::folder()
{
    return QStringLiteral(QOR_LEGACY_CLASSROOM_SERVER_DIR);
}

bool LegacyClassroomServer::available(QString *why)
{
    const bool found = !nodeProgram().isEmpty();
    if (why)
        *why = found ? QString() : QStringLiteral("node is not installed");
    return found;
}

bool LegacyClassroomServer::start(int timeoutMs)
{
    if (!available(&error_))
        return false;
    process_.start(nodeProgram(), {folder() + QStringLiteral("/server.js")});
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("node did not start: ") + process_.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    while (!line.endsWith('\n')) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || process_.state() != QProcess::Running) {
            error_ = QStringLiteral("the classroom peer did not report its ports");
            return false;
        }
        process_.waitForReadyRead(int(qMin<qint64>(left, 200)));
        line += process_.readAllStandardOutput();
    }
    const QJsonObject ports = QJsonDocument::fromJson(line.trimmed()).object();
    gatePort_ = ports.value(QStringLiteral("gate")).toInt();
    regPort_ = ports.value(QStringLiteral("reg")).toInt();
    controlPort_ = ports.value(QStringLiteral("control")).toInt();
    if (gatePort_ <= 0 || regPort_ <= 0 || controlPort_ <= 0) {
        error_ = QStringLiteral("unexpected start line: ") + QString::fromUtf8(line);
        return false;
    }
    return true;
}

QJsonObject LegacyClassroomServer::control(const QJsonObject &action, int timeoutMs)
{
    return request("POST", QJsonDocument(action).toJson(QJsonDocument::Compact), timeoutMs);
}

QJsonObject LegacyClassroomServer::state(int timeoutMs)
{
    return request("GET", QByteArray(), timeoutMs);
}

QJsonObject LegacyClassroomServer::request(const QByteArray &method, const QByteArray &body, int timeoutMs)
{
    if (controlPort_ <= 0)
        return failed(QStringLiteral("not started"));
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(controlPort_));
    if (!socket.waitForConnected(timeoutMs))
        return failed(QStringLiteral("control endpoint unreachable: ") + socket.errorString());
    socket.write(method + (method == "GET" ? " /state" : " /") + " HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                 + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // HTTP/1.0: the answer ends when the peer closes.
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < timeoutMs) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const int split = answer.indexOf("\r\n\r\n");
    const QJsonDocument doc = split < 0 ? QJsonDocument() : QJsonDocument::fromJson(answer.mid(split + 4));
    return doc.isObject() ? doc.object() : failed(QStringLiteral("no JSON answer from the control endpoint"));
}

} // namespace qortest
