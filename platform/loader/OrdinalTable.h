#pragma once
// The ordinal export table of one of our libraries: where a Windows library is reached by export
// number ("the second export"), its Linux build exports this table under one fixed name, entry 1
// first. Each library fills it with its own functions; callers go through loader::Library.
#include <cstdint>

namespace loader {

using ExportedFunction = void (*)();

struct OrdinalTable
{
    std::uint32_t count;
    const ExportedFunction *entries; // entries[0] is ordinal 1
};

} // namespace loader

// The symbol name every library with ordinals exports its table under.
#define QOR_ORDINAL_TABLE_SYMBOL "qor_ordinal_exports"
