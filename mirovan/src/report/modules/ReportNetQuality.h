#pragma once
// Averages the signalling delay, CPU load and memory figures that others feed it and sends one
// "netQuality.gif" beacon per report call (the channel manager's 30 s timer). Fed from the
// main thread and the performance centre, hence its lock.
#include <QMutex>

class ReportNetQuality
{
public:
    static ReportNetQuality *instance();

    void setStreamQuality(int quality);
    void addChannelDelay(int ms);
    // 1..100; more than 20 values held before a report empty the CPU figures.
    void updateCPUUsage(int percent);
    void updateMemUsage(int mb);
    void updateMemFree(int mb);
    // Sends the beacon and sets every figure but the stream quality back to 0.
    void report();

private:
    ReportNetQuality() = default;

    QMutex m_mutex;
    int m_streamQuality = 0;
    int m_delayMax = 0;
    // Sums are 64-bit: twenty samples of a 64-bit process's free address space (128 TB, in MB)
    // pass the range of an int.
    qint64 m_delaySum = 0;
    int m_delayCount = 0;
    qint64 m_cpuSum = 0;
    int m_cpuCount = 0;
    qint64 m_memUsageSum = 0;
    int m_memUsageCount = 0;
    qint64 m_memFreeSum = 0;
    int m_memFreeCount = 0;
};
