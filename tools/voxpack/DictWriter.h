// Dictionary sections: the main binary dictionary (56-byte header, data block with a scrambled
// string area, scrambled phone list) and the user dictionary's text lines, from a lexicon.
#pragma once

#include "PackWriter.h"

#include <map>
#include <string>
#include <vector>

namespace voxpack {

// word -> pronunciations, each a list of phone names.
using Lexicon = std::map<std::string, std::vector<std::vector<std::string>>>;

// The payload of the main dictionary (the section header goes in front of it). false for a
// phone name not in phones or a pronunciation of more than 127 phones.
bool prondictPayload(const Lexicon &lexicon, const std::vector<std::string> &phones, Bytes *out, std::string *error);

// "word\tphone phone ...\n" lines, sorted by word.
Bytes userDictText(const Lexicon &lexicon);

} // namespace voxpack
