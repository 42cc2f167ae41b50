/*
 * Checks the input, parses it, then strips unknown fields from the message and from the messages
 * nested in it.
 */
#include "ParseBody.h"

#include <google/protobuf/message.h>

#include <climits>

namespace ClientProto {

bool parseBody(google::protobuf::Message &message, const void *data, std::size_t size)
{
    // ParseFromArray takes its length as an int, so a larger size must stop before the cast below.
    if (size > std::size_t(INT_MAX) || (data == nullptr && size != 0))
        return false;
    if (!message.ParseFromArray(data, int(size)))
        return false;
    message.DiscardUnknownFields();
    return true;
}

} // namespace ClientProto
