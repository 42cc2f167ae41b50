#include "CTransactBase.h"

#include "CTransactMgr.h"
#include "SPacketBodyBase.h"
#include "TPacketRecord.h"
#include "packetParser.h"

#include <ace/Log_Msg.h>

#include <algorithm>

namespace parlo {

CTransactBase::CTransactBase()
{
    m_sinks.reserve(256);
}

int CTransactBase::SetTransactMgr(CTransactMgr *mgr)
{
    m_mgr = mgr;
    return 0;
}

int CTransactBase::addSinkPlace(void *sink)
{
    if (!sink || std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
        return 0;
    const auto empty = std::find(m_sinks.begin(), m_sinks.end(), nullptr);
    if (empty != m_sinks.end())
        *empty = sink;
    else
        m_sinks.push_back(sink);
    return 0;
}

int CTransactBase::removeSinkPlace(void *sink)
{
    const auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (sink && it != m_sinks.end())
        *it = nullptr;
    return 0;
}

int CTransactBase::SendBody(SPacketBodyBase *body, std::uint32_t seq, std::uint32_t tagLow, std::uint32_t tagHigh)
{
    TPacketRecord record(0);
    record.body = body;
    if (m_mgr)
        m_mgr->SendPacket(record, seq, tagLow, tagHigh);
    return 0;
}

int CTransactBase::UnpackBody(TPacketRecord *record, SPacketBodyBase *body, void *bodyHolder)
{
    record->flag = 0;
    record->body = body;
    record->bodyHolder = bodyHolder;
    const int result = packetParser::instance().decrypt(*record);
    record->body = nullptr;
    record->bodyHolder = nullptr;
    if (result != 0)
        ACE_ERROR((LM_ERROR, "RspCode::%x, cmd_id = %x\n", result, record->header.cmd_id));
    return result;
}

} // namespace parlo
