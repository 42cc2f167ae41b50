// The small JSON reader of spotting requests: strings, arrays and objects in fixed-capacity
// records. No numbers, literals or escapes: a string ends at the next quote.
#pragma once

#include <cstdint>

namespace voxgrade {

struct JsonArray;
struct JsonObject;

struct JsonValue {
    static constexpr int TextBytes = 128;
    int32_t kind = 0; // 0 none, '"' string, '[' array, '{' object
    // Text and containers are separate fields, not overlaid: a container whose parse failed
    // stays attached with kind 0, and clear() must still find and free it.
    char text[TextBytes] = {};
    JsonArray *array = nullptr;
    JsonObject *object = nullptr;

    // The position of the character that ended the value, or null.
    const char *parse(const char *text, int depth = 0);
    void clear();
    bool isString() const { return kind == '"'; }
};

struct JsonMember {
    static constexpr int KeyBytes = 17;
    bool set = false;
    char key[19] = {};
    JsonValue value;
    const char *parse(const char *text, int depth = 0);
    void clear();
};

struct JsonArray {
    static constexpr int Capacity = 32;
    int32_t complete = 0;
    int32_t count = 0;
    JsonValue items[Capacity];
    const char *parse(const char *text, int depth = 0);
    void clear();
    const JsonValue *at(int index) const;
    int size() const { return complete ? count : 0; }
};

struct JsonObject {
    static constexpr int Capacity = 32;
    int32_t complete = 0;
    int32_t count = 0;
    JsonMember members[Capacity];
    const char *parse(const char *text, int depth = 0);
    void clear();
    const JsonValue *find(const char *key) const;
};

} // namespace voxgrade
