/*
 * Builds the two dictionary forms from a lexicon. prondictPayload fills four areas side by side
 * (word entries, pronunciation offsets, scrambled word strings, phone bytes), then joins them
 * behind a header of offsets and appends the phone list. userDictText writes plain lines and makes
 * no checks. Both follow the map's order, so words come out sorted.
 */
#include "DictWriter.h"

#include "AcousticWriter.h"

#include <algorithm>
#include <cstring>

namespace voxpack {

// On failure *error is set and *out is left alone, since it is first touched once the whole
// lexicon has passed.
bool prondictPayload(const Lexicon &lexicon, const std::vector<std::string> &phones, Bytes *out, std::string *error)
{
    Bytes entries, index, strings, prons;
    int32_t pronCount = 0;
    for (const auto &[word, alternatives] : lexicon) {
        putI32(entries, int32_t(strings.size()));
        // An entry is 8 bytes: string offset, number of its first pronunciation, and how many
        // follow. If the first word has two pronunciations, the second word's entry starts at 2.
        const uint16_t first = uint16_t(pronCount), count = uint16_t(alternatives.size());
        entries.insert(entries.end(), reinterpret_cast<const uint8_t *>(&first), reinterpret_cast<const uint8_t *>(&first) + 2);
        entries.insert(entries.end(), reinterpret_cast<const uint8_t *>(&count), reinterpret_cast<const uint8_t *>(&count) + 2);
        strings.insert(strings.end(), word.begin(), word.end());
        strings.push_back(0);
        for (const auto &pron : alternatives) {
            if (pron.empty() || pron.size() > 127) {
                *error = "pronunciation of " + word + " must have 1 to 127 phones";
                return false;
            }
            // Offsets count from the start of the pronunciation area, where each item is a length
            // byte and its phones.
            putI32(index, int32_t(prons.size()));
            prons.push_back(uint8_t(pron.size()));
            for (const std::string &name : pron) {
                const auto it = std::find(phones.begin(), phones.end(), name);
                if (it == phones.end()) {
                    *error = "phone " + name + " of " + word + " not in the phone list";
                    return false;
                }
                // Phones are numbered from 1 in list order.
                prons.push_back(uint8_t(1 + (it - phones.begin())));
            }
            ++pronCount;
        }
    }
    scramble(strings);
    // Offsets count from the end of the 56-byte header. With 8 entry, 4 index, 3 string and 3
    // pronunciation bytes, the areas start at 0, 8, 12 and 15, and dataSize is 18. The phone list
    // lies beyond dataSize.
    const int32_t entryAt = 0, indexAt = int32_t(entries.size()) ;
    const int32_t stringStart = indexAt + int32_t(index.size()), stringEnd = stringStart + int32_t(strings.size());
    const int32_t pronBase = stringEnd, dataSize = pronBase + int32_t(prons.size());
    Bytes &b = *out;
    b.assign(56, 0);
    auto at = [&](size_t offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); };
    at(0, entryAt);
    at(8, indexAt);
    at(16, stringStart);
    at(20, stringEnd);
    at(24, pronBase);
    at(40, int32_t(lexicon.size()));
    at(44, int32_t(phones.size()));
    at(48, dataSize);
    // This order has to match the offsets computed above.
    for (const Bytes *part : {&entries, &index, &strings, &prons})
        b.insert(b.end(), part->begin(), part->end());
    const Bytes list = phoneList(phones);
    b.insert(b.end(), list.begin(), list.end());
    return true;
}

Bytes userDictText(const Lexicon &lexicon)
{
    Bytes out;
    for (const auto &[word, alternatives] : lexicon)
        for (const auto &pron : alternatives) {
            // One line for each pronunciation, so a word with two appears twice and a word with
            // none is left out.
            std::string line = word + "\t";
            for (size_t i = 0; i < pron.size(); ++i)
                line += (i ? " " : "") + pron[i];
            line += "\n";
            out.insert(out.end(), line.begin(), line.end());
        }
    return out;
}

} // namespace voxpack
