#pragma once
// The clear pair (10, 10010). Neither is registered in the factory: a clear message only carries
// the client's keep-alive under the id 912918.
#include "new_net/Message.h"

namespace net {

class VirovovuClearMsg : public Int32FieldsMessage
{
public:
    VirovovuClearMsg() : Int32FieldsMessage(cmd::VirovovuClear, 1) {}
    // The keep-alive: body 0 under the id 912918.
    static QSharedPointer<VirovovuClearMsg> keepAlive();
};

class VirovovuClearMsgNotify : public Int32FieldsMessage
{
public:
    VirovovuClearMsgNotify() : Int32FieldsMessage(cmd::VirovovuClearNotify, 2) {}
};

} // namespace net
