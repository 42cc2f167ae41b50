#pragma once
// The room's message hub: owns the connection, the reader and the sender, keeps the room's
// permission map, hands every received message on as one signal, offers messages to the host for
// recording and replays recorded ones.
#include "new_net/Message.h"
#include "new_net/MessageReader.h"
#include "new_net/MessageSender.h"
#include "new_net/RoomConnection.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

namespace Virovovu {
class IRoomNotifyCallBack;
}

namespace net {

class RoomMessageService : public QObject
{
    Q_OBJECT
public:
    // Link notices of the connection.
    enum LinkNotice {
        LinkLost = 1,
        LinkReconnected = 2,
    };

    RoomMessageService();
    ~RoomMessageService() override;

    bool enterRoom(const QString &roomHost, int port, const QString &roomId, int role, int roomType, int userId);
    bool leaveRoom();
    bool destroyRoom();
    // Feeds one recorded frame through the same handling as a received one.
    void replayMessage(const QByteArray &bytes);
    // Not owned; null reports nothing.
    void setNotifyCallBack(Virovovu::IRoomNotifyCallBack *callback) { m_notify = callback; }
    // Offline, no message leaves the library and no keep-alive runs.
    void setOnline(bool online);
    MessageSender *messageSender() { return &m_sender; }
    RoomConnection *connection() { return &m_connection; }
    QMap<int, int> userPermissions() const { return m_permissions; }
    void addTeacher(int userId);
    void removeUser(int userId);
    void setUserPermission(int userId, int permission);
    // Every decoded frame: delivered to all receivers, then offered for recording.
    void dispatchMessage(qint32 cmdid, QSharedPointer<net::Message> msg);

    // Reports of the connection, each emitted as the signal of the same meaning.
    void reportErrorInfo(const QString &info);
    void reportRoomExited(RoomExitReason reason);
    void reportRoomDestroyed(qint32 code, const QString &roomId);
    void reportLinkNotice(LinkNotice notice);
    void completeEnter(const QString &roomId, int userId, bool succeed, bool isretry, qint32 permission);

signals:
    void onEnterRoomCompleted(const QString &roomId, int userid, bool succeed, bool isretry, qint32 permission);
    void OnRoomExited(net::RoomExitReason reason);
    void OnDestoryRoom(qint32 code, const QString &roomId);
    void OnMessageReceived(qint32 cmdid, QSharedPointer<net::Message> msg);
    void OnRoomErrorInfo(const QString &info);
    void notifyDisconnection();
    void notifyReConnection();

private slots:
    void onMessageSend(qint32 cmdid, QByteArray messageBytes);
    void onSendReport(const QString &str);

private:
    RoomConnection m_connection;
    MessageReader m_reader;
    MessageSender m_sender;
    QMap<int, int> m_permissions;
    Virovovu::IRoomNotifyCallBack *m_notify = nullptr;
};

} // namespace net
