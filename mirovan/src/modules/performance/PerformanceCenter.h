#pragma once
// Process-wide watch of the client's CPU load, memory use and network quality during a class:
// samples CPU and memory every 5 s, warns at most once per 300 s for each, and relays the
// verdicts of the network quality policy.
#include "modules/performance/NetworkQuality.h"
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class NetworkQualityPolicy;

class PerformanceCenter : public QObject, public SafeSingleton<PerformanceCenter>
{
    Q_OBJECT
public:
    // Where the figures come from; tests put their own machine and clock in.
    struct Probes
    {
        std::function<int()> cpuUsage;                 // percent
        std::function<int()> processMemoryMb;
        std::function<int()> availableVirtualMemoryMb;
        std::function<qint64()> nowSeconds;            // wall clock, seconds since 1970
        int checkIntervalMs = 5000;
    };
    // The machine's figures (winhelper) and the wall clock.
    static Probes defaultProbes();
    void setProbes(Probes probes);

    // Called once by ClientContext::initialize.
    void init();
    // Starts passing the system's online state on (the default policy's bearer watcher); the
    // client calls it once its start page has painted.
    void watchOnlineState();
    // Takes the warning limits from the settings after a class configuration merge.
    void loadConfig();

    // The monitors "cpu", "memory" and "network"; other names are only recorded.
    void startMonitor(const QString &name);
    void stopMonitor(const QString &name);
    void stopAll();
    // One signalling delay in milliseconds for the network quality policy.
    void addDelaySample(int ms);

    QStringList monitors() const { return m_monitors; }
    NetworkQualityPolicy *policy() const { return m_policy.get(); }
    int cpuWarningRate() const { return m_cpuWarningRate; }
    int memoryWarningLevel1() const { return m_memoryWarningLevel1; }
    int memoryWarningLevel2() const { return m_memoryWarningLevel2; }

signals:
    void signal_cpuHigh(int rate);
    void signal_memoryHigh(int size);
    void signal_networkQuality(NetworkQuality quality);

private:
    friend class SafeSingleton<PerformanceCenter>;
    PerformanceCenter();
    ~PerformanceCenter() override;
    void checkCpu();
    void checkMemory();

    QStringList m_monitors;
    std::unique_ptr<NetworkQualityPolicy> m_policy;
    int m_cpuWarningRate = 95;        // percent
    int m_memoryWarningLevel1 = 3072; // MiB
    int m_memoryWarningLevel2 = 3584; // MiB
    qint64 m_lastCpuWarning = 0;      // seconds since 1970
    qint64 m_lastMemoryWarning = 0;
    Probes m_probes;
    // One pending check per monitor, so a restart within the interval never runs two loops.
    QTimer m_cpuTimer;
    QTimer m_memoryTimer;
};
