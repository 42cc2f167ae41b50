#pragma once
// The room's door to the network layer: enter logs in and then enters the class, leave leaves
// the class and logs out. Enter results come back later, on the UI thread, as a signal; a leave
// has none.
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
    // Nothing to do on the legacy service; the room does not call it.
    bool destroyRoom() { return true; }
    // The room's managers are gone (its uninit): what arrives from now on is dropped.
    void forgetManagers();

signals:
    void onEnterRoomCompleted(const QString &roomId, int userid, qint32 permission, int errCode, QString errMsg);
    // Nothing in this library emits the others; the room connects three of them. The remote mouse
    // action notice is not declared: its argument's type is defined nowhere here, and nothing
    // emits or connects it.
    void OnRoomExited(int reason);
    void OnDestoryRoom(qint32 code, const QString &roomId);
    void OnRoomErrorInfo(const QString &info);
    void notifyDisconnection();
    void notifyReConnection();

private:
    RoomImpl *m_room = nullptr;
    std::unique_ptr<MessageController> m_controller;
};

} // namespace net
