/*
 * Serves the current time from a replaceable function, with one mutex guarding reads and
 * replacement.
 */
#include "report/ReportClock.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &clockMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<qint64()> &clockFunction()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

qint64 ReportClock::now()
{
    QMutexLocker lock(&clockMutex());
    const std::function<qint64()> &clock = clockFunction();
    // Runs under the non-recursive lock, so a custom clock must not call now() or set().
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void ReportClock::set(std::function<qint64()> clock)
{
    QMutexLocker lock(&clockMutex());
    clockFunction() = std::move(clock);
}
