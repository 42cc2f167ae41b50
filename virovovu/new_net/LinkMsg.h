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

    // Nothing of the body is interpreted: a notice that lacks its field still tells the user was
    // logged in elsewhere, so it reads as zero rather than being refused as a short frame.
    bool read(QDataStream &in) override
    {
        Int32FieldsMessage::read(in);
        return true;
    }
};

} // namespace net
