// Byte-string routines shared by the readers and the result builders.
#pragma once

#include <cstddef>
#include <cstdio>

namespace voxgrade {

constexpr int FieldBytes = 128;

// Next non-empty line of an open file, trimmed; stops at endOffset when it is above 0.
char *readLine(char *buffer, int size, FILE *file, long endOffset);
// Next non-empty line of a text in memory; the cursor moves past it.
char *nextLine(char *buffer, int size, const char **cursor);
// Non-empty fields of text at separator into fields[maxCount][FieldBytes]; -1 too many, -2 too long.
int splitFields(const char *text, const char *separator, char (*fields)[FieldBytes], int maxCount);
// text without every occurrence of pattern; null (out untouched) for empty inputs. The result is
// cut to outSize - 1 bytes so that out is never overrun.
char *removeAll(const char *text, const char *pattern, char *out, size_t outSize);
void trimLineEnd(char *text);
void trimBlanks(char *text);
bool isAsciiLetter(int c);
bool isSilenceLabel(const char *label);
// Appends the GBK full stop (A1 A3) to a non-empty text; a text without room for it in capacity
// is left as it is rather than overrun.
void appendSentenceMark(char *text, size_t capacity);

// Copies at most capacity - 1 bytes of src, cut where a UTF-8 sequence begins; returns the length.
size_t copyUtf8Bounded(char *dst, size_t capacity, const char *src);

} // namespace voxgrade
