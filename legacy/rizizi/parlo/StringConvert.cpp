#include "StringConvert.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parlo {

namespace {

constexpr std::size_t WideAreaBytes = 512;
constexpr std::size_t NarrowAreaUnits = 256;
constexpr char16_t Replacement = 0xFFFD;

bool isUtf8CodePage(unsigned codePage)
{
    return codePage == CP_UTF8 || codePage == CP_ACP;
}

std::size_t unitCount(const char16_t *text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

std::size_t byteCount(const char *text)
{
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// Encodes n units of UTF-16 as UTF-8 into out (Write false: only counts). An unpaired surrogate
// becomes U+FFFD, as Windows' converter does with flags 0. Returns the byte count.
template <bool Write>
std::size_t encode(const char16_t *in, std::size_t n, char *out)
{
    std::size_t written = 0;
    auto put = [&](unsigned char byte) {
        if (Write)
            out[written] = char(byte);
        ++written;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Runs of ASCII, the common case, go straight through.
        while (i < n && in[i] < 0x80) {
            if (Write)
                out[written] = char(in[i]);
            ++written;
            ++i;
        }
        if (i == n)
            break;
        std::uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = Replacement;
        }
        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }
    return written;
}

// Decodes n bytes of UTF-8 into out (Write false: only counts). Each maximal ill-formed subpart
// becomes one U+FFFD (the Unicode practice); a 4-byte sequence gives a surrogate pair.
template <bool Write>
std::size_t decode(const unsigned char *in, std::size_t n, char16_t *out)
{
    std::size_t written = 0;
    auto put = [&](char16_t unit) {
        if (Write)
            out[written] = unit;
        ++written;
    };
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            put(lead);
            ++i;
            continue;
        }
        int trail = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        std::uint32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            cp = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            put(Replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 0; k < trail; ++k, ++j) {
            if (j >= n || in[j] < low || in[j] > high) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (in[j] & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            put(Replacement);
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(char16_t(0xD800 + (cp >> 10)));
            put(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            put(char16_t(cp));
        }
        i = j;
    }
    return written;
}

std::size_t encodeUtf8(const char16_t *in, std::size_t n, char *out)
{
    return out ? encode<true>(in, n, out) : encode<false>(in, n, nullptr);
}

std::size_t decodeUtf8(const unsigned char *in, std::size_t n, char16_t *out)
{
    return out ? decode<true>(in, n, out) : decode<false>(in, n, nullptr);
}

} // namespace

bool wideToMultiByte(const char16_t *text, std::string &dest, unsigned codePage, unsigned budget)
{
    if (!text)
        return false;
    if (!isUtf8CodePage(codePage)) {
        dest.clear();
        return true;
    }
    const std::size_t n = unitCount(text);
    // UTF-8 takes at most 3 bytes per UTF-16 unit; the second test keeps a small budget from
    // overrunning the area (Windows would refuse the conversion and leave the text empty).
    if (budget != 0 && budget * n < WideAreaBytes && 3 * n < WideAreaBytes) {
        char area[WideAreaBytes];
        const std::size_t size = encodeUtf8(text, n, area);
        dest.assign(area, size);
        return true;
    }
    const std::size_t needed = encodeUtf8(text, n, nullptr);
    std::unique_ptr<char[]> area(new char[needed + 1]);
    encodeUtf8(text, n, area.get());
    area[needed] = 0;
    dest.assign(area.get(), needed);
    return true;
}

bool multiByteToWide(const char *text, std::u16string &dest, unsigned codePage)
{
    if (!text)
        return false;
    if (!isUtf8CodePage(codePage)) {
        dest.clear();
        return true;
    }
    const std::size_t m = byteCount(text);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    // One byte never gives more than one unit, four bytes at most two.
    if (2 * m < NarrowAreaUnits) {
        char16_t area[NarrowAreaUnits];
        const std::size_t size = decodeUtf8(bytes, m, area);
        dest.assign(area, size);
        return true;
    }
    const std::size_t needed = decodeUtf8(bytes, m, nullptr);
    std::unique_ptr<char16_t[]> area(new char16_t[needed + 1]);
    decodeUtf8(bytes, m, area.get());
    area[needed] = 0;
    dest.assign(area.get(), needed);
    return true;
}

} // namespace parlo
