#include "CTransactBase.h"

#include "CTransactMgr.h"
#include "SPacketBodyBase.h"
#include "TPacketRecord.h"
#include "mbFactory.h"
#include "packetParser.h"

#include <ace/Message_Block.h>

#include "ParseBody.h"

#include <google/protobuf/message.h>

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
    // The body is the caller's and the record outlives this call: no pointer to the body stays.
    record->body = nullptr;
    record->bodyHolder = nullptr;
    if (result != 0)
        ACE_ERROR((LM_ERROR, "RspCode::%x, cmd_id = %x\n", result, record->header.cmd_id));
    return result;
}

namespace {

// A body whose command id is chosen at run time, for the sends and receipts by command id: a sent
// body only gives its id and a received one is only a container, so one type serves them all.
struct SendBodyOf : SPacketBodyBase
{
    explicit SendBodyOf(std::uint32_t id) : id(id) {}
    std::uint32_t cmd_id() const override { return id; }
    std::uint32_t id;
};

constexpr std::size_t MaxMessageSize = 0xFFFF;

} // namespace

int CTransactBase::SendMessage(std::uint32_t cmdId, const google::protobuf::MessageLite &message, std::uint32_t seq,
                               std::uint32_t tagLow, std::uint32_t tagHigh, const char *source)
{
    SendBodyOf body(cmdId);
    return SendMessage(body, message, seq, tagLow, tagHigh, source);
}

int CTransactBase::SendMessage(SPacketBodyBase &body, const google::protobuf::MessageLite &message, std::uint32_t seq,
                               std::uint32_t tagLow, std::uint32_t tagHigh, const char *source)
{
    const std::size_t size = message.ByteSizeLong();
    ACE_Message_Block *block = nullptr;
    // A size beyond 16 bits could never serialize into the space it would be cut to: such a
    // message is refused without taking a block, with the same log line and result.
    if (size <= MaxMessageSize)
        mbFactory::Instance().NewBlock(block, size + 64);
    if (!block || !message.SerializeToArray(block->wr_ptr(), int(size))) {
        if (source)
            ACE_ERROR((LM_ERROR, "%s: packet_body error\n", source));
        else
            ACE_ERROR((LM_ERROR, "packet_body error\n"));
        mbFactory::Instance().FreeBlock(block);
        return -1;
    }
    block->wr_ptr(size);
    body.set(block);
    SendBody(&body, seq, tagLow, tagHigh);
    return 0;
}

int CTransactBase::ReceiveMessage(TPacketRecord *record, google::protobuf::Message &message)
{
    SendBodyOf holder(record->header.cmd_id);
    return ReceiveMessage(record, holder, message);
}

int CTransactBase::ReceiveMessage(TPacketRecord *record, SPacketBodyBase &holder, google::protobuf::Message &message)
{
    if (UnpackBody(record, &holder, nullptr) != 0) {
        ACE_ERROR((LM_ERROR, "unpacket_body error\n"));
        return -1;
    }
    if (!ClientProto::parseBody(message, holder.data(), holder.size())) {
        ACE_ERROR((LM_ERROR, "parse pb error\n"));
        return -1;
    }
    return 0;
}

} // namespace parlo
