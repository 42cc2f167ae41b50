#include "sio/Message.h"

namespace sio {

namespace {

// A message and its count in one allocation, as make_shared makes them; the constructor is
// protected, so through a type that only hands it on.
struct Made : Message
{
    explicit Made(Value value) : Message(std::move(value)) {}
};

} // namespace

MessagePtr Message::make(Value value)
{
    return std::make_shared<const Made>(std::move(value));
}

MessagePtr Message::makeInteger(int64_t value)
{
    return make(Value(std::in_place_index<0>, value));
}

MessagePtr Message::makeDouble(double value)
{
    return make(Value(std::in_place_index<1>, value));
}

MessagePtr Message::makeString(std::string value)
{
    return make(Value(std::in_place_index<2>, std::move(value)));
}

MessagePtr Message::makeBinary(Binary value)
{
    if (!value)
        value = std::make_shared<const std::string>();
    return make(Value(std::in_place_index<3>, std::move(value)));
}

MessagePtr Message::makeArray(MessageList value)
{
    return make(Value(std::in_place_index<4>, std::move(value)));
}

MessagePtr Message::makeObject(Object value)
{
    return make(Value(std::in_place_index<5>, std::move(value)));
}

MessagePtr Message::makeBoolean(bool value)
{
    return make(Value(std::in_place_index<6>, value));
}

MessagePtr Message::makeNull()
{
    return make(Value(std::in_place_index<7>));
}

} // namespace sio
