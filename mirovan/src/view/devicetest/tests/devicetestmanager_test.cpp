// When the device test is due, the first-show flag, the test address and the test limits, read
// from "devicedheck.ini" and "devicedheck.json" in private folders.
#include "view/devicetest/DeviceTestManager.h"

#include "TestSupport.h"

#include <QDate>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The manager is one shared instance that outlives each test, so a test sets its starting state by
// calling install, which points the environment at new folders and has the manager read again.
class DeviceTestManagerTest : public ::testing::Test
{
protected:
    std::unique_ptr<QTemporaryDir> temp;

    // New application and configuration folders with the installed files given.
    void install(const QByteArray &ini, const QByteArray &limits = QByteArray())
    {
        // The new folder is made before the old one is deleted with everything in it, so a
        // settings file written for an earlier case can't reach the next.
        temp = std::make_unique<QTemporaryDir>();
        QDir().mkpath(temp->filePath("app"));
        qputenv("QOR_APP_DIR", temp->filePath("app").toUtf8());
        qputenv("XDG_CONFIG_HOME", temp->filePath("config").toUtf8());
        // Empty content means the file is not created at all, which is how the "no file" case is
        // made.
        if (!ini.isEmpty())
            ASSERT_TRUE(qortest::writeFile(temp->filePath("app/devicedheck.ini"), ini));
        if (!limits.isEmpty())
            ASSERT_TRUE(qortest::writeFile(temp->filePath("app/devicedheck.json"), limits));
        // Has to come after the variables and files are in place, since this is the read that
        // picks them up.
        manager()->initData();
    }

    static DeviceTestManager *manager() { return DeviceTestManager::instance(); }

    static QByteArray day(int offset)
    {
        return "[config]\nstartTime=" + QDate::currentDate().addDays(offset).toString("yyyy-MM-dd").toUtf8() + "\n";
    }
};

} // namespace

TEST_F(DeviceTestManagerTest, TheTestIsDueOncePerDay)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        bool due;
    };
    // Only a readable date of today or later holds the test back; a missing or unreadable one,
    // such as -1, counts as due.
    const QList<Case> cases = {{"today", day(0), false},
                               {"yesterday", day(-1), true},
                               {"tomorrow", day(1), false},
                               {"absent", "[config]\nfirstshow=false\n", true},
                               {"unreadable", "[config]\nstartTime=-1\n", true},
                               {"no file", QByteArray(), true}};
    for (const Case &c : cases) {
        install(c.ini);
        EXPECT_EQ(manager()->isNeedShow(), c.due) << c.name;
    }
    // The last case left no installed file and a test that is due, so the change to not due comes
    // from this call alone.
    manager()->markShown();
    EXPECT_FALSE(manager()->isNeedShow());
    // Written to the program's own copy, not to the installed file.
    QSettings written(DeviceTestManager::settingsPath(), QSettings::IniFormat);
    EXPECT_EQ(written.value("config/startTime").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_FALSE(QFile::exists(temp->filePath("app/devicedheck.ini")));
}

TEST_F(DeviceTestManagerTest, FirstShowIsClearedInTheFileAndFollowsAtTheNextRead)
{
    install(day(-1));
    EXPECT_TRUE(manager()->isFirstShow());
    manager()->clearFirstShow();
    // Still true because the manager answers from what it last read; the cleared flag shows after
    // initData.
    EXPECT_TRUE(manager()->isFirstShow());
    manager()->initData();
    EXPECT_FALSE(manager()->isFirstShow());
    EXPECT_EQ(manager()->getTestUrl(), "-1");
    install("[config]\nTestUrl=http://127.0.0.1:9/device.html\n");
    EXPECT_EQ(manager()->getTestUrl(), "http://127.0.0.1:9/device.html");
}

TEST_F(DeviceTestManagerTest, LimitsRejectListedProcessorsAndTooLittleMemory)
{
    install(day(0), R"({"minMemory":4,"unSupportCPU":["Atom","Celeron N"]})");
    // An entry matches as a case-sensitive part of the name: "Atom" is found here but not in
    // "intel atom".
    EXPECT_FALSE(manager()->isCpuSupported("Intel(R) Atom CPU Z3735F"));
    EXPECT_TRUE(manager()->isCpuSupported("intel atom"));
    EXPECT_FALSE(manager()->isCpuSupported(""));
    EXPECT_TRUE(manager()->isMemoryEnough(4.3));
    // The size is not rounded up: 3.7 stays below the limit of 4.
    EXPECT_FALSE(manager()->isMemoryEnough(3.7));
    // A limit with a fraction counts in whole GB, not as no limit.
    install(day(0), R"({"minMemory":3.5})");
    EXPECT_TRUE(manager()->isMemoryEnough(3.2));
    EXPECT_FALSE(manager()->isMemoryEnough(2.9));
    // A huge limit is capped at 1048576 GB, so 1048575 falls short and 1048576 is enough.
    install(day(0), R"({"minMemory":1e300})");
    EXPECT_FALSE(manager()->isMemoryEnough(1048575.0));
    EXPECT_TRUE(manager()->isMemoryEnough(1048576.0));
    install(day(0), R"({"unSupportCPU":[""]})");
    EXPECT_FALSE(manager()->isCpuSupported("AMD Ryzen 5"));
    install(day(0), "not json");
    EXPECT_TRUE(manager()->isCpuSupported(""));
}

TEST_F(DeviceTestManagerTest, ACompletedTestIsNotDueAgainTheSameDayWhateverTheFileSays)
{
    install(QByteArray());
    manager()->markShown();
    {
        // The inner block destroys the settings object, which writes the value to disk before the
        // check below.
        QSettings stale(DeviceTestManager::settingsPath(), QSettings::IniFormat);
        stale.setValue("config/startTime", "-1");
    }
    EXPECT_FALSE(manager()->isNeedShow());
}

TEST_F(DeviceTestManagerTest, AnUnsupportedProcessorEntryThatIsNoTextRejectsNothing)
{
    // The number, null and object must be skipped, not read as empty text, which would match every
    // processor; "Atom" after them still counts.
    install(day(0), R"({"unSupportCPU":[3735,null,{"name":"x"},"Atom"]})");
    EXPECT_TRUE(manager()->isCpuSupported("AMD Ryzen 5"));
    EXPECT_FALSE(manager()->isCpuSupported("Intel(R) Atom CPU Z3735F"));
}
