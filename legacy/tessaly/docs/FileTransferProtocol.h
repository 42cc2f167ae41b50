#pragma once
// The file server's TCP protocol: a 19-byte little-endian packet header, the 131-byte file
// record of the upload request, the packet types and the transfer notices.
#include <cstdint>
#include <cstring>
#include <string>

namespace tessaly {

enum FileTransPacket : std::uint8_t {
    kPacketDownload = 1,
    kPacketUpload = 2,
    kPacketHaveWholeFile = 7,
    kPacketRefused = 11,
};

enum FileTransFlag : std::uint16_t {
    _eFileTransFlag_Progress = 1,
    _eFileTransFlag_SndErr = 2,
    _eFileTransFlag_RcvErr = 3,
    _eFileTransFlag_Refused = 6,
};

constexpr int kPacketHeaderBytes = 19;
constexpr int kReplyBytes = kPacketHeaderBytes + 16;

struct PacketHeader
{
    std::uint64_t fileId = 0;
    std::uint8_t type = 0;
    std::uint16_t bodyLength = 0;
    std::uint32_t roomId = 0;
    std::uint32_t userId = 0;
};

// Little-endian fields at any offset.
inline void putLE(std::string &out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}
inline std::uint64_t getLE(const char *in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}
inline std::string encodeHeader(const PacketHeader &h)
{
    std::string out;
    putLE(out, h.fileId, 8);
    putLE(out, h.type, 1);
    putLE(out, h.bodyLength, 2);
    putLE(out, h.roomId, 4);
    putLE(out, h.userId, 4);
    return out;
}
inline PacketHeader decodeHeader(const char *in)
{
    PacketHeader h;
    h.fileId = getLE(in, 8);
    h.type = std::uint8_t(getLE(in + 8, 1));
    h.bodyLength = std::uint16_t(getLE(in + 9, 2));
    h.roomId = std::uint32_t(getLE(in + 11, 4));
    h.userId = std::uint32_t(getLE(in + 15, 4));
    return h;
}

// The file record, byte for byte as it goes on the wire (little-endian host).
#pragma pack(push, 1)
struct FileTransInfo
{
    std::uint64_t fileId = 0;
    char name[64] = {};
    std::uint64_t fileSize = 0;
    std::uint8_t direction = 0; // 3 upload, 0 download
    std::uint8_t kind = 0;      // 6 or 9 upload, 7 download
    char digest[33] = {};
    std::uint32_t userId = 0;
    std::uint32_t roomId = 0;
    std::uint64_t cookie = 0;
};
#pragma pack(pop)
static_assert(sizeof(FileTransInfo) == 131, "the file record is 131 bytes");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record is sent as it lies in memory");

// Called on the transfer's threads; the windows' callback only posts.
using FileTransNotify = void (*)(std::uint8_t upload, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                                 std::uint16_t status, std::uint16_t percent, std::uint16_t error,
                                 std::uint16_t speed, std::uint32_t cookieLow, std::uint32_t cookieHigh, void *user);
using FileTransLog = void (*)(void *user, const wchar_t *line);

} // namespace tessaly
