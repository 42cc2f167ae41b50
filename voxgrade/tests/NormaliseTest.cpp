#include "Normalise.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace voxgrade;

TEST(Normalise, English)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Hello world, it's 2.", "HELLO WORLD.IT'S TWO."},
        {"don't", "DON'T"},
        {"'tis", "TIS"},
        {"rock''n", "ROCK'N"},
        {"!?.,", ""},
        {"", ""},
        {"a\xE2\x80\x99s", "A'S"},
        {"Hi\xEF\xBC\x8C" "bye", "HI.BYE"},
        {"x\xF0\x9F\x98\x80y", "X Y"},
        {"end\xE4", "END "},
        {"ab\xE4\xBD", "AB "},
        // A stray lead byte goes alone; the letters after it stay.
        {"\xE4" "ab", "AB"},
        {"x \xF0" "ab", "X AB"},
        {"x \xF0" "abc", "X ABC"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normaliseEnglish(c.in), c.out) << c.in;
    EXPECT_EQ(normaliseEnglish("Hi.|Bye", '|'), "HI.|BYE");
}

TEST(Normalise, Chinese)
{
    CharacterList none;
    EXPECT_EQ(normaliseChinese("你好，世界ab1", none), "你 好.世 界 ａ ｂ １");
    // A lead byte without its bytes, and four-byte characters, are dropped whole.
    EXPECT_EQ(normaliseChinese("你\xE4\xBD", none), "你");
    EXPECT_EQ(normaliseChinese("你\xE4", none), "你");
    EXPECT_EQ(normaliseChinese("你\xF0\x9F\x98\x80好", none), "你 好");
    EXPECT_EQ(normaliseChinese("你|好", none, '|'), "你| 好");
    EXPECT_EQ(normaliseChinese("，。", none), "");
    // A lead byte followed by grammar syntax keeps none of it.
    EXPECT_EQ(normaliseChinese("\xE4;|x", none), "ｘ");
    // A lead byte at the end without its bytes takes none of the letters after it.
    EXPECT_EQ(normaliseChinese("\xE4" "a", none), "ａ");
    EXPECT_EQ(normaliseChinese("你\xF0" "ab", none), "你 ａ ｂ");
}

TEST(Normalise, CharacterList)
{
    QTemporaryDir dir;
    const std::string sorted = dir.filePath("sorted.txt").toStdString(), unsorted = dir.filePath("unsorted.txt").toStdString();
    FILE *f = std::fopen(sorted.c_str(), "wb");
    std::fputs("世\n你\n好\n", f); // U+4E16 < U+4F60 < U+597D
    std::fclose(f);
    f = std::fopen(unsorted.c_str(), "wb");
    std::fputs("好\n你\n界\n世\n", f);
    std::fclose(f);
    CharacterList list;
    ASSERT_TRUE(list.load(sorted.c_str()));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(normaliseChinese("你好，世界", list), "你 好.世");
    EXPECT_FALSE(list.load("/nonexistent/list.txt"));
    EXPECT_EQ(list.count(), 3);
    ASSERT_TRUE(list.load(unsorted.c_str()));
    EXPECT_NE(normaliseChinese("你好世界", list), "你 好 世 界");
}

TEST(Normalise, Words)
{
    EXPECT_EQ(normalisedWords("HELLO WORLD.IT'S TWO."), (std::vector<std::string>{"HELLO", "WORLD", "IT'S", "TWO"}));
    EXPECT_EQ(normalisedWords("HI.|BYE", true), (std::vector<std::string>{"HI", "BYE"}));
}
