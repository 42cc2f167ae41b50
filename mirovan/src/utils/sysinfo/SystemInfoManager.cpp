#include "utils/sysinfo/SystemInfoManager.h"

#include "utils/windows/winhelper.h"

#include <QMutexLocker>
#include <QSysInfo>

QString SystemInfoManager::getGuid()
{
    return QString();
}

QString SystemInfoManager::getOsName()
{
    // The servers know "windows" and "mac"; any other system reports no name.
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("mac");
#else
    return QString();
#endif
}

QString SystemInfoManager::getOsVersion()
{
    QMutexLocker lock(&m_mutex);
    if (!m_hasOsVersion) {
        m_osVersion = QSysInfo::kernelVersion();
        int bits = 0;
        if (!m_osVersion.isEmpty() && winhelper::getOsBits(bits))
            m_osVersion += bits == 2 ? QStringLiteral("_x64") : QStringLiteral("_x86");
        m_hasOsVersion = true;
    }
    return m_osVersion;
}

QString SystemInfoManager::getCpuName()
{
    QMutexLocker lock(&m_mutex);
    if (!m_hasCpuName) {
        m_cpuName = winhelper::getCpuName();
        m_hasCpuName = true;
    }
    return m_cpuName;
}

bool SystemInfoManager::getMemoryStatus(int &totalMB, int &availableMB)
{
    int total = 0;
    int available = 0;
    if (winhelper::getPhysicalMemoryMb(total, available)) {
        totalMB = total;
        availableMB = available;
    }
    return true;
}
