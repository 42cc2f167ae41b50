#include "kmrecordserver/KmLocalServerWrapper.h"

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kStaleProbeMs = 500;
}

KmLocalServerWrapper::KmLocalServerWrapper(QObject *parent) : QObject(parent) {}

bool KmLocalServerWrapper::startServer(const QString &name)
{
    if (name.isEmpty()) {
        qWarning() << "KmLocalServerWrapper::startServer:name is empty";
        return false;
    }
    m_name = name;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Owner-only: another user's program must not feed texts into this one.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &KmLocalServerWrapper::acceptConnection);
    }
    if (m_server->isListening())
        return true;
    // Removing the name of a server that still answers would cut it off from its clients: only a
    // name nobody answers on is stale.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kStaleProbeMs)) {
        probe.disconnectFromServer();
        qCritical() << "Unable to start the server:" << name << "is in use";
        return false;
    }
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qCritical() << "Unable to start the server:" << m_server->errorString();
        return false;
    }
    return true;
}

void KmLocalServerWrapper::stopServer()
{
    if (m_name.isEmpty() || !m_server || !m_server->isListening())
        return;
    m_server->close();
    qInfo() << "KmLocalServerWrapper::stopServer:" << m_name;
}

void KmLocalServerWrapper::acceptConnection()
{
    // One connection a signal: the server announces each connection it queues.
    if (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, &KmLocalServerWrapper::disconnectClient);
        connect(socket, &QLocalSocket::readyRead, this, &KmLocalServerWrapper::readClientData);
    }
}

void KmLocalServerWrapper::readClientData()
{
    if (auto *socket = qobject_cast<QLocalSocket *>(sender()))
        emit signal_recvdata(QString::fromUtf8(socket->readAll()));
}

void KmLocalServerWrapper::disconnectClient()
{
    if (auto *socket = qobject_cast<QLocalSocket *>(sender()))
        socket->deleteLater();
}
