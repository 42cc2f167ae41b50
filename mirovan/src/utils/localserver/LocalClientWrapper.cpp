#include "utils/localserver/LocalClientWrapper.h"

#include "utils/localserver/LocalSocketMessage.h"
#include "logtext/LoggedMessage.h"
#include "utils/ProcessFlag.h"
#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>

namespace {

constexpr int kAnswerTimeoutMs = 10000;
constexpr int kSyncWriteTimeoutMs = 30000;

} // namespace

LocalClientWrapper::LocalClientWrapper(QObject *parent)
    : QObject(parent)
    , m_socket(new QLocalSocket(this))
{
    connect(m_socket, &QLocalSocket::connected, this, &LocalClientWrapper::slot_OnConnectServer);
    connect(m_socket, &QLocalSocket::readyRead, this, &LocalClientWrapper::slot_OnReadData);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &LocalClientWrapper::slot_OnError);
    connect(m_socket, &QLocalSocket::disconnected, this, &LocalClientWrapper::slot_OnDisconnect);
}

int LocalClientWrapper::asynchSendDataToServer(const QString &serverName, const QString &data)
{
    ++m_counter;
    if (serverName.isEmpty() || data.isEmpty())
        return m_counter;

    m_serverName = serverName;
    LocalSocketMessage message;
    message.index = m_counter;
    message.needAck = 1;
    message.data = data;
    m_queue.append({m_counter, message.toWire()});
    if (isVerboseLogEnabled)
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::asynchSendDataToServer:")
                + loggedMessage(QString::fromUtf8(m_queue.last().wire));

    if (m_state != 0)
        qDebug() << "LocalClientWrapper::asynchSendDataToServer:socket is not free:" << m_state;
    else  // the next turn rather than a 1 ms timer, whose wait would outweigh a whole acknowledged exchange
        QMetaObject::invokeMethod(this, &LocalClientWrapper::slot_OnRequestNewConnect, Qt::QueuedConnection);
    return m_counter;
}

bool LocalClientWrapper::synchSendDataToServer(const QString &serverName, const QString &data, int timeoutSeconds)
{
    if (data.isEmpty() || serverName.isEmpty()) {
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::synchSendDataToServer:param null:")
                + loggedMessage(serverName) + QStringLiteral(",") + loggedMessage(data);
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(win32::localSocketPath(serverName), QIODevice::ReadWrite);
    if (!socket.waitForConnected(timeoutSeconds * 1000))
        return false;

    LocalSocketMessage message;
    message.index = m_counter++;
    message.needAck = 0;
    message.data = data;
    const qint64 written = LocalSocketMessage::writeWhole(socket, message.toWire(), kSyncWriteTimeoutMs);
    if (written < 0) {
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:")
                + loggedMessage(data);
        socket.close();
        return false;
    }
    socket.disconnectFromServer();
    socket.close();
    return written > 0;
}

void LocalClientWrapper::reset()
{
    // Stopping the answer timer and going idle belong to dropping the connection: otherwise
    // a stale time-out would report on a message of the new sequence.
    stopAnswerTimer();
    m_queue.clear();
    m_counter = 0;
    m_socket->abort();
    m_state = 0;
    m_answer.clear();
}

void LocalClientWrapper::slot_OnRequestNewConnect()
{
    if (m_state != 0) {
        qDebug() << "LocalClientWrapper::slot_OnRequestNewConnect:socket is not free:" << m_state;
        return;
    }
    m_state = 1;
    if (m_timerId == 0)
        m_timerId = startTimer(kAnswerTimeoutMs, Qt::CoarseTimer);
    {
        // Ending the previous exchange's connection is no news: its disconnection would set
        // the state back to idle and schedule a second connection that aborts this message
        // mid-write, so the server takes a cut message and this one goes out twice.
        const QSignalBlocker quiet(m_socket);
        m_socket->abort();
    }
    m_answer.clear();
    m_socket->connectToServer(win32::localSocketPath(m_serverName), QIODevice::ReadWrite);
}

void LocalClientWrapper::slot_OnConnectServer()
{
    if (m_queue.isEmpty()) {
        // Nothing awaits an answer (a reset emptied the queue): a time-out left running would
        // report on no message ten seconds later.
        stopAnswerTimer();
        m_state = 0;
        m_socket->disconnectFromServer();
        return;
    }
    const QByteArray &wire = m_queue.first().wire;
    m_socket->write(wire);
    m_socket->flush();
    if (isVerboseLogEnabled)
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::sendToServer:") + loggedMessage(QString::fromUtf8(wire));
}

void LocalClientWrapper::slot_OnReadData()
{
    // A long echo arrives in several reads; it is taken once it is whole.
    m_answer.append(m_socket->readAll());
    LocalSocketMessage answer;
    if (!echoOfInFlight(&answer) && !LocalSocketMessage::takeWhole(m_answer, &answer))
        return;
    if (isVerboseLogEnabled)
        qDebug().noquote() << QStringLiteral("LocalClientWrapper::slot_OnReadData:")
                + loggedMessage(QString::fromUtf8(m_answer));
    m_answer.clear();

    stopAnswerTimer();
    m_state = 0;
    const int index = answer.index;
    if (!m_queue.isEmpty() && m_queue.first().index == index)
        m_queue.removeFirst();
    emit signal_sendresult(index, 0);
}

bool LocalClientWrapper::echoOfInFlight(LocalSocketMessage *answer) const
{
    // A server echoes the bytes it was sent: an answer equal to the message in flight is whole
    // and carries its index without being parsed (a long message would be parsed once more
    // than it was written). Anything else is read as JSON.
    if (m_queue.isEmpty() || m_answer.size() < m_queue.first().wire.size())
        return false;
    const QByteArray &wire = m_queue.first().wire;
    if (!m_answer.startsWith(wire))
        return false;
    for (int i = wire.size(); i < m_answer.size(); ++i) {
        const char c = m_answer.at(i);
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')  // JSON's white space only
            return false;
    }
    answer->index = m_queue.first().index;
    return true;
}

void LocalClientWrapper::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    stopAnswerTimer();
    m_socket->disconnectFromServer();
    m_state = 0;
    emit signal_sendresult(m_counter, 1);
}

void LocalClientWrapper::slot_OnError(QLocalSocket::LocalSocketError socketError)
{
    qDebug() << "LocalClientWrapper::slot_OnError:" << socketError;
    stopAnswerTimer();
    if (m_state == 1) {
        m_state = 0;
        emit signal_sendresult(m_counter, 2);
    }
}

void LocalClientWrapper::slot_OnDisconnect()
{
    if (isVerboseLogEnabled)
        qDebug() << "LocalClientWrapper::slot_OnDisconnect";
    if (!m_answer.isEmpty()) {
        qWarning() << "LocalClientWrapper::slot_OnDisconnect:incomplete answer dropped:" << m_answer.size();
        m_answer.clear();
    }
    m_state = 0;
    if (!m_queue.isEmpty())
        QTimer::singleShot(10, this, &LocalClientWrapper::slot_OnRequestNewConnect);
}

void LocalClientWrapper::stopAnswerTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}
