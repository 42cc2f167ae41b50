#include "win32/msg/WindowTable.h"

#include "win32/RuntimeDir.h"
#include "win32/msg/Endpoint.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::msgdetail {

namespace {

constexpr HWND kFirstHandle = 0x10000; // above the reserved small values (HWND_BROADCAST is 0xFFFF)
constexpr HWND kLastHandle = 0x7FFFFFFF; // stays positive where a handle is passed as a signed number
const QLatin1String kRecordSuffix(".window");

QString recordDir()
{
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return QString();
    const QString msg = dir + QStringLiteral("/msg");
    ::mkdir(QFile::encodeName(msg).constData(), 0700);
    return msg;
}

QString recordPath(const QString &dir, HWND hwnd)
{
    return dir + QLatin1Char('/') + QString::number(hwnd) + kRecordSuffix;
}

int openFile(const QString &path, int flags)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockFile(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || out.size() > (1 << 20))
            return out;
        out.append(buffer, int(n));
    }
}

QByteArray encodeRecord(const WindowRecord &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("hwnd"), double(r.hwnd));
    o.insert(QStringLiteral("pid"), double(r.pid));
    o.insert(QStringLiteral("class"), r.className);
    o.insert(QStringLiteral("title"), r.title);
    o.insert(QStringLiteral("endpoint"), r.endpoint);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool decodeRecord(const QByteArray &bytes, WindowRecord *r)
{
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    const double hwnd = o.value(QStringLiteral("hwnd")).toDouble(-1);
    if (hwnd < kFirstHandle || hwnd > kLastHandle)
        return false;
    r->hwnd = HWND(hwnd);
    r->pid = qint64(o.value(QStringLiteral("pid")).toDouble());
    r->className = o.value(QStringLiteral("class")).toString();
    r->title = o.value(QStringLiteral("title")).toString();
    r->endpoint = o.value(QStringLiteral("endpoint")).toString();
    return true;
}

// Reads a record whose owner is alive; removes the record of an ended owner.
bool readLiveRecord(const QString &path, WindowRecord *record)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    bool live = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it. Remove it unless its owner has just replaced it by a new file (a
        // title change renames the new record over the old before letting the old go).
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            ::unlink(QFile::encodeName(path).constData());
    } else if (errno == EWOULDBLOCK) {
        live = decodeRecord(readAll(fd), record);
    }
    ::close(fd);
    return live;
}

// Handles come from one counter shared by the user's processes: the higher, the newer.
bool newestFirst(const WindowRecord &a, const WindowRecord &b)
{
    return a.hwnd > b.hwnd;
}

} // namespace

WindowTable &WindowTable::instance()
{
    static WindowTable table;
    return table;
}

HWND WindowTable::allocateHandle(const QString &dir)
{
    // The counter is shared by the user's processes; its lock makes each handle unique.
    HWND last = m_lastLocalHandle;
    const int fd = dir.isEmpty() ? -1 : openFile(dir + QStringLiteral("/handles"), O_RDWR | O_CREAT);
    if (fd >= 0 && lockFile(fd, LOCK_EX) == 0)
        last = qMax<HWND>(last, HWND(readAll(fd).trimmed().toUInt()));
    HWND next = last;
    do {
        next = next >= kLastHandle || next < kFirstHandle ? kFirstHandle : next + 1;
    } while (m_entries.contains(next) || (!dir.isEmpty() && QFile::exists(recordPath(dir, next))));
    if (fd >= 0) {
        const QByteArray text = QByteArray::number(next);
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, text))
            qWarning() << "win32::registerWindow: cannot update the handle counter:" << std::strerror(errno);
        ::close(fd);
    }
    m_lastLocalHandle = next;
    return next;
}

void WindowTable::writeRecord(Entry &entry, const QString &dir)
{
    if (dir.isEmpty())
        return;
    // Written and locked under a temporary name, then renamed: a reader never sees a record
    // that is not complete or not yet locked.
    const QString finalPath = recordPath(dir, entry.record.hwnd);
    const QString temporary = finalPath + QStringLiteral(".tmp-%1").arg(entry.record.pid);
    const int fd = openFile(temporary, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0 || lockFile(fd, LOCK_EX | LOCK_NB) != 0 || !writeAll(fd, encodeRecord(entry.record))
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        qWarning() << "win32::registerWindow: cannot write the window record" << finalPath << std::strerror(errno);
        if (fd >= 0) {
            ::unlink(QFile::encodeName(temporary).constData());
            ::close(fd);
        }
        return;
    }
    if (entry.lockFd >= 0)
        ::close(entry.lockFd);
    entry.lockFd = fd;
    entry.path = finalPath;
}

HWND WindowTable::add(WindowTarget *target, const QString &className, const QString &title)
{
    const QString endpoint = Endpoint::socketPath();
    const QString dir = recordDir();
    QMutexLocker lock(&m_mutex);
    Entry entry;
    entry.target = target;
    entry.record.hwnd = allocateHandle(dir);
    entry.record.pid = ::getpid();
    entry.record.className = className;
    entry.record.title = title;
    entry.record.endpoint = endpoint;
    writeRecord(entry, dir);
    m_entries.insert(entry.record.hwnd, entry);
    return entry.record.hwnd;
}

void WindowTable::update(HWND hwnd, const QString &className, const QString &title)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(hwnd);
    if (it == m_entries.end())
        return;
    const QString cls = className.isEmpty() ? it->record.className : className;
    if (cls == it->record.className && title == it->record.title)
        return;
    it->record.className = cls;
    it->record.title = title;
    if (!it->path.isEmpty())
        writeRecord(*it, QFileInfo(it->path).absolutePath());
}

void WindowTable::remove(HWND hwnd)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(hwnd);
    if (it == m_entries.end())
        return;
    if (!it->path.isEmpty())
        ::unlink(QFile::encodeName(it->path).constData());
    if (it->lockFd >= 0)
        ::close(it->lockFd);
    m_entries.erase(it);
}

bool WindowTable::withTarget(HWND hwnd, const std::function<void(WindowTarget *)> &fn) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(hwnd);
    if (it == m_entries.constEnd())
        return false;
    fn(it->target);
    return true;
}

QThread *WindowTable::threadOf(HWND hwnd) const
{
    QThread *thread = nullptr;
    withTarget(hwnd, [&](WindowTarget *target) { thread = target->thread(); });
    return thread;
}

void WindowTable::setGeometry(HWND hwnd, const WindowGeometry &geometry)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.find(hwnd);
    if (it != m_entries.end()) {
        it->geometry = geometry;
        it->hasGeometry = true;
    }
}

bool WindowTable::geometry(HWND hwnd, WindowGeometry *geometry) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(hwnd);
    if (it == m_entries.constEnd() || !it->hasGeometry)
        return false;
    *geometry = it->geometry;
    return true;
}

bool WindowTable::findRecord(HWND hwnd, WindowRecord *record)
{
    const QString dir = recordDir();
    return hwnd != 0 && !dir.isEmpty() && readLiveRecord(recordPath(dir, hwnd), record) && record->hwnd == hwnd;
}

QList<WindowRecord> WindowTable::ownRecords() const
{
    QList<WindowRecord> records;
    {
        QMutexLocker lock(&m_mutex);
        for (const Entry &entry : m_entries)
            records.append(entry.record);
    }
    std::sort(records.begin(), records.end(), newestFirst);
    return records;
}

QList<WindowRecord> WindowTable::liveRecords()
{
    QList<WindowRecord> records;
    const QString dir = recordDir();
    if (dir.isEmpty())
        return records;
    const QStringList names = QDir(dir).entryList({QStringLiteral("*") + kRecordSuffix}, QDir::Files);
    for (const QString &name : names) {
        WindowRecord r;
        if (readLiveRecord(dir + QLatin1Char('/') + name, &r))
            records.append(r);
    }
    std::sort(records.begin(), records.end(), newestFirst);
    return records;
}

} // namespace win32::msgdetail
