#pragma once
// The 17-byte live-state record of the main windows (the body of protocol type 828, also in the
// join reply): what goes on the air and where. Offsets and helpers, one place for every window.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessaly::livestate {

using Bytes = std::array<std::uint8_t, 17>;

constexpr int Flags = 0;          // 0x01 paged document, 0x02 whiteboard, 0x04 share, 0x08 camera set, 0x10 media file
constexpr int Document = 1;       // 11 bytes: u16 page, u64 file id, byte
constexpr int DocumentByte = 11;
constexpr int Whiteboard = 12;    // 3 bytes: u16 page, byte
constexpr int WhiteboardByte = 14;
constexpr int Camera = 15;        // 2 bytes: kind, byte (the camera record of type 822)
constexpr int CameraByte = 16;

constexpr std::uint8_t DocumentCurrent = 0x01;
constexpr std::uint8_t WhiteboardCurrent = 0x02;
constexpr std::uint8_t ShareLive = 0x04;
constexpr std::uint8_t CameraSet = 0x08;
constexpr std::uint8_t MediaFileLive = 0x10;
constexpr std::uint8_t PositionBits = 0x3F;

// A state byte: live from 64 up, its position in the low six bits.
constexpr bool isLive(std::uint8_t byte) { return byte >= 64; }
constexpr int position(std::uint8_t byte) { return byte & PositionBits; }

inline std::uint16_t pageAt(const Bytes &s, int at) { return std::uint16_t(s[at] | (s[at + 1] << 8)); }
// The document part's file id, little-endian after its page.
inline std::uint64_t fileIdOf(const Bytes &s)
{
    std::uint64_t id = 0;
    for (int i = 7; i >= 0; --i)
        id = id << 8 | s[std::size_t(Document + 2 + i)];
    return id;
}
// The camera record as one value: its kind in the low byte, its live/position byte in the high.
inline std::uint16_t cameraRecordOf(const Bytes &s) { return std::uint16_t(s[Camera] | (s[CameraByte] << 8)); }

} // namespace tessaly::livestate
