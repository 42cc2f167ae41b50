// The sixteen-byte scan finds the first byte of the asked kinds wherever it lies, and no other.
#include "sio/ByteScan.h"

#include <gtest/gtest.h>

#include <string>

using namespace sio;

TEST(SioByteScan, FindsTheFirstByteOfTheKindsAtEveryPlace)
{
    struct Case
    {
        char byte;
        bool quoteOrBackslash;  // found by the record reader's scan
        bool plain;             // passed by the JSON reader's scan
    } cases[] = {
        {'"', true, false}, {'\\', true, false}, {'\0', false, false}, {'\x1f', false, false},
        {'\x20', false, true}, {'\x7f', false, true}, {'\x80', false, false}, {'\xff', false, false},
    };
    for (const Case &c : cases) {
        for (size_t at = 0; at < 40; ++at) {
            std::string text(48, 'a');
            text[at] = c.byte;
            const char *begin = text.data();
            const char *end = begin + text.size();
            EXPECT_EQ(findByte<kQuote | kBackslash>(begin, end) - begin, c.quoteOrBackslash ? ptrdiff_t(at) : 48)
                << int(c.byte) << " at " << at;
            EXPECT_EQ(findByte<kQuote | kBackslash | kControl | kHigh>(begin, end) - begin, c.plain ? 48 : ptrdiff_t(at))
                << int(c.byte) << " at " << at;
            const bool high = static_cast<unsigned char>(c.byte) >= 0x80;
            EXPECT_EQ(findByte<kHigh>(begin, end) - begin, high ? ptrdiff_t(at) : 48) << int(c.byte) << " at " << at;
            // A scan that ends before the byte does not see it.
            EXPECT_EQ(findByte<kQuote | kBackslash | kControl | kHigh>(begin, begin + at) - begin, ptrdiff_t(at));
        }
    }
}
