#pragma once
// Between the library's UTF-16 texts and the UTF-8 of the message fields, and 64-bit values in
// network byte order. Texts from messages are data: nothing here interprets them.
#include "StringConvert.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>

namespace parlo {

inline bool wstringToUtf8(const std::u16string &text, std::string &out)
{
    return wideToMultiByte(text.c_str(), out, CP_UTF8, 4);
}

inline bool wideTextToUtf8(const char16_t *text, std::string &out)
{
    return wideToMultiByte(text, out, CP_UTF8, 4);
}

inline bool utf8ToWstring(const std::string &text, std::u16string &out)
{
    return multiByteToWide(text.c_str(), out, CP_UTF8);
}

inline bool utf8TextToWstring(const char *text, std::u16string &out)
{
    return multiByteToWide(text, out, CP_UTF8);
}

// glibc has no 64-bit form of htonl.
inline std::uint64_t htonll(std::uint64_t value)
{
    const std::uint64_t low = htonl(std::uint32_t(value));
    const std::uint64_t high = htonl(std::uint32_t(value >> 32));
    return (low << 32) | high;
}

} // namespace parlo
