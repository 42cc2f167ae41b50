#pragma once
// A process's processor time, for benchmarks that weigh what a client, a peer or a server spends
// beside the figure they measure.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

namespace qorbench {

// User and system time of this process in milliseconds, to the microsecond.
inline double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// User and system time of process `pid` in milliseconds, from its clock ticks; 0 when it cannot
// be read (the process is gone). Read into a buffer of its own: a heap buffer of QIODevice's
// reading size is a large request, which makes malloc merge every small chunk freed before it,
// milliseconds after a burst of messages, in the time of the caller being measured.
inline double processCpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    char buffer[1024];
    const qint64 size = file.read(buffer, sizeof buffer);
    if (size <= 0)
        return 0;
    const QByteArray stat = QByteArray::fromRawData(buffer, int(size));
    // The fields after the command's closing parenthesis (a name may hold blanks and
    // parentheses); utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace qorbench
