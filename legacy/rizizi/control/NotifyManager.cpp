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

void NotifyManager::onNotifyVirovovuMouseMsg(const parlo::NotifyVirovovuMouseMsg_S2C &notice)
{
    BrushDataPtr stroke = legacy::fromPacket(notice.brush);
    stroke->setRedisId(notice.rds_idx);
    PageManager *pages = pagesOf(m_room, stroke->docId());
    if (!pages) {
        VLOG("stroke for an unknown area %s dropped", qUtf8Printable(stroke->docId()));
        return;
    }
    pages->receiveStroke(stroke);
}

void NotifyManager::onNotifyUpdateVirovovuMsg(const parlo::NotifyUpdateVirovovuMsg_S2C &notice)
{
    QString areaId;
    int pageId = 0;
    legacy::parsePageKey(QString::fromUtf8(notice.page_type_id.data(), int(notice.page_type_id.size())), areaId, pageId);
    PageManager *pages = pagesOf(m_room, areaId);
    if (!pages) {
        VLOG("update for an unknown area %s dropped", qUtf8Printable(areaId));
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
