#pragma once
// Permission messages: the teacher's request (3), the server's answer (1003) and the notice to
// the user concerned (10003).
#include "new_net/Message.h"

namespace net {

class SetPermissionMsg : public Int32FieldsMessage
{
public:
    SetPermissionMsg() : Int32FieldsMessage(cmd::SetPermission, 2) {}
    qint32 userId() const { return field(0); }
    void setUserId(qint32 id) { setField(0, id); }
    qint32 permission() const { return field(1); }
    void setPermission(qint32 permission) { setField(1, permission); }
};

// Result 0 means granted.
class SetPermissionMsgAck : public ResultMessage
{
public:
    SetPermissionMsgAck() : ResultMessage(cmd::SetPermissionAck) {}
};

class SetPermissionMsgNotify : public Int32FieldsMessage
{
public:
    SetPermissionMsgNotify() : Int32FieldsMessage(cmd::SetPermissionNotify, 1) {}
    qint32 permission() const { return field(0); }
    void setPermission(qint32 permission) { setField(0, permission); }
};

} // namespace net
