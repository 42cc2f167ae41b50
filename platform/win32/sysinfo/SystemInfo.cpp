/*
 * Answers Windows-style system queries from /proc, sysconf, uname, getrlimit and the SMBIOS data
 * under sysfs, reading them afresh on each call. Functions with output parameters write them only
 * after their input has parsed and return false otherwise; the text and table queries signal
 * failure with an empty string or 0. The Windows version is a fixed answer that a test can replace
 * through a static with no lock, so it must be set while no other thread asks for it.
 */
#include "win32/sysinfo/SystemInfo.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QList>

#include <cstring>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace win32 {

namespace {

// A file that cannot be opened looks the same as an empty one; callers treat both as "no data".
QByteArray readSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// "Key:   value kB" lines of /proc/meminfo; -1 when missing.
qint64 meminfoKb(const QByteArray &meminfo, const QByteArray &key)
{
    for (const QByteArray &line : meminfo.split('\n')) {
        // The colon makes the key match as a whole, not as the start of a longer one. "MemTotal:
        // 16384 kB" is cut to "16384 kB", and its first word gives 16384.
        if (line.startsWith(key + ':')) {
            const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
            bool ok = false;
            const qint64 v = parts.value(0).toLongLong(&ok);
            return ok ? v : -1;
        }
    }
    return -1;
}

qint64 pageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? size : 4096;
}

// Size of the user address space of a 64-bit process (47 bits on x86_64).
constexpr quint64 kUserAddressSpace = quint64(1) << 47;

// Low byte first, whatever the host's order: 0xFEFF is stored as FF FE.
void appendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void appendLe32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A system-information structure (type 1) and the end-of-table structure (type 127), built
// from the firmware facts the kernel exports to every user.
QByteArray synthesisedSmbiosTable(const QString &dmiIdDir)
{
    const QByteArray vendor = readSmallFile(dmiIdDir + QStringLiteral("/sys_vendor")).trimmed();
    const QByteArray product = readSmallFile(dmiIdDir + QStringLiteral("/product_name")).trimmed();
    // With neither fact there is nothing to report; the empty table ends as a size of 0 in
    // GetSystemFirmwareTable().
    if (vendor.isEmpty() && product.isEmpty())
        return QByteArray();
    QByteArray table;
    QByteArray strings;
    quint8 next = 1;
    // SMBIOS structures refer to their strings by position, counted from 1, with 0 for none. With
    // no vendor and the product "X", the vendor gets 0 and the product 1. The calls must run in
    // the order in which the strings are to be stored.
    const auto stringNumber = [&](const QByteArray &s) -> quint8 {
        if (s.isEmpty())
            return 0;
        strings.append(s).append('\0');
        return next++;
    };
    const quint8 manufacturer = stringNumber(vendor);
    const quint8 productName = stringNumber(product);
    table.append(char(1));
    table.append(char(27)); // formatted area of SMBIOS 2.4 and later
    appendLe16(table, 0x0001);
    table.append(char(manufacturer));
    table.append(char(productName));
    // Six bytes are written so far: type, length, two of handle and two string numbers. The 21
    // zeros fill the structure up to the length of 27 declared above.
    table.append(QByteArray(27 - 6, '\0')); // version, serial, UUID, wake-up type, SKU, family
    // Each string carries its own NUL and one more closes the set: "A" and "B" give 41 00 42 00
    // 00.
    table.append(strings.isEmpty() ? QByteArray(1, '\0') : strings);
    table.append('\0');
    table.append(char(127));
    // The end structure is a bare header of four bytes (type, length, handle); the two NULs after
    // it are its empty string set.
    table.append(char(4));
    appendLe16(table, 0xFEFF);
    table.append(QByteArray(2, '\0'));
    return table;
}

QByteArray rawSmbiosData()
{
    const QString root = sysfsRoot();
    // Linux normally lets only root read this raw table, so an ordinary user gets the small one
    // built from class/dmi/id.
    QByteArray table = readSmallFile(root + QStringLiteral("/firmware/dmi/tables/DMI"));
    quint8 major = 0;
    quint8 minor = 0;
    if (!table.isEmpty()) {
        // The entry point holds the version: "_SM_" (2.x, bytes 6 and 7) or "_SM3_" (bytes 7 and 8).
        const QByteArray entry = readSmallFile(root + QStringLiteral("/firmware/dmi/tables/smbios_entry_point"));
        if (entry.startsWith("_SM3_") && entry.size() > 8) {
            major = quint8(entry.at(7));
            minor = quint8(entry.at(8));
        } else if (entry.startsWith("_SM_") && entry.size() > 7) {
            major = quint8(entry.at(6));
            minor = quint8(entry.at(7));
        }
    } else {
        table = synthesisedSmbiosTable(root + QStringLiteral("/class/dmi/id"));
        // Version 2.4 fits the 27-byte system structure that the built table contains.
        major = 2;
        minor = 4;
    }
    if (table.isEmpty())
        return QByteArray();
    QByteArray raw;
    // The eight-byte header Windows puts before the table: calling method, major and minor
    // version, DMI revision, then the table's length. A table of 100 bytes thus gives 108 in all.
    raw.append(char(0)).append(char(major)).append(char(minor)).append(char(0));
    appendLe32(raw, quint32(table.size()));
    return raw + table;
}

} // namespace

QString sysfsRoot()
{
    const QString root = qEnvironmentVariable("QOR_SYSFS_ROOT");
    return root.isEmpty() ? QStringLiteral("/sys") : root;
}

bool GetSystemTimes(quint64 *idleTime, quint64 *kernelTime, quint64 *userTime)
{
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/stat"));
    const QByteArray line = stat.left(stat.indexOf('\n'));
    // The space after "cpu" selects the total over all processors, not a line such as "cpu0".
    if (!line.startsWith("cpu "))
        return false;
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 5)
        return false;
    // Fields that the line lacks stay 0, so a shorter line still gives a sum.
    quint64 v[8] = {};
    for (int i = 0; i < 8 && i + 1 < f.size(); ++i)
        v[i] = f.at(i + 1).toULongLong();
    // user nice system idle iowait irq softirq steal
    const quint64 idle = v[3] + v[4];
    const quint64 user = v[0] + v[1];
    // Windows counts idle time as part of kernel time, so callers get the busy time as kernel +
    // user - idle.
    const quint64 kernel = v[2] + v[5] + v[6] + v[7] + idle;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // Converts clock ticks to units of 100 ns: at 100 ticks a second one tick is 100000 units, so
    // 250 ticks become 25000000, or 2.5 s.
    const quint64 unit = 10000000ULL / quint64(ticks > 0 ? ticks : 100);
    *idleTime = idle * unit;
    *kernelTime = kernel * unit;
    *userTime = user * unit;
    return true;
}

bool GlobalMemoryStatusEx(MemoryStatus *status)
{
    const QByteArray meminfo = readSmallFile(QStringLiteral("/proc/meminfo"));
    const qint64 totalKb = meminfoKb(meminfo, "MemTotal");
    const qint64 availKb = meminfoKb(meminfo, "MemAvailable");
    const QList<QByteArray> statm = readSmallFile(QStringLiteral("/proc/self/statm")).simplified().split(' ');
    bool sizeOk = false;
    // The first field of statm is the process's whole virtual size in pages.
    const quint64 reserved = statm.value(0).toULongLong(&sizeOk) * quint64(pageSize());
    if (totalKb < 0 || availKb < 0 || !sizeOk)
        return false;
    rlimit limit {};
    quint64 space = kUserAddressSpace;
    // A limit on the address space below the default lowers the total reported.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < space)
        space = limit.rlim_cur;
    status->totalPhys = quint64(totalKb) * 1024;
    status->availPhys = quint64(availKb) * 1024;
    status->totalVirtual = space;
    // Clamped because an unsigned difference would wrap to a huge value when the process already
    // exceeds the limit.
    status->availVirtual = reserved < space ? space - reserved : 0;
    return true;
}

bool GetProcessWorkingSetSize(quint64 *bytes)
{
    const QList<QByteArray> statm = readSmallFile(QStringLiteral("/proc/self/statm")).simplified().split(' ');
    bool ok = false;
    // The second field of statm is the resident size in pages: 500 pages of 4096 bytes give
    // 2048000.
    const quint64 resident = statm.value(1).toULongLong(&ok);
    if (!ok)
        return false;
    *bytes = resident * quint64(pageSize());
    return true;
}

bool GetNativeProcessorArchitecture(WORD *architecture)
{
    utsname u {};
    if (::uname(&u) != 0)
        return false;
    // The exact name "arm64" is tested before the "arm" prefix, or it would count as 32-bit ARM.
    // Four-character names from "i386" to "i686" count as INTEL. An unlisted machine still returns
    // true, with UNKNOWN as its answer.
    const QByteArray machine(u.machine);
    if (machine == "x86_64")
        *architecture = PROCESSOR_ARCHITECTURE_AMD64;
    else if (machine == "ia64")
        *architecture = PROCESSOR_ARCHITECTURE_IA64;
    else if (machine == "aarch64" || machine == "arm64")
        *architecture = PROCESSOR_ARCHITECTURE_ARM64;
    else if (machine.startsWith("arm"))
        *architecture = PROCESSOR_ARCHITECTURE_ARM;
    else if (machine.size() == 4 && machine.startsWith('i') && machine.endsWith("86"))
        *architecture = PROCESSOR_ARCHITECTURE_INTEL;
    else
        *architecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    return true;
}

QString processorNameString()
{
    const QByteArray cpuinfo = readSmallFile(QStringLiteral("/proc/cpuinfo"));
    // The first processor's entry speaks for all; where the kernel prints no "model name" line the
    // result is empty.
    for (const QByteArray &line : cpuinfo.split('\n')) {
        if (line.startsWith("model name")) {
            const int colon = line.indexOf(':');
            if (colon >= 0)
                return QString::fromUtf8(line.mid(colon + 1).trimmed());
        }
    }
    return QString();
}

UINT GetSystemFirmwareTable(DWORD provider, DWORD tableId, void *buffer, DWORD size)
{
    if (provider != kFirmwareProviderRsmb || tableId != 0)
        return 0;
    const QByteArray raw = rawSmbiosData();
    // The needed size is returned whether or not anything was copied, so a caller can ask with a
    // null buffer first. With 108 bytes of data and a buffer of 64, nothing is written and 108
    // comes back; a result above size means "too small".
    if (buffer && size >= DWORD(raw.size()))
        std::memcpy(buffer, raw.constData(), size_t(raw.size()));
    return UINT(raw.size());
}

namespace {

// injected separates a test's answer from the built-in one, and fails makes the query itself
// return false.
struct VersionAnswer
{
    bool injected = false;
    bool fails = false;
    OsVersionInfo info;
};

VersionAnswer &versionAnswer()
{
    static VersionAnswer answer;
    return answer;
}

} // namespace

bool GetVersionExW(OsVersionInfo *info)
{
    if (!info)
        return false;
    const VersionAnswer &answer = versionAnswer();
    if (answer.injected) {
        if (answer.fails)
            return false;
        *info = answer.info;
        return true;
    }
    *info = OsVersionInfo{10, 0, 19045, VER_NT_WORKSTATION};
    return true;
}

void setVersionForTesting(const OsVersionInfo *info)
{
    VersionAnswer &answer = versionAnswer();
    answer.injected = true;
    // Passing null injects a failing query; resetVersionForTesting() is what brings the built-in
    // answer back.
    answer.fails = !info;
    if (info)
        answer.info = *info;
}

void resetVersionForTesting()
{
    versionAnswer() = VersionAnswer{};
}

} // namespace win32
