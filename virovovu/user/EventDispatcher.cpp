/*
 * Drops input while drawing is off or the room permission is read-only, then records and forwards
 * the rest, so the drawing flag follows only strokes the target could have seen.
 */
#include "user/EventDispatcher.h"

#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"

EventDispatcher::EventDispatcher(QObject *parent) : QObject(parent) {}

void EventDispatcher::attachGlobalManager(GlobalManager *manager)
{
    m_globalManager = manager;
    m_target = manager ? dynamic_cast<MouseActionTarget *>(manager->getManager(GlobalManager::PageManagerId))
                       : nullptr;
}

void EventDispatcher::dispatch(const MouseAction &action)
{
    if (!m_drawEnabled)
        return;
    const RoomData *roomData = m_globalManager ? m_globalManager->getRoomData() : nullptr;
    if (roomData && roomData->getPermission() == Virovovu::PermissionRead)
        return;
    m_lastAction = action;
    if (action.type == MouseAction::InputType) {
        if (action.action == MousePress)
            m_drawing = true;
        else if (action.action == MouseRelease)
            m_drawing = false;
    }
    if (m_target)
        m_target->dispatchMouseEvent(action);
}

void EventDispatcher::finishPendingDraw()
{
    if (!m_drawing)
        return;
    // Only the action changes, so the release keeps the last forwarded point and buttons. Going
    // through dispatch clears m_drawing, which makes a second call do nothing.
    MouseAction release = m_lastAction;
    release.action = MouseRelease;
    dispatch(release);
}

void EventDispatcher::enableDraw(bool enable)
{
    // A stroke in progress when drawing is switched off is completed, not dropped.
    if (!enable && m_drawing)
        finishPendingDraw();
    // Must come after the pending stroke is finished, because dispatch would drop the release once
    // the flag is false.
    m_drawEnabled = enable;
}
