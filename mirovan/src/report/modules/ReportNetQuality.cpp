/*
 * Collects samples of delay, CPU and memory as sums and counts, and sends their means in one
 * beacon when report() is called. The mutex guards all the accumulators, because samples may
 * arrive while a report is being built. After a report the accumulators start from zero, but the
 * stream quality stays until it is set again.
 */
#include "report/modules/ReportNetQuality.h"

#include "report/AVQualityMsg.h"
#include "report/LazyInstance.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "report/reportmanager/ReportManager.h"
#include "utils/UtilityHost.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include <QDebug>
#include <QMutexLocker>

#include <memory>

namespace {

constexpr int kMaxHeld = 20;

// The mean of int samples is an int.
int average(qint64 sum, int count)
{
    return count > 0 ? int(sum / count) : 0;
}

} // namespace

ReportNetQuality *ReportNetQuality::instance()
{
    return lazyInstance<ReportNetQuality>([] { return new ReportNetQuality(); });
}

void ReportNetQuality::setStreamQuality(int quality)
{
    QMutexLocker lock(&m_mutex);
    m_streamQuality = quality;
}

void ReportNetQuality::addChannelDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delaySum += ms;
    ++m_delayCount;
    m_delayMax = qMax(m_delayMax, ms);
}

void ReportNetQuality::updateCPUUsage(int percent)
{
    // Only 1 to 100 is counted, so a reading of 0 does not pull the mean down.
    if (percent < 1 || percent > 100)
        return;
    QMutexLocker lock(&m_mutex);
    m_cpuSum += percent;
    // Bounds what is held when no report comes: 20 samples are kept, and the 21st clears the sum
    // and count, itself included, so the mean starts again with the sample after it.
    if (++m_cpuCount > kMaxHeld) {
        qDebug() << "ReportNetQuality::updateCPUUsage:exceed count";
        m_cpuSum = 0;
        m_cpuCount = 0;
    }
}

void ReportNetQuality::updateMemUsage(int mb)
{
    QMutexLocker lock(&m_mutex);
    m_memUsageSum += mb;
    // Same limit as for the CPU: passing 20 samples discards them all instead of dropping the
    // oldest.
    if (++m_memUsageCount > kMaxHeld) {
        m_memUsageSum = 0;
        m_memUsageCount = 0;
    }
}

void ReportNetQuality::updateMemFree(int mb)
{
    QMutexLocker lock(&m_mutex);
    m_memFreeSum += mb;
    if (++m_memFreeCount > kMaxHeld) {
        m_memFreeSum = 0;
        m_memFreeCount = 0;
    }
}

void ReportNetQuality::report()
{
    auto msg = std::make_unique<NetQualityMsg>();
    fillCommonFields(msg.get());
    msg->setChannel(QStringLiteral("netQuality.gif"));
    int total = 0;
    int available = 0;
    // The system and host queries are made before the lock is taken, so threads adding samples do
    // not wait for them.
    SystemInfoManager::instance()->getMemoryStatus(total, available);
    const bool ak = utilityHost().serviceUrl(QStringLiteral("imserverUrl")).contains(QLatin1String("ak-"));
    {
        QMutexLocker lock(&m_mutex);
        msg->setChannelDelayAvg(average(m_delaySum, m_delayCount));
        msg->setChannelDelayMax(m_delayMax);
        // With no samples the setter is skipped and the message keeps its own default, so missing
        // data is not sent as a measured 0. The two memory figures work the same way.
        if (m_cpuCount > 0)
            msg->setCpuUsage(average(m_cpuSum, m_cpuCount));
        if (m_memUsageCount > 0)
            msg->setMemUsage(average(m_memUsageSum, m_memUsageCount));
        if (m_memFreeCount > 0)
            msg->setMemFree(average(m_memFreeSum, m_memFreeCount));
        msg->setStreamQuality(QString::number(m_streamQuality));
        // Cleared under the lock that covered the reads, so no sample is lost or counted twice
        // between two reports.
        m_delayMax = m_delaySum = m_delayCount = 0;
        m_cpuSum = m_cpuCount = 0;
        m_memUsageSum = m_memUsageCount = 0;
        m_memFreeSum = m_memFreeCount = 0;
    }
    msg->setSdkType(ReportContext::instance()->streamService());
    // Share of memory in use, in whole percent: a total of 16000 with 4000 available gives 12000 *
    // 100 / 16000 = 75. The 64-bit product cannot overflow for int inputs, and a total of 0 skips
    // the division.
    if (total > 0)
        msg->setMemRatio(int(qint64(total - available) * 100 / total));
    msg->setExtra(ak ? QStringLiteral("AK") : QStringLiteral("WS"));
    // release() gives up ownership because reportMessage deletes the message; keeping it in the
    // unique_ptr would delete it twice.
    ReportManager::instance()->reportMessage(msg.release(), true);
}
