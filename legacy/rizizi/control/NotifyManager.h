#pragma once
// The legacy service's notices, turned into what the pages and the host apply: a new stroke of
// another user, an area shown or destroyed, status changes of stored strokes (undo, delete,
// clear), the update of a stored stroke (command 13) or of several (moves and changes), cursor
// moves, members entering and leaving, rights and the lost connection. Each page notice lands
// on the page its page key names, in the area of that id; notices for other areas are dropped.
#include "parlo/CVirovovuMgr.h"

#include <QString>

class RoomImpl;

class NotifyManager
{
public:
    explicit NotifyManager(RoomImpl *room) : m_room(room) {}

    void onNotifyVirovovuMouseMessage(const parlo::NotifyVirovovuMouseMsg_S2C &notice);
    void onNotifyUpdateVirovovuStatus(const parlo::NotifyUpdateVirovovuStatus_S2C &notice);
    void onNotifyUpdateVirovovuMsg(const parlo::NotifyUpdateVirovovuMsg_S2C &notice);
    // A change of the local user's rights; other users' changes are ignored.
    void onNotifySetPermission(const parlo::NotifySetPermisson_S2C &notice);
    void onNotifyVirovovuMouseMove(const parlo::NotifyVirovovuMouseMove_S2C &notice);

    void userEnter(int role, int uid);
    void userExit(int uid);
    // The host hears of the loss; the areas are marked until the room is entered again.
    void notifyDisconnection();
    // A teacher shows areas itself: the notice is only logged.
    void notifyShowArea(const QString &areaId, int pageId);
    void notifyDestroyArea(const QString &areaId);

private:
    RoomImpl *m_room;
};
