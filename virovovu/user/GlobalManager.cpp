/*
 * Builds one area's managers and dispatcher, then ties the dispatcher to the room state's drawing
 * switch. Managers exist from construction but know this registry only after attachManagers.
 */
#include "user/GlobalManager.h"

#include "control/PageManager.h"
#include "user/EventDispatcher.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/ViewManager.h"

GlobalManager::GlobalManager(QObject *parent) : QObject(parent)
{
    m_managers.insert(ViewManagerId, new ViewManager(parent));
    m_managers.insert(PageManagerId, new PageManager(parent));
    m_eventDispatcher = new EventDispatcher(parent);
    // The page manager must already be in the map, since the dispatcher looks it up once, here,
    // and keeps the pointer as its target.
    m_eventDispatcher->attachGlobalManager(this);
}

GlobalManager::~GlobalManager()
{
    qDeleteAll(m_managers);
    m_managers.clear();
    delete m_eventDispatcher;
}

IManager *GlobalManager::getManager(int id) const
{
    return m_managers.value(id, nullptr);
}

void GlobalManager::attachManagers()
{
    for (IManager *manager : qAsConst(m_managers))
        manager->setGlobalManager(this);
}

void GlobalManager::detachManagers()
{
    // The managers stay in the map and alive after this; the destructor deletes them.
    for (IManager *manager : qAsConst(m_managers))
        manager->releaseResources();
    // m_roomData itself is kept, so the dispatcher still reads the permission from it.
    if (m_roomData)
        disconnect(m_roomData, &RoomData::changEnable, m_eventDispatcher, &EventDispatcher::enableDraw);
}

void GlobalManager::setRoomData(RoomData *roomData)
{
    // Only the room state held now drives the dispatcher, and detachManagers can let it go.
    if (m_roomData && m_roomData != roomData)
        disconnect(m_roomData, &RoomData::changEnable, m_eventDispatcher, &EventDispatcher::enableDraw);
    m_roomData = roomData;
    if (roomData)
        connect(roomData, &RoomData::changEnable, m_eventDispatcher, &EventDispatcher::enableDraw);
}
