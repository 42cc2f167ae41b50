#pragma once
// The "parse_task" thread: takes received blocks from its queue, in order, and hands each to its
// connection's frame assembler. An item is an 8-byte pool block holding the connection, with
// the received block chained behind it, so the queue's 16 MiB water mark counts the received
// bytes themselves: a peer that sends faster than frames are parsed stalls the input thread at
// 16 MiB, not at millions of items.
#include "TTaskLog.h"

#include <ace/Task.h>

class ACE_Message_Block;

namespace parlo {

class TPeerSvc;

class TParseTask : public ACE_Task<ACE_MT_SYNCH>, public TTaskLog
{
public:
    static constexpr int ItemKind = 514;
    static constexpr std::size_t WaterMark = 16777216;

    TParseTask();
    int start();
    // Deactivates the queue (waking the thread) and waits for it; queued items are dropped.
    void stop();
    // Input thread: queue a received block for the connection (which gains a reference). On
    // failure the block stays the caller's.
    int putData(TPeerSvc *peer, ACE_Message_Block *block);

private:
    int svc() override;
    void process(ACE_Message_Block *item);
    void drop(ACE_Message_Block *item);
};

} // namespace parlo
