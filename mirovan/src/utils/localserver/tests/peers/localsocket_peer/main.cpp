// The other side of the local-socket message tests:
//   serve <name>                       a LocalServerWrapper; reports {"data"} per message
//   record <name> <behaviour>          a bare server that reports each connection's bytes as
//                                      {"raw": base64} and then, by behaviour: quiet (nothing),
//                                      echo, echo-split (the echo in three pieces), wrong-index
//                                      (an echo carrying index 999), silent (keeps the
//                                      connection open and never answers); stall never
//                                      reads at all and reports {"event":"accepted"}
//   raw-send <name> <pieces> <file> [close]
//                                      writes the file's bytes in pieces; then either closes, or
//                                      reports the answer read up to the end as {"echo": base64}
//   nonblock <name> <data>...          sends each text with NonBlockLocalClient in a row and
//                                      reports {"data","code"} per result
//   sync <name> <data>                 one blocking send; reports {"sent": bool}
// It reports {"event":"listening"} or {"event":"failed"} once a server is up.
#include "../PeerOutput.h"
#include "utils/localserver/LocalClientWrapper.h"
#include "utils/localserver/LocalServerWrapper.h"
#include "utils/localserver/LocalSocketMessage.h"
#include "utils/localserver/NonBlockLocalClient.h"
#include "win32/RuntimeDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kPiecePauseMs = 50;

void reportEvent(const char *event)
{
    peer::report({{"event", QString::fromLatin1(event)}});
}

// Writes `bytes` in `pieces` parts with pauses, so the reader sees separate reads.
void writeInPieces(QLocalSocket &socket, const QByteArray &bytes, int pieces)
{
    pieces = qMax(1, pieces);
    const int step = (bytes.size() + pieces - 1) / pieces;
    for (int offset = 0; offset < bytes.size(); offset += step) {
        socket.write(bytes.mid(offset, step));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        if (offset + step < bytes.size())
            QThread::msleep(kPiecePauseMs);
    }
}

int serve(const QString &name)
{
    auto *server = new LocalServerWrapper(qApp);
    QObject::connect(server, &LocalServerWrapper::signal_recvdata, [](const QString &data) {
        peer::report({{"data", data}});
    });
    reportEvent(server->startServer(name) ? "listening" : "failed");
    return qApp->exec();
}

int record(const QString &name, const QString &behaviour)
{
    auto *server = new QLocalServer(qApp);
    const QString path = win32::localSocketPath(name);
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        reportEvent("failed");
        return 1;
    }
    QObject::connect(server, &QLocalServer::newConnection, [server, behaviour] {
        QLocalSocket *socket = server->nextPendingConnection();
        if (behaviour == "stall") {
            socket->setReadBufferSize(1);  // Qt would otherwise read on its own
            reportEvent("accepted");
            return;  // never reads: the sender's bytes pile up
        }
        auto received = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        auto answer = [socket, received, answered, behaviour] {
            if (*answered)
                return;
            *answered = true;
            peer::report({{"raw", QString::fromLatin1(received->toBase64())}});
            if (behaviour == "echo") {
                socket->write(*received);
                socket->flush();
                socket->disconnectFromServer();
            } else if (behaviour == "echo-split") {
                writeInPieces(*socket, *received, 3);
                socket->disconnectFromServer();
            } else if (behaviour == "wrong-index") {
                LocalSocketMessage message = LocalSocketMessage::fromJson(QString::fromUtf8(*received));
                message.index = 999;
                socket->write(message.toJson().toUtf8());
                socket->flush();
                socket->disconnectFromServer();
            }
        };
        QObject::connect(socket, &QLocalSocket::readyRead, [socket, received, answered, answer, behaviour] {
            received->append(socket->readAll());
            if (behaviour != "quiet" && !*answered && LocalSocketMessage::isComplete(*received))
                answer();
        });
        QObject::connect(socket, &QLocalSocket::disconnected, [socket, received, answer] {
            if (socket->isOpen())
                received->append(socket->readAll());
            answer();
            socket->deleteLater();
        });
    });
    reportEvent("listening");
    return qApp->exec();
}

int rawSend(const QString &name, int pieces, const QByteArray &bytes, bool closeAfter)
{
    QLocalSocket socket;
    socket.connectToServer(win32::localSocketPath(name));
    if (!socket.waitForConnected(5000)) {
        reportEvent("failed");
        return 1;
    }
    writeInPieces(socket, bytes, pieces);
    if (closeAfter) {
        socket.disconnectFromServer();
        return 0;
    }
    QByteArray echo;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(10000))
        echo += socket.readAll();
    echo += socket.readAll();
    peer::report({{"echo", QString::fromLatin1(echo.toBase64())}});
    return 0;
}

int nonblock(const QString &name, const QStringList &texts)
{
    // Owned here and stopped before the application object goes.
    auto client = std::make_unique<NonBlockLocalClient>();
    int results = 0;
    QObject::connect(client.get(), &NonBlockLocalClient::signal_sendresult, qApp,
                     [&results, &texts](const QString &data, int code) {
                         peer::report({{"data", data}, {"code", code}});
                         if (++results == texts.size())
                             qApp->quit();
                     },
                     Qt::QueuedConnection);
    for (const QString &text : texts)
        client->sendDataToServer(name, text);
    const int rc = qApp->exec();
    client->stop();
    return rc;
}

int sync(const QString &name, const QString &data)
{
    LocalClientWrapper client;
    peer::report({{"sent", client.synchSendDataToServer(name, data, 5)}});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const QString name = args.value(1);
    if (mode == "serve" && args.size() == 2)
        return serve(name);
    if (mode == "record" && args.size() == 3)
        return record(name, args.at(2));
    if (mode == "raw-send" && args.size() >= 4) {
        QFile file(args.at(3));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        return rawSend(name, args.at(2).toInt(), file.readAll(), args.value(4) == "close");
    }
    if (mode == "nonblock" && args.size() >= 3)
        return nonblock(name, args.mid(2));
    if (mode == "sync" && args.size() == 3)
        return sync(name, args.at(2));
    std::fprintf(stderr, "localsocket_peer: unknown arguments\n");
    return 2;
}
