#include "JsonReader.h"

#include "MemPool.h"

#include <cstring>
#include <new>

namespace voxgrade {

namespace {

// Nesting deeper than this is refused: each level is a 4 KB record and a stack frame.
constexpr int MaxDepth = 32;

const char *skipWhite(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return p;
}

template <typename T>
T *makeCounted()
{
    void *block = countedAlloc(sizeof(T));
    return block ? new (block) T() : nullptr;
}

template <typename T>
void freeCounted(T *record)
{
    if (!record)
        return;
    record->clear();
    record->~T();
    countedFree(record);
}

} // namespace

void JsonValue::clear()
{
    freeCounted(array);
    freeCounted(object);
    array = nullptr;
    object = nullptr;
    kind = 0;
    std::memset(text, 0, sizeof text);
}

const char *JsonValue::parse(const char *input, int depth)
{
    clear();
    if (!input)
        return nullptr;
    const char *p = skipWhite(input);
    if (!*p)
        return nullptr;
    if (*p == '"') {
        const char *close = std::strchr(p + 1, '"');
        if (!close || close - (p + 1) > TextBytes - 1)
            return nullptr;
        std::memcpy(text, p + 1, size_t(close - (p + 1)));
        kind = '"';
        return close;
    }
    if (depth >= MaxDepth)
        return nullptr;
    if (*p == '[') {
        array = makeCounted<JsonArray>();
        const char *end = array ? array->parse(p, depth + 1) : nullptr;
        if (end)
            kind = '[';
        return end;
    }
    if (*p == '{') {
        object = makeCounted<JsonObject>();
        const char *end = object ? object->parse(p, depth + 1) : nullptr;
        if (end)
            kind = '{';
        return end;
    }
    return nullptr;
}

void JsonMember::clear()
{
    value.clear();
    set = false;
    std::memset(key, 0, sizeof key);
}

const char *JsonMember::parse(const char *input, int depth)
{
    clear();
    const char *p = skipWhite(input);
    if (*p != '"')
        return nullptr;
    const char *close = std::strchr(p + 1, '"');
    if (!close || close - (p + 1) > KeyBytes - 1)
        return nullptr;
    std::memcpy(key, p + 1, size_t(close - (p + 1)));
    p = skipWhite(close + 1);
    if (*p != ':')
        return nullptr;
    const char *end = value.parse(p + 1, depth);
    if (end)
        set = true;
    return end;
}

// Arrays and objects share the walk: elements separated by single commas up to the closer.
template <typename Container, typename ParseItem>
static const char *parseList(Container &c, const char *input, char open, char closer, ParseItem item)
{
    c.clear();
    if (!input)
        return nullptr;
    const char *p = skipWhite(input);
    if (*p != open)
        return nullptr;
    ++p;
    bool afterComma = false;
    while (true) {
        p = skipWhite(p);
        if (!*p)
            return nullptr;
        if (*p == closer) {
            c.complete = 1;
            return p;
        }
        if (*p == ',') {
            if (c.count == 0 || afterComma)
                return nullptr;
            afterComma = true;
            ++p;
            continue;
        }
        if (c.count >= Container::Capacity)
            return nullptr;
        const char *end = item(c.count, p);
        ++c.count;
        if (!end)
            return nullptr;
        afterComma = false;
        p = end + 1;
    }
}

void JsonArray::clear()
{
    for (JsonValue &v : items)
        v.clear();
    complete = 0;
    count = 0;
}

const char *JsonArray::parse(const char *input, int depth)
{
    return parseList(*this, input, '[', ']', [&](int i, const char *p) { return items[i].parse(p, depth); });
}

const JsonValue *JsonArray::at(int index) const
{
    if (!complete || index < 0 || index >= count)
        return nullptr;
    return &items[index];
}

void JsonObject::clear()
{
    for (JsonMember &m : members)
        m.clear();
    complete = 0;
    count = 0;
}

const char *JsonObject::parse(const char *input, int depth)
{
    return parseList(*this, input, '{', '}', [&](int i, const char *p) { return members[i].parse(p, depth); });
}

const JsonValue *JsonObject::find(const char *key) const
{
    if (!complete || !key)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (members[i].set && std::strcmp(members[i].key, key) == 0)
            return &members[i].value;
    return nullptr;
}

} // namespace voxgrade
