/*
 * Counts events from the oldest recorded one and freezes when the count is reached inside the
 * window; the event that reaches it is itself refused.
 */
#include "report/utils/frequencyfileter/BurstFilter.h"

#include "report/ReportClock.h"

bool BurstFilter::isPass()
{
    const qint64 now = ReportClock::now();
    if (m_frozen) {
        if (now - m_frozenAt <= m_freezeDuration)
            return false;
        m_times.clear();
        m_frozen = false;
        return true;
    }
    // With the defaults, ten events 1 s apart freeze at the tenth: 9000 ms is below 30000.
    // Reaching the window's end empties the list instead of sliding it.
    m_times.append(now);
    const qint64 sinceOldest = now - m_times.first();
    if (m_times.size() >= m_freezeCount && sinceOldest < m_window) {
        m_frozen = true;
        m_frozenAt = now;
        m_times.clear();
        return false;
    }
    if (sinceOldest >= m_window)
        m_times.clear();
    return true;
}

void BurstFilter::reset()
{
    m_frozen = false;
    m_frozenAt = 0;
    m_times.clear();
}
