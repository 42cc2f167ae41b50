#include "report/ReportNetQuality.h"

#include <QMutexLocker>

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
