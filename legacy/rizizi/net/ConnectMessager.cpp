#include "net/ConnectMessager.h"

#include "control/NotifyManager.h"
#include "net/MessageController.h"
#include "net/RoomMessageService.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include <QMessageLogger>

namespace net {

void ConnectMessager::setEnterParams(const parlo::ClassEnter_C2S *params)
{
    if (!params)
        return;
    m_enterParams = *params;
    m_enterWanted = true;
}

bool ConnectMessager::takeEnterAnswer(bool refused)
{
    const bool own = m_enterSent;
    m_enterSent = false;
    if (own && refused)
        m_enterWanted = false;
    return own;
}

int ConnectMessager::OnLogin(parlo::CLoginInfoEx *info)
{
    // Every room's sink hears the shared connection's logins: a room that did not ask to enter
    // neither enters nor hears of a failed login.
    if (!info || !m_enterWanted)
        return 0;
    if (info->status != 255) {
        QMessageLogger().debug("user login success.");
        if (parlo::IClassMgr *classes = parlo::TransactClassMgr()) {
            m_enterSent = true;
            classes->EnterClass(&m_enterParams);
        }
        return 0;
    }
    QMessageLogger().debug("user login failed.");
    m_enterWanted = false;
    m_enterSent = false;
    RoomMessageService *service = m_controller ? m_controller->service() : nullptr;
    if (!service)
        return 0;
    // The host may release the room (and this messager) when it hears it: nothing follows.
    const RoomData *data = RoomData::instance();
    emit service->onEnterRoomCompleted(data->getRoomId(), data->getUserId(), data->getPermission(), -1,
                                       QStringLiteral("login failed"));
    return 0;
}

int ConnectMessager::OnLogout()
{
    QMessageLogger().debug("user logout.");
    // The one connection is closed for every room: none is in any more.
    m_enterWanted = false;
    m_enterSent = false;
    return 0;
}

int ConnectMessager::OnForceLogout(parlo::ForceLogout_S2C *notice)
{
    if (!notice)
        return 0;
    if (notice->rsp_code == 0)
        QMessageLogger().debug("OnForceLogout. reason: %u", unsigned(notice->reason));
    else
        QMessageLogger().debug("OnForceLogout error: %u", unsigned(notice->reason));
    return 0;
}

int ConnectMessager::OnSocketError(parlo::SocketErrorState *state)
{
    QMessageLogger().warning("[virovovu]ConnectMessager OnSocketError and error_code is %u",
                             unsigned(state ? state->error_code : 0));
    if (NotifyManager *notify = m_controller ? m_controller->notifyManager() : nullptr)
        notify->notifyDisconnection();
    return 0;
}

} // namespace net
