#include "utils/localserver/LocalServerWrapper.h"

#include "utils/localserver/LocalSocketMessage.h"
#include "utils/ProcessFlag.h"
#include "logtext/LoggedMessage.h"
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

// A message that grows beyond this without becoming whole is not one of ours.
constexpr int kMaxMessageBytes = 16 * 1024 * 1024;

// Whether a server accepts on the socket file. One that does not is left over from a server
// that died and may be replaced; a running server's name must not be taken from it (listening
// with access options moves the new socket over the old file, which would cut it off).
bool isServerRunning(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool running = probe.waitForConnected(1000);
    probe.abort();
    return running;
}

} // namespace

LocalServerWrapper::LocalServerWrapper(QObject *parent)
    : QObject(parent)
{
}

bool LocalServerWrapper::startServer(const QString &name)
{
    if (name.isEmpty()) {
        qDebug() << "LocalServerWrapper::startServer:name is empty";
        return false;
    }
    m_name = name;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &LocalServerWrapper::acceptConnection);
    }
    if (m_server->isListening())
        return true;

    const QString path = win32::localSocketPath(name);
    if (path.isEmpty()) {
        qCritical().noquote() << QStringLiteral("Unable to start the server:") + QStringLiteral("no runtime folder");
        return false;
    }
    if (isServerRunning(path)) {
        qCritical().noquote() << QStringLiteral("Unable to start the server:")
                + QStringLiteral("another server is running on ") + name;
        return false;
    }
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qCritical().noquote() << QStringLiteral("Unable to start the server:") + m_server->errorString();
        return false;
    }
    return true;
}

void LocalServerWrapper::stopServer()
{
    if (!m_name.isEmpty() && m_server && m_server->isListening()) {
        m_server->close();
        qDebug().noquote() << QStringLiteral("LocalServerWrapper::stopServer:") + m_name;
    }
}

void LocalServerWrapper::acceptConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (isVerboseLogEnabled)
        qDebug() << "acceptConnection:" << socket;
    m_received.insert(socket, QByteArray());
    connect(socket, &QLocalSocket::disconnected, this, &LocalServerWrapper::disconnectClient);
    connect(socket, &QLocalSocket::readyRead, this, &LocalServerWrapper::readClientData);
}

void LocalServerWrapper::readClientData()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    const auto it = m_received.find(socket);
    if (it == m_received.end()) {
        socket->readAll();  // the message is taken; the rest is not ours
        return;
    }
    // A long message arrives in several reads: collect them until it is whole.
    it->append(socket->readAll());
    LocalSocketMessage message;
    if (LocalSocketMessage::takeWhole(*it, &message)) {
        takeMessage(socket, *it, message, true);
    } else if (it->size() > kMaxMessageBytes) {
        qWarning() << "LocalServerWrapper::readClientData:message too long, connection dropped:" << it->size();
        m_received.erase(it);
        socket->abort();
    }
}

void LocalServerWrapper::disconnectClient()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    // A sender that closes before its bytes form a JSON object has still sent its message:
    // all it wrote up to the end of the connection.
    const auto it = m_received.find(socket);
    if (it != m_received.end()) {
        const QByteArray bytes = *it + socket->readAll();
        if (bytes.isEmpty())
            m_received.erase(it);
        else
            takeMessage(socket, bytes, LocalSocketMessage::fromJson(QString::fromUtf8(bytes)), false);
    }
    if (isVerboseLogEnabled)
        qDebug() << "disconnectClient and delete";
    socket->deleteLater();
}

void LocalServerWrapper::takeMessage(QLocalSocket *socket, const QByteArray &bytes, const LocalSocketMessage &message,
                                     bool connected)
{
    const QByteArray received = bytes;  // `bytes` may live in the table entry removed here
    m_received.remove(socket);
    if (isVerboseLogEnabled)
        qDebug().noquote() << QStringLiteral("LocalServerWrapper::readClientData:")
                + loggedMessage(QString::fromUtf8(received));
    if (connected) {
        if (message.needAck == 1 && socket->isWritable()) {
            socket->write(received);
            socket->flush();
        }
        socket->disconnectFromServer();
    }
    emit signal_recvdata(message.data);
}
