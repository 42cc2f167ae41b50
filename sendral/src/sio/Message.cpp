#include "sio/Message.h"

namespace sio {

MessagePtr Message::makeInteger(int64_t value)
{
    return MessagePtr(new Message(Value(std::in_place_index<0>, value)));
}

MessagePtr Message::makeDouble(double value)
{
    return MessagePtr(new Message(Value(std::in_place_index<1>, value)));
}

MessagePtr Message::makeString(std::string value)
{
    return MessagePtr(new Message(Value(std::in_place_index<2>, std::move(value))));
}

MessagePtr Message::makeBinary(Binary value)
{
    if (!value)
        value = std::make_shared<const std::string>();
    return MessagePtr(new Message(Value(std::in_place_index<3>, std::move(value))));
}

MessagePtr Message::makeArray(MessageList value)
{
    return MessagePtr(new Message(Value(std::in_place_index<4>, std::move(value))));
}

MessagePtr Message::makeObject(Object value)
{
    return MessagePtr(new Message(Value(std::in_place_index<5>, std::move(value))));
}

MessagePtr Message::makeBoolean(bool value)
{
    return MessagePtr(new Message(Value(std::in_place_index<6>, value)));
}

MessagePtr Message::makeNull()
{
    return MessagePtr(new Message(Value(std::in_place_index<7>)));
}

} // namespace sio
