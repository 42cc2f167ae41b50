/*
 * Line reading, field splitting and bounded copying on NUL-terminated byte strings. readLine and
 * nextLine give trimmed lines from a file or from memory, splitFields cuts such text into
 * fixed-size fields, and the remaining routines edit or test labels and texts. The routines keep
 * no state: position lives in the FILE or in the caller's cursor.
 */
#include "TextUtil.h"

#include <cstring>

namespace voxgrade {

void trimLineEnd(char *text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\t' || text[n - 1] == '\r'))
        text[--n] = 0;
}

void trimBlanks(char *text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        text[--n] = 0;
}

char *readLine(char *buffer, int size, FILE *file, long endOffset)
{
    if (!buffer || size <= 0)
        return nullptr;
    std::memset(buffer, 0, size_t(size));
    if (!file)
        return nullptr;
    while (!std::feof(file)) {
        // The offset is tested before a line is read, so a line that starts ahead of endOffset is
        // still read past it.
        if (endOffset > 0 && std::ftell(file) >= endOffset)
            return nullptr;
        // A line longer than size - 1 bytes comes back in pieces over several calls, whereas
        // nextLine drops the excess.
        if (!std::fgets(buffer, size, file))
            return nullptr;
        // Line ends go first: a trailing newline would stop trimBlanks from reaching the blanks
        // before it.
        trimLineEnd(buffer);
        trimBlanks(buffer);
        if (*buffer)
            return buffer;
    }
    return nullptr;
}

char *nextLine(char *buffer, int size, const char **cursor)
{
    if (!buffer || size <= 0)
        return nullptr;
    std::memset(buffer, 0, size_t(size));
    if (!cursor || !*cursor)
        return nullptr;
    const char *p = *cursor;
    int n = 0;
    while (*p) {
        // A carriage return without a newline after it is ordinary text and is copied.
        int lineEnd = 0;
        if (p[0] == '\n')
            lineEnd = 1;
        else if (p[0] == '\r' && p[1] == '\n')
            lineEnd = 2;
        if (lineEnd) {
            p += lineEnd;
            trimBlanks(buffer);
            if (*buffer) {
                *cursor = p;
                return buffer;
            }
            // A blank line leaves nothing behind, so the next one starts in a zeroed buffer that
            // is terminated at any length.
            std::memset(buffer, 0, size_t(size));
            n = 0;
            continue;
        }
        // A line longer than the buffer is cut.
        if (n < size - 1)
            buffer[n++] = *p;
        ++p;
    }
    *cursor = p;
    return n > 0 ? buffer : nullptr;
}

int splitFields(const char *text, const char *separator, char (*fields)[FieldBytes], int maxCount)
{
    if (!text || !*text || !separator || !*separator || !fields || maxCount <= 0)
        return 0;
    std::memset(fields, 0, size_t(maxCount) * FieldBytes);
    const size_t sepLen = std::strlen(separator);
    int count = 0;
    int len = 0;
    for (const char *p = text; *p;) {
        // count is the index of the field being filled and rises when a field closes. Separators
        // in a row make no empty fields: "a..b" gives 2.
        if (std::strncmp(p, separator, sepLen) == 0) {
            if (len > 0) {
                ++count;
                len = 0;
            }
            p += sepLen;
            continue;
        }
        // A field beyond maxCount is refused at its first byte, before anything is written past the
        // caller's fields.
        if (len == 0 && count >= maxCount)
            return -1;
        if (len >= FieldBytes - 1)
            return -2;
        fields[count][len++] = *p++;
    }
    if (len > 0)
        ++count;
    return count;
}

char *removeAll(const char *text, const char *pattern, char *out, size_t outSize)
{
    if (!text || !*text || !pattern || !*pattern || !out || outSize == 0)
        return nullptr;
    const size_t patLen = std::strlen(pattern);
    size_t n = 0;
    for (const char *p = text; *p;) {
        // One pass from left to right; joined remains are not searched again, so removing "sil "
        // from "ssil il " leaves "sil ".
        if (std::strncmp(p, pattern, patLen) == 0) {
            p += patLen;
            continue;
        }
        if (n + 1 < outSize)
            out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    return out;
}

bool isAsciiLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSilenceLabel(const char *label)
{
    if (!label)
        return false;
    // "sil" and "sil:x" match, "silk" does not.
    return std::strcmp(label, "sil") == 0 || std::strncmp(label, "sil:", 4) == 0;
}

void appendSentenceMark(char *text, size_t capacity)
{
    if (!text || !*text)
        return;
    const size_t n = std::strlen(text);
    // Two mark bytes and the NUL: a 7-byte text just fits a capacity of 10.
    if (n + 3 > capacity)
        return;
    text[n] = char(0xA1);
    text[n + 1] = char(0xA3);
    text[n + 2] = 0;
}

size_t copyUtf8Bounded(char *dst, size_t capacity, const char *src)
{
    if (!dst || capacity == 0)
        return 0;
    size_t n = src ? std::strlen(src) : 0;
    if (n >= capacity) {
        // src[n] is the first byte left out, so it must begin a character. With capacity 5, "ab",
        // a three-byte character and "d" start at n = 4 and step back to 2, which keeps "ab".
        n = capacity - 1;
        // Step back over continuation bytes to the start of the cut sequence.
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n)
        std::memcpy(dst, src, n);
    dst[n] = 0;
    return n;
}

} // namespace voxgrade
