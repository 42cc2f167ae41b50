/*
 * Converts the frame header between its struct and its 47 wire bytes. put and get each return the
 * position just behind the field they handled, so the order of the calls in write and read is the
 * wire layout itself, and the two lists have to change together.
 */
#include "parloHeader.h"

namespace parlo {

namespace {

// Most significant byte first, so the 8-byte fields carry the bytes htonll would lay in memory,
// with no host byte-order question.
template <typename T>
unsigned char *put(unsigned char *p, T value)
{
    // For a 32-bit 148 the shifts are 24, 16, 8 and 0, which gives 00 00 00 94.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = std::uint8_t(std::uint64_t(value) >> (8 * (sizeof(T) - 1 - i)));
    return p + sizeof(T);
}

template <typename T>
const unsigned char *get(const unsigned char *p, T &value)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = v << 8 | p[i];
    value = T(v);
    return p + sizeof(T);
}

} // namespace

void parloHeader::write(const parloHeader &h, unsigned char *out)
{
    unsigned char *p = put(out, Magic);
    p = put(p, h.total_length);
    p = put(p, h.seq);
    p = put(p, h.cmd_id);
    p = put(p, h.unused14);
    p = put(p, h.const1);
    p = put(p, h.unused17);
    p = put(p, h.const2);
    p = put(p, h.unused19);
    p = put(p, std::uint8_t(h.cipher_mode));
    p = put(p, h.uid);
    p = put(p, h.tag);
    p = put(p, h.unused37);
    put(p, h.unused39);
}

void parloHeader::read(const unsigned char *in, parloHeader &h)
{
    const unsigned char *p = in;
    // The argument only selects the width to read; its value is overwritten by get.
    auto next = [&p](auto value) {
        p = get(p, value);
        return value;
    };
    // The magic is stored as received and not compared here.
    h.magic = next(std::uint16_t());
    h.total_length = next(std::uint32_t());
    h.seq = next(std::uint32_t());
    h.cmd_id = next(std::uint32_t());
    h.unused14 = next(std::uint16_t());
    h.const1 = next(std::uint8_t());
    h.unused17 = next(std::uint8_t());
    h.const2 = next(std::uint8_t());
    h.unused19 = next(std::uint8_t());
    h.cipher_mode = std::int8_t(next(std::uint8_t()));
    h.uid = next(std::uint64_t());
    h.tag = next(std::uint64_t());
    h.unused37 = next(std::uint16_t());
    h.unused39 = next(std::uint64_t());
}

} // namespace parlo
