#include "PackReader.h"

#include "MemPool.h"
#include "voxgrade/PackLayout.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace voxgrade {

namespace {

long fileSize(FILE *f)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(f);
}

bool fail(FILE **file, long *offset, long *length, FILE *open)
{
    if (open)
        std::fclose(open);
    *file = nullptr;
    *offset = -1;
    *length = -1;
    return false;
}

// A decimal directory number: digits only, no overflow.
bool parseCount(const char *text, long *value)
{
    if (!*text)
        return false;
    long v = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || v > (0x7fffffffL - 9) / 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    *value = v;
    return true;
}

bool isSlotSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Splits a slot into at most three tokens of MaxTokenChars, separated by any white space as a
// "%s" conversion takes it; the count of tokens read, or -1 when a token is longer.
int slotTokens(const char *slot, char tokens[3][pack::MaxTokenChars + 1])
{
    int t = 0;
    const char *p = slot;
    while (t < 3) {
        while (isSlotSpace(*p))
            ++p;
        if (!*p)
            return t;
        int n = 0;
        while (*p && !isSlotSpace(*p)) {
            if (n >= pack::MaxTokenChars)
                return -1;
            tokens[t][n++] = *p++;
        }
        tokens[t][n] = 0;
        ++t;
    }
    return t;
}

} // namespace

bool openPackSection(const char *address, FILE **file, long *offset, long *length)
{
    FILE *dummyFile;
    long dummyOffset, dummyLength;
    if (!file)
        file = &dummyFile;
    if (!offset)
        offset = &dummyOffset;
    if (!length)
        length = &dummyLength;
    if (!address || !*address)
        return fail(file, offset, length, nullptr);
    const char *colon = std::strrchr(address, ':');
    if (!colon) {
        FILE *f = std::fopen(address, "rb");
        if (!f)
            return fail(file, offset, length, nullptr);
        const long size = fileSize(f);
        if (size < 0)
            return fail(file, offset, length, f);
        *file = f;
        *offset = 0;
        *length = size;
        return true;
    }
    const size_t pathLen = size_t(colon - address);
    const char *name = colon + 1;
    if (pathLen == 0 || pathLen > size_t(pack::MaxAddressPartChars) || !*name
        || std::strlen(name) > size_t(pack::MaxAddressPartChars))
        return fail(file, offset, length, nullptr);
    const std::string path(address, pathLen);
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(file, offset, length, nullptr);
    const long size = fileSize(f);
    if (size < pack::DirectoryOffset || std::fseek(f, pack::DirectoryOffset, SEEK_SET) != 0)
        return fail(file, offset, length, f);
    // A short directory reads as ending where the file does.
    char directory[pack::DirectoryBytes] = {};
    const size_t got = std::fread(directory, 1, sizeof directory, f);
    (void)got;
    for (int k = 0; k < pack::DirectorySlots; ++k) {
        char slot[pack::SlotBytes + 1];
        std::memcpy(slot, directory + k * pack::SlotBytes, pack::SlotBytes);
        slot[pack::SlotBytes] = 0;
        if (!slot[0])
            break;
        char tokens[3][pack::MaxTokenChars + 1];
        const int count = slotTokens(slot, tokens);
        if (count < 0)
            return fail(file, offset, length, f);
        if (count == 0 || std::strcmp(tokens[0], name) != 0)
            continue;
        // Numbers that do not read, or a section outside the file, would point the reader at
        // bytes of another part of the pack: the address is refused.
        long at = 0, len = 0;
        if (count < 3 || !parseCount(tokens[1], &at) || !parseCount(tokens[2], &len) || at > size
            || len > size - at)
            return fail(file, offset, length, f);
        *file = f;
        *offset = at;
        *length = len;
        return true;
    }
    return fail(file, offset, length, f);
}

unsigned char descrambleByte(unsigned char b)
{
    // The inverse table is derived once; its first entry is -1 until then.
    static int16_t inverse[16] = {-1};
    if (inverse[0] == -1)
        for (int i = 0; i < 16; ++i)
            inverse[pack::Permutation[i]] = int16_t(i);
    return static_cast<unsigned char>(inverse[b >> 4] * 16 + pack::Permutation[b & 15]);
}

void descrambleBytes(unsigned char *bytes, size_t n)
{
    if (!bytes)
        return;
    for (size_t i = 0; i < n; ++i)
        bytes[i] = descrambleByte(bytes[i]);
}

int readModelInfo(const char *address, std::string *date)
{
    FILE *f = nullptr;
    long offset = 0, length = 0;
    if (!date || !openPackSection(address, &f, &offset, &length))
        return -1;
    char block[pack::SectionInfoBytes];
    // The block heads a 256-byte header, so a file or section of no more bytes than that has none.
    const bool ok = length > pack::HeaderBytes && std::fseek(f, offset, SEEK_SET) == 0
        && std::fread(block, 1, sizeof block, f) == sizeof block;
    std::fclose(f);
    if (!ok)
        return -2;
    const char *field = block + pack::InfoDateAt;
    date->assign(field, strnlen(field, size_t(pack::InfoDateBytes)));
    if (date->empty())
        *date = "undef";
    return 0;
}

int sectionDataDate(const char *address)
{
    std::string date;
    if (readModelInfo(address, &date) != 0 || date == "undef")
        return -1;
    return std::atoi(date.c_str());
}

void PhoneTable::clear()
{
    if (names) {
        for (int i = 0; i < count; ++i)
            countedFree(names[i]);
        countedFree(names);
    }
    names = nullptr;
    count = 0;
    spIndex = silIndex = starIndex = 0;
}

int readPhoneTable(PhoneTable &table, FILE *file, int nameCount, long endOffset)
{
    table.clear();
    // A list of no names could name none of a dictionary's phones, so it counts as no table.
    if (!file || nameCount <= 0 || nameCount > MaxPhoneNames)
        return 0;
    char kept[MaxPhoneNames][MaxPhoneNameChars + 1];
    int keptCount = 0;
    int len = 0;
    long pos = std::ftell(file);
    while (keptCount < nameCount) {
        // Bytes past the section's end belong to the next section of the pack, not to this list.
        if (pos < 0 || pos >= endOffset)
            return 0;
        const int c = std::fgetc(file);
        ++pos;
        if (c == EOF)
            return 0;
        const unsigned char b = descrambleByte(static_cast<unsigned char>(c));
        if (b == 0) {
            if (len > 0) {
                kept[keptCount][len] = 0;
                ++keptCount;
                len = 0;
            }
            continue;
        }
        if (len >= MaxPhoneNameChars)
            return 0;
        kept[keptCount][len++] = char(b);
    }
    const int count = keptCount + 1;
    table.names = static_cast<char **>(countedAlloc(sizeof(char *) * size_t(count)));
    if (!table.names)
        return 0;
    table.count = uint8_t(count);
    for (int i = 1; i < count; ++i) {
        const char *name = kept[i - 1];
        const size_t n = std::strlen(name);
        table.names[i] = static_cast<char *>(countedAlloc(n + 1));
        if (!table.names[i]) {
            table.clear();
            return 0;
        }
        std::memcpy(table.names[i], name, n + 1);
        if (std::strcmp(name, "sil") == 0)
            table.silIndex = uint8_t(i);
        else if (std::strcmp(name, "sp") == 0)
            table.spIndex = uint8_t(i);
        else if (std::strcmp(name, "*") == 0)
            table.starIndex = uint8_t(i);
    }
    return count;
}

} // namespace voxgrade
