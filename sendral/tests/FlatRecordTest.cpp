// The quick reader of flat records against cJSON as the oracle: what it reads gives cJSON's
// values, what it declines is read by cJSON through the records, malformed texts included.
#include "ChannelRecords.h"
#include "FlatRecord.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace sendral;

namespace {

using JsonPtr = std::unique_ptr<cJSON, void (*)(cJSON *)>;

const char *const kKeys[] = {"message", "uuid", "index", "cache", "a"};

struct Case
{
    std::string text;
    bool quick;  // read by the quick reader rather than declined
};

std::vector<Case> cases()
{
    std::string deep = "{\"a\":";
    for (int i = 0; i < 100; ++i)
        deep += "[";
    deep += "1";
    for (int i = 0; i < 100; ++i)
        deep += "]";
    deep += ",\"message\":\"m\"}";
    return {
        {"{}", true},
        {R"({"message":"plain","uuid":"u-1","index":3,"cache":1})", true},
        {" \t\r\n{ \"message\" : \"a\\\"b\\\\c\\/\\b\\f\\n\\r\\t\" , \"index\" : -2.7 } ", true},
        {R"({"message":"\u00e9\u4e2d\ud83d\ude00\u0041"})", true},
        {R"({"message":"cut\u0000after","uuid":"\u0000"})", true},
        {std::string("{\"message\":\"cut\0raw\"}", 21), true},
        {"{\"message\":\"raw \x01\x1f\x7f \xff\xc0 bytes\"}", true},
        {R"({"message":"first","message":"second","index":1,"index":2})", true},
        {R"({"index":1e20,"cache":-1e20,"a":1.5e-300})", true},
        {R"({"index":2147483647.9,"cache":-2147483648.9})", true},
        {R"({"message":7,"uuid":null,"index":"5","cache":true,"a":false})", true},
        {R"({"a":{"b":[1,"x\"y",{"c":null,"d\u0041":[]}],"e":true},"message":"m","uuid":[]})", true},
        {R"({"message":"m"} trailing text)", true},
        {R"({"message":"m"}})", true},
        {"{\"message\":\"\xe4\xbd\xa0\xe5\xa5\xbd\"}", true},
        // Declined: cJSON reads them its own way.
        {"", false},
        {"[1]", false},
        {R"("text")", false},
        {"not json", false},
        {R"({"message":)", false},
        {R"({"message":"unterminated)", false},
        {R"({"a":1,})", false},
        {R"({a:1})", false},
        {R"({"a" 1})", false},
        {R"({"index":01})", false},
        {R"({"index":1.})", false},
        {R"({"index":+1})", false},
        {R"({"index":-})", false},
        {R"({"index":1e400,"cache":-1e400})", false},
        {"{\"index\":1" + std::string(70, '0') + "}", false},
        {"\xef\xbb\xbf{\"message\":\"after a byte order mark\"}", false},
        {"\x01{\"message\":\"after a control character\"}", false},
        {R"({"message":"\ud83d"})", false},
        {R"({"message":"\ud83dx"})", false},
        {R"({"message":"\ude00"})", false},
        {R"({"message":"\ud83d\u0041"})", false},
        {R"({"message":"\uZZZZ"})", false},
        {R"({"message":"\u00"})", false},
        {R"({"message":"\x"})", false},
        {R"({"mes\u0073age":"an escaped name"})", false},
        {std::string("{\"message\0x\":\"a NUL in the name\"}", 33), false},
        {R"({"message":tru})", false},
        {deep, false},
    };
}

// What cJSON gives a record field: a string's C text, a number's double.
std::string cjsonText(const cJSON *root, const char *key)
{
    const cJSON *item = cJSON_GetObjectItemCaseSensitive(root, key);
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : "";
}

} // namespace

TEST(SendralFlatRecord, ReadsWhatItIsSureOfWithCJsonsValues)
{
    for (const Case &c : cases()) {
        FlatRecord flat;
        ASSERT_EQ(flat.read(c.text), c.quick) << "[" << c.text << "]";
        if (!c.quick)
            continue;
        const JsonPtr root(cJSON_ParseWithLength(c.text.data(), c.text.size()), cJSON_Delete);
        ASSERT_TRUE(cJSON_IsObject(root.get())) << c.text;
        for (const char *key : kKeys) {
            EXPECT_EQ(flat.text(key), cjsonText(root.get(), key)) << key << " of [" << c.text << "]";
            const cJSON *item = cJSON_GetObjectItemCaseSensitive(root.get(), key);
            double number = 0;
            ASSERT_EQ(flat.number(key, &number), bool(cJSON_IsNumber(item))) << key << " of [" << c.text << "]";
            if (cJSON_IsNumber(item)) {
                EXPECT_EQ(number, item->valuedouble) << key << " of [" << c.text << "]";
            }
        }
    }
}

// Through a record, quick or not: cJSON's verdict, cJSON's fields (none of a value that is no
// object); a failed read leaves the record.
TEST(SendralFlatRecord, RecordsReadEveryTextAsCJsonDoes)
{
    for (const Case &c : cases()) {
        const JsonPtr root(c.text.empty() ? nullptr : cJSON_ParseWithLength(c.text.data(), c.text.size()),
                           cJSON_Delete);
        const bool parsed = root != nullptr;
        StreamRecvMsg record;
        record.uuid = "kept";
        ASSERT_EQ(record.fromJson(c.text), parsed) << "[" << c.text << "]";
        if (!parsed) {
            EXPECT_EQ(record.uuid, "kept") << c.text;
            continue;
        }
        EXPECT_EQ(record.message, cjsonText(root.get(), "message")) << c.text;
        EXPECT_EQ(record.uuid, cjsonText(root.get(), "uuid")) << c.text;
        const cJSON *index = cJSON_GetObjectItemCaseSensitive(root.get(), "index");
        if (cJSON_IsNumber(index)) {
            const double v = std::trunc(index->valuedouble);
            EXPECT_EQ(record.index, v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : int32_t(v))
                << c.text;
        } else {
            EXPECT_EQ(record.index, 0) << c.text;
        }
    }
}

// Quotes and backslashes are looked for a word at a time: at every place of a word, in a member
// that is read and in one that is skipped.
TEST(SendralFlatRecord, QuotesAndEscapesAreFoundAtEveryOffset)
{
    for (const std::string special : {"\\\"", "\\\\", "\\n", "\\u00e9", "\\ud83d\\ude00", "\x01", "\xc3\xa9"}) {
        for (size_t offset = 0; offset < 18; ++offset) {
            const std::string inner = std::string(offset, 'a') + special + std::string(11, 'b');
            const std::string text = "{\"skipped\":[\"" + inner + "\"],\"message\":\"" + inner + "\",\"index\":" +
                                     std::to_string(offset) + "}";
            FlatRecord flat;
            ASSERT_TRUE(flat.read(text)) << text;
            const JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
            EXPECT_EQ(flat.text("message"), cjsonText(root.get(), "message")) << text;
            double index = -1;
            ASSERT_TRUE(flat.number("index", &index)) << text;
            EXPECT_EQ(index, double(offset)) << text;
        }
    }
}
