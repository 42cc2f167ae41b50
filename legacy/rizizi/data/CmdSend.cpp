#include "data/CmdSend.h"

#include "data/BrushPacket.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include <QDebug>

namespace legacy {

namespace {

// The service's stroke status for a command's flag: the stroke's whole status, not the bits
// the page changes.
std::int32_t statusOf(uchar flag)
{
    switch (flag) {
    case CmdFlagDelete: return FlagDrawn | FlagDeleted;
    case CmdFlagClear: return FlagDrawn | FlagCleared;
    // An undo's flag has every bit set but the one it clears: sent as it is (253, 251) it would
    // give the restored stroke the cleared bit as its whole status. It is drawn again.
    case CmdFlagRestore:
    case CmdFlagUnclear: return FlagDrawn;
    default: return flag;
    }
}

} // namespace

void sendCommand(const CmdData &command, const QList<int> &storeIndexes)
{
    const int type = command.type();
    const bool status = type == CmdDrawToggle || type == CmdDelete || type == CmdClear;
    const bool update = type == CmdMove || type == CmdChange;
    if (!status && !update)
        return;
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager) {
        qWarning("[virovovu] the whiteboard connection is not started; command %d not sent", type);
        return;
    }
    const std::int64_t uid = std::int64_t(command.userId());
    const std::int64_t cid = roomCid(RoomData::instance()->getRoomId());
    const std::string key = pageKeyUtf8(command.docId(), command.pageId());

    if (status) {
        parlo::UpdateVirovovuStatus_C2S request;
        request.uid = uid;
        request.cid = cid;
        request.page_type_id = key;
        request.command = type;
        const QList<int> &ids = command.strokeIds();
        for (int i = 0; i < ids.size(); ++i) {
            parlo::SVirovovuId id;
            id.uid_draw_id = ids.at(i);
            id.rds_idx = storeIndexes.value(i, -1);
            id.msg_status = statusOf(command.flag());
            request.ids.push_back(id);
        }
        manager->UpdateVirovovuStatus(&request);
        return;
    }

    parlo::UpdateVirovovuMsg_C2S request;
    request.uid = uid;
    request.cid = cid;
    request.page_type_id = key;
    request.command = type;
    for (const BrushDataPtr &stroke : command.strokes()) {
        // An empty entry has nothing to send; the rest of the command still goes.
        if (!stroke)
            continue;
        parlo::SBrushDataEx element;
        element.rds_idx = stroke->redisId();
        element.uid = std::int64_t(stroke->userId());
        element.command = type;
        element.page_type_id = key;
        toPacket(*stroke, element.brush);
        request.brushes.push_back(std::move(element));
    }
    manager->UpdateVirovovuMsg(&request);
}

} // namespace legacy
