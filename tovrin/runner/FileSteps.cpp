/*
 * Provides the file operations from which an upgrade replaces, keeps and restores files, directly
 * on POSIX calls. New content is written in full to a neighbouring name and only then renamed over
 * the target, so a failure midway leaves the old file in place. Results are plain booleans.
 */
#include "runner/FileSteps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runner {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

bool pathExists(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

bool linkTo(const QString &from, const QString &to)
{
    // link() fails when the new name already exists, so a kept file is not overwritten.
    return ::link(native(from).constData(), native(to).constData()) == 0;
}

bool renameOver(const QString &from, const QString &to)
{
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool removeIfThere(const QString &path)
{
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}

bool copyFileDurably(const QString &from, const QString &to)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    ::fstat(in, &st);
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write() may take less than asked: of 65536 bytes it may store 40000, and the next round
        // sends the other 25536.
        for (ssize_t written = 0; ok && written < n;) {
            const ssize_t w = ::write(out, buffer + written, size_t(n - written));
            ok = w > 0;
            written += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    // The umask may have narrowed the mode given to open(), so it is set again.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0 && ::fdatasync(out) == 0;
    ::close(out);
    ::close(in);
    if (!ok)
        ::unlink(native(to).constData());
    return ok;
}

bool placeCopy(const QString &source, const QString &target)
{
    // The staged name lies in the target's directory, since rename() cannot cross file systems.
    const QString staged = target + QStringLiteral(".new");
    if (copyFileDurably(source, staged) && renameOver(staged, target))
        return true;
    removeIfThere(staged);
    return false;
}

bool restore(const QString &backup, const QString &target)
{
    struct stat a {}, b {};
    if (::lstat(native(backup).constData(), &a) == 0 && ::lstat(native(target).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return removeIfThere(backup);
    return renameOver(backup, target);
}

} // namespace runner
