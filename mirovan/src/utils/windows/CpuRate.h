#pragma once
// The background measurement of the machine's CPU load and the client's working set: a loop on
// the global thread pool that samples every 4 s until stop().
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

namespace win32 {
class Event;
}

class CpuRate : public QObject
{
    Q_OBJECT
public:
    // The process-wide instance, created on first use and never deleted.
    static CpuRate *instance();

    // Starts the measuring loop once; always true.
    bool start();
    // Ends the loop at its next wait; a later start() does not start another.
    void stop();

    // CPU load in percent over the last 4-second window; 0 before the first has passed.
    int cpuUsage() const { return m_cpuUsage.load(std::memory_order_relaxed); }
    // Working set in MiB at the end of the last window.
    int memoryUsage() const { return m_memoryUsage.load(std::memory_order_relaxed); }

private:
    CpuRate() = default;
    void run(const std::shared_ptr<win32::Event> &stopEvent);

    std::atomic<int> m_cpuUsage{0};
    std::atomic<int> m_memoryUsage{0};
    bool m_started = false;
    std::shared_ptr<win32::Event> m_stopEvent;
    QMutex m_mutex; // start() and stop() may come from different threads
};
