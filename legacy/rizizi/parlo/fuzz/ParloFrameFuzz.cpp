// Fuzz target of the whiteboard network layer's receive path: the bytes a server sends, split into
// reads of random sizes and fed to one connection's frame assembler; every whole frame is unpacked
// and goes to the first stage its command id is registered for (connection, class, whiteboard),
// which deciphers the body by the frame's cipher mode and parses it. The first input byte seeds
// the read sizes, the rest is the stream. Any bytes give records or refusals, never a crash.
#include "parlo/CClassMgr.h"
#include "parlo/CConnectMgr.h"
#include "parlo/CITalkSvc.h"
#include "parlo/CSvcDataBase.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "parlo/TInputTask.h"
#include "parlo/TPacketRecord.h"
#include "parlo/TParseTask.h"
#include "parlo/TPeerSvc.h"
#include "parlo/mbFactory.h"

#include <ace/Init_ACE.h>
#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstring>
#include <random>

using namespace parlo;

namespace {

struct Layer
{
    // Never started: a close the assembler asks for is refused at once, as when the threads stop.
    TInputTask input;
    TParseTask parse;
    // Never given a window: first stages are run here, their records deleted instead of posted.
    CTransactMgr mgr;
    CConnectMgr connect;
    CClassMgr classes;
    CVirovovuMgr board;

    Layer()
    {
        for (CTransactBase *manager : {static_cast<CTransactBase *>(&connect), static_cast<CTransactBase *>(&classes),
                                       static_cast<CTransactBase *>(&board)}) {
            manager->SetTransactMgr(&mgr);
            manager->RegisterHandlers();
        }
    }
};

Layer *layer = nullptr;

int onEvent(ITalkSvcApi::IITalkSvc *, int type, void *data, int, void *)
{
    if (type != ITalkSvcApi::EventPacket)
        return 0;
    auto *record = static_cast<TPacketRecord *>(data);
    const CTransactMgr::CmdEntry *entry = layer->mgr.FindCmd(record->header.cmd_id);
    if (!entry)
        return 0;
    CSvcDataBase *out = nullptr;
    (entry->transact->*entry->firstStage)(record, &out);
    delete out;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ACE::init();
    // Refused frames and bad bodies log a line each: silent, so the fuzzer's output stays readable and
    // its runs fast.
    ACE_LOG_MSG->priority_mask(0, ACE_Log_Msg::PROCESS);
    google::protobuf::SetLogHandler(nullptr);
    layer = new Layer; // kept to the end: the managers outlive every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (!layer)
        LLVMFuzzerInitialize(nullptr, nullptr);
    std::minstd_rand random(data[0] + 1u);
    ++data;
    --size;

    CITalkSvc owner;
    owner.init(&onEvent, nullptr);
    auto *peer = new TPeerSvc(&owner, &layer->input, &layer->parse);
    std::size_t from = 0;
    // As the parsing thread: reads stop once the connection is closing.
    while (from < size && !peer->isClosing()) {
        // Mostly short reads, so the six-byte prefix and the header split every way; some past a
        // pool block.
        const std::size_t limit = random() % 4 == 0 ? 3000 : 7;
        const std::size_t take = std::min<std::size_t>(1 + random() % limit, size - from);
        ACE_Message_Block *block = mbFactory::Instance().GetInputBlock();
        if (!block)
            break;
        if (block->space() < take)
            block->size(take);
        block->copy(reinterpret_cast<const char *>(data) + from, take);
        from += take;
        peer->onData(block);
    }
    peer->clearOwner();
    peer->release();
    return 0;
}
