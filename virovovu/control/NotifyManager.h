#pragma once
// Turns what the server pushes to a room (heartbeats, other members' strokes and commands,
// members entering and leaving, permission changes, cursors, re-send requests) into actions on
// the room's areas and reports to the host's notify callback. One per room, from init to uninit.
#include "new_net/Message.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace Virovovu {
class IRoomNotifyCallBack;
}
class RoomData;
class RoomImpl;

class NotifyManager : public QObject
{
    Q_OBJECT
public:
    NotifyManager() = default;

    // Takes the room and its state and listens to its message service.
    void attachRoom(RoomImpl *room);
    void setNotifyCallBack(Virovovu::IRoomNotifyCallBack *callback) { m_notify = callback; }
    void createArea(const QString &areaId);
    // A teacher's own view is never moved by the server.
    void notifyShowArea(const QString &areaId, int pageIndex);
    // Whether the room has an area registered under `areaId`; the page id plays no part.
    bool areaExists(const QString &areaId, int pageId) const;

private slots:
    void OnMessageReceived(int cmdid, QSharedPointer<net::Message> msg);

private:
    void handleStrokeOrCommand(const QSharedPointer<net::Message> &msg);
    // Whether the sender, by the user id the server relayed, holds the permission for a command
    // that acts on other members' strokes, pages or areas; recorded messages replayed offline pass.
    bool senderMay(int senderId, int command) const;

    Virovovu::IRoomNotifyCallBack *m_notify = nullptr; // not owned
    RoomData *m_roomData = nullptr;
    RoomImpl *m_room = nullptr;
};
