// The cached machine facts.
#include "utils/sysinfo/SystemInfoManager.h"

#include "utils/sysinfo/CBusinessDataHelper.h"
#include "utils/utility/Utility.h"
#include "utils/windows/winhelper.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

SystemInfoManager *info()
{
    return SystemInfoManager::instance();
}

TEST(SystemInfoManager, GuidIsTheDeviceIdAndStaysCached)
{
    const QString guid = info()->getGuid();
    EXPECT_EQ(guid.size(), 32);
    EXPECT_EQ(guid, CBusinessDataHelper::guid());
    EXPECT_EQ(info()->getGuid(), guid);
}

TEST(SystemInfoManager, OsVersionCarriesTheBitness)
{
    int bits = 0;
    ASSERT_TRUE(winhelper::getOsBits(bits));
    const QString version = info()->getOsVersion();
    EXPECT_TRUE(version.startsWith(QSysInfo::kernelVersion()));
    EXPECT_TRUE(version.endsWith(bits == 2 ? QStringLiteral("_x64") : QStringLiteral("_x86"))) << version.toStdString();
    EXPECT_EQ(info()->getOsName(), QString());  // neither Windows nor macOS
}

TEST(SystemInfoManager, ResolutionIsWidthCommaHeightOfThePrimaryScreen)
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(info()->getResolutionRatio(), QStringLiteral("%1,%2").arg(size.width()).arg(size.height()));
}

TEST(SystemInfoManager, MemoryStatusUpdatesTheStoredTotal)
{
    const int size = info()->getMemorySize();
    EXPECT_GT(size, 0);
    int total = -1;
    int available = -1;
    EXPECT_TRUE(info()->getMemoryStatus(total, available));
    EXPECT_GT(total, 0);
    EXPECT_GE(available, 0);
    EXPECT_LE(available, total);
    EXPECT_EQ(info()->getMemorySize(), total);
}

TEST(SystemInfoManager, VersionCpuAndNetworkFollowTheirSources)
{
    EXPECT_EQ(info()->getClientVersion(), getClientVersion());
    EXPECT_EQ(info()->getCpuName(), winhelper::getCpuName());
    EXPECT_EQ(info()->getNetworkType(), CBusinessDataHelper::netType() == 2 ? 1 : 2);
    info()->setCameraName(QStringLiteral("cam"));
    info()->setMicrophoneName(QStringLiteral("mic"));
    info()->setSpeakerName(QStringLiteral("spk"));
    EXPECT_EQ(info()->getCameraName(), "cam");
    EXPECT_EQ(info()->getMicrophoneName(), "mic");
    EXPECT_EQ(info()->getSpeakerName(), "spk");
}

TEST(SystemInfoManager, ConcurrentFirstRequestsAgree)
{
    QStringList guids;
    QMutex lock;
    QList<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        threads.append(QThread::create([&] {
            const QString guid = info()->getGuid() + info()->getCpuName();
            QMutexLocker locker(&lock);
            guids.append(guid);
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    ASSERT_EQ(guids.size(), 4);
    EXPECT_EQ(guids.count(guids.first()), 4);
}

} // namespace
