#include "new_net/RoomConnection.h"

#include "interface/VirovovuLog.h"
#include "new_net/LinkMsg.h"
#include "new_net/RoomMessageService.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuClearMsg.h"

#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace net {

namespace {
constexpr int LookupAttempts = 3;
constexpr int LookupPauseMs = 200;
// What was sent and is not acknowledged for this long (a keep-alive goes every 5000 ms) gives the
// link up, and a connect gets no longer: a link that went dead without a word (a cut line, a lost
// route) would otherwise be held while the kernel's retransmissions back off to half a minute
// and more, long after the network is back.
constexpr unsigned DeadLinkMs = 10000;

void limitUnacknowledged(QTcpSocket *socket)
{
#ifdef TCP_USER_TIMEOUT
    const qintptr fd = socket->socketDescriptor();
    const unsigned ms = DeadLinkMs;
    if (fd >= 0 && ::setsockopt(int(fd), IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms) != 0)
        VLOG("RoomConnection: no dead-link limit on the socket");
#else
    Q_UNUSED(socket)
#endif
}

const char *enterResultText(int result)
{
    switch (result) {
    case 0: return "";
    case 1: return "EnterRoom result:room is full";
    case 2: return "EnterRoom result:teacher is existed";
    case 3: return "EnterRoom result:reenter room";
    case 4: return "EnterRoom result:room is all used";
    default: return "EnterRoom result error,other error";
    }
}

const char *socketErrorText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return "SOCKET ERROR: Connection refused";
    case QAbstractSocket::RemoteHostClosedError: return "SOCKET ERROR: Remote host closed";
    case QAbstractSocket::HostNotFoundError: return "SOCKET ERROR: Host not found";
    case QAbstractSocket::AddressInUseError: return "SOCKET ERROR: Address is already in use";
    default: return "";
    }
}
} // namespace

RoomConnection::RoomConnection(RoomMessageService *service) : m_service(service)
{
    connect(service, &RoomMessageService::OnMessageReceived, this, &RoomConnection::onMessageReceived);
    m_timerId = startTimer(m_intervalMs, Qt::CoarseTimer);
}

// The owning service has let the link leave the room while its sender still existed.
RoomConnection::~RoomConnection()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    m_state = Idle;
    if (m_socket)
        m_socket->disconnect(this);
}

bool RoomConnection::enterRoom(const QString &host, int port, const QString &roomId, int role, int roomType,
                               int userId)
{
    if (m_state >= Connecting && m_state <= InRoom) {
        VLOG("have enteredRoom=%d,roomhost=%s", m_state, VTEXT(m_host));
        m_host = host;
        return false;
    }
    m_stopped = false;
    m_enterRequested = true;
    return enterRoomInternal(host, port, roomId, role, roomType, userId);
}

bool RoomConnection::enterRoomInternal(const QString &host, int port, const QString &roomId, int role,
                                       int roomType, int userId)
{
    VLOG("enterRoomInternal -> begin,roomHost=%s", VTEXT(host));
    m_state = Connecting;
    m_host = host;
    m_port = port;
    m_roomId = roomId;
    m_role = role;
    m_roomType = roomType;
    m_userId = userId;

    // The cached address serves only the host name it was looked up for: reused for a new name it
    // would take the room to the wrong server.
    if (m_resolvedHost != host)
        m_hostInfo = QHostInfo();
    for (int attempt = 0; attempt < LookupAttempts && m_hostInfo.addresses().isEmpty(); ++attempt) {
        m_hostInfo = QHostInfo::fromName(host);
        m_resolvedHost = host;
        if (!m_hostInfo.addresses().isEmpty())
            break;
        VLOG("server address dns getter failed and retry later.");
        QThread::msleep(LookupPauseMs);
    }
    if (m_hostInfo.addresses().isEmpty()) {
        VLOG("server address dns parse error,roomhost= %s", VTEXT(host));
        m_service->reportErrorInfo(QStringLiteral("server address dns parse error"));
        return false;
    }
    const QHostAddress address = m_hostInfo.addresses().first();

    if (m_socket)
        m_socket->disconnect(this);
    // Deleted later: a socket may be replaced from inside one of its own signals.
    m_socket = QSharedPointer<QTcpSocket>(new QTcpSocket, &QObject::deleteLater);
    m_socket->setReadBufferSize(0);
    QTcpSocket *socket = m_socket.data();
    // Connected before the connect starts: an error the socket reports at once would go unheard.
    connect(socket, &QTcpSocket::connected, this, &RoomConnection::onRoomConnected, Qt::UniqueConnection);
    connect(socket, &QTcpSocket::readyRead, this, &RoomConnection::onDataReceived, Qt::UniqueConnection);
    connect(socket, &QTcpSocket::errorOccurred, this, &RoomConnection::onSocketError, Qt::UniqueConnection);
    connect(socket, &QTcpSocket::disconnected, this, &RoomConnection::onSocketClosed, Qt::UniqueConnection);
    // The system socket exists once the connect has started.
    connect(socket, &QTcpSocket::stateChanged, this, [socket](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState)
            limitUnacknowledged(socket);
    });
    socket->connectToHost(address, quint16(port), QIODevice::ReadWrite);
    return true;
}

bool RoomConnection::leaveRoom()
{
    // No state 6 to reset: nothing ever enters it.
    if (m_state >= Connecting && m_state <= InRoom)
        leaveRoomInternal();
    else
        m_stopped = true; // a link lost before the leave would otherwise reconnect into the room
    return true;
}

bool RoomConnection::leaveRoomInternal()
{
    if (!m_socket) {
        // Left while no host lookup has succeeded yet: the retries of that attempt must not enter
        // the room after all, and a later enter must not be refused as busy.
        m_stopped = true;
        m_state = Left;
        return false;
    }
    if (m_state == InRoom) {
        VLOG("Send ExitRoomMsg");
        auto msg = QSharedPointer<ExitRoomMsg>::create();
        msg->setRoomId(m_roomId);
        m_service->messageSender()->sendMessage(msg, true, false);
    }
    m_socket->disconnectFromHost();
    m_stopped = true;
    m_state = Left;
    return true;
}

bool RoomConnection::destroyRoom()
{
    auto msg = QSharedPointer<DestoryRoomMsg>::create();
    msg->setRoomId(m_roomId);
    m_service->messageSender()->sendMessage(msg, true, false);
    return true;
}

bool RoomConnection::sendPackage(const QByteArray &bytes, bool flush)
{
    if (!m_socket) {
        VLOG("RoomConnection::sendPackage: m_connection is null");
        // Before the first enter there are no parameters to connect with; after leaving there is
        // no room to connect to.
        if (m_enterRequested && !m_stopped) {
            enterRoomInternal(m_host, m_port, m_roomId, m_role, m_roomType, m_userId);
            VLOG("Retry connecting...");
        }
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = m_socket->write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) { // a write of nothing would repeat for ever: a failure like -1
            VLOG("RoomConnection::sendPackage: currentWriteSize = -1");
            return false;
        }
        written += n;
    }
    if (flush)
        m_socket->flush();
    return true;
}

void RoomConnection::setKeepAliveEnabled(bool enabled)
{
    if (enabled && !m_timerId) {
        m_timerId = startTimer(m_intervalMs, Qt::CoarseTimer);
    } else if (!enabled && m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void RoomConnection::setKeepAliveInterval(int ms)
{
    m_intervalMs = ms;
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = startTimer(m_intervalMs, Qt::CoarseTimer);
    }
}

void RoomConnection::onRoomConnected()
{
    m_state = Handshaking;
    m_reconnectNeeded = false;
    handShakeAfterConnect();
}

bool RoomConnection::handShakeAfterConnect()
{
    VLOG("handShakeAfterConnect");
    auto msg = QSharedPointer<EnterRoomMsg>::create();
    msg->setRoomId(m_roomId);
    msg->setRole(m_role);
    msg->setRoomType(m_roomType);
    msg->setUserId(m_userId);
    m_handshakeSerial = m_service->messageSender()->sendMessage(msg, true, false);
    return true;
}

bool RoomConnection::onHandShakeComplete(bool result, int permission)
{
    VLOG("RoomConnection::onHandShakeComplete result:%d", int(result));
    if (result) {
        m_state = InRoom;
        m_stopped = false;
        ++m_handshakeCount;
        if (m_handshakeCount >= 2)
            m_service->reportLinkNotice(RoomMessageService::LinkReconnected);
    } else {
        m_state = Failed;
        leaveRoomInternal();
    }
    m_service->completeEnter(m_roomId, m_userId, result, false, permission);
    return true;
}

void RoomConnection::onDataReceived()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QSharedPointer<QTcpSocket> socket = m_socket; // the socket may be replaced meanwhile
        if (!m_packageReader.onDataReceived(this, socket->readAll())) {
            // The stream lost its frame boundaries: give the link up as after a socket error.
            onSocketError(QAbstractSocket::UnknownSocketError);
            socket->abort();
            return;
        }
    }
}

void RoomConnection::onSocketError(QAbstractSocket::SocketError error)
{
    VLOG("error:%d", int(error));
    m_service->reportRoomExited(ExitSocketError);
    m_service->reportLinkNotice(RoomMessageService::LinkLost);
    m_packageReader.reset();
    connectionError_Handler(error);
}

void RoomConnection::connectionError_Handler(QAbstractSocket::SocketError error)
{
    m_state = Failed;
    const QString text = QString::fromLatin1(socketErrorText(error));
    VLOG("%s", VTEXT(text));
    m_service->reportErrorInfo(text);
    m_reconnectNeeded = true;
}

void RoomConnection::onSocketClosed()
{
    RoomExitReason reason = ExitClosed;
    if (m_state == Failed) {
        reason = ExitAfterFailure;
        m_service->reportErrorInfo(QStringLiteral("SocketError:handshake failed."));
    }
    m_state = Idle;
    m_service->reportRoomExited(reason);
    m_service->reportLinkNotice(RoomMessageService::LinkLost);
    m_packageReader.reset();
}

void RoomConnection::onMessageReceived(qint32 cmdid, QSharedPointer<Message> message)
{
    switch (cmdid) {
    case cmd::EnterRoomAck: {
        auto ack = message.dynamicCast<EnterRoomMsgAck>();
        if (!ack || ack->serialId() != quint32(m_handshakeSerial))
            return;
        m_serverRole = ack->role();
        m_permissions = ack->permissions();
        const int result = ack->result();
        VLOG("EnterRoom result:%s", result == 0 ? "success" : enterResultText(result));
        if (result != 0)
            m_service->reportErrorInfo(QString::fromLatin1(enterResultText(result)));
        onHandShakeComplete(result == 0, ack->permission());
        break;
    }
    case cmd::ExitRoomAck:
        VLOG("ExitRoomMsg Ack");
        break;
    case cmd::DestoryRoomAck: {
        auto ack = message.dynamicCast<DestoryRoomMsgAck>();
        m_service->reportRoomDestroyed(ack ? ack->result() : 0, m_roomId);
        break;
    }
    case cmd::ErrorAck:
        VLOG("user logining in other place");
        m_service->reportErrorInfo(QStringLiteral("user logining in other place"));
        leaveRoom();
        m_stopped = true;
        break;
    default:
        break;
    }
}

void RoomConnection::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        keepAliveTick();
    else
        QObject::timerEvent(event);
}

void RoomConnection::keepAliveTick()
{
    // Before the first enter there is no link to keep: a tick must not start a connection with
    // empty parameters that would then refuse the host's enter as busy.
    if (m_stopped || !m_enterRequested)
        return;
    // Also while the socket still connects: the socket buffers it, so it may leave ahead of the
    // enter handshake; the server takes a keep-alive before the enter.
    if (linkUpOrComingUp())
        m_service->messageSender()->sendMessage(VirovovuClearMsg::keepAlive(), true, false);
    QTimer::singleShot(m_intervalMs, this, &RoomConnection::onMyRetryConnect);
}

void RoomConnection::onMyRetryConnect()
{
    if (m_stopped || !m_reconnectNeeded || linkUpOrComingUp())
        return;
    enterRoomInternal(m_host, m_port, m_roomId, m_role, m_roomType, m_userId);
    VLOG("Reconnecting...");
    m_service->reportErrorInfo(QStringLiteral("Reconnecting..."));
}

bool RoomConnection::linkUpOrComingUp() const
{
    if (!m_socket)
        return true;
    const QAbstractSocket::SocketState state = m_socket->state();
    return state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState;
}

} // namespace net
