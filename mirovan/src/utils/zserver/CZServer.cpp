#include "utils/zserver/CZServer.h"

#include "utils/zserver/ZTestMessage.h"
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

CZServer::CZServer(QObject *parent)
    : QObject(parent)
{
}

bool CZServer::listen(const QString &name)
{
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &CZServer::newLocalConnection);
    }
    const QString path = win32::localSocketPath(name);
    // A plain bind fails while another server holds the name; Qt's access options bind elsewhere
    // and rename over the name, which would take it from a live server. The socket is made
    // owner-only once it is bound.
    if (path.isEmpty() || !m_server->listen(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

void CZServer::send(CZClientRecord &client, quint32 type, const QByteArray &body)
{
    if (zframe::appendFrame(client.sendBuffer, type, body, "CZServer::send"))
        zframe::flush(client.socket, client.sendBuffer);
}

void CZServer::newLocalConnection()
{
    qDebug() << "got an connection";
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::readyRead, this, &CZServer::slotReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, &CZServer::slotDisconnect);
}

void CZServer::slotReadyRead()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    CZServerClientManager *manager = CZServerClientManager::instance();
    manager->recordFor(socket).receiveBuffer.append(socket->readAll());
    // The record is looked up again after each frame: the subclass may have ended the client.
    while (CZClientRecord *client = manager->find(socket)) {
        QByteArray &buffer = client->receiveBuffer;
        if (buffer.size() < zHeader::kSize)
            return;
        const zHeader header = zHeader::fromBytes(buffer);
        if (buffer.size() < zHeader::kSize + header.length)
            return;  // the rest of the frame is still on its way
        buffer.remove(0, zHeader::kSize);
        if (header.type == kZTestMessageType)
            answerTestMessage(header, *client);
        else
            onMessage(header, *client);
        if (CZClientRecord *still = manager->find(socket))
            still->receiveBuffer.remove(0, header.length);
    }
}

void CZServer::slotDisconnect()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    CZServerClientManager *manager = CZServerClientManager::instance();
    if (CZClientRecord *client = manager->find(socket)) {
        client->socket->abort();
        manager->remove(socket);
    }
    // The server keeps its connections as children; a finished one goes with its record.
    socket->deleteLater();
}

void CZServer::answerTestMessage(const zHeader &header, CZClientRecord &client)
{
    ZTestMessage message;
    if (!ZTestMessage::decode(client.receiveBuffer, header.length, message)) {
        qWarning() << "CZServer::slotReadyRead:malformed test message, length:" << header.length;
        return;
    }
    send(client, header.type, message.encode());
}
