/*
 * Converts push packets to wire bytes and back. encode appends the fields in order, while decode
 * reads them at fixed offsets: 0, 4, 8, 9, 10, 12, then the body at 20. A changed width or order
 * has to be changed in both.
 */
#include "PushPacket.h"

namespace corvina {

namespace {

void put(std::vector<std::uint8_t> &out, std::uint64_t value, int bytes)
{
    // Low byte first by shifting, whatever the host's byte order: 0x1234 in two bytes goes out as
    // 34 12.
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint64_t get(const std::uint8_t *bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

std::vector<std::uint8_t> PushPacket::encode() const
{
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + body.size());
    put(out, userId, 4);
    put(out, messageId, 4);
    out.push_back(marker);
    out.push_back(type);
    put(out, std::uint16_t(body.size()), 2);
    put(out, value, 8);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool PushPacket::decode(const std::uint8_t *bytes, int length, PushPacket &packet)
{
    if (!bytes || length < kHeaderSize)
        return false;
    packet.userId = std::uint32_t(get(bytes, 4));
    packet.messageId = std::uint32_t(get(bytes + 4, 4));
    packet.marker = bytes[8];
    packet.type = bytes[9];
    packet.bodyLength = std::uint16_t(get(bytes + 10, 2));
    packet.value = get(bytes + 12, 8);
    // Takes every byte after the header, whatever bodyLength says; the two can differ in a decoded
    // packet.
    packet.body.assign(reinterpret_cast<const char *>(bytes) + kHeaderSize, size_t(length - kHeaderSize));
    return true;
}

std::vector<std::uint8_t> PushPacket::make(std::uint32_t userId, std::uint32_t messageId, std::uint8_t type)
{
    PushPacket packet;
    packet.userId = userId;
    packet.messageId = messageId;
    packet.type = type;
    return packet.encode();
}

} // namespace corvina
