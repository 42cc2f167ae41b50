#include "control/NotifyManager.h"
#include "user/RoomData.h"

#include "control/PageManager.h"
#include "data/BrushPacket.h"
#include "data/CmdData.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/VirovovuLog.h"

namespace {

PageManager *pagesOf(RoomImpl *room, const QString &areaId)
{
    VirovovuImpl *area = room ? room->findArea(areaId) : nullptr;
    return area ? area->pageManager() : nullptr;
}

} // namespace

void NotifyManager::onNotifyVirovovuMouseMessage(const parlo::NotifyVirovovuMouseMsg_S2C &notice)
{
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(notice.page_type_id.data(), int(notice.page_type_id.size())), areaId, pageId);
    switch (notice.command) {
    case 11:
        notifyShowArea(areaId, notice.brush.page_id);
        return;
    case 12:
        notifyDestroyArea(areaId);
        return;
    case 0:
        break;
    default:
        return;
    }
    if (!m_room || !m_room->findArea(areaId)) {
        qDebug("NotifyManager::onNotifyVirovovuMouseMessage,ignore virovovu");
        return;
    }
    PageManager *pages = pagesOf(m_room, areaId);
    if (!pages)
        return;
    BrushDataPtr stroke = legacy::fromPacket(notice.brush);
    stroke->setRedisId(notice.rds_idx);
    stroke->setDocId(areaId);
    // A page not held drops it rather than being made around it: made when first asked for, the
    // page pulls what the service stores, this stroke with it.
    pages->receiveStroke(stroke);
}

void NotifyManager::onNotifyUpdateVirovovuStatus(const parlo::NotifyUpdateVirovovuStatus_S2C &notice)
{
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(notice.page_type_id.data(), int(notice.page_type_id.size())), areaId, pageId);
    PageManager *pages = pagesOf(m_room, areaId);
    if (!pages) {
        VLOG("status notice for an unknown area %s dropped", VTEXT(areaId));
        return;
    }
    CmdData command;
    command.setUserId(std::int32_t(notice.uid));
    command.setDocId(areaId);
    command.setPageId(pageId);
    command.setType(notice.command);
    // Only stroke numbers go into the command: the page finds a stroke by author and number,
    // and each stroke already holds its own store index.
    QList<int> ids;
    for (const parlo::SVirovovuId &id : notice.ids) {
        ids.append(id.uid_draw_id);
        // A page command has one flag for all its strokes: the last entry's status stands for
        // every one, as the senders give each entry of a notice the same status.
        command.setFlag(uchar(id.msg_status));
    }
    command.setStrokeIds(ids);
    pages->dispatchCmd(command);
}

void NotifyManager::onNotifyUpdateVirovovuMsg(const parlo::NotifyUpdateVirovovuMsg_S2C &notice)
{
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(notice.page_type_id.data(), int(notice.page_type_id.size())), areaId, pageId);
    PageManager *pages = pagesOf(m_room, areaId);
    if (!pages) {
        VLOG("update for an unknown area %s dropped", VTEXT(areaId));
        return;
    }
    QList<BrushDataPtr> strokes;
    for (const parlo::SBrushDataEx &element : notice.brushes) {
        BrushDataPtr stroke = legacy::fromPacket(element.brush);
        stroke->setRedisId(element.rds_idx);
        strokes.append(stroke);
    }
    CmdData command;
    // A change names its strokes by their author and number; the notice's uid is its sender.
    command.setUserId(strokes.isEmpty() ? std::int32_t(notice.uid) : strokes.first()->userId());
    command.setDocId(areaId);
    command.setPageId(pageId);
    command.setType(notice.command);
    command.setFlag(1);
    command.setStrokes(strokes);
    pages->dispatchCmd(command);
}

void NotifyManager::onNotifySetPermission(const parlo::NotifySetPermisson_S2C &notice)
{
    RoomData *data = RoomData::instance();
    if (notice.target_uid != std::int64_t(data->getUserId()))
        return;
    data->setPermi(Virovovu::Permission(notice.right));
    if (m_room)
        m_room->notifyAuthorize(notice.right);
}

void NotifyManager::onNotifyVirovovuMouseMove(const parlo::NotifyVirovovuMouseMove_S2C &notice)
{
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(notice.page_type_id.data(), int(notice.page_type_id.size())), areaId, pageId);
    PageManager *pages = pagesOf(m_room, areaId);
    if (!pages)
        return;
    MouseMoveData cursor = legacy::fromPacket(notice.mouse);
    // A pointer on another page of the area is not drawn over the page shown: it leaves it.
    if (pageId != pages->currentPageId())
        cursor.shown = false;
    pages->showRemoteCursor(&cursor);
}

void NotifyManager::userEnter(int, int uid)
{
    if (Virovovu::IRoomNotifyCallBack *notify = m_room ? m_room->notifyCallBack() : nullptr)
        notify->notifyEnterRoom(uid);
}

void NotifyManager::userExit(int uid)
{
    if (Virovovu::IRoomNotifyCallBack *notify = m_room ? m_room->notifyCallBack() : nullptr)
        notify->notifyExitRoom(uid);
}

void NotifyManager::notifyDisconnection()
{
    // Marked first: the host may release the room in its callback.
    if (m_room)
        m_room->markAreasDisconnected();
    if (Virovovu::IRoomNotifyCallBack *notify = m_room ? m_room->notifyCallBack() : nullptr) {
        qWarning("[virovovu]NotifyManager notifyDisconnection");
        notify->notifyDisconnection();
    }
}

void NotifyManager::notifyShowArea(const QString &areaId, int pageId)
{
    if (RoomData::instance()->getRole() == Virovovu::RoleTeacher) {
        VLOG("Invalide notify showarea for teacher");
        return;
    }
    if (Virovovu::IRoomNotifyCallBack *notify = m_room ? m_room->notifyCallBack() : nullptr)
        notify->onNotifyShowArea(areaId, pageId);
}

void NotifyManager::notifyDestroyArea(const QString &areaId)
{
    if (!m_room)
        return;
    m_room->removeArea(areaId);
    if (Virovovu::IRoomNotifyCallBack *notify = m_room->notifyCallBack())
        notify->onNotifyDestroyArea(areaId);
}
