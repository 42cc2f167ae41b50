#pragma once
// The first byte of given kinds in a text, looked for sixteen bytes at a time with SSE2 (part of
// every x86-64 processor): the scans of the JSON reader, of the record reader and writer, and of
// the UTF-8 check, which step over long plain runs.
#include <emmintrin.h>

namespace sio {

enum ByteKind : unsigned {
    kQuote = 1,
    kBackslash = 2,
    kControl = 4,  // below 0x20
    kHigh = 8,     // 0x80 and above
    kDelete = 16,  // 0x7f
};

// The first byte in [s, end) of one of the kinds, else end.
template <unsigned Kinds>
const char *findByte(const char *s, const char *end)
{
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1f);
    const __m128i del = _mm_set1_epi8(0x7f);
    while (end - s >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        __m128i hit = _mm_setzero_si128();
        if (Kinds & kQuote)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, quote));
        if (Kinds & kBackslash)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, backslash));
        if (Kinds & kControl)  // unsigned v <= 0x1f
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_max_epu8(v, lastControl), lastControl));
        if (Kinds & kDelete)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, del));
        int mask = _mm_movemask_epi8(hit);
        if (Kinds & kHigh)
            mask |= _mm_movemask_epi8(v);
        if (mask)
            return s + __builtin_ctz(unsigned(mask));
        s += 16;
    }
    for (; s != end; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if (((Kinds & kQuote) && c == '"') || ((Kinds & kBackslash) && c == '\\') || ((Kinds & kControl) && c < 0x20)
            || ((Kinds & kHigh) && c >= 0x80) || ((Kinds & kDelete) && c == 0x7f))
            return s;
    }
    return s;
}

} // namespace sio
