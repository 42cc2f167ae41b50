// A library reached by ordinal: export 1 answers 1, export 2 answers 2; also one export by name.
#include "loader/OrdinalTable.h"

namespace {

int first()
{
    return 1;
}

int second()
{
    return 2;
}

const loader::ExportedFunction kEntries[] = {reinterpret_cast<loader::ExportedFunction>(&first),
                                             reinterpret_cast<loader::ExportedFunction>(&second)};

} // namespace

extern "C" __attribute__((visibility("default"))) const loader::OrdinalTable qor_ordinal_exports = {2, kEntries};

extern "C" __attribute__((visibility("default"))) int sampleByName()
{
    return 7;
}
