#pragma once
// The room's door to the network layer: enter logs in and then enters the class, leave leaves
// the class and logs out. Every result comes back later, on the UI thread, as a signal.
#include <QObject>
#include <QString>

#include <memory>

class RoomImpl;

namespace net {

class MessageController;

class RoomMessageService : public QObject
{
    Q_OBJECT
public:
    RoomMessageService();
    ~RoomMessageService() override;

    bool init(RoomImpl *room);
    bool enterRoom(const QString &roomHost, int port, const QString &roomId, int role, int roomType, int userId);
    bool leaveRoom();

    RoomImpl *room() const { return m_room; }

signals:
    void onEnterRoomCompleted(const QString &roomId, int userid, qint32 permission, int errCode, QString errMsg);
    void OnRoomExited(int reason);
    void OnRoomErrorInfo(const QString &info);
    void notifyDisconnection();

private:
    RoomImpl *m_room = nullptr;
    std::unique_ptr<MessageController> m_controller;
};

} // namespace net
