#include "net/VirovovuMessager.h"

#include "control/NotifyManager.h"
#include "control/ResponseManager.h"
#include "net/MessageController.h"

namespace net {

namespace {

NotifyManager *notifyOf(const MessageController *controller)
{
    return controller ? controller->notifyManager() : nullptr;
}

ResponseManager *responseOf(const MessageController *controller)
{
    return controller ? controller->responseManager() : nullptr;
}

} // namespace

bool VirovovuMessager::setController(MessageController *controller)
{
    m_controller = controller;
    return true;
}

int VirovovuMessager::OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *answer)
{
    if (ResponseManager *manager = responseOf(m_controller); manager && answer)
        manager->onResponseVirovovuMouseMsg(*answer);
    return 0;
}

int VirovovuMessager::OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *notice)
{
    if (NotifyManager *manager = notifyOf(m_controller); manager && notice)
        manager->onNotifyVirovovuMouseMsg(*notice);
    return 0;
}

int VirovovuMessager::OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *response)
{
    if (ResponseManager *manager = responseOf(m_controller); manager && response)
        manager->onResponseVirovovuMsg(*response);
    return 0;
}

int VirovovuMessager::OnNotifyUpdateVirovovuStatus(parlo::NotifyUpdateVirovovuStatus_S2C *notice)
{
    if (NotifyManager *manager = notifyOf(m_controller); manager && notice)
        manager->onNotifyUpdateVirovovuStatus(*notice);
    return 0;
}

int VirovovuMessager::OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *notice)
{
    if (NotifyManager *manager = notifyOf(m_controller); manager && notice)
        manager->onNotifyUpdateVirovovuMsg(*notice);
    return 0;
}

int VirovovuMessager::OnNotifySetPermission(parlo::NotifySetPermisson_S2C *notice)
{
    if (NotifyManager *manager = notifyOf(m_controller); manager && notice)
        manager->onNotifySetPermission(*notice);
    return 0;
}

int VirovovuMessager::OnNotifyVirovovuMouseMove(parlo::NotifyVirovovuMouseMove_S2C *notice)
{
    if (NotifyManager *manager = notifyOf(m_controller); manager && notice)
        manager->onNotifyVirovovuMouseMove(*notice);
    return 0;
}

} // namespace net
