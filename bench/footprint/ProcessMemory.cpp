/*
 * Reads the resident and proportional memory of a process tree from /proc. One snapshot of the
 * processes decides which pids belong to the tree, then each one's smaps_rollup is read and the
 * sums are left to a separate step. Nothing is kept between calls. Processes can end between these
 * steps, so a failed read counts as absent data, not as an error.
 */
#include "ProcessMemory.h"

#include "win32/process/Process.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>


namespace footprint {

namespace {

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent's pid from /proc/PID/stat; the command's name may hold blanks and parentheses, so
// the fields are read after its last ')'.
qint64 parentOf(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    // From "42 (a b) S 7 ..." this leaves "S 7 ...": the state is field 0 and the parent, 7, is
    // field 1.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// A QtWebEngine helper's kind from its "--type=" switch.
QString helperKind(qint64 pid)
{
    // The arguments in cmdline are separated by NUL bytes; 7 is the length of "--type=".
    for (const QByteArray &arg : procFile(pid, "cmdline").split('\0')) {
        if (arg.startsWith("--type="))
            return QString::fromLatin1(arg.mid(7));
    }
    return QString();
}

bool readRollup(ProcessMemory &process)
{
    const QByteArray rollup = procFile(process.pid, "smaps_rollup");
    if (rollup.isEmpty())
        return false;
    for (const QByteArray &line : rollup.split('\n')) {
        // "Rss:    1234 kB" becomes the words "Rss:", "1234" and "kB".
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 2)
            continue;
        if (words.first() == "Rss:")
            process.rssKb = words.at(1).toLongLong();
        else if (words.first() == "Pss:")
            process.pssKb = words.at(1).toLongLong();
    }
    return true;
}

} // namespace

QList<ProcessMemory> processTreeMemory(qint64 root, const QString &folder)
{
    const QList<win32::ProcessEntry> all = win32::processSnapshot();
    // The closing slash keeps /opt/app from also matching /opt/app2/tool.
    const QString inFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder) + QLatin1Char('/');
    QHash<qint64, qint64> parents;
    QSet<qint64> chosen{root};
    for (const win32::ProcessEntry &entry : all) {
        parents.insert(entry.pid, parentOf(entry.pid));
        if (!inFolder.isEmpty() && entry.exePath.startsWith(inFolder))
            chosen.insert(entry.pid);
    }
    // Descendants: children join until none is left to add.
    for (bool grew = true; grew;) {
        // The hash has no useful order, so one pass may not do: with 10 the parent of 20 and 20 of
        // 30, meeting 30 before 20 adds 30 only on the next pass.
        grew = false;
        for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
            if (!chosen.contains(it.key()) && chosen.contains(it.value())) {
                chosen.insert(it.key());
                grew = true;
            }
        }
    }
    QList<ProcessMemory> found;
    // The list keeps the snapshot's order; nothing is sorted here.
    for (const win32::ProcessEntry &entry : all) {
        if (!chosen.contains(entry.pid))
            continue;
        ProcessMemory process;
        process.pid = entry.pid;
        process.name = entry.exeName;
        const QString kind = entry.exeName == QLatin1String("QtWebEngineProcess") ? helperKind(entry.pid) : QString();
        if (!kind.isEmpty())
            process.name += QLatin1Char(' ') + kind;
        if (readRollup(process))
            found.append(process);
    }
    return found;
}

Totals totalsOf(const QList<ProcessMemory> &processes)
{
    Totals totals;
    for (const ProcessMemory &p : processes) {
        ++totals.processes;
        // Resident sizes count a shared page once per process, proportional sizes divide it: 10 MB
        // shared by two listed processes alone adds 20 MB here and 10 MB to the PSS.
        totals.rssKb += p.rssKb;
        totals.pssKb += p.pssKb;
    }
    return totals;
}

} // namespace footprint
