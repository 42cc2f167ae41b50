#include "CJsonText.h"

#include "sio/ByteScan.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sendral {

namespace {

void appendQuoted(std::string &out, const char *s, size_t size)
{
    static const char hex[] = "0123456789abcdef";
    const char *const end = s + size;
    out += '"';
    for (;;) {
        const char *special = sio::findByte<sio::kQuote | sio::kBackslash | sio::kControl>(s, end);
        out.append(s, size_t(special - s));
        if (special == end)
            break;
        const auto c = static_cast<unsigned char>(*special);
        s = special + 1;
        out += '\\';
        switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\f': out += 'f'; break;
        case '\n': out += 'n'; break;
        case '\r': out += 'r'; break;
        case '\t': out += 't'; break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
}

// cJSON holds every number as a double: integers up to 15 digits print as themselves, anything
// else is left to cJSON's own formatting.
void appendNumber(std::string &out, const sio::Message &m)
{
    if (m.type() == sio::Message::Type::Integer && m.integer() > -1000000000000000 && m.integer() < 1000000000000000) {
        out += std::to_string(m.integer());
        return;
    }
    cJSON *number = cJSON_CreateNumber(m.type() == sio::Message::Type::Integer ? double(m.integer()) : m.number());
    char *printed = cJSON_PrintUnformatted(number);
    if (printed)
        out += printed;
    cJSON_free(printed);
    cJSON_Delete(number);
}

} // namespace

void appendCJsonString(std::string &out, const std::string &value)
{
    appendQuoted(out, value.data(), std::min(value.find('\0'), value.size()));
}

void appendCJsonString(std::string &out, const char *value)
{
    appendQuoted(out, value, std::strlen(value));
}

void appendCJsonValue(std::string &out, const sio::Message &m, bool inArray)
{
    switch (m.type()) {
    case sio::Message::Type::Integer:
    case sio::Message::Type::Double:
        appendNumber(out, m);
        return;
    case sio::Message::Type::String:
        appendCJsonString(out, m.string());
        return;
    case sio::Message::Type::Binary:
        // Left out of objects; an empty object in arrays.
        if (inArray)
            out += "{}";
        return;
    case sio::Message::Type::Array: {
        out += '[';
        bool first = true;
        for (const sio::MessagePtr &item : m.array()) {
            if (!first)
                out += ',';
            first = false;
            appendCJsonValue(out, *item, true);
        }
        out += ']';
        return;
    }
    case sio::Message::Type::Object: {
        out += '{';
        bool first = true;
        for (const auto &member : m.object()) {
            if (member.second->type() == sio::Message::Type::Binary)
                continue;
            if (!first)
                out += ',';
            first = false;
            appendCJsonString(out, member.first);
            out += ':';
            appendCJsonValue(out, *member.second, false);
        }
        out += '}';
        return;
    }
    case sio::Message::Type::Boolean:
        out += m.boolean() ? "true" : "false";
        return;
    case sio::Message::Type::Null:
        out += "null";
        return;
    }
}

} // namespace sendral
