#pragma once
// The push protocol's packet: a 20-byte little-endian header (user id, message id, marker 1,
// type, body length, a 64-bit value) and the body.
#include <cstdint>
#include <string>
#include <vector>

namespace corvina {

enum PushAction : std::uint8_t {
    Action_Login = 1,
    Action_Logoff = 2,
    Action_AddLiveCourse = 3,
    Action_QuerySvrTime = 4,
    Action_KeepAlive = 5,
    Action_ConfirmMsg = 6,
    Action_Disconnected = 7, // the client's own notice, never on the wire
    Action_AddTime = 8,
    Action_DeleteCourse = 9,
    Action_Relogin = 10,
};

struct PushPacket
{
    static constexpr int kHeaderSize = 20;

    std::uint32_t userId = 0;
    std::uint32_t messageId = 0;
    std::uint8_t marker = 1;
    std::uint8_t type = 0;
    std::uint16_t bodyLength = 0;
    std::uint64_t value = 0;
    std::string body;

    // Header and body; bodyLength is the body's size.
    std::vector<std::uint8_t> encode() const;
    // False for fewer than 20 bytes; the body is what follows the header.
    static bool decode(const std::uint8_t *bytes, int length, PushPacket &packet);
    // A 20-byte packet without body.
    static std::vector<std::uint8_t> make(std::uint32_t userId, std::uint32_t messageId, std::uint8_t type);
};

} // namespace corvina
