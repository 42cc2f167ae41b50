#include "sio/Utf8.h"

#include "sio/ByteScan.h"

namespace sio {

void appendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

size_t utf8SequenceLength(const char *p, const char *end)
{
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    const size_t left = size_t(end - p);
    const auto cont = [&](size_t i) { return i < left && (s[i] & 0xC0) == 0x80; };
    if (s[0] >= 0xC2 && s[0] <= 0xDF)
        return cont(1) ? 2 : 0;
    if (s[0] >= 0xE0 && s[0] <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if ((s[0] == 0xE0 && s[1] < 0xA0) || (s[0] == 0xED && s[1] > 0x9F))
            return 0;  // overlong, or a surrogate
        return 3;
    }
    if (s[0] >= 0xF0 && s[0] <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if ((s[0] == 0xF0 && s[1] < 0x90) || (s[0] == 0xF4 && s[1] > 0x8F))
            return 0;  // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

const char *utf8WellFormedEnd(const char *begin, const char *end)
{
    const char *p = begin;
    for (;;) {
        p = findByte<kHigh>(p, end);
        if (p == end)
            return p;
        const size_t n = utf8SequenceLength(p, end);
        if (n == 0)
            return p;
        p += n;
    }
}

} // namespace sio
