// The UTF-16/UTF-8 helpers of the message fields and the 64-bit byte-order helper.
#include "parlo/WireText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace parlo;

namespace {

std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(char(b));
    return out;
}

struct WideCase
{
    const char *name;
    std::u16string wide;
    std::string utf8;
};

struct NarrowCase
{
    const char *name;
    std::string utf8;
    std::u16string wide;
};

} // namespace

TEST(WireText, WideToUtf8Table)
{
    const WideCase cases[] = {
        {"empty", u"", ""},
        {"ascii", u"abc", "abc"},
        {"one BMP unit", std::u16string(1, char16_t(0x4E2D)), bytes({0xE4, 0xB8, 0xAD})},
        {"surrogate pair", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone high surrogate", std::u16string(1, char16_t(0xD800)), bytes({0xEF, 0xBF, 0xBD})},
        {"lone low surrogate then text", std::u16string{char16_t(0xDC00), u'a'}, bytes({0xEF, 0xBF, 0xBD, 'a'})},
        {"high surrogate then ascii", std::u16string{char16_t(0xD83D), u'a'}, bytes({0xEF, 0xBF, 0xBD, 'a'})},
        {"stops at inner zero", std::u16string{u'a', u'b', 0, u'c', u'd'}, "ab"},
        {"two-byte form", std::u16string(1, char16_t(0xE9)), bytes({0xC3, 0xA9})},
    };
    for (const WideCase &c : cases) {
        std::string out = "previous";
        EXPECT_TRUE(wstringToUtf8(c.wide, out)) << c.name;
        EXPECT_EQ(out, c.utf8) << c.name;
        std::string text = "previous";
        EXPECT_TRUE(wideTextToUtf8(c.wide.c_str(), text)) << c.name;
        EXPECT_EQ(text, c.utf8) << c.name;
    }
}

TEST(WireText, Utf8ToWideTable)
{
    const char16_t fffd = 0xFFFD;
    const NarrowCase cases[] = {
        {"empty", "", u""},
        {"ascii", "abc", u"abc"},
        {"one BMP unit", bytes({0xE4, 0xB8, 0xAD}), std::u16string(1, char16_t(0x4E2D))},
        {"four bytes to a pair", bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"stray continuation", bytes({0x80}), std::u16string(1, fffd)},
        {"cut short at the end", bytes({0xE4, 0xB8}), std::u16string(1, fffd)},
        {"stray then cut", bytes({0x80, 0xE4, 0xB8}), std::u16string{fffd, fffd}},
        {"cut sequence before ascii", bytes({0xE4, 0xB8, 'a'}), std::u16string{fffd, u'a'}},
        {"overlong", bytes({0xC0, 0xAF}), std::u16string{fffd, fffd}},
        {"encoded surrogate", bytes({0xED, 0xA0, 0x80}), std::u16string{fffd, fffd, fffd}},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), std::u16string{fffd, fffd, fffd, fffd}},
        {"stops at inner zero", std::string("ab\0cd", 5), u"ab"},
    };
    for (const NarrowCase &c : cases) {
        std::u16string out = u"previous";
        EXPECT_TRUE(utf8ToWstring(c.utf8, out)) << c.name;
        EXPECT_EQ(out, c.wide) << c.name;
        std::u16string text = u"previous";
        EXPECT_TRUE(utf8TextToWstring(c.utf8.c_str(), text)) << c.name;
        EXPECT_EQ(text, c.wide) << c.name;
    }
}

TEST(WireText, NullTextLeavesTheDestinationAndGivesFalse)
{
    std::string narrow = "abc";
    EXPECT_FALSE(wideTextToUtf8(nullptr, narrow));
    EXPECT_EQ(narrow, "abc");
    std::u16string wide = u"abc";
    EXPECT_FALSE(utf8TextToWstring(nullptr, wide));
    EXPECT_EQ(wide, u"abc");
}

TEST(WireText, FixedAndAllocatedAreasGiveTheCharacterByCharacterResult)
{
    const std::u16string han(1, char16_t(0x4E2D));
    std::string oneHan;
    ASSERT_TRUE(wstringToUtf8(han, oneHan));
    for (int count : {127, 128, 300}) {
        std::string expected;
        for (int i = 0; i < count; ++i)
            expected += oneHan;
        std::string out;
        ASSERT_TRUE(wstringToUtf8(std::u16string(count, han[0]), out));
        EXPECT_EQ(out.size(), std::size_t(3 * count)) << count;
        EXPECT_EQ(out, expected) << count;

        std::u16string back;
        ASSERT_TRUE(utf8ToWstring(out, back));
        EXPECT_EQ(back, std::u16string(count, han[0])) << count;

        std::u16string ascii;
        ASSERT_TRUE(utf8ToWstring(std::string(count, 'x'), ascii));
        EXPECT_EQ(ascii, std::u16string(count, u'x')) << count;
        std::string asciiOut;
        ASSERT_TRUE(wstringToUtf8(std::u16string(count, u'x'), asciiOut));
        EXPECT_EQ(asciiOut, std::string(count, 'x')) << count;
    }
}

TEST(WireText, BudgetZeroAndAnsiCodePageGiveTheSameResult)
{
    const std::u16string text{u'a', char16_t(0x4E2D), char16_t(0xD800), char16_t(0xD83D), char16_t(0xDE00)};
    std::string viaBudget;
    std::string viaAnsi;
    ASSERT_TRUE(wstringToUtf8(text, viaBudget));
    ASSERT_TRUE(wideToMultiByte(text.c_str(), viaAnsi, CP_ACP, 0));
    EXPECT_EQ(viaAnsi, viaBudget);
    // A small budget over a text that needs more than the fixed area still converts it whole.
    const std::u16string long200(200, char16_t(0x4E2D));
    std::string small;
    ASSERT_TRUE(wideToMultiByte(long200.c_str(), small, CP_UTF8, 1));
    EXPECT_EQ(small.size(), 600u);
}

TEST(WireText, UnknownCodePageEmptiesTheDestination)
{
    std::string narrow = "abc";
    EXPECT_TRUE(wideToMultiByte(u"x", narrow, 12345, 4));
    EXPECT_TRUE(narrow.empty());
    std::u16string wide = u"abc";
    EXPECT_TRUE(multiByteToWide("x", wide, 12345));
    EXPECT_TRUE(wide.empty());
}

TEST(WireText, Htonll)
{
    const std::uint64_t value = 0x0102030405060708ull;
    const std::uint64_t swapped = htonll(value);
    EXPECT_EQ(swapped, 0x0807060504030201ull);
    unsigned char memory[8];
    std::memcpy(memory, &swapped, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memory[i], i + 1);
    EXPECT_EQ(htonll(0x00000000FFFFFFFFull), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(htonll(0), 0u);
    EXPECT_EQ(htonll(htonll(0x1234567890ABCDEFull)), 0x1234567890ABCDEFull);
}
