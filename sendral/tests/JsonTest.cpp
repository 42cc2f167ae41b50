// The client's JSON reader against nlohmann-json as the oracle, and the check that lets an
// emit pass its text on unchanged.
#include "sio/Json.h"
#include "sio/Packet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sio;

namespace {

const char *const kTexts[] = {
    "{}", "[]", "0", "-0", "12", "-12.5e+3", "1E2", "true", "false", "null", R"("")", R"("a\"b\\c\/\b\f\n\r\t")",
    R"("\u00e9\u4e2d\ud83d\ude00")", "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"", R"({"a":[1,{"b":null}],"c":"d"})",
    " \t\r\n{ \"a\" : 1 , \"b\" : [ ] } \n", R"({"a":1,"a":2})", "9223372036854775807", "9223372036854775808",
    "-9223372036854775809", "1e400", "-1e400", "1e-400", "-0.0001e-400", "1000e-310", "123456789012345678901234567890",
    // Not JSON.
    "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10",
    "tru", "nul", "\"unterminated", "\"bad \\x escape\"", "\"\\u12\"", "\"tab\there\"", "\"\xc3\"", "\"\xed\xa0\x80\"",
    "\"\xc0\xaf\"", "\"\xf4\x90\x80\x80\"", "\xff", "[1] 2", "{\"a\":1}}", "'single'",
};

} // namespace

TEST(SioJson, AcceptsExactlyWhatNlohmannAccepts)
{
    for (const char *text : kTexts) {
        MessagePtr m;
        std::string error;
        const bool ours = parseJson(text, &m, &error);
        EXPECT_EQ(ours, nlohmann::json::accept(text)) << "[" << text << "] " << error;
        if (ours)
            EXPECT_TRUE(m) << text;
        else
            EXPECT_FALSE(error.empty()) << text;
    }
}

// A byte of a string that needs a look of its own is found wherever it lies (at every place of
// an 8-byte word), in the reader and in the check alike.
TEST(SioJson, StringBytesNeedingALookAreFoundAtEveryOffset)
{
    const std::string specials[] = {"\\\"", "\\n", "\\u00e9", "\t", "\x01", "\x1f", "\x7f", "\xc3\xa9",
                                    "\xf0\x9f\x98\x80", "\xff", "\xc3", "\"", " ", "!", "#", "[", "]", "~"};
    for (const std::string &special : specials) {
        for (size_t offset = 0; offset < 18; ++offset) {
            const std::string inner = std::string(offset, 'a') + special + std::string(11, 'b');
            const std::string text = "{\"k\":\"" + inner + "\"}";
            const bool valid = nlohmann::json::accept(text);
            MessagePtr m;
            ASSERT_EQ(parseJson(text, &m, nullptr), valid) << "[" << text << "]";
            EXPECT_EQ(isObjectWithoutNulls(text), valid) << "[" << text << "]";
            if (valid)
                EXPECT_EQ(m->object().at("k")->string(), nlohmann::json::parse(text).at("k").get<std::string>())
                    << "[" << text << "]";
        }
    }
}

TEST(SioJson, ReadsValuesAsTheirTypes)
{
    MessagePtr m;
    ASSERT_TRUE(parseJson(R"({"i":-7,"big":9223372036854775808,"d":2.5,"s":"\u00e9\ud83d\ude00","t":true,"n":null,
        "a":[1,"x"],"dup":1,"dup":2})", &m, nullptr));
    const Message::Object &o = m->object();
    EXPECT_EQ(o.at("i")->integer(), -7);
    EXPECT_EQ(o.at("big")->type(), Message::Type::Double);
    EXPECT_DOUBLE_EQ(o.at("d")->number(), 2.5);
    EXPECT_EQ(o.at("s")->string(), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(o.at("t")->boolean());
    EXPECT_EQ(o.at("n")->type(), Message::Type::Null);
    EXPECT_EQ(o.at("a")->array().size(), 2u);
    EXPECT_EQ(o.at("dup")->integer(), 2);  // the last one counts, as in JavaScript
}

TEST(SioJson, ALoneSurrogateReadsAsReplacementCharacter)
{
    MessagePtr m;
    ASSERT_TRUE(parseJson(R"("a\ud800b")", &m, nullptr));
    EXPECT_EQ(m->string(), "a\xef\xbf\xbd" "b");
    EXPECT_FALSE(isObjectWithoutNulls(R"({"a":"\ud800"})"));
}

TEST(SioJson, OnlyObjectsWithoutNullsPassUnchanged)
{
    EXPECT_TRUE(isObjectWithoutNulls(R"({"a":1,"b":[true,{"c":"null"}]})"));
    EXPECT_TRUE(isObjectWithoutNulls("{}"));
    EXPECT_FALSE(isObjectWithoutNulls(R"({"a":null})"));
    EXPECT_FALSE(isObjectWithoutNulls(R"({"a":[1,null]})"));
    EXPECT_FALSE(isObjectWithoutNulls("[1]"));
    EXPECT_FALSE(isObjectWithoutNulls("\"text\""));
    for (const char *text : kTexts) {
        if (isObjectWithoutNulls(text)) {
            const auto j = nlohmann::json::parse(text, nullptr, false);
            EXPECT_TRUE(j.is_object()) << text;
        }
    }
}

TEST(SioJson, BothWaysOfBuildingAnEventCarryTheSameObject)
{
    const char *objects[] = {
        R"({"uuid":"1_r9","message":"{\"api\":\"x\",\"v\":[1,2]}","index":1})",
        " { \"a\" : \"\\u00e9\" , \"b\" : 1.5e3 } ",
    };
    for (const char *text : objects) {
        bool object = false;
        const std::string body = eventBody("stream", text, &object);
        EXPECT_TRUE(object);
        const auto sent = nlohmann::json::parse(body);
        EXPECT_EQ(sent, nlohmann::json::array({"stream", nlohmann::json::parse(text)})) << body;
    }
}

TEST(SioJson, DeepNestingIsRefused)
{
    const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    MessagePtr m;
    std::string error;
    EXPECT_FALSE(parseJson(deep, &m, &error));
    EXPECT_EQ(error, "nesting too deep");
    const std::string fine = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parseJson(fine, &m, &error));
}
