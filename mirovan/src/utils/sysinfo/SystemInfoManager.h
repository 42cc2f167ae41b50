#pragma once
// Machine facts gathered once and handed out from a cache, for the log and the reports: device
// id, system, processor, memory, screen, client version, network kind and the devices in use.
#include "utils/SafeSingleton.h"

#include <QRecursiveMutex>
#include <QString>
#include <atomic>

class SystemInfoManager : public SafeSingleton<SystemInfoManager>
{
public:
    // The device id; an empty id is kept as well.
    QString getGuid();
    // "windows", "mac" or, on any other system, empty.
    QString getOsName();
    // The kernel version, with "_x86" or "_x64" for the machine's bitness.
    QString getOsVersion();
    // "_x64" on a 64-bit system, else "_x86".
    QString getArchitecture();
    QString getCpuName();
    // Physical memory in MiB; not cached, but a successful query updates the stored total.
    // Leaves the values untouched when the query fails; always true.
    bool getMemoryStatus(int &totalMB, int &availableMB);
    // The stored total physical memory in MiB (0 when the first query failed).
    int getMemorySize();
    // "width,height" of the primary screen.
    QString getResolutionRatio();
    QString getClientVersion();
    // Not cached: 1 when a running network interface is wireless, else 2.
    int getNetworkType();

    // Set by the device test and the device report; not guarded.
    QString getCameraName() const { return m_cameraName; }
    void setCameraName(const QString &name) { m_cameraName = name; }
    QString getMicrophoneName() const { return m_microphoneName; }
    void setMicrophoneName(const QString &name) { m_microphoneName = name; }
    QString getSpeakerName() const { return m_speakerName; }
    void setSpeakerName(const QString &name) { m_speakerName = name; }

private:
    friend class SafeSingleton<SystemInfoManager>;
    SystemInfoManager() = default;

    // Fetches a value once: the flag is tested before the mutex, and set once the value is stored.
    template <typename T, typename Fetch>
    T cached(std::atomic<bool> &flag, T &value, Fetch fetch);

    QString m_guid;
    QString m_osName;
    QString m_osVersion;
    QString m_cpuName;
    int m_memoryTotalMB = 0;
    int m_memoryAvailableMB = 0;
    QString m_resolution;
    QString m_clientVersion;
    QString m_cameraName;
    QString m_microphoneName;
    QString m_speakerName;
    std::atomic<bool> m_hasGuid{false};
    std::atomic<bool> m_hasOsName{false};
    std::atomic<bool> m_hasOsVersion{false};
    std::atomic<bool> m_hasCpuName{false};
    std::atomic<bool> m_hasMemorySize{false};
    std::atomic<bool> m_hasResolution{false};
    std::atomic<bool> m_hasClientVersion{false};
    QRecursiveMutex m_mutex;
};
