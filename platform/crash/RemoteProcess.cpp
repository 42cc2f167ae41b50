/*
 * Reads another process's memory and mappings for as long as its pidfd is held. open() comes
 * first: without a pidfd, read() copies nothing and executablePath() is empty. The maps text is
 * loaded and parsed at the first question about mappings, and mapsText(), mappings() and
 * mappingAt() then answer from that one snapshot. The const methods update mutable members without
 * a lock, so an object shared between threads needs outside locking.
 */
#include "crash/RemoteProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace crash {

namespace {

constexpr std::uint64_t kPage = 4096;
// The crashed process allows this one right after starting it; this bounds the wait for that.
constexpr int kPermissionAttempts = 200;
// 200 attempts of 10 ms make about two seconds of sleeping at the longest for one refused read.
constexpr int kPermissionSliceMs = 10;

bool parseHex(const QByteArray &text, std::uint64_t &value)
{
    bool ok = false;
    value = text.toULongLong(&ok, 16);
    return ok;
}

} // namespace

// Anonymous memory and kernel names such as "[heap]" have inode 0 or no leading slash. The kernel
// appends " (deleted)" once a file is unlinked, and nothing can be opened under that name.
bool MemoryMapping::isFile() const
{
    return inode != 0 && path.startsWith(QLatin1Char('/')) && !path.endsWith(QLatin1String(" (deleted)"));
}

QVector<MemoryMapping> parseMemoryMaps(const QByteArray &text)
{
    QVector<MemoryMapping> mappings;
    for (const QByteArray &line : text.split('\n')) {
        // start-end perms offset dev inode [path]
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        MemoryMapping m;
        const int dash = fields[0].indexOf('-');
        // Addresses and offset are hexadecimal, while the inode below is decimal. Empty or
        // reversed ranges are dropped, so end is above start in each mapping returned.
        if (dash <= 0 || !parseHex(fields[0].left(dash), m.start) || !parseHex(fields[0].mid(dash + 1), m.end) ||
            m.end <= m.start || fields[1].size() < 4 || !parseHex(fields[2], m.offset))
            continue;
        bool ok = false;
        m.inode = fields[4].toULongLong(&ok);
        if (!ok)
            continue;
        m.readable = fields[1][0] == 'r';
        m.writable = fields[1][1] == 'w';
        m.executable = fields[1][2] == 'x';
        // The path is the rest of the line after the inode; it may hold blanks.
        int at = 0;
        // Steps over five fields and the blanks behind each in the raw line, because simplified()
        // would squeeze repeated blanks inside a path. Without a path, the position ends at -1 or
        // at the line's end, and the path stays empty.
        for (int field = 0; field < 5 && at >= 0; ++field) {
            at = line.indexOf(' ', at);
            while (at >= 0 && at < line.size() && line[at] == ' ')
                ++at;
        }
        if (at > 0 && at < line.size())
            m.path = QFile::decodeName(line.mid(at));
        mappings.append(m);
    }
    return mappings;
}

RemoteProcess::~RemoteProcess()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

bool RemoteProcess::open(pid_t pid)
{
    // One object holds one process for its lifetime; a second open() fails with EINVAL and keeps
    // the first.
    if (m_pidfd >= 0 || pid <= 0) {
        errno = EINVAL;
        return false;
    }
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd < 0)
        return false;
    m_pidfd = int(fd);
    m_pid = pid;
    return true;
}

std::size_t RemoteProcess::read(std::uint64_t address, void *out, std::size_t size) const
{
    if (m_pidfd < 0 || address == 0)
        return 0;
    auto *bytes = static_cast<unsigned char *>(out);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = address + done;
        if (at < address)
            break; // wrapped around the address space
        // Ends each chunk at a page boundary, so an unreadable page costs nothing of the page
        // before it: 48 bytes at 0x1FF0 are read as 16 bytes, then 32 from 0x2000.
        const std::size_t chunk = std::size_t(std::min<std::uint64_t>(kPage - at % kPage, size - done));
        iovec local{bytes + done, chunk};
        iovec remote{reinterpret_cast<void *>(std::uintptr_t(at)), chunk};
        ssize_t n = ::process_vm_readv(m_pid, &local, 1, &remote, 1, 0);
        // Only EPERM before the first successful read is waited out; after that, or with another
        // error, the read ends at once with what it has.
        for (int attempt = 0; n < 0 && errno == EPERM && !m_allowed && attempt < kPermissionAttempts; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPermissionSliceMs));
            n = ::process_vm_readv(m_pid, &local, 1, &remote, 1, 0);
        }
        if (n <= 0)
            break;
        m_allowed = true;
        done += std::size_t(n);
        if (std::size_t(n) < chunk)
            break;
    }
    return done;
}

void RemoteProcess::loadMaps() const
{
    if (m_mapsLoaded)
        return;
    // Set before the file is opened, so a failure is not retried; a call made before open() fixes
    // an empty list for good.
    m_mapsLoaded = true;
    QFile file(QStringLiteral("/proc/%1/maps").arg(m_pid));
    if (m_pidfd >= 0 && file.open(QIODevice::ReadOnly))
        m_mapsText = file.readAll();
    m_mappings = parseMemoryMaps(m_mapsText);
}

const QByteArray &RemoteProcess::mapsText() const
{
    loadMaps();
    return m_mapsText;
}

const QVector<MemoryMapping> &RemoteProcess::mappings() const
{
    loadMaps();
    return m_mappings;
}

const MemoryMapping *RemoteProcess::mappingAt(std::uint64_t address) const
{
    for (const MemoryMapping &m : mappings()) {
        if (m.contains(address))
            return &m;
    }
    return nullptr;
}

QString RemoteProcess::executablePath() const
{
    if (m_pidfd < 0)
        return QString();
    char buffer[PATH_MAX];
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(m_pid));
    // readlink() adds no terminator, so its count gives the length of the name.
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    return n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
}

// With no process held there is nothing to wait for, and the answer is true. A negative timeout
// waits without limit, and an interrupted poll starts again with the full timeout. A timeout or
// poll error gives false.
bool RemoteProcess::waitForEnd(int timeoutMs) const
{
    if (m_pidfd < 0)
        return true;
    pollfd p{m_pidfd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

} // namespace crash
