#pragma once
// Text and file helpers that are safe inside a signal handler: no allocation, no locks, only
// async-signal-safe system calls.
#include <cstddef>
#include <cstdint>

namespace crash {

// Each append writes at `out` and returns the position behind what it wrote (no terminator).
char *appendText(char *out, const char *text);
// `digits` upper-case hexadecimal digits, leading zeros kept (8 for a 32-bit %p, 16 for 64-bit).
char *appendHex(char *out, std::uint64_t value, int digits);
char *appendDecimal(char *out, std::uint64_t value);

// Writes everything, retrying after interruptions; false on an error.
bool writeAll(int fd, const char *bytes, std::size_t size);
bool writeText(int fd, const char *text);

// Copies a file (such as /proc/self/maps) to fd; false when it cannot be opened.
bool copyFileTo(const char *path, int fd);

} // namespace crash
