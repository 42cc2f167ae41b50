// The JSON reader's typed getters and the clean-up of reply bodies.
#include "common/JsonHelper.h"
#include "common/Utilities.h"

#include <gtest/gtest.h>

using namespace tessaly;

TEST(JsonHelper, ParseWantsBracesAtBothEnds)
{
    EXPECT_TRUE(JsonHelper::parse("{\"a\":1}"));
    EXPECT_FALSE(JsonHelper::parse("{\"a\":1}\n"));
    EXPECT_FALSE(JsonHelper::parse(" {\"a\":1}"));
    EXPECT_FALSE(JsonHelper::parse("{\"a\":}"));
    EXPECT_FALSE(JsonHelper::parse("[1]"));
    EXPECT_FALSE(JsonHelper::parse(""));
}

TEST(JsonHelper, GettersTakeOnlyTheirOwnKind)
{
    auto value = JsonHelper::parse(
        "{\"i\":7,\"r\":3.0,\"n\":-2.7,\"s\":\"\xe8\x80\x81\",\"b\":true,\"z\":null,\"big\":1e30}");
    ASSERT_TRUE(value);
    int i = -1;
    EXPECT_TRUE(JsonHelper::getInt(*value, L"i", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(JsonHelper::getInt(*value, L"r", i));
    EXPECT_FALSE(JsonHelper::getInt(*value, L"s", i));
    EXPECT_FALSE(JsonHelper::getInt(*value, L"", i));
    EXPECT_EQ(i, 7);
    long long l = 0;
    EXPECT_TRUE(JsonHelper::getInt64(*value, L"r", l));
    EXPECT_EQ(l, 3);
    EXPECT_TRUE(JsonHelper::getInt64(*value, L"n", l));
    EXPECT_EQ(l, -2);
    EXPECT_FALSE(JsonHelper::getInt64(*value, L"big", l));
    double d = 0;
    EXPECT_FALSE(JsonHelper::getDouble(*value, L"i", d));
    EXPECT_TRUE(JsonHelper::getDouble(*value, L"n", d));
    EXPECT_DOUBLE_EQ(d, -2.7);
    std::wstring s;
    EXPECT_TRUE(JsonHelper::getString(*value, L"s", s));
    EXPECT_EQ(s, L"\u8001");
    std::string u;
    EXPECT_TRUE(JsonHelper::getUtf8String(*value, "s", u));
    EXPECT_EQ(u, "\xe8\x80\x81");
    bool b = false;
    EXPECT_TRUE(JsonHelper::getBool(*value, L"b", b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(JsonHelper::getBool(*value, L"i", b));
    JsonArray any;
    EXPECT_FALSE(JsonHelper::getValue(*value, L"z", any));
    EXPECT_TRUE(JsonHelper::getValue(*value, L"i", any));
}

TEST(JsonHelper, SixtyFourBitIntegersAreReadToTheLastDigit)
{
    struct Case
    {
        const char *number;
        bool read;
        long long value;
    };
    for (const Case &c : {Case{"9007199254740993", true, 9007199254740993LL}, Case{"-9007199254740993", true, -9007199254740993LL},
                          Case{"9223372036854775807", true, 9223372036854775807LL},
                          Case{"-9223372036854775808", true, (-9223372036854775807LL - 1)},
                          Case{"9223372036854775808", false, 5}, Case{"18446744073709551615", false, 5}}) {
        auto value = JsonHelper::parse(std::string("{\"v\":") + c.number + "}");
        ASSERT_TRUE(value) << c.number;
        long long l = 5;
        EXPECT_EQ(JsonHelper::getInt64(*value, L"v", l), c.read) << c.number;
        EXPECT_EQ(l, c.value) << c.number;
    }
}

TEST(JsonHelper, ArraysCountUpToTheFirstNull)
{
    auto value = JsonHelper::parse("{\"list\":[{\"a\":1},{\"a\":2},null,{\"a\":4}],\"o\":{},\"z\":null}");
    ASSERT_TRUE(value);
    JsonArray list;
    ASSERT_TRUE(JsonHelper::getArray(*value, L"list", list));
    EXPECT_EQ(JsonHelper::arraySize(list), 2);
    JsonArray item;
    EXPECT_TRUE(JsonHelper::arrayAt(list, 1, item));
    int a = 0;
    EXPECT_TRUE(JsonHelper::getInt(item.value, L"a", a));
    EXPECT_EQ(a, 2);
    EXPECT_FALSE(JsonHelper::arrayAt(list, 2, item));
    EXPECT_FALSE(JsonHelper::arrayAt(list, -1, item));

    JsonArray absent;
    EXPECT_TRUE(JsonHelper::getArray(*value, L"missing", absent));
    EXPECT_EQ(JsonHelper::arraySize(absent), -1);
    EXPECT_TRUE(JsonHelper::getArray(*value, L"z", absent));
    EXPECT_FALSE(JsonHelper::getArray(*value, L"o", absent));
    // A null value has no members at all.
    EXPECT_TRUE(JsonHelper::getArray(Json::Value(), L"list", absent));
    EXPECT_EQ(JsonHelper::arraySize(absent), -1);
}

TEST(Replies, UnescapeCutsToTheBracesAndDecodesUnicodeEscapes)
{
    const struct { std::string body; std::string text; } cases[] = {
        {"callback({\"a\":1});\n", "{\"a\":1}"},
        {"no braces", ""},
        {"} before {", ""},
        {"{\"n\":\"\\u8001\\u5e08\"}", "{\"n\":\"\xe8\x80\x81\xe5\xb8\x88\"}"},
        {"{\"n\":\"x\\u0000y\"}", "{\"n\":\"xy\"}"},
        {"{\"n\":\"\\uzzzzq\"}", "{\"n\":\"q\"}"},
        {"{\"n\":\"\\u41}", "{\"n\":\"\\u41}"},
        // Two escaped halves make one character; a half without its partner stays a mark.
        {"{\"n\":\"\\ud83d\\ude00\"}", "{\"n\":\"\xf0\x9f\x98\x80\"}"},
        {"{\"n\":\"\\ud83d\\u0041\"}", "{\"n\":\"" + QString(QChar(0xd83d)).toStdString() + "A\"}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(unescapeJsonReply(c.body), c.text) << c.body;
}

TEST(Replies, ImageCookieHashesTheDecimalIdAndDigest)
{
    EXPECT_EQ(makeImageCookie(1, ""), 49u);
    EXPECT_EQ(makeImageCookie(-1, ""), 45u * 131u + 49u);
    // Characters above 127 count as negative bytes.
    EXPECT_EQ(makeImageCookie(0, "\xff"), std::uint32_t(48u * 131u - 1u));
    // 32-bit wrap-around.
    const std::string md5(32, 'f');
    std::uint32_t h = 0;
    for (char c : "7" + md5)
        h = h * 131u + std::uint32_t(c);
    EXPECT_EQ(makeImageCookie(7, md5), h);
}

TEST(ShownNames, ACutNeverSplitsACharacterMadeOfTwoUnits)
{
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    const struct Case {
        QString text;
        int count;
        QString kept;
    } cases[] = {
        {"abc", 2, "ab"},        {"abc", 5, "abc"},
        {"abc", 0, ""},          {"abc", -3, ""},
        {"a" + smile, 2, "a"},   {"a" + smile, 3, "a" + smile},
        {smile + "b", 1, ""},    {smile + smile, 3, smile},
    };
    for (const Case &c : cases)
        EXPECT_EQ(leftWholeCharacters(c.text, c.count), c.kept) << c.text.toStdString() << " " << c.count;
}
