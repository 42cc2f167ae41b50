/*
 * Decides by key whether a report may go, from a time-ordered list of recent passes and a map of
 * keys that exceeded the limit. The block count is tested first, then old passes are dropped, then
 * the key's own passes are scanned. Only accepted calls are recorded, so refused ones do not
 * extend the repeat interval.
 */
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "report/LazyInstance.h"
#include "report/ReportClock.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
constexpr int kMaxPasses = 2000;
}

FrequencyFilter *FrequencyFilter::instance()
{
    return lazyInstance<FrequencyFilter>([] { return new FrequencyFilter(); });
}

bool FrequencyFilter::checkIsToMaxCount(const QString &key)
{
    auto watched = m_watched.find(key);
    if (watched == m_watched.end())
        return true;
    // A watched key counts each further call, accepted or not. Starting from 10, the 90th call
    // reaches 100, is logged once and refused, as are all later ones until clear().
    const int count = ++watched.value();
    if (count == m_blockCount) {
        qCritical().noquote() << QStringLiteral("FrequencyFilter to max count limit:") + loggedMessage(key);
        return false;
    }
    return count < m_blockCount;
}

void FrequencyFilter::shrinkQueneByTime(qint64 now)
{
    while (!m_passes.isEmpty() && now - m_passes.first().time > m_window)
        m_passes.removeFirst();
    if (m_passes.size() >= kMaxPasses) {
        qDebug() << "FrequencyFilter::shrinkQueneByTime:to max size";
        m_passes.clear();
    }
}

bool FrequencyFilter::isPassCheck(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    if (!checkIsToMaxCount(key))
        return false;
    const qint64 now = ReportClock::now();
    shrinkQueneByTime(now);
    int count = 0;
    for (const Pass &pass : qAsConst(m_passes)) {
        if (pass.key == key) {
            if (now - pass.time < m_repeatInterval) {
                qDebug().noquote() << QStringLiteral("FrequencyFilter too freq:") + loggedMessage(key);
                return false;
            }
            ++count;
        }
        // Eleven recorded passes are needed to exceed 10, so the twelfth call within the minute is
        // the first one refused here.
        if (count > m_limitInWindow) {
            qDebug().noquote() << QStringLiteral("FrequencyFilter overcount:") + loggedMessage(key);
            if (!m_watched.contains(key))
                m_watched.insert(key, m_limitInWindow);
            return false;
        }
    }
    m_passes.append({key, now});
    return true;
}

void FrequencyFilter::clear()
{
    QMutexLocker lock(&m_mutex);
    m_passes.clear();
    m_watched.clear();
}
