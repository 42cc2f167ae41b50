/*
 * Routes whiteboard records from the network sink to the manager that acts on them. Answers to the
 * room's own requests go to the response manager and notices go to the notify manager, both found
 * through the controller set on the base class. Each override only names its target method; the
 * null handling sits in the shared helpers.
 */
#include "net/VirovovuMessager.h"

#include "control/NotifyManager.h"
#include "control/ResponseManager.h"
#include "net/MessageController.h"

namespace net {

namespace {

// Hands a record to the manager that acts on it, when the controller has that manager.
template <typename Manager, typename Record>
int handOn(Manager *manager, void (Manager::*handle)(const Record &), const Record *record)
{
    // The handler takes a reference, so a null record has to be stopped here before it is
    // dereferenced. A missing manager drops the record.
    if (manager && record)
        (manager->*handle)(*record);
    // The answer is 0 whether the record was handled or dropped, so a caller cannot tell the two
    // apart.
    return 0;
}

NotifyManager *notifyOf(const MessageController *controller)
{
    // The manager is looked up again for each record, so a change made through the controller
    // applies from the next one.
    return controller ? controller->notifyManager() : nullptr;
}

ResponseManager *responseOf(const MessageController *controller)
{
    return controller ? controller->responseManager() : nullptr;
}

} // namespace

int VirovovuMessager::OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *answer)
{
    return handOn(responseOf(m_controller), &ResponseManager::onResponseVirovovuMouseMsg, answer);
}

int VirovovuMessager::OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *notice)
{
    return handOn(notifyOf(m_controller), &NotifyManager::onNotifyVirovovuMouseMessage, notice);
}

int VirovovuMessager::OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *response)
{
    return handOn(responseOf(m_controller), &ResponseManager::onResponseVirovovuMsg, response);
}

int VirovovuMessager::OnNotifyUpdateVirovovuStatus(parlo::NotifyUpdateVirovovuStatus_S2C *notice)
{
    return handOn(notifyOf(m_controller), &NotifyManager::onNotifyUpdateVirovovuStatus, notice);
}

int VirovovuMessager::OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *notice)
{
    return handOn(notifyOf(m_controller), &NotifyManager::onNotifyUpdateVirovovuMsg, notice);
}

int VirovovuMessager::OnNotifySetPermission(parlo::NotifySetPermisson_S2C *notice)
{
    return handOn(notifyOf(m_controller), &NotifyManager::onNotifySetPermission, notice);
}

int VirovovuMessager::OnNotifyVirovovuMouseMove(parlo::NotifyVirovovuMouseMove_S2C *notice)
{
    return handOn(notifyOf(m_controller), &NotifyManager::onNotifyVirovovuMouseMove, notice);
}

} // namespace net
