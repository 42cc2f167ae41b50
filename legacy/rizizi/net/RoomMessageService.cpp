/*
 * Turns a room's enter and leave into calls on the connection and class managers. Entering only
 * starts a login: the class request is handed to the connection messager beforehand, and the
 * outcome comes back through the completion signal. Both paths test the controller before they ask
 * for a manager, so init has to run first for anything to reach the network.
 */
#include "net/RoomMessageService.h"

#include "data/BrushPacket.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuLog.h"
#include "net/ConnectMessager.h"
#include "net/MessageController.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

namespace net {

RoomMessageService::RoomMessageService() = default;

RoomMessageService::~RoomMessageService() = default;

bool RoomMessageService::init(RoomImpl *room)
{
    m_room = room;
    // A repeated init keeps the existing controller, so its sinks stay registered in the same
    // places and only the managers are set again.
    if (!m_controller)
        m_controller = std::make_unique<MessageController>();
    m_controller->init(this, room ? room->getResponseManager() : nullptr, room ? room->getNotifyManager() : nullptr);
    return true;
}

void RoomMessageService::forgetManagers()
{
    if (m_controller)
        m_controller->init(this, nullptr, nullptr);
}

bool RoomMessageService::enterRoom(const QString &roomHost, int, const QString &roomId, int role, int, int userId)
{
    parlo::IConnectMgr *connect = m_controller ? parlo::TransactConnectMgr() : nullptr;
    if (!connect) {
        // No network layer (not initialised, or its window could not be made): no login result
        // would ever come, so the enter fails at once.
        VLOG("no network layer: enter refused");
        const RoomData *data = RoomData::instance();
        // The values come from the room state, not from the arguments: with room 77 held and 78
        // asked for, the signal carries 77. The method still returns true, so callers learn of the
        // failure from the signal alone.
        emit onEnterRoomCompleted(data->getRoomId(), data->getUserId(), data->getPermission(), -1,
                                  QStringLiteral("login failed"));
        return true;
    }
    if (!roomHost.isEmpty())
        connect->SetLbsHost(roomHost.toStdU16String().c_str());
    parlo::ClassEnter_C2S enter;
    enter.str_cid = roomId.toStdString();
    enter.usr_role = std::uint16_t(role);
    // The request must be in place before Login, since the login result is what leads on to the
    // class enter.
    m_controller->connectMessager()->setEnterParams(&enter);
    parlo::CLoginInfo login;
    login.reserved1 = 0;
    login.default_status = 0;
    login.account = QString::number(userId).toStdU16String();
    connect->Login(&login);
    return true;
}

bool RoomMessageService::leaveRoom()
{
    // Not initialised: there is no layer to leave, and asking for a manager would start one.
    if (!m_controller)
        return true;
    parlo::ClassLeave_C2S leave;
    leave.cid = legacy::roomCid(RoomData::instance()->getRoomId());
    if (parlo::IClassMgr *classes = parlo::TransactClassMgr())
        classes->LeaveClass(&leave);
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->Logout();
    return true;
}

} // namespace net
