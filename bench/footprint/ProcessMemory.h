#pragma once
// The memory of a program and of every process it started, as /proc tells it: resident and
// proportional set sizes from each process's smaps_rollup.
#include <QList>
#include <QString>

namespace footprint {

struct ProcessMemory
{
    qint64 pid = 0;
    QString name;    // the executable's file name; a QtWebEngine helper adds its kind ("renderer")
    qint64 rssKb = 0;
    qint64 pssKb = 0;
};

// The process, its descendants, and every process of this user whose executable lies in
// `folder` (companions are started detached, by absolute path beside the client) with their
// descendants, in pid order. A process that has ended by the time it is read is left out.
QList<ProcessMemory> processTreeMemory(qint64 root, const QString &folder = QString());

struct Totals
{
    int processes = 0;
    qint64 rssKb = 0;
    qint64 pssKb = 0;
};
Totals totalsOf(const QList<ProcessMemory> &processes);

} // namespace footprint
