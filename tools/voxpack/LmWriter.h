// FSN2 language model sections from ARPA back-off n-gram text. Word ids: 0 has no text, the
// ARPA words follow from 1 in file order, then "<unk>", "!NULL", "<s>" and "</s>" take the last
// four ids; a word's text is dictionary line id - 1.
#pragma once

#include "PackWriter.h"

#include <string>

namespace voxpack {

// false (and a reason) for text that is not ARPA or an n-gram whose history is missing.
bool arpaToFsn2(const std::string &arpa, float factor, Bytes *out, std::string *error);

} // namespace voxpack
