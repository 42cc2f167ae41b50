// Fuzz target of the spotting request reader: any bytes, up to a request's 2,047.
#include "JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size < 2047 ? size : 2047);
    voxgrade::JsonValue v;
    if (v.parse(text.c_str()) && v.kind == '{' && v.object->find("options"))
        v.object->find("options")->kind == '[' ? (void)v.object->find("options")->array->size() : (void)0;
    v.clear();
    return 0;
}
