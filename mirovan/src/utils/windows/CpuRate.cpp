#include "utils/windows/CpuRate.h"

#include "win32/sync/Event.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThreadPool>

#include <cmath>

namespace {

constexpr DWORD kMeasuringPeriodMs = 4000;

// The loop must not keep the global thread pool (and so the process) from ending.
void stopAtExit()
{
    CpuRate::instance()->stop();
}

} // namespace

CpuRate *CpuRate::instance()
{
    static CpuRate *const rate = [] {
        qAddPostRoutine(stopAtExit);
        return new CpuRate;
    }();
    return rate;
}

bool CpuRate::start()
{
    QMutexLocker lock(&m_mutex);
    if (m_started)
        return true;
    // Made here rather than in the loop, so that a stop() right after start() is not lost.
    m_stopEvent = std::make_shared<win32::Event>();
    const std::shared_ptr<win32::Event> stopEvent = m_stopEvent;
    QThreadPool::globalInstance()->start([this, stopEvent] { run(stopEvent); });
    m_started = true;
    return true;
}

void CpuRate::stop()
{
    QMutexLocker lock(&m_mutex);
    if (!m_stopEvent)
        return;
    m_stopEvent->set();
    m_stopEvent.reset();
}

void CpuRate::run(const std::shared_ptr<win32::Event> &stopEvent)
{
    quint64 idle1 = 0, kernel1 = 0, user1 = 0;
    for (;;) {
        const bool first = win32::GetSystemTimes(&idle1, &kernel1, &user1);
        if (stopEvent->wait(kMeasuringPeriodMs) != WAIT_TIMEOUT)
            return;
        quint64 idle2 = 0, kernel2 = 0, user2 = 0;
        if (!first || !win32::GetSystemTimes(&idle2, &kernel2, &user2))
            continue;
        const quint64 idle = idle2 - idle1;
        const quint64 total = (kernel2 - kernel1) + (user2 - user1);
        // No time accounted gives no load to divide: the last load stays, the memory is still read.
        if (total > 0) {
            const double busy = double(total - qMin(idle, total)) * 100.0 / double(total);
            m_cpuUsage.store(int(std::ceil(busy)), std::memory_order_relaxed);
        }
        quint64 workingSet = 0;
        if (win32::GetProcessWorkingSetSize(&workingSet))
            m_memoryUsage.store(int(workingSet >> 20), std::memory_order_relaxed);
    }
}
