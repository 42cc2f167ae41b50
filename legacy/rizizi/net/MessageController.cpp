#include "net/MessageController.h"

#include "control/NotifyManager.h"
#include "control/ResponseManager.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuLog.h"
#include "net/RoomMessageService.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include <QPointer>

namespace net {

namespace {

int g_controllers = 0;

} // namespace

MessageController::MessageController(RoomMessageService *service) : m_service(service)
{
    if (g_controllers++ == 0)
        parlo::InitTransactMgr();
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->AddSink(this);
    if (parlo::IClassMgr *classes = parlo::TransactClassMgr())
        classes->AddSink(this);
    if (parlo::IVirovovuMgr *board = parlo::TransactVirovovuMgr())
        board->AddSink(this);
    m_leaveTimer.setSingleShot(true);
    m_leaveTimer.setInterval(3000);
    QObject::connect(&m_leaveTimer, &QTimer::timeout, [this] {
        VLOG("no answer to the class leave");
        finishLeave(-1);
    });
}

MessageController::~MessageController()
{
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->RemoveSink(this);
    if (parlo::IClassMgr *classes = parlo::TransactClassMgr())
        classes->RemoveSink(this);
    if (parlo::IVirovovuMgr *board = parlo::TransactVirovovuMgr())
        board->RemoveSink(this);
    if (--g_controllers == 0)
        parlo::ReleaseTransactMgr();
}

void MessageController::leave(const parlo::ClassLeave_C2S &request)
{
    parlo::IClassMgr *classes = parlo::TransactClassMgr();
    m_leaving = true;
    m_enterPending = false;
    m_rejoining = false;
    if (!classes || classes->LeaveClass(&request) != 0) {
        finishLeave(-1);
        return;
    }
    m_leaveTimer.start();
}

void MessageController::finishLeave(int reason)
{
    if (!m_leaving)
        return;
    m_leaving = false;
    m_leaveTimer.stop();
    if (parlo::IConnectMgr *connect = parlo::TransactConnectMgr())
        connect->Logout();
    emit m_service->OnRoomExited(reason);
}

int MessageController::OnLogin(parlo::CLoginInfoEx *info)
{
    if (!info)
        return 0;
    // A login after a lost connection enters the class again; its failures are retried by the
    // network layer.
    if (m_rejoining && !m_leaving && info->status != 255) {
        m_rejoining = false;
        m_enterPending = true;
    }
    // Sinks of every room hear every login; only a room that asked enters.
    if (!m_enterPending)
        return 0;
    if (info->status != 255) {
        VLOG("user login success.");
        parlo::IClassMgr *classes = parlo::TransactClassMgr();
        if (classes)
            classes->EnterClass(&m_enter);
        else
            VLOG("no class manager");
        if (classes)
            return 0;
    } else {
        VLOG("user login failed.");
    }
    m_enterPending = false;
    RoomData *data = RoomData::instance();
    emit m_service->onEnterRoomCompleted(data->getRoomId(), data->getUserId(), data->getPermission(), -1,
                                         QStringLiteral("login failed"));
    return 0;
}

int MessageController::OnEnterClass(parlo::ClassEnter_S2C *result)
{
    if (!m_enterPending || !result)
        return 0;
    m_enterPending = false;
    RoomData *data = RoomData::instance();
    if (result->rsp_code != 0) {
        VLOG("[virovovu]ClassMessage OnEnterClass failed.");
        emit m_service->onEnterRoomCompleted(data->getRoomId(), data->getUserId(), data->getPermission(),
                                             result->rsp_code, QStringLiteral("enter failed"));
        return 0;
    }
    VLOG("[virovovu]ClassMessager OnEnterClass success.");
    // An empty answer names no class: the room keeps the id it entered with.
    if (result->cid != 0)
        data->setRoomId(QString::number(quint64(result->cid)));
    emit m_service->onEnterRoomCompleted(data->getRoomId(), data->getUserId(), data->getPermission(), 0, QString());
    return 0;
}

int MessageController::OnLeaveClassRsp(parlo::ClassLeave_S2C *result)
{
    if (!result)
        return 0;
    VLOG("leave class answer:%d", result->rsp_code);
    finishLeave(result->rsp_code == 0 ? 3 : result->rsp_code);
    return 0;
}

int MessageController::OnSocketError(parlo::SocketErrorState *)
{
    // The service object lives on the UI thread; the call is dropped if it goes first.
    QMetaObject::invokeMethod(m_service, [this] { connectionLost(); }, Qt::QueuedConnection);
    return 0;
}

void MessageController::connectionLost()
{
    RoomImpl *room = m_service->room();
    if (m_leaving || !room || !room->isEntered() || room->isDisconnected())
        return;
    VLOG("connection lost, entering again after the next login");
    m_rejoining = true;
    emit m_service->notifyDisconnection();
}

int MessageController::OnClassPubMem(parlo::ClassPubMem_S2C *notice)
{
    RoomImpl *room = m_service->room();
    NotifyManager *manager = room ? room->getNotifyManager() : nullptr;
    if (!manager || !notice)
        return 0;
    if (notice->flag == 0) {
        manager->userEnter(notice->usr_role, std::int32_t(notice->uid));
        VLOG("user %lld enter room.", static_cast<long long>(notice->uid));
    } else {
        manager->userExit(std::int32_t(notice->uid));
        VLOG("user %lld leave room.", static_cast<long long>(notice->uid));
    }
    return 0;
}

void MessageController::lostRoom(const QString &info)
{
    RoomImpl *room = m_service->room();
    if (!room || !room->isEntered())
        return;
    room->setEntered(false);
    // The host may release the room (and with it this controller) when it hears the loss.
    const QPointer<RoomMessageService> service(m_service);
    emit m_service->notifyDisconnection();
    if (service)
        emit service->OnRoomErrorInfo(info);
}

int MessageController::OnForceLogout(parlo::ForceLogout_S2C *notice)
{
    lostRoom(QStringLiteral("force logout:%1").arg(notice ? notice->reason : -1));
    return 0;
}

int MessageController::OnForceLeaveClass(parlo::ClassForceLeave *notice)
{
    // Only a forced leave of the local user ends this room.
    if (!notice || notice->force_uid != RoomData::instance()->getUserId())
        return 0;
    lostRoom(QStringLiteral("force leave class:%1").arg(notice->reason));
    return 0;
}

int MessageController::OnCloseClassNotify(parlo::ClassClose *notice)
{
    lostRoom(QStringLiteral("class closed:%1").arg(notice ? notice->reason : -1));
    return 0;
}

int MessageController::OnNotifyVirovovuMouseMsg(parlo::NotifyVirovovuMouseMsg_S2C *notice)
{
    // After uninit the room has no managers: the record is dropped.
    RoomImpl *room = m_service->room();
    if (NotifyManager *manager = room ? room->getNotifyManager() : nullptr; manager && notice)
        manager->onNotifyVirovovuMouseMsg(*notice);
    return 0;
}

int MessageController::OnVirovovuMouseMsg(parlo::VirovovuMouseMsg_S2C *answer)
{
    RoomImpl *room = m_service->room();
    if (ResponseManager *manager = room ? room->getResponseManager() : nullptr; manager && answer)
        manager->onResponseVirovovuMouseMsg(*answer);
    return 0;
}

int MessageController::OnNotifyUpdateVirovovuStatus(parlo::NotifyUpdateVirovovuStatus_S2C *notice)
{
    RoomImpl *room = m_service->room();
    if (NotifyManager *manager = room ? room->getNotifyManager() : nullptr; manager && notice)
        manager->onNotifyUpdateVirovovuStatus(*notice);
    return 0;
}

int MessageController::OnNotifyVirovovuMouseMove(parlo::NotifyVirovovuMouseMove_S2C *notice)
{
    RoomImpl *room = m_service->room();
    if (NotifyManager *manager = room ? room->getNotifyManager() : nullptr; manager && notice)
        manager->onNotifyVirovovuMouseMove(*notice);
    return 0;
}

int MessageController::OnNotifyUpdateVirovovuMsg(parlo::NotifyUpdateVirovovuMsg_S2C *notice)
{
    RoomImpl *room = m_service->room();
    if (NotifyManager *manager = room ? room->getNotifyManager() : nullptr; manager && notice)
        manager->onNotifyUpdateVirovovuMsg(*notice);
    return 0;
}

int MessageController::OnReqVirovovuMsg(parlo::ReqVirovovuMsg_S2C *response)
{
    RoomImpl *room = m_service->room();
    if (ResponseManager *manager = room ? room->getResponseManager() : nullptr; manager && response)
        manager->onResponseVirovovuMsg(*response);
    return 0;
}

int MessageController::OnNotifySetPermission(parlo::NotifySetPermisson_S2C *notice)
{
    RoomImpl *room = m_service->room();
    if (NotifyManager *manager = room ? room->getNotifyManager() : nullptr; manager && notice)
        manager->onNotifySetPermission(*notice);
    return 0;
}

} // namespace net
