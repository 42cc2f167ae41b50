#pragma once
// The crashed process as the bug reporter sees it (OpenProcess, ReadProcessMemory,
// VirtualQueryEx): held by a pidfd, so a reused process id is never read or waited for, its
// memory read with process_vm_readv one page at a time, its mappings read once from
// /proc/PID/maps.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace crash {

struct MemoryMapping
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool readable = false;
    bool writable = false;
    bool executable = false;
    std::uint64_t offset = 0;
    std::uint64_t inode = 0;
    QString path; // empty for anonymous memory; "[stack]" and the like for the kernel's names

    bool contains(std::uint64_t address) const { return address >= start && address < end; }
    // A mapping of a file that still exists under its name.
    bool isFile() const;
};

// The lines of a maps file, in address order; malformed lines are skipped.
QVector<MemoryMapping> parseMemoryMaps(const QByteArray &text);

class RemoteProcess
{
public:
    RemoteProcess() = default;
    ~RemoteProcess();
    RemoteProcess(const RemoteProcess &) = delete;
    RemoteProcess &operator=(const RemoteProcess &) = delete;

    // Takes hold of the process; false (errno set) when it does not exist or cannot be held.
    bool open(pid_t pid);
    bool isOpen() const { return m_pidfd >= 0; }
    pid_t pid() const { return m_pid; }
    int pidfd() const { return m_pidfd; }

    // Copies up to `size` bytes at `address`, page by page, and stops at the first page that
    // cannot be read: the count of bytes copied from the start. The first read waits a short
    // while for a process that has not allowed this one to read it yet (EPERM).
    std::size_t read(std::uint64_t address, void *out, std::size_t size) const;
    bool readExact(std::uint64_t address, void *out, std::size_t size) const
    {
        return read(address, out, size) == size;
    }

    // /proc/PID/maps as it was at the first call.
    const QByteArray &mapsText() const;
    const QVector<MemoryMapping> &mappings() const;
    // The mapping that holds the address, or null.
    const MemoryMapping *mappingAt(std::uint64_t address) const;

    // The executable (/proc/PID/exe), " (deleted)" kept when the file is gone; empty when unknown.
    QString executablePath() const;

    // Waits until the process has ended (poll on the pidfd); true when it has.
    bool waitForEnd(int timeoutMs) const;

private:
    void loadMaps() const;

    pid_t m_pid = 0;
    int m_pidfd = -1;
    mutable bool m_allowed = false;
    mutable bool m_mapsLoaded = false;
    mutable QByteArray m_mapsText;
    mutable QVector<MemoryMapping> m_mappings;
};

} // namespace crash
