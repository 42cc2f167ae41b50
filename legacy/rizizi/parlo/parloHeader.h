#pragma once
// The 47-byte frame header. In memory the fields keep the wire's order and widths in host byte
// order (naturally aligned, so they can be used freely); on the wire every multi-byte field is
// big-endian with no alignment gaps. The header is written and read here, byte by byte: ACE's
// CDR streams align their fields.
#include <cstddef>
#include <cstdint>

namespace parlo {

struct parloHeader
{
    static constexpr std::uint16_t Magic = 985; // bytes 0x03 0xD9
    static constexpr std::size_t Size = 47;
    static constexpr std::uint32_t MinFrame = 48;
    static constexpr std::uint32_t MaxFrame = 16777216;
    static constexpr std::uint8_t Tail = 0xDE;

    std::uint16_t magic = 0;
    std::uint32_t total_length = 0;
    std::uint32_t seq = 0;
    std::uint32_t cmd_id = 0;
    std::uint16_t unused14 = 0;
    std::uint8_t const1 = 0; // 1 in frames sent through SendBody
    std::uint8_t unused17 = 0;
    std::uint8_t const2 = 0; // 2 in frames sent through SendBody
    std::uint8_t unused19 = 0;
    std::int8_t cipher_mode = 0;
    std::uint64_t uid = 0;
    std::uint64_t tag = 0;
    std::uint16_t unused37 = 0;
    std::uint64_t unused39 = 0;

    // Writes the 47 wire bytes; magic is always 985, whatever the header holds. Writing and
    // reading fixed bytes cannot fail, so neither returns a result.
    static void write(const parloHeader &header, unsigned char *out);
    static void read(const unsigned char *in, parloHeader &header);
};
static_assert(sizeof(parloHeader::magic) + sizeof(parloHeader::total_length) + sizeof(parloHeader::seq)
                      + sizeof(parloHeader::cmd_id) + sizeof(parloHeader::unused14) + sizeof(parloHeader::const1)
                      + sizeof(parloHeader::unused17) + sizeof(parloHeader::const2) + sizeof(parloHeader::unused19)
                      + sizeof(parloHeader::cipher_mode) + sizeof(parloHeader::uid) + sizeof(parloHeader::tag)
                      + sizeof(parloHeader::unused37) + sizeof(parloHeader::unused39)
                  == parloHeader::Size,
              "the frame header is 47 bytes on the wire");

// Big-endian readers for the frame assembler and the test peer.
inline std::uint32_t readBigEndian32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

inline void writeBigEndian32(unsigned char *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace parlo
