#pragma once
// A typed reader over jsoncpp values for the web API's replies. Every getter returns false and
// leaves its output as it was when the member is absent or of another kind; an empty key is
// always false. Keys are wide texts looked up as UTF-8.
#include <json/value.h>

#include <memory>
#include <string>

namespace tessaly {

// An array (or any value) taken out of a reply, with its element count once counted.
struct JsonArray
{
    Json::Value value;
    int count = 0; // 0: not counted yet
};

class JsonHelper
{
public:
    // Null unless the text starts with "{" and ends with "}" exactly and parses.
    static std::unique_ptr<Json::Value> parse(const std::string &utf8);

    static bool getString(const Json::Value &value, const std::wstring &key, std::wstring &out);
    static bool getUtf8String(const Json::Value &value, const std::string &key, std::string &out);
    static bool getInt(const Json::Value &value, const std::wstring &key, int &out);
    // An integer or a real member, truncated toward zero.
    static bool getInt64(const Json::Value &value, const std::wstring &key, long long &out);
    static bool getBool(const Json::Value &value, const std::wstring &key, bool &out);
    // Only a real member.
    static bool getDouble(const Json::Value &value, const std::wstring &key, double &out);
    // True for an array member, and for an absent or null one (the holder then holds null).
    static bool getArray(const Json::Value &value, const std::wstring &key, JsonArray &out);
    // Any member present and not null.
    static bool getValue(const Json::Value &value, const std::wstring &key, JsonArray &out);
    // -1 when the holder holds no array; otherwise the elements before the first null one.
    static int arraySize(JsonArray &array);
    static bool arrayAt(JsonArray &array, int index, JsonArray &out);
};

} // namespace tessaly
