#include "control/ResponseManager.h"

#include "data/BrushPacket.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuLog.h"
#include "parlo/CTransactMgr.h"
#include "user/RoomData.h"

#include <QDateTime>

namespace {
std::int32_t g_seq = 0;
}

std::int32_t ResponseManager::currentSeq()
{
    return g_seq;
}

void ResponseManager::requestPatchedMouseMsgIfChanged()
{
    if (!m_room || !m_room->isOnline())
        return;
    RoomData *room = RoomData::instance();
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    const QString key = legacy::makePageKey(room->getCurrentAreaId(), room->getCurrentPageId());
    if (key == m_lastRequestKey && quint32(now - m_lastRequestTime) < 10)
        return;
    m_lastRequestTime = now;
    m_lastRequestKey = key;
    internalrequestPatchedMouseMsg();
}

void ResponseManager::forgetLastRequest()
{
    m_lastRequestTime = 0;
    m_lastRequestKey.clear();
}

void ResponseManager::internalrequestPatchedMouseMsg()
{
    parlo::IVirovovuMgr *manager = parlo::TransactVirovovuMgr();
    if (!manager)
        return;
    RoomData *room = RoomData::instance();
    parlo::ReqVirovovuMsg_C2S request;
    request.uid = std::uint32_t(room->getUserId());
    request.cid = legacy::roomCid(room->getRoomId());
    request.rds_id = 0;
    request.seq_id = ++g_seq;
    request.page_type_id = legacy::pageKeyUtf8(room->getCurrentAreaId(), room->getCurrentPageId());
    manager->ReqVirovovuMsg(&request);
    VLOG("internalrequestPatchedMouseMsg, ReqVirovovuMsg_C2S send, (seq|redis_id|page_type_id), %d|%d|%s",
        request.seq_id, request.rds_id, request.page_type_id.c_str());
}
