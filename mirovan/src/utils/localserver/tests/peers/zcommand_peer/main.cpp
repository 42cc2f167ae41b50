// The other side of the local command frame tests:
//   server <name>                a CZServer that sends every frame other than the test
//                                message straight back (same type and body)
//   pieces <name> <connection>...
//                                a bare server; the i-th connection gets the i-th
//                                argument: hex pieces separated by '|', written with pauses;
//                                a last piece "close" ends the connection
//   client <name> <pieces>       a bare client that writes the hex pieces with pauses and
//                                reports every chunk it receives as {"recv": hex}
// Servers report {"event":"listening"} (or "failed") once up.
#include "../PeerOutput.h"
#include "utils/zserver/CZServer.h"
#include "win32/RuntimeDir.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr int kPiecePauseMs = 50;

void reportEvent(const char *event)
{
    peer::report({{"event", QString::fromLatin1(event)}});
}

class EchoServer : public CZServer
{
public:
    using CZServer::CZServer;

protected:
    void onMessage(const zHeader &header, CZClientRecord &client) override
    {
        send(client, header.type, client.receiveBuffer.left(header.length));
    }
};

// Writes the '|'-separated hex pieces; true when the connection is to be closed afterwards.
bool writePieces(QLocalSocket &socket, const QString &spec)
{
    const QStringList pieces = spec.split('|', Qt::SkipEmptyParts);
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i) == "close")
            return true;
        if (i > 0)
            QThread::msleep(kPiecePauseMs);
        socket.write(QByteArray::fromHex(pieces.at(i).toLatin1()));
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
    }
    return false;
}

int server(const QString &name)
{
    auto *echo = new EchoServer(qApp);
    reportEvent(echo->listen(name) ? "listening" : "failed");
    return qApp->exec();
}

int pieces(const QString &name, const QStringList &connections)
{
    auto *server = new QLocalServer(qApp);
    if (!server->listen(win32::localSocketPath(name))) {
        reportEvent("failed");
        return 1;
    }
    auto served = std::make_shared<int>(0);
    QObject::connect(server, &QLocalServer::newConnection, [server, served, connections] {
        QLocalSocket *socket = server->nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QString spec = connections.value((*served)++);
        if (writePieces(*socket, spec))
            socket->disconnectFromServer();
    });
    reportEvent("listening");
    return qApp->exec();
}

int client(const QString &name, const QString &spec)
{
    QLocalSocket socket;
    socket.connectToServer(win32::localSocketPath(name));
    if (!socket.waitForConnected(5000)) {
        reportEvent("failed");
        return 1;
    }
    QObject::connect(&socket, &QLocalSocket::readyRead, [&socket] {
        peer::report({{"recv", QString::fromLatin1(socket.readAll().toHex())}});
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit);
    writePieces(socket, spec);
    reportEvent("written");
    return qApp->exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    const QString name = args.value(1);
    if (mode == "server" && args.size() == 2)
        return server(name);
    if (mode == "pieces" && args.size() >= 3)
        return pieces(name, args.mid(2));
    if (mode == "client" && args.size() == 3)
        return client(name, args.at(2));
    std::fprintf(stderr, "zcommand_peer: unknown arguments\n");
    return 2;
}
