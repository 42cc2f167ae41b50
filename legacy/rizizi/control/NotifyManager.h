#pragma once
// The legacy service's notices about strokes, turned into what the pages apply: a new stroke
// of another user, and the update of a stored stroke (command 13) or of several (moves and
// changes). Each lands on the page its page key names, in the area of that id.
#include "parlo/CVirovovuMgr.h"

class RoomImpl;

class NotifyManager
{
public:
    explicit NotifyManager(RoomImpl *room) : m_room(room) {}

    void onNotifyVirovovuMouseMsg(const parlo::NotifyVirovovuMouseMsg_S2C &notice);
    void onNotifyUpdateVirovovuMsg(const parlo::NotifyUpdateVirovovuMsg_S2C &notice);
    // A change of the local user's rights; other users' changes are ignored.
    void onNotifySetPermission(const parlo::NotifySetPermisson_S2C &notice);

private:
    RoomImpl *m_room;
};
