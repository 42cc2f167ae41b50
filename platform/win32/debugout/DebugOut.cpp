#include "win32/debugout/DebugOut.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <unistd.h>

namespace win32 {

void OutputDebugStringW(const char16_t *text)
{
    if (!text)
        return;
    const QByteArray bytes = QString::fromUtf16(text).toUtf8();
    // Usually one write, so texts of several threads stay apart; the rest of a short write follows.
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

} // namespace win32
