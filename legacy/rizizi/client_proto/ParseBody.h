#pragma once
// The one way a received body becomes a message: protobuf 3.21 keeps unknown fields (also a known
// number with the wrong wire type), and a message of this protocol never carries them on.
#include <cstddef>

namespace google::protobuf {
class Message;
}

namespace ClientProto {

// Parses `size` bytes into `message` and drops whatever it did not know. False on malformed input
// or invalid UTF-8 in a string field; the message is then partly filled and not to be used.
bool parseBody(google::protobuf::Message &message, const void *data, std::size_t size);

} // namespace ClientProto
