/*
 * Judges each report of a key by its distance from the previous one, switching between counting
 * and frozen.
 */
#include "report/LoopPeriodFilter.h"

#include <QDateTime>
#include <QDebug>

std::function<qint64()> &LoopPeriodFilter::clock()
{
    static std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return now;
}

bool LoopPeriodFilter::isPass()
{
    if (frozen)
        judgeUnFrozen();
    else
        judgeFrozen();
    return !frozen;
}

void LoopPeriodFilter::judgeFrozen()
{
    const qint64 now = clock()();
    const qint64 since = now - lastReport;
    // With period 10000 and limit 3, reports at 1, 2, 3 and 4 s count 0, 1, 2, 3; the fourth is
    // refused.
    if (lastReport != 0 && since > 0 && since < period)
        ++repeatCount;
    else
        repeatCount = 0;
    lastReport = now;
    if (repeatCount >= repeatLimit) {
        frozen = true;
        frozenAt = now;
        qDebug() << "LoopPeriodFilter::judgeFrozen:frozen report";
    }
}

void LoopPeriodFilter::judgeUnFrozen()
{
    const qint64 now = clock()();
    // Refused reports leave frozenAt alone, so they don't prolong the freeze.
    if (now - frozenAt <= freezeMs)
        return;
    frozen = false;
    repeatCount = 0;
    lastReport = 0;
    qDebug() << "LoopPeriodFilter::judgeFrozen:unfrozen report" << now;
}
