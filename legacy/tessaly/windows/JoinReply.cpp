/*
 * Copies the join reply's fields out of the raw payload; memcpy serves the wider ones, whose
 * offsets, such as 33, need not be aligned.
 */
#include "JoinReply.h"

#include <cstring>

namespace tessaly {

JoinReply JoinReply::read(const std::uint8_t *payload)
{
    JoinReply reply;
    reply.roomState = payload[22];
    std::memcpy(&reply.actFlags, payload + 33, 2);
    std::memcpy(reply.liveState.data(), payload + 39, reply.liveState.size());
    std::memcpy(&reply.classTime, payload + 60, 4);
    reply.role = payload[64];
    reply.userFlags = payload[65];
    return reply;
}

} // namespace tessaly
