// Fuzz target of the grammar text reader: the input is a plain grammar text, parsed into a
// network without models (phrases find no pronunciations; portions, grams, tries and jumps are
// all read), every tree asked for.
#include "NET.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    voxgrade::NET net;
    net.parseGrammar(-1, text.c_str());
    net.parseGrammar(int(size % 200), text.c_str());
    net.release();
    return 0;
}
