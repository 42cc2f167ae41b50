#include "net/ClassMessager.h"

#include "control/NotifyManager.h"
#include "net/ConnectMessager.h"
#include "net/MessageController.h"
#include "net/RoomMessageService.h"
#include "user/RoomData.h"

#include <QDebug>
#include <QMessageLogger>

namespace net {

int ClassMessager::OnEnterClass(parlo::ClassEnter_S2C *result)
{
    ConnectMessager *connect = m_controller ? m_controller->connectMessager() : nullptr;
    // Every room's sink hears every enter answer: another room's answer is not this room's result.
    if (!result || !connect || !connect->takeEnterAnswer(result->rsp_code != 0))
        return 0;
    RoomMessageService *service = m_controller->service();
    if (!service)
        return 0; // before the controller's init there is no room to report to
    RoomData *data = RoomData::instance();
    // What the room entered with: the new class id below does not go into the report.
    const QString roomId = data->getRoomId();
    const int userId = data->getUserId();
    const qint32 permission = data->getPermission();
    int code = 0;
    QString text;
    if (result->rsp_code == 0) {
        QMessageLogger().info("[virovovu]ClassMessager OnEnterClass success.");
        // An answer without a class id (0, the field absent) would rename the room "0" and send 0
        // as its class from then on: the room keeps the id it entered with.
        if (result->cid != 0)
            data->setRoomId(QString::number(quint64(result->cid)));
    } else {
        QMessageLogger().warning("[virovovu]ClassMessage OnEnterClass failed.");
        code = result->rsp_code;
        text = QStringLiteral("enter failed");
    }
    emit service->onEnterRoomCompleted(roomId, userId, permission, code, text);
    return 0;
}

int ClassMessager::OnClassPubMem(parlo::ClassPubMem_S2C *notice)
{
    if (!notice)
        return 0;
    // A room that has let go of its managers (uninit) has no one to tell; the member is logged still.
    NotifyManager *notify = m_controller ? m_controller->notifyManager() : nullptr;
    if (notice->flag == 0) {
        if (notify)
            notify->userEnter(notice->usr_role, std::int32_t(notice->uid));
        QMessageLogger().debug() << "user " << qint64(notice->uid) << " enter room.";
    } else {
        if (notify)
            notify->userExit(std::int32_t(notice->uid));
        QMessageLogger().debug() << "user " << qint64(notice->uid) << " leave room.";
    }
    return 0;
}

int ClassMessager::OnLeaveClassRsp(parlo::ClassLeave_S2C *result)
{
    if (result && result->rsp_code == 0)
        QMessageLogger().debug("OnLeaveClassRsp success.");
    else
        QMessageLogger().debug("OnLeaveClassRsp failed.");
    return 0;
}

int ClassMessager::OnForceLeaveClass(parlo::ClassForceLeave *)
{
    QMessageLogger().debug("OnForceLeaveClass.");
    return 0;
}

int ClassMessager::OnCloseClassNotify(parlo::ClassClose *)
{
    QMessageLogger().debug("OnCloseClassNotify.");
    return 0;
}

} // namespace net
