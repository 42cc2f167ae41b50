// Model files are plain files or sections of a model pack, addressed as "pack:section".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace voxgrade {

// Resolves an address to an open binary file, the model's byte offset and its length. On failure
// the file is null and offset and length are -1. The caller closes the file.
bool openPackSection(const char *address, FILE **file, long *offset, long *length);

// Restores scrambled bytes in place.
void descrambleBytes(unsigned char *bytes, size_t n);
unsigned char descrambleByte(unsigned char b);

// The date text of the information block heading the file or section at address ("undef" when
// the field is empty): 0; -1 when the address does not open, -2 when it holds no more than its
// 256-byte header or the block cannot be read.
int readModelInfo(const char *address, std::string *date);

// The data date of a section as an integer; -1 when unreadable, empty or "undef".
int sectionDataDate(const char *address);

struct PhoneTable {
    PhoneTable() = default;
    ~PhoneTable() { clear(); }
    PhoneTable(const PhoneTable &) = delete;
    PhoneTable &operator=(const PhoneTable &) = delete;
    void clear();

    char **names = nullptr; // entry 0 reserved (null)
    uint8_t count = 0;      // names + 1
    uint8_t spIndex = 0;
    uint8_t silIndex = 0;
    uint8_t starIndex = 0;
};

constexpr int MaxPhoneNames = 254;
constexpr int MaxPhoneNameChars = 29;

// Reads nameCount scrambled, NUL-separated names from the file's position, never past endOffset.
// Returns names + 1, or 0 when the list ends early, a name is too long, the count is out of range
// or an allocation fails (the table is then empty).
int readPhoneTable(PhoneTable &table, FILE *file, int nameCount, long endOffset);

} // namespace voxgrade
