/*
 * Joins the room link to the application: decoded frames come in through dispatchMessage and go
 * out as one signal, which the connection also listens to for the answers about its own link. Sent
 * frames are reported by the sender, and both directions pass a filter before the host callback
 * gets them for recording. replayMessage feeds such recordings back into the same signal without
 * recording them again. The connection reports its state through the report methods and
 * completeEnter, which turn it into signals.
 */
#include "new_net/RoomMessageService.h"

#include "interface/VirovovuInterface.h"
#include "interface/VirovovuLog.h"
#include "new_net/MessageFactory.h"
#include "new_net/VirovovuRevertMsg.h"

#include <QDataStream>

namespace net {

namespace {

// Received messages that are not worth recording besides acknowledgements and server requests.
bool skipReceivedRecord(qint32 cmdid)
{
    // This range covers the answers: a permission answer 1003 stops here, while its notice 10003
    // goes on to the switch and is recorded.
    if (cmdid >= 1000 && cmdid <= 9999)
        return true;
    switch (cmdid) {
    case cmd::RequestPatchedMouse:
    case cmd::ReStaticDablo:
    case cmd::ErrorAck:
    case cmd::ReStaticDabloNotify:
        return true;
    default:
        return false;
    }
}

// Sent messages that are not recorded: static-stroke traffic, heartbeats and keep-alives.
bool skipSentRecord(qint32 cmdid)
{
    switch (cmdid) {
    case cmd::RequestPatchedMouse:
    case cmd::ReStaticDablo:
    case cmd::RequestPatchedMouseAck:
    case cmd::ReStaticDabloAck:
    case cmd::S2C_RequestPatchedMouse:
    case cmd::PintSyn:
    case cmd::S2C_RequestPatchedMouseAck:
    case cmd::PintAck:
    case cmd::ErrorAck:
    case cmd::ReStaticDabloNotify:
    case cmd::KeepAlive:
        return true;
    default:
        return false;
    }
}

// A recorded request replays as the notice the other members received for it.
qint32 replayedId(qint32 cmdid)
{
    // Both ids of a pair must share one byte layout, because replayMessage reads the recorded
    // bytes with the mapped id's type. A revert keeps its id here and is converted after reading.
    switch (cmdid) {
    case cmd::VirovovuMouse: return cmd::VirovovuMouseNotify;
    case cmd::VirovovuMouseMove: return cmd::VirovovuMouseMoveNotify;
    case cmd::S2C_RequestPatchedMouseAck: return cmd::RequestPatchedMouseAck;
    default: return cmdid;
    }
}

} // namespace

RoomMessageService::RoomMessageService() : m_connection(this), m_reader(this), m_sender(&m_connection)
{
    qRegisterMetaType<QSharedPointer<net::Message>>("QSharedPointer<net::Message>");
    qRegisterMetaType<net::RoomExitReason>();
    connect(&m_connection, &RoomConnection::OnPackageReceived, &m_reader, &MessageReader::OnPackageReceived);
    connect(&m_sender, &MessageSender::signal_messageSend, this, &RoomMessageService::onMessageSend);
    connect(&m_sender, &MessageSender::signal_sendReport, this, &RoomMessageService::onSendReport);
}

RoomMessageService::~RoomMessageService()
{
    // Leaving may still send the exit message, so it runs while the sender exists.
    m_connection.leaveRoom();
}

// True only means that a connect has begun; the server's verdict arrives later through
// completeEnter.
bool RoomMessageService::enterRoom(const QString &roomHost, int port, const QString &roomId, int role,
                                   int roomType, int userId)
{
    VLOG("roomHost=%s,port=%d", VTEXT(roomHost), port);
    return m_connection.enterRoom(roomHost, port, roomId, role, roomType, userId);
}

bool RoomMessageService::leaveRoom()
{
    return m_connection.leaveRoom();
}

bool RoomMessageService::destroyRoom()
{
    return m_connection.destroyRoom();
}

void RoomMessageService::setOnline(bool online)
{
    m_sender.setEnabled(online);
    m_connection.setKeepAliveEnabled(online);
}

void RoomMessageService::addTeacher(int userId)
{
    // Fills a gap only: a user already in the map keeps the earlier permission, whereas
    // setUserPermission overwrites it.
    if (!m_permissions.contains(userId))
        m_permissions.insert(userId, Virovovu::PermissionReadWrite);
}

void RoomMessageService::removeUser(int userId)
{
    m_permissions.remove(userId);
}

void RoomMessageService::setUserPermission(int userId, int permission)
{
    m_permissions.insert(userId, permission);
}

void RoomMessageService::dispatchMessage(qint32 cmdid, QSharedPointer<Message> msg)
{
    emit OnMessageReceived(cmdid, msg);
    if (!m_notify || skipReceivedRecord(cmdid))
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::ReadWrite);
        msg->write(out);
    }
    m_notify->onRecordMessage(bytes);
}

void RoomMessageService::replayMessage(const QByteArray &bytes)
{
    QDataStream in(bytes);
    qint32 totalLength = 0;
    qint32 commandId = 0;
    in >> totalLength >> commandId;
    const qint32 mapped = replayedId(commandId);
    MessagePtr msg = createVirovovuMessage(mapped);
    if (!msg) {
        VLOG("not supported commandid:%d", mapped);
        return;
    }
    // Back to the start, since read takes the whole frame, including the length and id consumed
    // above.
    in.device()->seek(0);
    if (!msg->read(in)) {
        VLOG("read msg failed :%d", mapped);
        return;
    }
    qint32 delivered = mapped;
    // The frame is decoded as the request it was recorded as, then turned into the notice, so
    // receivers get the notice's id.
    if (commandId == cmd::VirovovuRevert) {
        msg = VirovovuRevertMsgNotify::fromRequest(*msg.staticCast<VirovovuRevertMsg>());
        delivered = cmd::VirovovuRevertNotify;
    }
    emit OnMessageReceived(delivered, msg);
}

void RoomMessageService::reportErrorInfo(const QString &info)
{
    emit OnRoomErrorInfo(info);
}

void RoomMessageService::reportRoomExited(RoomExitReason reason)
{
    emit OnRoomExited(reason);
}

void RoomMessageService::reportRoomDestroyed(qint32 code, const QString &roomId)
{
    emit OnDestoryRoom(code, roomId);
}

// A broken link can report its loss twice, for the socket error and again for the close, so
// receivers must tolerate repeats.
void RoomMessageService::reportLinkNotice(LinkNotice notice)
{
    if (notice == LinkLost)
        emit notifyDisconnection();
    else
        emit notifyReConnection();
}

void RoomMessageService::completeEnter(const QString &roomId, int userId, bool succeed, bool isretry,
                                       qint32 permission)
{
    // Replaces the whole map before the signal goes out, so its receivers already see the server's
    // permissions. Entries set locally since the last handshake are dropped, also on a reconnect.
    m_permissions = m_connection.permissions();
    emit onEnterRoomCompleted(roomId, userId, succeed, isretry, permission);
}

void RoomMessageService::onMessageSend(qint32 cmdid, QByteArray messageBytes)
{
    if (m_notify && !skipSentRecord(cmdid))
        m_notify->onRecordMessage(messageBytes);
}

void RoomMessageService::onSendReport(const QString &str)
{
    if (!m_notify)
        return;
    QString text = str;
    m_notify->onReport(text);
}

} // namespace net
