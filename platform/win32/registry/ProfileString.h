#pragma once
// Windows profile strings over an ini file, with the rules the legacy programs rely on: section
// and key names compare without regard to case, values are trimmed and lose one pair of
// surrounding quotes, text files written on Windows (CR LF) read the same, and the first of two
// equal keys in a section counts.
#include "win32/Win32Types.h"

namespace win32 {

// Copies the value (or the default when the key is absent) into the buffer, cut to size - 1
// characters and zero-terminated; returns the number of characters copied. A null key lists the
// section's key names instead, each ended by a zero (0 for an absent or empty section).
DWORD GetPrivateProfileStringW(const char16_t *section, const char16_t *key, const char16_t *defaultValue,
                               char16_t *buffer, DWORD size, const char16_t *fileName);
// The value's leading decimal number (0 when it starts with none); the default when absent.
UINT GetPrivateProfileIntW(const char16_t *section, const char16_t *key, int defaultValue, const char16_t *fileName);
// Sets the key (adding the section at the end when needed); a null value removes the key. The
// file is written beside itself and renamed into place under a lock. FALSE when it cannot be
// written or a name holds a line break or "=".
BOOL WritePrivateProfileStringW(const char16_t *section, const char16_t *key, const char16_t *value,
                                const char16_t *fileName);

} // namespace win32
