#include "utils/sysinfo/SystemInfoManager.h"

#include "utils/sysinfo/CBusinessDataHelper.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QSysInfo>

template <typename T, typename Fetch>
T SystemInfoManager::cached(std::atomic<bool> &flag, T &value, Fetch fetch)
{
    if (!flag.load(std::memory_order_acquire)) {
        QMutexLocker lock(&m_mutex);
        if (!flag.load(std::memory_order_relaxed)) {
            value = fetch();
            flag.store(true, std::memory_order_release);
        }
    }
    return value;
}

QString SystemInfoManager::getGuid()
{
    return cached(m_hasGuid, m_guid, [] {
        const QString guid = CBusinessDataHelper::guid();
        qDebug() << "SystemInfoManager::guid:" << guid;
        return guid;
    });
}

QString SystemInfoManager::getOsName()
{
    return cached(m_hasOsName, m_osName, [] {
        // The servers know "windows" and "mac"; any other system reports no name.
#if defined(Q_OS_WIN)
        return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
        return QStringLiteral("mac");
#else
        return QString();
#endif
    });
}

QString SystemInfoManager::getOsVersion()
{
    return cached(m_hasOsVersion, m_osVersion, [] {
        QString version = QSysInfo::kernelVersion();
        int bits = 0;
        if (!version.isEmpty() && winhelper::getOsBits(bits))
            version += bits == 2 ? QStringLiteral("_x64") : QStringLiteral("_x86");
        return version;
    });
}

QString SystemInfoManager::getArchitecture()
{
    int bits = 0;
    return winhelper::getOsBits(bits) && bits == 2 ? QStringLiteral("_x64") : QStringLiteral("_x86");
}

QString SystemInfoManager::getCpuName()
{
    return cached(m_hasCpuName, m_cpuName, [] { return winhelper::getCpuName(); });
}

bool SystemInfoManager::getMemoryStatus(int &totalMB, int &availableMB)
{
    int total = 0;
    int available = 0;
    if (winhelper::getPhysicalMemoryMb(total, available)) {
        QMutexLocker lock(&m_mutex);
        m_memoryTotalMB = total;
        m_memoryAvailableMB = available;
        totalMB = total;
        availableMB = available;
    }
    return true;
}

int SystemInfoManager::getMemorySize()
{
    // Read under the mutex: a later getMemoryStatus updates the store from any thread.
    QMutexLocker lock(&m_mutex);
    if (!m_hasMemorySize.load(std::memory_order_relaxed)) {
        int total = 0;
        int available = 0;
        getMemoryStatus(total, available);
        m_hasMemorySize.store(true, std::memory_order_release);
    }
    return m_memoryTotalMB;
}

QString SystemInfoManager::getResolutionRatio()
{
    return cached(m_hasResolution, m_resolution, [] {
        const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                    ? QGuiApplication::primaryScreen()
                                    : nullptr;
        const QSize size = screen ? screen->size() : QSize(0, 0);
        const QString resolution = QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
        qDebug() << "SystemInfoManager::getResolutionRatio:" << resolution;
        return resolution;
    });
}

QString SystemInfoManager::getClientVersion()
{
    return cached(m_hasClientVersion, m_clientVersion, [] { return CBusinessDataHelper::clientVersion(); });
}

int SystemInfoManager::getNetworkType()
{
    // netType is the name the reporting side gives the helper's wireless check.
    return CBusinessDataHelper::netType() == 2 ? 1 : 2;
}
