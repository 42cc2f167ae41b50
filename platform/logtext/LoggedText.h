#pragma once
// The one rule behind both loggedMessage overloads, over the code units of either encoding.
#include "logtext/LoggedMessage.h"

#include <string>

namespace logtext {

template <typename Unit>
bool isEscaped(Unit u)
{
    return (u >= 0 && u < 0x20) || u == 0x7f;
}

// The cut point: a lead byte of UTF-8 or the unit after a complete UTF-16 pair.
template <typename Unit>
std::size_t characterStart(const Unit *data, std::size_t at)
{
    if constexpr (sizeof(Unit) == 1) {
        while (at > 0 && (static_cast<unsigned char>(data[at]) & 0xC0) == 0x80)
            --at;
    } else {
        if (at > 0 && data[at - 1] >= 0xD800 && data[at - 1] < 0xDC00)
            --at;
    }
    return at;
}

// True when the text is logged as it stands (short and without control characters).
template <typename Unit>
bool loggedAsItStands(const Unit *data, std::size_t size)
{
    if (size >= kWholeBelow)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (isEscaped(data[i]))
            return false;
    }
    return true;
}

template <typename Unit>
std::basic_string<Unit> loggedUnits(const Unit *data, std::size_t size)
{
    const bool cut = size >= kWholeBelow;
    const std::size_t keep = cut ? characterStart(data, kHead) : size;
    std::basic_string<Unit> out;
    out.reserve(keep + 48);
    const auto appendAscii = [&out](const char *text) {
        for (; *text; ++text)
            out.push_back(Unit(*text));
    };
    static const char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < keep; ++i) {
        const Unit u = data[i];
        if (!isEscaped(u)) {
            out.push_back(u);
        } else if (u == '\n') {
            appendAscii("\\n");
        } else if (u == '\r') {
            appendAscii("\\r");
        } else if (u == '\t') {
            appendAscii("\\t");
        } else {
            const char code[] = {'\\', 'u', '0', '0', hex[(u >> 4) & 0xf], hex[u & 0xf], 0};
            appendAscii(code);
        }
    }
    if (cut)
        appendAscii(("... [cut: " + std::to_string(size) + " characters]").c_str());
    return out;
}

} // namespace logtext
