/*
 * Judges each event by its distance from the previous one, not by a total within a window. The
 * state is read after judging, so the event that reaches the freeze count is already refused.
 */
#include "report/utils/frequencyfileter/LoopPeriodFilter.h"

#include "report/ReportClock.h"

#include <QDebug>

bool LoopPeriodFilter::isPass()
{
    if (m_frozen)
        judgeUnFrozen();
    else
        judgeFrozen();
    return !m_frozen;
}

void LoopPeriodFilter::judgeFrozen()
{
    const qint64 now = ReportClock::now();
    const qint64 since = now - m_lastEvent;
    // With the defaults, events 5 s apart give counts 0, 1, 2 and 3, so the fourth freezes. One
    // gap of a full period starts again at 0.
    if (m_lastEvent == 0 || since <= 0)
        m_repeatCount = 0;
    else if (since < m_period)
        ++m_repeatCount;
    else
        m_repeatCount = 0;
    m_lastEvent = now;
    if (m_repeatCount >= m_freezeCount) {
        m_frozen = true;
        m_frozenAt = now;
        qDebug() << "LoopPeriodFilter::judgeFrozen:frozen report";
    }
}

void LoopPeriodFilter::judgeUnFrozen()
{
    const qint64 now = ReportClock::now();
    if (now - m_frozenAt <= m_freezeDuration)
        return;
    m_frozen = false;
    m_repeatCount = 0;
    // The event that ends the freeze leaves no time behind, so the next one cannot count as a
    // repeat.
    m_lastEvent = 0;
    qDebug() << "LoopPeriodFilter::judgeFrozen:unfrozen report" << now;
}

void LoopPeriodFilter::reset()
{
    m_repeatCount = 0;
    m_frozenAt = 0;
    m_lastEvent = 0;
    m_frozen = false;
}

bool LoopPeriodFilterMap::isPass(const QString &key, int periodMs, int freezeCount, qint64 freezeMs)
{
    auto found = m_filters.find(key);
    // The limits passed for a known key are ignored; they apply only when its filter is created.
    if (found != m_filters.end())
        return found->isPass();
    LoopPeriodFilter filter;
    filter.setPeriod(periodMs);
    filter.setFreezeCount(freezeCount);
    filter.setFreezeDuration(freezeMs);
    m_filters.insert(key, filter);
    return true;
}
