// What the engine and the pack writer agree on: the pack's layout, the section names of a
// recogniser's pack and the nibble permutation of scrambled bytes.
#pragma once

#include <cstdint>

namespace voxgrade::pack {

constexpr int HeaderBytes = 256;       // pack header, and the header of most sections
constexpr int DirectoryOffset = 256;
constexpr int DirectorySlots = 50;
constexpr int SlotBytes = 100;
constexpr int DirectoryBytes = DirectorySlots * SlotBytes;
constexpr int MaxTokenChars = 51;
constexpr int MaxAddressPartChars = 255;
constexpr int SectionInfoBytes = 68;

// SectionInfo fields: offset and width inside the first 68 bytes of a section header.
constexpr int InfoVersionAt = 0, InfoVersionBytes = 7;
constexpr int InfoCompanyAt = 7, InfoCompanyBytes = 12;
constexpr int InfoDigestAt = 19, InfoDigestBytes = 32;
constexpr int InfoDateAt = 52, InfoDateBytes = 16;

constexpr const char *GrammarSection = "grammar";
constexpr const char *AcousticSection = "am";
constexpr const char *AdultSuffix = "_adult";
constexpr const char *TreeSection = "tree";
constexpr const char *PronDictSection = "prondict";
constexpr const char *UserDictSection = "userdict";
constexpr const char *LmSection = "lm";

// A permutation of the nibbles 0..15. Packs are written with the high nibble through it and the
// low nibble through its inverse; the reader does the opposite.
constexpr uint16_t Permutation[16] = {7, 12, 3, 0, 14, 9, 5, 1, 11, 4, 15, 2, 8, 13, 6, 10};

constexpr uint8_t inverseOf(uint8_t v)
{
    for (uint8_t i = 0; i < 16; ++i)
        if (Permutation[i] == v)
            return i;
    return 0;
}

constexpr uint8_t scrambleByte(uint8_t b)
{
    return uint8_t(Permutation[b >> 4] * 16 + inverseOf(b & 15));
}

} // namespace voxgrade::pack
