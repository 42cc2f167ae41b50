#include "kmrecordserver/KmNonBlockLocalClient.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLocalSocket>

namespace {
constexpr int kWaitMs = 5000;
constexpr int kCheckMs = 2000;
constexpr int kStopWaitMs = 2000;
} // namespace

KmNonBlockLocalClient::KmNonBlockLocalClient() : m_thread(new KmProcessThread())
{
    moveToThread(m_thread);
    connect(this, &KmNonBlockLocalClient::signal_sendtoserver, this, &KmNonBlockLocalClient::slot_OnSendToServer,
            Qt::QueuedConnection);
    connect(this, &KmNonBlockLocalClient::signal_sendresult, this, &KmNonBlockLocalClient::slot_OnSendResult,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

KmNonBlockLocalClient::~KmNonBlockLocalClient()
{
    stop();
    if (m_thread->isRunning()) {
        // The send in progress runs on this object: freeing it first would crash the worker. Its
        // two waits bound how long this takes.
        qWarning() << "KmNonBlockLocalClient: the worker thread is still sending, waiting for it";
        m_thread->wait();
    }
    delete m_thread;
}

void KmNonBlockLocalClient::sendDataToServer(const QString &serverName, const QString &data)
{
    // Queued to the worker, which holds the text back while a send runs.
    emit signal_sendtoserver(serverName, data);
}

bool KmNonBlockLocalClient::checkServer(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    return socket.waitForConnected(kCheckMs);
}

void KmNonBlockLocalClient::stop()
{
    if (!m_thread->isRunning())
        return;
    m_thread->exit(0);
    // Once the thread has ended nobody else touches the queue.
    if (m_thread->wait(kStopWaitMs))
        m_pending.clear();
}

void KmNonBlockLocalClient::slot_OnSendToServer(QString serverName, QString data)
{
    m_pending.append({serverName, data});
    if (!m_sending)
        sendNext();
}

void KmNonBlockLocalClient::sendNext()
{
    if (m_pending.isEmpty())
        return;
    const QPair<QString, QString> next = m_pending.takeFirst();
    const QString &serverName = next.first;
    const QString &data = next.second;
    m_sending = true;
    if (serverName.isEmpty() || data.isEmpty()) {
        qCritical().noquote() << "LocalClientWrapper::synchSendDataToServer:param null:" + loggedMessage(serverName) + ","
                                + loggedMessage(data);
        emit signal_sendresult(data, 3);
        return;
    }
    auto *socket = new QLocalSocket();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket->waitForConnected(kWaitMs)) {
        // A socket that never connected never disconnects: it goes here.
        socket->abort();
        socket->deleteLater();
        emit signal_sendresult(data, 2);
        return;
    }
    const qint64 written = socket->write(data.toLocal8Bit());
    // Qt's wait returns after the first chunk: a text beyond the socket's buffer would be reported
    // written with its rest still here, lost when the worker ends. All of it goes within the wait.
    QElapsedTimer clock;
    clock.start();
    bool flushed = written > 0;
    while (flushed && socket->bytesToWrite() > 0) {
        const qint64 left = kWaitMs - clock.elapsed();
        flushed = left > 0 && socket->waitForBytesWritten(int(left));
    }
    if (flushed) {
        socket->disconnectFromServer();
        socket->close();
        emit signal_sendresult(data, 0);
        return;
    }
    // Nothing written, or not in time: the caller learns it instead of waiting for ever.
    qWarning().noquote() << "LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:" + loggedMessage(data);
    // Dropped, not closed: a close would still write the rest later, delivering a text reported as not written.
    socket->abort();
    emit signal_sendresult(data, 1);
}

void KmNonBlockLocalClient::slot_OnSendResult(QString, int)
{
    // Sent from here, not emitted again: the slot would queue the text behind the later ones.
    m_sending = false;
    sendNext();
}
