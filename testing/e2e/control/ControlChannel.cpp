/*
 * Passes each line read from a local socket to the given callback and writes back the object it
 * returns, all driven by the application's event loop.
 */
#include "ControlChannel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace qortest {

QJsonObject controlAnswer(bool ok, const QJsonValue &result)
{
    return QJsonObject{{"ok", ok}, {"result", result}};
}

void startControlChannel(std::function<QJsonObject(const QString &line)> run)
{
    const QString path = qEnvironmentVariable("QOR_TEST_CONTROL");
    if (path.isEmpty())
        return;
    auto *server = new QLocalServer(QCoreApplication::instance());
    // A socket file left by a killed client would make listen() fail.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qWarning() << "TestControl: cannot listen at" << path << server->errorString();
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, run] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, run] {
                // A command may arrive in pieces: an unfinished line stays buffered until more
                // data comes, and two lines arriving together are answered in order.
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    // Compact JSON holds no line breaks, so the newline marks the answer's end.
                    socket->write(QJsonDocument(run(line)).toJson(QJsonDocument::Compact) + '\n');
                }
            });
        }
    });
}

} // namespace qortest
