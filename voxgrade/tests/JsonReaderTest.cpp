/*
 * Parses small texts and checks the resulting values, the texts that are refused and the blocks
 * taken and given back. parse() returns a pointer to the closing character of the value, or null
 * when the text is refused; clear() then empties the value, and the tests call it after refusals
 * too.
 */
#include "JsonReader.h"
#include "MemPool.h"

#include <gtest/gtest.h>

#include <string>

using namespace voxgrade;

TEST(JsonReader, ObjectWithStringAndArray)
{
    JsonObject o;
    const char *text = " { \"a\" : \"x\", \"list\": [\"b\", \"c\"] } tail";
    const char *end = o.parse(text);
    ASSERT_NE(end, nullptr);
    // The result points at the closing brace itself, not past it, and text after the brace does
    // not matter.
    EXPECT_EQ(*end, '}');
    EXPECT_EQ(o.count, 2);
    ASSERT_NE(o.find("a"), nullptr);
    EXPECT_STREQ(o.find("a")->text, "x");
    const JsonValue *list = o.find("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->kind, '[');
    EXPECT_EQ(list->array->size(), 2);
    EXPECT_STREQ(list->array->at(1)->text, "c");
    EXPECT_EQ(list->array->at(2), nullptr);
    EXPECT_EQ(o.find("missing"), nullptr);
    o.clear();
    EXPECT_EQ(o.find("a"), nullptr);
}

TEST(JsonReader, Limits)
{
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"[\"" + std::string(127, 's') + "\"]", true},
        {"[\"" + std::string(128, 's') + "\"]", false},
        {"{\"" + std::string(16, 'k') + "\":\"v\"}", true},
        {"{\"" + std::string(17, 'k') + "\":\"v\"}", false},
        {"[,\"a\"]", false},
        {"[\"a\",,\"b\"]", false},
        {"[]", true},
        {"[\"a\" 1]", false},
        {"{\"n\":1}", false},
        {"{\"n\":true}", false},
        {"[\"unterminated", false},
        {"[\"a\"", false},
        {"{\"k\" \"v\"}", false},
        {"", false},
    };
    for (const Case &c : cases) {
        JsonValue v;
        EXPECT_EQ(v.parse(c.text.c_str()) != nullptr, c.ok) << c.text;
        v.clear();
    }
    // With n = 3 the first use below would build ["a","a","a"]; a list of 32 items is accepted and
    // one of 33 refused.
    auto repeated = [](int n, const char *open, const char *item, const char *close) {
        std::string t = open;
        for (int i = 0; i < n; ++i)
            t += std::string(i ? "," : "") + item;
        return t + close;
    };
    JsonValue v;
    EXPECT_NE(v.parse(repeated(32, "[", "\"a\"", "]").c_str()), nullptr);
    EXPECT_EQ(v.parse(repeated(33, "[", "\"a\"", "]").c_str()), nullptr);
    std::string members = "{";
    for (int i = 0; i < 33; ++i)
        members += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":\"v\"";
    EXPECT_EQ(v.parse((members + "}").c_str()), nullptr);
    v.clear();
    // Deep nesting is refused rather than walked down the stack.
    EXPECT_EQ(v.parse((std::string(2000, '[') + std::string(2000, ']')).c_str()), nullptr);
    v.clear();
}

TEST(JsonReader, AllocationsAreCountedAndReleased)
{
    // The counters are shared by the whole program, so what earlier tests took has to be wiped
    // first.
    resetAllocStats();
    {
        JsonValue v;
        ASSERT_NE(v.parse("{\"a\":[\"b\",{\"c\":\"d\"}]}"), nullptr);
        // The count matches the three containers in the text: the outer object, the list and the
        // inner object.
        EXPECT_EQ(allocStats.blocksAllocated, 3);
        v.clear();
    }
    EXPECT_EQ(allocStats.blocksFreed, 3);
}
