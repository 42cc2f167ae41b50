#include "JsonHelper.h"

#include "TextHelpers.h"

#include <json/reader.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tessaly {

namespace {

// The member, or null when the value is no object or has no such member.
const Json::Value *member(const Json::Value &value, const std::string &key)
{
    if (key.empty() || !value.isObject())
        return nullptr;
    return value.find(key.data(), key.data() + key.size());
}

const Json::Value *member(const Json::Value &value, const std::wstring &key)
{
    return member(value, wideToUtf8(key));
}

} // namespace

std::unique_ptr<Json::Value> JsonHelper::parse(const std::string &utf8)
{
    if (utf8.empty() || utf8.front() != '{' || utf8.back() != '}')
        return nullptr;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    auto value = std::make_unique<Json::Value>();
    std::string errors;
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), value.get(), &errors))
        return nullptr;
    return value;
}

bool JsonHelper::getString(const Json::Value &value, const std::wstring &key, std::wstring &out)
{
    const Json::Value *m = member(value, key);
    if (!m || !m->isString())
        return false;
    out = utf8ToWide(m->asCString());
    return true;
}

bool JsonHelper::getUtf8String(const Json::Value &value, const std::string &key, std::string &out)
{
    const Json::Value *m = member(value, key);
    if (!m || !m->isString())
        return false;
    out = m->asString();
    return true;
}

bool JsonHelper::getInt(const Json::Value &value, const std::wstring &key, int &out)
{
    const Json::Value *m = member(value, key);
    // An integer beyond the int range is refused: jsoncpp's asInt would throw on it.
    if (!m || !(m->type() == Json::intValue || m->type() == Json::uintValue) || !m->isInt())
        return false;
    out = m->asInt();
    return true;
}

bool JsonHelper::getInt64(const Json::Value &value, const std::wstring &key, long long &out)
{
    const Json::Value *m = member(value, key);
    if (!m)
        return false;
    // Integers are taken as they stand: through a double, one beyond 2^53 would lose its low digits.
    if (m->type() == Json::intValue) {
        out = m->asInt64();
        return true;
    }
    if (m->type() == Json::uintValue) {
        if (m->asUInt64() > std::uint64_t(std::numeric_limits<long long>::max()))
            return false;
        out = static_cast<long long>(m->asUInt64());
        return true;
    }
    if (m->type() != Json::realValue)
        return false;
    const double d = m->asDouble();
    // A number outside the 64-bit range has no truncated value: refused rather than undefined.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        return false;
    out = static_cast<long long>(std::trunc(d));
    return true;
}

bool JsonHelper::getBool(const Json::Value &value, const std::wstring &key, bool &out)
{
    const Json::Value *m = member(value, key);
    if (!m || !m->isBool())
        return false;
    out = m->asBool();
    return true;
}

bool JsonHelper::getDouble(const Json::Value &value, const std::wstring &key, double &out)
{
    const Json::Value *m = member(value, key);
    if (!m || m->type() != Json::realValue)
        return false;
    out = m->asDouble();
    return true;
}

bool JsonHelper::getArray(const Json::Value &value, const std::wstring &key, JsonArray &out)
{
    if (key.empty())
        return false;
    const Json::Value *m = member(value, key);
    if (m && !m->isNull() && !m->isArray())
        return false;
    out.value = m ? *m : Json::Value();
    out.count = 0;
    return true;
}

bool JsonHelper::getValue(const Json::Value &value, const std::wstring &key, JsonArray &out)
{
    const Json::Value *m = member(value, key);
    if (!m || m->isNull())
        return false;
    out.value = *m;
    out.count = 0;
    return true;
}

int JsonHelper::arraySize(JsonArray &array)
{
    if (array.count != 0)
        return array.count;
    if (!array.value.isArray())
        return -1;
    int count = 0;
    while (Json::ArrayIndex(count) < array.value.size() && !array.value[Json::ArrayIndex(count)].isNull())
        ++count;
    array.count = count;
    return count;
}

bool JsonHelper::arrayAt(JsonArray &array, int index, JsonArray &out)
{
    if (!array.value.isArray() || index < 0 || index >= arraySize(array))
        return false;
    out.value = array.value[Json::ArrayIndex(index)];
    out.count = 0;
    return true;
}

} // namespace tessaly
