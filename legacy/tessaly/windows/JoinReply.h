#pragma once
// The fields the main windows read from the join reply (the 803 payload the protocol client
// copies for 2073; it refuses a reply under 66 bytes, so these offsets are always inside it).
#include <array>
#include <cstdint>

namespace tessaly {

struct JoinReply
{
    static constexpr int minimumSize = 66;

    std::uint8_t roomState = 0;          // at 22, inside the 39-byte room-state block
    std::uint16_t actFlags = 0;          // at 33
    std::array<std::uint8_t, 17> liveState{}; // at 39
    std::uint32_t classTime = 0;         // at 60
    std::uint8_t role = 0;               // at 64
    std::uint8_t userFlags = 0;          // at 65; bit 7: the user may not chat

    static JoinReply read(const std::uint8_t *payload);
};

} // namespace tessaly
