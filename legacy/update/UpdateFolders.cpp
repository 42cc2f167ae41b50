/*
 * Resolves the updater's folders and copies files without writing through a link or over a program
 * in use. tempFolder hands out its path only after privateFolder has accepted both levels, the
 * outer one first. copyPrivately asks someProcessRunsFrom before it removes an old target, then
 * creates the new one exclusively. Failures come back as an empty path or false.
 */
#include "UpdateFolders.h"

#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace update {

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Makes the folder (0700) when missing and checks that it is this user's own, not a link.
bool privateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // EEXIST says only that the name is taken, perhaps by a file or a link; the lstat below
    // decides which.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        qWarning() << "update: cannot make" << path << std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qWarning() << "update: refusing the temporary folder" << path << "(a link, not a folder or another user's)";
        return false;
    }
    // A folder from an earlier run may have another mode, and the umask can take bits from a new
    // one.
    if ((st.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString exeFolder()
{
    static const QString folder = withSlash(QCoreApplication::applicationDirPath());
    return folder;
}

QString tempFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString base = cache + QStringLiteral("/TQ-Update");
    const QString folder = base + QStringLiteral("/tmp");
    if (!privateFolder(base) || !privateFolder(folder))
        return QString();
    return withSlash(folder);
}

QString logFolder()
{
    static const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + QStringLiteral("/Mirovan/TQ-Update/");
    return folder;
}

bool sameFolder(const QString &a, const QString &b)
{
    auto real = [](const QString &path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath is empty for a path that does not exist, so the cleaned text is
        // compared instead.
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    return real(a).compare(real(b), Qt::CaseInsensitive) == 0;
}

bool someProcessRunsFrom(const QString &path)
{
    for (const win32::ProcessEntry &e : win32::processSnapshot()) {
        if (e.exePath == path)
            return true;
    }
    return false;
}

bool copyPrivately(const QString &source, const QString &target, unsigned mode)
{
    const QByteArray to = QFile::encodeName(target);
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        if (someProcessRunsFrom(target))
            return false;
        if (::unlink(to.constData()) != 0)
            return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // O_EXCL makes this fail when the name has reappeared since the unlink, instead of writing
    // into that file.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 n; ok && (n = in.read(buffer.data(), buffer.size())) != 0;) {
        ok = n > 0;
        for (qint64 done = 0; ok && done < n;) {
            // write may take less than asked: 40000 of 65536 bytes leaves 25536 for the next
            // round. An interrupted call is repeated with done unchanged.
            const ssize_t w = ::write(fd, buffer.constData() + done, size_t(n - done));
            ok = w > 0 || (w < 0 && errno == EINTR);
            done += w > 0 ? w : 0;
        }
    }
    // close stands before the && so that the descriptor is released after a failed copy too; an
    // error it reports also fails the copy.
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

} // namespace update
