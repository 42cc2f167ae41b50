/*
 * Builds text in caller-supplied buffers and writes it or whole files to a descriptor, using stack
 * memory and plain system calls. The append functions check no bounds, so the caller must provide
 * enough room; chaining their return values builds a line.
 */
#include "crash/SignalSafe.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace crash {

char *appendText(char *out, const char *text)
{
    while (*text)
        *out++ = *text++;
    return out;
}

// Starts at the highest digit asked for: 0x1F with 4 digits gives "001F", while a value too wide
// loses its upper digits. 16 digits is the limit for a 64-bit value.
char *appendHex(char *out, std::uint64_t value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        *out++ = kDigits[(value >> shift) & 0xF];
    return out;
}

char *appendDecimal(char *out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits. They come out lowest first and are copied back in
    // reverse; the do loop makes 0 print as "0".
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *out++ = digits[--n];
    return out;
}

bool writeAll(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, since retrying it could loop forever.
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeText(int fd, const char *text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return writeAll(fd, text, n);
}

bool copyFileTo(const char *path, int fd)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Reading to the end instead of asking for a size also suits /proc files, which report a
        // size of 0.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(fd, buffer, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

} // namespace crash
