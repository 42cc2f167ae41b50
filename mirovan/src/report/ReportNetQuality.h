#pragma once
// The latest machine figures that the next network-quality report carries.
#include <QMutex>

class ReportNetQuality
{
public:
    // Created on first use under a mutex, never deleted.
    static ReportNetQuality *instance();

    void updateCPUUsage(int percent);
    // The process's memory and the available virtual memory, both in MiB.
    void updateMemUsage(int usedMb);
    void updateMemFree(int availableMb);

    // One signalling latency sample, kept until the next report.
    void updateSignalDelay(int milliseconds);
    // Sends the network-quality beacon with the figures since the last report, then resets them.
    void report();

    int cpuUsage() const;
    int memUsage() const;
    int memFree() const;

private:
    ReportNetQuality() = default;

    mutable QMutex m_mutex; // the report is sent from the channel's timer, the figures come from elsewhere
    int m_cpuUsage = 0;
    int m_memUsage = 0;
    int m_memFree = 0;
    qint64 m_signalDelaySum = 0;
    int m_signalDelayCount = 0;
    int m_signalDelayMax = 0;
};
