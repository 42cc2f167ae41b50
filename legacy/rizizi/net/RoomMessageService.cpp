#include "net/RoomMessageService.h"

#include "interface/VirovovuLog.h"
#include "net/MessageController.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

namespace net {

RoomMessageService::RoomMessageService() = default;

RoomMessageService::~RoomMessageService() = default;

bool RoomMessageService::init(RoomImpl *room)
{
    m_room = room;
    if (!m_controller)
        m_controller = std::make_unique<MessageController>(this);
    return true;
}

bool RoomMessageService::enterRoom(const QString &roomHost, int, const QString &roomId, int role, int, int userId)
{
    parlo::IConnectMgr *connect = parlo::TransactConnectMgr();
    if (!m_controller || !connect) {
        VLOG("no network layer: enter refused");
        emit onEnterRoomCompleted(roomId, userId, 0, -1, QStringLiteral("login failed"));
        return true;
    }
    if (!roomHost.isEmpty())
        connect->SetLbsHost(roomHost.toStdU16String().c_str());
    parlo::ClassEnter_C2S enter;
    enter.str_cid = roomId.toStdString();
    enter.usr_role = std::uint16_t(role);
    m_controller->setEnterRequest(enter);
    parlo::CLoginInfo login;
    login.reserved1 = 0;
    login.default_status = 0;
    login.account = QString::number(userId).toStdU16String();
    connect->Login(&login);
    return true;
}

bool RoomMessageService::leaveRoom()
{
    if (!m_controller) {
        emit OnRoomExited(-1);
        return true;
    }
    parlo::ClassLeave_C2S leave;
    leave.cid = std::int64_t(RoomData::instance()->getRoomId().toULongLong());
    m_controller->leave(leave);
    return true;
}

} // namespace net
