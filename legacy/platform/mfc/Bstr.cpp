/*
 * Allocates and frees strings whose pointer lies inside a malloc block, just past a 4-byte length.
 * header() steps back to the block's start, and both freeing and measuring rely on it, so these
 * calls accept just null or a pointer that the allocating calls here returned.
 */
#include "mfc/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {
// The byte length precedes the text, as on Windows; the block starts there.
std::uint32_t *header(BSTR text)
{
    return reinterpret_cast<std::uint32_t *>(reinterpret_cast<char *>(text) - sizeof(std::uint32_t));
}
} // namespace

BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    // Room for the 4-byte length and a text aligned for wchar_t.
    static_assert(alignof(wchar_t) <= sizeof(std::uint32_t), "text follows the length");
    const size_t bytes = size_t(length) * sizeof(OLECHAR);
    // Dividing back detects a product that wrapped in a 32-bit size_t. The cap keeps the byte
    // count within the 32-bit prefix and leaves room for prefix and terminator.
    if (bytes / sizeof(OLECHAR) != length || bytes > 0x7FFFFFF0u)
        return nullptr;
    auto *block = static_cast<char *>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t byteLength = std::uint32_t(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto *out = reinterpret_cast<OLECHAR *>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(out, text, bytes);
    else
        std::memset(out, 0, bytes);
    // The terminator is not part of the stored length.
    out[length] = 0;
    return out;
}

BSTR SysAllocString(const OLECHAR *text)
{
    return text ? SysAllocStringLen(text, UINT(std::wcslen(text))) : nullptr;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(header(text));
}

UINT SysStringByteLen(BSTR text)
{
    return text ? *header(text) : 0;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

BOOL SysReAllocString(BSTR *target, const OLECHAR *text)
{
    if (!target)
        return FALSE;
    // Copies before freeing, so `text` may point into *target, and a failed allocation leaves the
    // old string in place.
    BSTR copy = text ? SysAllocString(text) : nullptr;
    if (text && !copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}
