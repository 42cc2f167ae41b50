/*
 * Turns bytes into Base64 text and back in groups of three bytes and four characters, both
 * directions sharing one alphabet table. Decoding allocates nothing, so the caller sizes the
 * buffer first with base64DecodedSize.
 */
#include "Base64.h"

#include <cstring>

namespace tessaly {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned valueOf(char c)
{
    // strchr also matches the terminating zero, which would give 64 and spill into the
    // neighbouring character's bits.
    const char *found = c ? std::strchr(kAlphabet, c) : nullptr;
    return found ? unsigned(found - kAlphabet) : 0;
}

} // namespace

int base64Encode(const unsigned char *bytes, int length, std::string &out)
{
    out.clear();
    if (!bytes || length <= 0)
        return 0;
    out.reserve(size_t((length + 2) / 3) * 4);
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000 and so "TQ==".
        const unsigned v = unsigned(bytes[i]) << 16 | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0)
                           | (left > 2 ? unsigned(bytes[i + 2]) : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
    }
    return int(out.size());
}

int base64DecodedSize(int length)
{
    return length > 0 ? length - length / 4 : 0;
}

int base64Decode(const char *text, int length, unsigned char *out)
{
    if (!text || !out || length <= 0)
        return 0;
    int written = 0;
    unsigned bits = 0;
    int count = 0;
    for (int i = 0; i < length && text[i] != '='; ++i) {
        // Six bits per character, so four fill exactly the 24 bits written below.
        bits = bits << 6 | valueOf(text[i]);
        if (++count == 4) {
            out[written++] = (unsigned char)(bits >> 16);
            out[written++] = (unsigned char)(bits >> 8);
            out[written++] = (unsigned char)bits;
            bits = 0;
            count = 0;
        }
    }
    // A last group of two or three characters carries one or two bytes.
    if (count == 2) {
        // Twelve bits are held, the low four being filler: "TQ" gives 1232, and 1232 >> 4 is 0x4D.
        // A single leftover character writes nothing.
        out[written++] = (unsigned char)(bits >> 4);
    } else if (count == 3) {
        out[written++] = (unsigned char)(bits >> 10);
        out[written++] = (unsigned char)(bits >> 2);
    }
    return written;
}

int removeChar(char *text, char ch)
{
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        // kept never passes i, so no unread character is overwritten.
        if (text[i] != ch)
            text[kept++] = text[i];
    }
    std::memset(text + kept, 0, length - kept);
    return int(kept);
}

} // namespace tessaly
