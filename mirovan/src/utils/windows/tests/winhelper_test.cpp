#include "TestSupport.h"
#include "tests/ContextFixture.h"
#include "utils/windows/CpuRate.h"
#include "utils/windows/winhelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Some cases need a process of their own: this test program, copied under a name of its own,
// runs one WinHelperChild test, which is skipped unless asked for through this variable.
const char kChildVariable[] = "QOR_WINHELPER_CHILD";

bool isChildRun(const char *testName)
{
    return qgetenv(kChildVariable) == testName;
}

QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs one WinHelperChild test in a copy of this program named `programName`; its exit code.
int runChild(const QString &programName, const char *testName, int timeoutMs = 30000)
{
    QTemporaryDir dir;
    const QString copy = dir.path() + QLatin1Char('/') + programName;
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
        return -1;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(testName));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(copy, {QStringLiteral("--gtest_filter=WinHelperChild.") + QString::fromLatin1(testName)});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return -2;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
}

// The test peer of the Windows layer, copied under a name of its own.
class Peers
{
public:
    explicit Peers(const QString &name)
        : m_program(m_dir.path() + QLatin1Char('/') + name)
    {
        QFile::copy(qortest::binDir() + QStringLiteral("/win32peer"), m_program);
        QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcess *start()
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *p = m_processes.back().get();
        p->start(m_program, {QStringLiteral("sleep")});
        p->waitForStarted(10000);
        qortest::waitUntil([p] { return p->canReadLine() || p->state() != QProcess::Running; }, 10000);
        return p;
    }

private:
    QTemporaryDir m_dir;
    QString m_program;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// A raw SMBIOS buffer (8-byte header and table) from its structures.
QByteArray firmware(const QByteArray &table)
{
    QByteArray raw(8, '\0');
    const quint32 length = quint32(table.size());
    std::memcpy(raw.data() + 4, &length, 4);
    return raw + table;
}

QByteArray systemInfo(quint8 manufacturer, quint8 product, const QByteArray &strings)
{
    QByteArray s("\x01\x1b\x01\x00", 4);
    s.append(char(manufacturer)).append(char(product)).append(QByteArray(21, '\0'));
    return s + strings;
}

const QByteArray kEnd("\x7f\x04\xff\xfe\x00\x00", 6);

} // namespace

TEST(WinHelper, KillProcessEndsOnlyTheFirstOtherProcessOfTheName)
{
    const QString name = uniqueName("stale-copy-");
    Peers peers(name);
    QProcess *a = peers.start();
    QProcess *b = peers.start();
    ASSERT_EQ(a->state(), QProcess::Running);
    ASSERT_EQ(b->state(), QProcess::Running);
    QProcess *first = a->processId() < b->processId() ? a : b;
    QProcess *second = first == a ? b : a;

    EXPECT_EQ(isProcessRunning(name.toUpper() + ".EXE"), int(first->processId()));
    EXPECT_EQ(winhelper::KillProcess(name.toUpper() + ".exe"), 1);
    ASSERT_TRUE(first->waitForFinished(5000));
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(isProcessRunning(name + ".exe"), int(second->processId()));

    EXPECT_EQ(winhelper::KillProcess(name + ".exe"), 1);
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(winhelper::KillProcess(name + ".exe"), 3);
    EXPECT_EQ(isProcessRunning(name + ".exe"), 0);
}

TEST(WinHelper, KillProcessWithoutANameOrMatchHasNothingToDo)
{
    qortest::LogCapture log;
    EXPECT_EQ(winhelper::KillProcess(QString()), 3);
    EXPECT_TRUE(log.contains("kill process strProcName is empty"));
    EXPECT_EQ(winhelper::KillProcess(uniqueName("no-such-program-") + ".exe"), 3);
}

TEST(WinHelper, KillProcessNeverEndsTheCaller)
{
    EXPECT_EQ(runChild(uniqueName("own-name-"), "KillProcessWithItsOwnName"), 0);
}

TEST(WinHelperChild, KillProcessWithItsOwnName)
{
    if (!isChildRun("KillProcessWithItsOwnName"))
        GTEST_SKIP() << "runs as a child of KillProcessNeverEndsTheCaller";
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(isProcessRunning(own + ".exe"), int(QCoreApplication::applicationPid()));
    EXPECT_EQ(winhelper::KillProcess(own + ".exe"), 3);
}

TEST(WinHelper, ScreensOutsideTheListGiveNothing)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    const QRect first = screens.first()->geometry();
    EXPECT_EQ(winhelper::getScreenSize(-1), QSize(0, 0));
    EXPECT_EQ(winhelper::getScreenSize(screens.size()), QSize(0, 0));
    EXPECT_EQ(winhelper::getScreenSize(0), first.size());
    EXPECT_EQ(winhelper::getScreenIndexAt(first.bottomRight()), 0); // last pixel row and column are inside
    EXPECT_EQ(winhelper::getScreenIndexAt(QPoint(-100000, -100000)), 0);
}

TEST(WinHelper, ComputerModelFromTheSystemInformationStructure)
{
    const QByteArray bios("\x00\x18\x00\x00\x01\x02\x00\xf0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                          "\x00\x00\x00"
                          "Vendor BIOS\0v1.0\0\0",
                          24 + 18);
    const struct
    {
        const char *what;
        QByteArray raw;
        const char *model;
    } cases[] = {
        {"after a BIOS structure", firmware(bios + systemInfo(1, 2, QByteArray("LENOVO\0" "20XW\0\0", 13)) + kEnd),
         "LENOVO 20XW"},
        {"no strings named", firmware(systemInfo(0, 0, QByteArray("\0\0", 2)) + kEnd), "Not Specified Not Specified"},
        {"a string beyond the last", firmware(systemInfo(1, 3, QByteArray("Acme\0Box\0\0", 10)) + kEnd),
         "Acme BAD_INDEX"},
        {"control characters", firmware(systemInfo(1, 2, QByteArray("A\tB\x7f\0Pro\x01\0\0", 11)) + kEnd),
         "A.B. Pro."},
        {"no system information", firmware(bios + kEnd), ""},
        {"length not matching", firmware(systemInfo(1, 2, QByteArray("A\0B\0\0", 5))).left(20), ""},
        {"cut inside the strings", firmware(systemInfo(1, 2, QByteArray("Vendor", 6))), "BAD_INDEX BAD_INDEX"},
        {"zero-length structures", firmware(QByteArray(64, '\0')), ""},
        {"no header", QByteArray("\x01\x02", 2), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(winhelper::detail::computerModelFromFirmwareTable(c.raw), QString::fromLatin1(c.model)) << c.what;

    qortest::LogCapture log;
    winhelper::detail::computerModelFromFirmwareTable(firmware(kEnd) + "extra");
    EXPECT_TRUE(log.contains("Smbios length error, length= 6"));
}

TEST(WinHelper, MachineFactsAreThere)
{
    int bits = 0;
    ASSERT_TRUE(winhelper::getOsBits(bits));
#if defined(__x86_64__)
    EXPECT_EQ(bits, 2);
#endif
    int total = 0, available = 0;
    ASSERT_TRUE(winhelper::getPhysicalMemoryMb(total, available));
    EXPECT_GT(total, 0);
    EXPECT_LE(available, total);
    EXPECT_GT(winhelper::getAvailableVirtualMemoryMb(), 0);
    EXPECT_LE(winhelper::getCpuName().size(), 99);
    bool connected = false;
    EXPECT_EQ(winhelper::isConnectedToInternet(connected), 0);
    EXPECT_TRUE(winhelper::enableDebugPrivilege());
}

TEST(WinHelper, VersionsComeFromTheProgramFile)
{
    const QString version = winhelper::getAppFileVersion();
    EXPECT_EQ(version.split('.').size(), 4) << version.toStdString();
    EXPECT_EQ(winhelper::getFileVersion(QCoreApplication::applicationFilePath()), version);
    EXPECT_EQ(winhelper::getFileVersion(qortest::binDir() + "/win32peer"), version);
    QTemporaryDir dir;
    qortest::writeFile(dir.path() + "/plain.txt", "no version here");
    EXPECT_TRUE(winhelper::getFileVersion(dir.path() + "/plain.txt").isEmpty());
}

TEST(WinHelper, TopMostComesAndGoesWithoutMovingTheWindow)
{
    EXPECT_EQ(winhelper::setWindowTopMost(nullptr), 0);
    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    window.show();
    ASSERT_TRUE(qortest::waitUntil([&] { return window.isVisible(); }));
    const QRect before = window.geometry();
    EXPECT_EQ(winhelper::setWindowTopMost(&window), 1);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(winhelper::cancelWindowTopMost(&window), 1);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);
}

TEST(WinHelper, CpuRateMeasuresInFourSecondWindows)
{
    CpuRate *rate = CpuRate::instance();
    EXPECT_EQ(rate->cpuUsage(), 0);
    EXPECT_EQ(winhelper::getProcessMemoryMb(), 0); // starts the loop; nothing measured yet
    EXPECT_EQ(winhelper::getCpuUsage(), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return rate->memoryUsage() > 0; }, 10000));
    EXPECT_GE(rate->cpuUsage(), 0);
    EXPECT_LE(rate->cpuUsage(), 100);
    rate->stop();
    rate->stop();
    EXPECT_TRUE(rate->start()); // does not start a second loop
}

TEST(WinHelper, ProcessEndsWhileCpuRateStillMeasures)
{
    EXPECT_EQ(runChild(uniqueName("cpurate-"), "StartCpuRateAndLeave", 20000), 0);
}

TEST(WinHelperChild, StartCpuRateAndLeave)
{
    if (!isChildRun("StartCpuRateAndLeave"))
        GTEST_SKIP() << "runs as a child of ProcessEndsWhileCpuRateStillMeasures";
    EXPECT_EQ(winhelper::getCpuUsage(), 0); // and never stopped
}

namespace {

class InternetProbes : public contexttest::ContextFixture
{
};

TEST_F(InternetProbes, TheAddressesAreSettingsWithTheWellKnownSitesByDefault)
{
    start();
    EXPECT_EQ(winhelper::internetCheckUrls(), (QStringList{"http://www.baidu.com/", "http://www.qq.com/"}));

    QTcpServer listening, closed;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString up = QStringLiteral("http://127.0.0.1:%1/").arg(listening.serverPort());
    const QString down = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    const struct
    {
        QString first;
        QString second;
        bool reachable;
    } cases[] = {{down, up, true}, {up, down, true}, {down, down, false}};
    for (const auto &c : cases) {
        fresh();
        start(QStringLiteral(R"({"appId":"app1","internetCheckUrl1":"%1","internetCheckUrl2":"%2"})")
                  .arg(c.first, c.second)
                  .toUtf8());
        EXPECT_EQ(winhelper::internetCheckUrls(), (QStringList{c.first, c.second}));
        EXPECT_EQ(winhelper::checkInternetConnection(), c.reachable) << c.first.toStdString() << c.second.toStdString();
    }
}

} // namespace
