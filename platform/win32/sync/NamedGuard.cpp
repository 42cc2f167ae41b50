/*
 * Maps a name to a file in the runtime folder's sync directory and treats an exclusive flock on it
 * as the object's existence. create() keeps the locked descriptor in m_fd and writes its pid into
 * the file, release() closes it, and the static queries open the file separately to probe the
 * lock. A flock belongs to one open file description, so two guards of the same name conflict even
 * inside one process.
 */
#include "win32/sync/NamedGuard.h"

#include "win32/RuntimeDir.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

QString guardPath(const QString &name)
{
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return QString();
    const QString sync = dir + QStringLiteral("/sync");
    ::mkdir(QFile::encodeName(sync).constData(), 0700);
    return sync + QLatin1Char('/') + objectFileName(name);
}

// O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the lock
// after release(). O_NOFOLLOW makes the open fail when the file's name is a symbolic link.
int openGuardFile(const QString &path, int flags)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockNow(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

NamedGuard::NamedGuard(const QString &name)
    : m_name(name)
{
}

NamedGuard::~NamedGuard()
{
    release();
}

bool NamedGuard::create()
{
    if (isHeld())
        return true;
    const QString path = guardPath(m_name);
    if (path.isEmpty()) {
        m_error = ERROR_ACCESS_DENIED;
        return false;
    }
    // The file itself stays: the lock, not the file, is the object.
    const int fd = openGuardFile(path, O_RDWR | O_CREAT);
    if (fd < 0) {
        qWarning() << "NamedGuard::create: cannot open" << path << std::strerror(errno);
        m_error = ERROR_ACCESS_DENIED;
        return false;
    }
    if (lockNow(fd, LOCK_EX) != 0) {
        // Saved first because close() may change errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            m_error = ERROR_ALREADY_EXISTS;
        } else {
            qWarning() << "NamedGuard::create: cannot lock" << path << std::strerror(err);
            m_error = ERROR_ACCESS_DENIED;
        }
        return false;
    }
    // The holder's pid, for a later start that takes a hung holder for what it is.
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    // Emptied before writing so that a shorter pid leaves no old digits: 678 over 12345 would read
    // as 67845. A failure is only logged, since the lock alone makes the guard held.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        qWarning() << "NamedGuard::create: cannot record the holder in" << path;
    // Set only once the lock is taken, so isHeld() implies a held lock.
    m_fd = fd;
    m_error = ERROR_SUCCESS;
    return true;
}

void NamedGuard::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the lock
        m_fd = -1;
    }
}

bool NamedGuard::exists(const QString &name)
{
    const QString path = guardPath(name);
    if (path.isEmpty())
        return false;
    const int fd = openGuardFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds the exclusive one, so two probes do not
    // mistake each other for a holder. errno is read before close() can change it.
    const bool held = lockNow(fd, LOCK_SH) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

qint64 NamedGuard::holderProcessId(const QString &name)
{
    const QString path = guardPath(name);
    // The file outlives its holder and still contains the old pid, so the number counts only while
    // the lock is held.
    if (path.isEmpty() || !exists(name))
        return 0;
    const int fd = openGuardFile(path, O_RDONLY);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    bool ok = false;
    // An empty file or text that is no number gives 0, the answer for "unknown".
    const qint64 pid = n > 0 ? QByteArray(text, int(n)).toLongLong(&ok) : 0;
    return ok && pid > 0 ? pid : 0;
}

} // namespace win32
