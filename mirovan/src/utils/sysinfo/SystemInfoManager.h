#pragma once
// Machine facts gathered once and handed out from a cache, for the log and the reports.
#include "utils/SafeSingleton.h"

#include <QMutex>
#include <QString>

class SystemInfoManager : public SafeSingleton<SystemInfoManager>
{
public:
    // The device id arrives with the device identifier; until then it is empty.
    QString getGuid();
    QString getOsName();
    QString getOsVersion();
    QString getCpuName();
    // Physical memory in MiB; not cached. Leaves the values untouched when the query fails.
    bool getMemoryStatus(int &totalMB, int &availableMB);

private:
    friend class SafeSingleton<SystemInfoManager>;
    SystemInfoManager() = default;

    QMutex m_mutex;
    bool m_hasOsVersion = false;
    bool m_hasCpuName = false;
    QString m_osVersion;
    QString m_cpuName;
};
