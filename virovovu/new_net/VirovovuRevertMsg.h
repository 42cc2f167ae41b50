#pragma once
// Revert messages (8, 1008, 10008): carried, not interpreted. A recorded 8 replays as 10008.
#include "new_net/Message.h"

namespace net {

// Fields a, b, c.
class VirovovuRevertMsg : public Int32FieldsMessage
{
public:
    VirovovuRevertMsg() : Int32FieldsMessage(cmd::VirovovuRevert, 3) {}
};

class VirovovuRevertMsgAck : public ResultMessage
{
public:
    VirovovuRevertMsgAck() : ResultMessage(cmd::VirovovuRevertAck) {}
};

// Field x, then a, b, c as in 8.
class VirovovuRevertMsgNotify : public Int32FieldsMessage
{
public:
    VirovovuRevertMsgNotify() : Int32FieldsMessage(cmd::VirovovuRevertNotify, 4) {}
    // The notice that a replayed request stands for: its header values and a, b, c, with x 0.
    static QSharedPointer<VirovovuRevertMsgNotify> fromRequest(const VirovovuRevertMsg &request);
};

} // namespace net
