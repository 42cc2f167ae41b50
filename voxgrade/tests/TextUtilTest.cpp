/*
 * Checks the text helpers on short inputs with known results: reading lines from memory and from a
 * file, splitting and removing text, telling labels apart, and copying within a fixed buffer. Many
 * cases sit at a limit, where a helper must cut, refuse or leave its output alone.
 */
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace voxgrade;

TEST(TextUtil, NextLineSkipsEmptyLinesAndTrimsBlanks)
{
    const char *text = "\nab  \r\nc";
    const char *cursor = text;
    char buffer[16];
    ASSERT_NE(nextLine(buffer, sizeof buffer, &cursor), nullptr);
    EXPECT_STREQ(buffer, "ab");
    ASSERT_NE(nextLine(buffer, sizeof buffer, &cursor), nullptr);
    EXPECT_STREQ(buffer, "c");
    // The cursor now stands at the end of the text, which gives null, as does a null cursor.
    EXPECT_EQ(nextLine(buffer, sizeof buffer, &cursor), nullptr);
    EXPECT_EQ(nextLine(buffer, sizeof buffer, nullptr), nullptr);
}

TEST(TextUtil, NextLineCutsALongLine)
{
    const char *cursor = "abcdefghij\nk";
    // Five bytes hold four characters and the terminator. The rest of the long line, "efghij", is
    // dropped, so the next call starts at "k".
    char buffer[5];
    ASSERT_NE(nextLine(buffer, sizeof buffer, &cursor), nullptr);
    EXPECT_STREQ(buffer, "abcd");
    ASSERT_NE(nextLine(buffer, sizeof buffer, &cursor), nullptr);
    EXPECT_STREQ(buffer, "k");
}

TEST(TextUtil, SplitFields)
{
    // The result is the number of fields, or -1 when there are more than max. Runs of separators
    // count as one and a leading one makes no empty field, so "one  two" gives 2 and " lead" gives
    // 1.
    struct Case {
        const char *text, *sep;
        int max, result;
        const char *first, *last;
    } cases[] = {
        {"3.14.0", ".", 16, 3, "3", "0"},
        {"one  two", " ", 16, 2, "one", "two"},
        {" lead", " ", 4, 1, "lead", "lead"},
        {"a b c", " ", 2, -1, nullptr, nullptr},
        {"", " ", 4, 0, nullptr, nullptr},
        {"a::b", "::", 4, 2, "a", "b"},
    };
    for (const Case &c : cases) {
        char fields[16][FieldBytes];
        const int n = splitFields(c.text, c.sep, fields, c.max);
        EXPECT_EQ(n, c.result) << c.text;
        // Rows with a result of 0 or -1 have no expected fields, and their null pointers must not
        // be compared.
        if (n > 0) {
            EXPECT_STREQ(fields[0], c.first) << c.text;
            EXPECT_STREQ(fields[n - 1], c.last) << c.text;
        }
    }
    char fields[2][FieldBytes];
    // One field does not exceed the maximum of two, but 200 characters do not fit in FieldBytes,
    // which has its own result, -2.
    EXPECT_EQ(splitFields(std::string(200, 'x').c_str(), " ", fields, 2), -2);
}

TEST(TextUtil, RemoveAllAndLabels)
{
    char out[32];
    ASSERT_NE(removeAll("sil hello sil world ", "sil ", out, sizeof out), nullptr);
    EXPECT_STREQ(out, "hello world ");
    // The buffer is filled first to show that an empty input returns null without writing to it.
    std::strcpy(out, "keep");
    EXPECT_EQ(removeAll("", "sil ", out, sizeof out), nullptr);
    EXPECT_STREQ(out, "keep");
    EXPECT_TRUE(isSilenceLabel("sil"));
    // "sil" counts when it is the whole label or is followed by a colon; as a mere prefix, as in
    // "silk", it does not.
    EXPECT_TRUE(isSilenceLabel("sil:GBG"));
    EXPECT_FALSE(isSilenceLabel("silk"));
    EXPECT_FALSE(isSilenceLabel(nullptr));
    EXPECT_TRUE(isAsciiLetter('q'));
    EXPECT_FALSE(isAsciiLetter('1'));
}

TEST(TextUtil, ReadLineReadsToTheEndOrTheLimit)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("first \t\r\n\n\nsecond\nthird\n", f);
    std::rewind(f);
    char buffer[64];
    ASSERT_NE(readLine(buffer, sizeof buffer, f, 0), nullptr);
    EXPECT_STREQ(buffer, "first");
    ASSERT_NE(readLine(buffer, sizeof buffer, f, 0), nullptr);
    EXPECT_STREQ(buffer, "second");
    // The last argument is a file position at which reading stops, and 0 means no limit. Stopping
    // there consumes nothing, so "third" can still be read afterwards.
    const long here = std::ftell(f);
    EXPECT_EQ(readLine(buffer, sizeof buffer, f, here), nullptr);
    ASSERT_NE(readLine(buffer, sizeof buffer, f, 0), nullptr);
    EXPECT_STREQ(buffer, "third");
    EXPECT_EQ(readLine(buffer, sizeof buffer, f, 0), nullptr);
    std::fclose(f);
}

TEST(TextUtil, SentenceMarkAndBoundedCopy)
{
    char text[8] = "ab";
    appendSentenceMark(text, sizeof text);
    EXPECT_STREQ(text, "ab\xA1\xA3");
    // Four bytes would have room for the two-byte mark and the terminator, so it is the empty
    // text, not the space, that prevents the mark.
    char empty[4] = "";
    appendSentenceMark(empty, sizeof empty);
    EXPECT_STREQ(empty, "");

    // "aé" then a three-byte character: a cut inside a sequence steps back to its start.
    const char *src = "a\xC3\xA9\xE4\xB8\xAD";
    char dst[8];
    struct {
        // The capacity includes the terminator, the length does not. The source has 1 + 2 + 3 = 6
        // bytes: capacity 6 leaves room for 5, which would split the last character, so 3 are
        // copied; capacity 7 takes all 6.
        size_t capacity, length;
    } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 3}, {6, 3}, {7, 6}, {8, 6}};
    for (auto c : cases) {
        EXPECT_EQ(copyUtf8Bounded(dst, c.capacity, src), c.length) << c.capacity;
        EXPECT_EQ(std::strlen(dst), c.length);
    }
}
