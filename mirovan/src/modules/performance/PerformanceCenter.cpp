/*
 * Samples CPU load and memory use on two single-shot timers and hands the judging of the network
 * to a policy object. startMonitor records a name and runs its first check at once; each check
 * then re-arms its own timer, so a loop lives only while its name stays in m_monitors. The checks
 * compare the figures from m_probes with limits that init sets and loadConfig replaces. init has
 * to come before the network monitor is started: without a policy the name is recorded but nothing
 * runs.
 */
#include "modules/performance/PerformanceCenter.h"

#include "ClientContext.h"
#include "modules/performance/DefaultNetworkQualityPolicy.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "report/modules/ReportNetQuality.h"
#include "utils/windows/winhelper.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>

namespace {

const QString kCpu = QStringLiteral("cpu");
const QString kMemory = QStringLiteral("memory");
const QString kNetwork = QStringLiteral("network");

// A warning is repeated at most this often.
constexpr qint64 kWarningPeriodSeconds = 300;

// A set value replaces the current one, raised to the floor; an unset one keeps it.
void readLimit(const QString &key, int floor, int &value)
{
    // Text that is no number counts as 0 and so ends at the floor: "lots" with a floor of 300
    // gives 300.
    const QString text = ClientContext::instance()->getConfigValue(key);
    if (!text.isEmpty())
        value = std::max(text.toInt(nullptr, 10), floor);
}

} // namespace

PerformanceCenter::Probes PerformanceCenter::defaultProbes()
{
    Probes probes;
    probes.cpuUsage = [] { return winhelper::getCpuUsage(); };
    probes.processMemoryMb = [] { return winhelper::getProcessMemoryMb(); };
    probes.availableVirtualMemoryMb = [] { return winhelper::getAvailableVirtualMemoryMb(); };
    probes.nowSeconds = [] { return QDateTime::currentSecsSinceEpoch(); };
    return probes;
}

PerformanceCenter::PerformanceCenter() : m_probes(defaultProbes())
{
    m_cpuTimer.setSingleShot(true);
    m_memoryTimer.setSingleShot(true);
    connect(&m_cpuTimer, &QTimer::timeout, this, &PerformanceCenter::checkCpu);
    connect(&m_memoryTimer, &QTimer::timeout, this, &PerformanceCenter::checkMemory);
}

PerformanceCenter::~PerformanceCenter() = default;

void PerformanceCenter::setProbes(Probes probes)
{
    m_probes = std::move(probes);
}

void PerformanceCenter::init()
{
    qDebug() << "PerformanceCenter::init";
    // A repeated init keeps the policy and its single connection, so verdicts are not relayed
    // twice, but it does put the limits below back to their defaults.
    if (!m_policy) {
        m_policy = std::make_unique<DefaultNetworkQualityPolicy>();
        connect(m_policy.get(), &NetworkQualityPolicy::signal_qualityUpdated, this,
                &PerformanceCenter::signal_networkQuality);
    }
    m_cpuWarningRate = 95;
    m_memoryWarningLevel1 = 3072;
    m_memoryWarningLevel2 = 3584;
    // Lets the enum travel by name through queued connections.
    qRegisterMetaType<NetworkQuality>("NetworkQuality");
}

void PerformanceCenter::watchOnlineState()
{
    if (m_policy)
        m_policy->watchOnlineState();
}

void PerformanceCenter::loadConfig()
{
    if (!ClientContext::instance())
        return;
    readLimit(QStringLiteral("cpuWarningRate"), 20, m_cpuWarningRate);
    readLimit(QStringLiteral("memoryWarningLevel1"), 300, m_memoryWarningLevel1);
    readLimit(QStringLiteral("memoryWarningLevel2"), 500, m_memoryWarningLevel2);
    qDebug() << "PerformanceCenter::loadConfig: cpu" << m_cpuWarningRate << "memory" << m_memoryWarningLevel1
             << m_memoryWarningLevel2;
    if (m_policy)
        m_policy->loadConfig();
}

void PerformanceCenter::startMonitor(const QString &name)
{
    if (m_monitors.contains(name))
        return;
    // Recorded before the first check, because checkCpu and checkMemory return at once for a name
    // that is not in the list.
    m_monitors.append(name);
    if (name == kCpu)
        checkCpu();
    else if (name == kMemory)
        checkMemory();
    else if (name == kNetwork && m_policy)
        m_policy->start();
}

void PerformanceCenter::stopMonitor(const QString &name)
{
    m_monitors.removeAll(name);
    if (name == kCpu)
        m_cpuTimer.stop();
    else if (name == kMemory)
        m_memoryTimer.stop();
    else if (name == kNetwork && m_policy)
        m_policy->stop();
}

void PerformanceCenter::stopAll()
{
    // The times of the last warnings are kept, so a restart within 300 s does not warn again.
    m_monitors.clear();
    m_cpuTimer.stop();
    m_memoryTimer.stop();
    if (m_policy)
        m_policy->stop();
}

void PerformanceCenter::addDelaySample(int ms)
{
    if (m_policy)
        m_policy->addDelaySample(ms);
}

void PerformanceCenter::checkCpu()
{
    // A slot that stops the monitor during the warning cannot prevent the re-arming at the end of
    // that check; this test then ends the loop on the next tick.
    if (!m_monitors.contains(kCpu))
        return;
    const int rate = m_probes.cpuUsage();
    ReportNetQuality::instance()->updateCPUUsage(rate);
    const qint64 now = m_probes.nowSeconds();
    // The last warning time starts at 0, so the first high sample warns straight away. After a
    // warning at second 1000 the next can come at 1300.
    if (now - m_lastCpuWarning >= kWarningPeriodSeconds && rate >= m_cpuWarningRate) {
        // Set before the signal, so a slot that stops and restarts the monitor does not cause a
        // second warning.
        m_lastCpuWarning = now;
        emit signal_cpuHigh(rate);
        // The text names 75 percent whatever the threshold is.
        reportKeyTip(ReportModule::common, KeyTipCode::common9, QStringLiteral("cpu excede 75 percent"));
    }
    m_cpuTimer.start(m_probes.checkIntervalMs);
}

void PerformanceCenter::checkMemory()
{
    if (!m_monitors.contains(kMemory))
        return;
    const qint64 now = m_probes.nowSeconds();
    // While a warning is recent the memory is not even sampled.
    if (now - m_lastMemoryWarning >= kWarningPeriodSeconds) {
        const int used = m_probes.processMemoryMb();
        const int available = m_probes.availableVirtualMemoryMb();
        ReportNetQuality::instance()->updateMemUsage(used);
        ReportNetQuality::instance()->updateMemFree(available);
        if (used >= m_memoryWarningLevel1) {
            m_lastMemoryWarning = now;
            emit signal_memoryHigh(used);
            // By default 3100 MiB reports common10 and 3584 or more common11. Both levels share
            // one warning time, so a rise to the second level is reported only after the period
            // has passed.
            if (used < m_memoryWarningLevel2)
                reportKeyTip(ReportModule::common, KeyTipCode::common10, QStringLiteral("memery usage is high"));
            else
                reportKeyTip(ReportModule::common, KeyTipCode::common11,
                             QStringLiteral("memery usage too high,must exit"));
        }
    }
    m_memoryTimer.start(m_probes.checkIntervalMs);
}
