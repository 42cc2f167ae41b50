/*
 * Gathers machine figures and signalling delays from different callers and turns them into one
 * message when report() is called. One mutex guards all the fields, so a report sees a consistent
 * set. CPU and memory hold only the latest value and carry over into the next report, while the
 * delay sum, count and maximum start again after each one.
 */
#include "report/ReportNetQuality.h"

#include "report/ReportManager.h"

#include <QMutexLocker>
#include <algorithm>

ReportNetQuality *ReportNetQuality::instance()
{
    static QMutex mutex;
    static ReportNetQuality *report = nullptr;
    QMutexLocker lock(&mutex);
    if (!report)
        report = new ReportNetQuality();
    return report;
}

void ReportNetQuality::updateCPUUsage(int percent)
{
    QMutexLocker lock(&m_mutex);
    m_cpuUsage = percent;
}

void ReportNetQuality::updateMemUsage(int usedMb)
{
    QMutexLocker lock(&m_mutex);
    m_memUsage = usedMb;
}

void ReportNetQuality::updateMemFree(int availableMb)
{
    QMutexLocker lock(&m_mutex);
    m_memFree = availableMb;
}

int ReportNetQuality::cpuUsage() const
{
    QMutexLocker lock(&m_mutex);
    return m_cpuUsage;
}

int ReportNetQuality::memUsage() const
{
    QMutexLocker lock(&m_mutex);
    return m_memUsage;
}

int ReportNetQuality::memFree() const
{
    QMutexLocker lock(&m_mutex);
    return m_memFree;
}

void ReportNetQuality::updateSignalDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_signalDelaySum += milliseconds;
    ++m_signalDelayCount;
    m_signalDelayMax = std::max(m_signalDelayMax, milliseconds);
}

void ReportNetQuality::report()
{
    ReportMessage message;
    message.channel = QStringLiteral("netQuality.gif");
    {
        QMutexLocker lock(&m_mutex);
        // Whole-number mean, with 0 when no sample came in: delays of 40, 60 and 110 ms give 210 /
        // 3 = 70, next to a maximum of 110.
        const qint64 average = m_signalDelayCount > 0 ? m_signalDelaySum / m_signalDelayCount : 0;
        message.fields = {{"source", "window_client"}, {"cpu", m_cpuUsage},       {"mem", m_memUsage},
                          {"memfree", m_memFree},      {"sigdelay", average},     {"sigdelaymax", m_signalDelayMax},
                          {"sigcount", m_signalDelayCount}};
        // Reset under the same lock as the read, so a sample added by another thread counts in
        // exactly one report.
        m_signalDelaySum = 0;
        m_signalDelayCount = 0;
        m_signalDelayMax = 0;
    }
    ReportManager::instance()->post(message);
}
