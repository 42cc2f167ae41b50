#pragma once
// Messages about the link itself: the server's heartbeat (2009) with its answer (3009), and the
// error notice (10011) that the user entered the room elsewhere.
#include "new_net/Message.h"

namespace net {

// Total length and command id only.
class PintMsgSyn : public Int32FieldsMessage
{
public:
    PintMsgSyn() : Int32FieldsMessage(cmd::PintSyn, 0, HeaderForm::Bare) {}
};

// Body 0; no serial id in the header.
class PintMsgAck : public Int32FieldsMessage
{
public:
    PintMsgAck() : Int32FieldsMessage(cmd::PintAck, 1, HeaderForm::NoSerial) {}
};

// One field, not interpreted; no serial id in the header.
class ErrorAck : public Int32FieldsMessage
{
public:
    ErrorAck() : Int32FieldsMessage(cmd::ErrorAck, 1, HeaderForm::NoSerial) {}
};

} // namespace net
