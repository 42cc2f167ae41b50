#include "utils/localserver/NonBlockLocalClient.h"

#include "logtext/LoggedMessage.h"
#include "utils/localserver/LocalSocketMessage.h"
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QLocalSocket>
#include <QMutexLocker>

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kWriteTimeoutMs = 6000;
constexpr unsigned long kStopWaitMs = 2000;

} // namespace

NonBlockLocalClient::NonBlockLocalClient()
    : m_thread(new ProcessThread(this))
{
    moveToThread(m_thread);
    connect(this, &NonBlockLocalClient::signal_sendtoserver, this, &NonBlockLocalClient::slot_OnSendToServer,
            Qt::QueuedConnection);
    connect(this, &NonBlockLocalClient::signal_sendresult, this, &NonBlockLocalClient::slot_OnSendResult,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

NonBlockLocalClient::~NonBlockLocalClient()
{
    stop();
    // A send under way blocks the worker for at most 5000 + 6000 ms; the thread object must
    // not be destroyed while it runs.
    m_thread->wait();
}

void NonBlockLocalClient::sendDataToServer(const QString &serverName, const QString &data)
{
    QMutexLocker locker(&m_lock);
    if (m_busy) {
        m_pending.append(qMakePair(serverName, data));
        qInfo() << "NonBlockLocalClient::sendDataToServer:in sending state,cache this send";
        return;
    }
    emit signal_sendtoserver(serverName, data);
}

void NonBlockLocalClient::stop()
{
    {
        QMutexLocker locker(&m_lock);
        m_pending.clear();
    }
    m_thread->quit();
    m_thread->wait(kStopWaitMs);
}

void NonBlockLocalClient::slot_OnSendToServer(QString serverName, QString data)
{
    {
        QMutexLocker locker(&m_lock);
        m_busy = true;
    }
    if (data.isEmpty() || serverName.isEmpty()) {
        qCritical().noquote() << QStringLiteral("LocalClientWrapper-synchSendDataToServer-param null-")
                + loggedMessage(serverName) + QStringLiteral(",") + loggedMessage(data);
        emit signal_sendresult(data, 3);
        return;
    }

    // Deleted later, once disconnected or failed, on this thread.
    auto *socket = new QLocalSocket();
    connect(socket, &QLocalSocket::disconnected, this, &NonBlockLocalClient::slot_socketDisconnect);
    socket->connectToServer(win32::localSocketPath(serverName), QIODevice::ReadWrite);
    if (!socket->waitForConnected(kConnectTimeoutMs)) {
        qInfo() << "NonBlockLocalClient::slot_OnSendToServer:error happen:" << socket->error() << ",may kestrun exit";
        socket->deleteLater();
        emit signal_sendresult(data, 2);
        return;
    }

    LocalSocketMessage message;
    message.index = m_nextIndex++;
    message.needAck = 0;
    message.data = data;
    const qint64 written = LocalSocketMessage::writeWhole(*socket, message.toWire(), kWriteTimeoutMs);
    if (written < 0) {
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:")
                + loggedMessage(data);
        // Unsent bytes would hold a plain disconnection open; this one ends now.
        socket->abort();
        socket->deleteLater();
        emit signal_sendresult(data, 1);
        return;
    }
    socket->disconnectFromServer();
    socket->close();
    emit signal_sendresult(data, written > 0 ? 0 : 1);
}

void NonBlockLocalClient::slot_OnSendResult(QString /*data*/, int /*code*/)
{
    QMutexLocker locker(&m_lock);
    m_busy = false;
    if (!m_pending.isEmpty()) {
        const QPair<QString, QString> next = m_pending.takeFirst();
        emit signal_sendtoserver(next.first, next.second);
    }
}

void NonBlockLocalClient::slot_socketDisconnect()
{
    if (QObject *socket = sender())
        socket->deleteLater();
}
