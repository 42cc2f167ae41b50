#pragma once
// The "input_task" thread: connect completion, socket reads and writes, the connect check and
// heartbeat timers of every connection, and the work other threads post to it.
#include "TReactorTask.h"

#include <string>

class ACE_Message_Block;

namespace parlo {

class TPeerSvc;

struct SendPair
{
    TPeerSvc *peer;
    ACE_Message_Block *frame;
};

struct FilePair
{
    TPeerSvc *peer;
    std::string path;
};

class TInputTask : public TReactorTask
{
public:
    // Each notification holds one reference on its connection.
    enum NotifyKind { NotifyConnecting = 1, NotifyConnected = 2, NotifyClose = 3, NotifySend = 4, NotifyFile = 5 };

protected:
    const char *taskName() const override { return "input_task"; }
    void onNotify(int kind, void *data) override;
    void onDrop(int kind, void *data) override;
};

} // namespace parlo
