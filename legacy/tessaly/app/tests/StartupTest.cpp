// Start-up: the window of each role and mode, one copy per machine across real processes of the
// program, and the dump a crash leaves.
#include "app/CTessalyApp.h"

#include "common/TextHelpers.h"

#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"
#include "win32/sync/NamedGuard.h"

#include "LoopbackPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The programs of these tests and this process share a runtime folder of their own, so windows
// and the one-copy guard of other tests never meet them.
QTemporaryDir &runtimeDir()
{
    static QTemporaryDir dir;
    return dir;
}
const bool kRuntimeSet = [] {
    QFile::setPermissions(runtimeDir().path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QOR_RUNTIME_DIR", runtimeDir().path().toUtf8());
    return true;
}();

const QString kGuardName = "{42C7C77D-B0B2-4e33-AC09-387C870E6497}";

QString launchArgument(const QString &items)
{
    return "Rodaduri://" + QString::fromStdWString(encodeBase64Utf8(items.toStdWString()));
}

bool waitUntil(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(50);
    return done();
}

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRuntimeSet);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_DATA_HOME", data_.path());
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        // The classic window links at start: a gateway on a closed loopback port fails at once.
        QDir().mkpath(data_.filePath("Mirovan/Tessaly"));
        QFile ini(data_.filePath("Mirovan/Tessaly/Tessaly.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[GateServer]\r\nid=1\r\nip=127.0.0.1\r\nport=%1\r\n").arg(qortest::closedPort()).toLatin1());
    }
    void TearDown() override
    {
        for (QProcess *p : {&first_, &second_, &third_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    void start(QProcess &process, const QString &argument)
    {
        process.setProcessEnvironment(env_);
        process.start(QString(QOR_TEST_BIN_DIR) + "/tessaly", {argument});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    QString log() const
    {
        QFile file(data_.filePath("Mirovan/Tessaly/Log/log.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir data_;
    QProcessEnvironment env_;
    QProcess first_;
    QProcess second_;
    QProcess third_;
};

} // namespace

TEST(MainWindowChoice, RoleAndPublishModeTable)
{
    const struct { bool publish; int role; MainWindowKind kind; } cases[] = {
        {true, 1, MainWindowKind::Student},     {true, 250, MainWindowKind::Student},
        {true, 133, MainWindowKind::Student},   {true, 5, MainWindowKind::Assistant},
        {true, 3, MainWindowKind::Teacher},     {true, 128, MainWindowKind::Teacher},
        {true, 4, MainWindowKind::Classic},     {true, 200, MainWindowKind::Classic},
        {false, 3, MainWindowKind::Classic},    {false, 1, MainWindowKind::Classic},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mainWindowKindFor(c.publish, c.role), c.kind) << c.publish << " " << c.role;
}

TEST_F(StartupTest, ASecondStartRestoresTheFirstCopysWindowAndEnds)
{
    start(first_, launchArgument("roomid=5&roletype=4&username=S"));
    HWND window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = win32::FindWindow("__tqv3MainWnd__", "TessalyV3")) != 0; }));
    // The main window waits hidden behind the login window (the link fails here); minimised, it
    // is neither hidden nor the foreground window.
    ASSERT_TRUE(waitUntil([&] { return log().contains("Infor : CMainWnd::StartClient"); }));
    EXPECT_FALSE(win32::IsWindowVisible(window));
    win32::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(waitUntil([&] { return win32::IsIconic(window); }));
    start(second_, launchArgument("roomid=6&roletype=4&username=S"));
    ASSERT_TRUE(second_.waitForFinished(15000));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return !win32::IsIconic(window); }));
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_EQ(log().count("Infor : CMainWnd::StartClient"), 1);
}

TEST_F(StartupTest, ASecondStartNeverEndsACopyShowingTheTeacherWindow)
{
    start(first_, launchArgument("roomid=5&publishMode=1&roletype=2&username=T"));
    ASSERT_TRUE(waitUntil([&] { return win32::FindWindow("__tqv3TeacherPublicModeMainWnd__", "TessalyV3") != 0; }));
    start(second_, launchArgument("roomid=5&publishMode=1&roletype=4&username=S"));
    ASSERT_TRUE(second_.waitForFinished(15000));
    // Checks absence: an end the second copy gave the first would show by now.
    EXPECT_FALSE(first_.waitForFinished(300));
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_EQ(log().count("StartClient"), 1);
    EXPECT_TRUE(log().contains("Infor : CTeacherPublicModeMainWnd::StartClient"));
}

TEST_F(StartupTest, WhileTheGuardIsHeldWithoutAWindowAnotherCopyIsEndedElseTheStartEnds)
{
    // Held here, the guard stands for a copy that is still starting or hung: it shows no window.
    win32::NamedGuard guard(kGuardName);
    ASSERT_TRUE(guard.create());

    // No other copy runs: there is nothing to end, and the start ends silently.
    start(second_, launchArgument("roomid=5&roletype=4&username=S"));
    ASSERT_TRUE(second_.waitForFinished(15000));
    EXPECT_EQ(second_.exitCode(), 0);
    EXPECT_FALSE(log().contains("StartClient"));

    // A copy under the program's name is ended, and the start goes on.
    QTemporaryDir folder;
    const QString standIn = folder.filePath("tessaly");
    ASSERT_TRUE(QFile::copy(QString(QOR_TEST_BIN_DIR) + "/tovrin_stub", standIn));
    first_.setProcessEnvironment(env_);
    first_.start(standIn, QStringList());
    ASSERT_TRUE(first_.waitForReadyRead(10000));
    start(second_, launchArgument("roomid=6&roletype=4&username=S"));
    ASSERT_TRUE(first_.waitForFinished(15000));
    EXPECT_EQ(first_.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(waitUntil([&] { return log().contains("Infor : CMainWnd::StartClient"); }));
    EXPECT_EQ(second_.state(), QProcess::Running);
}

TEST_F(StartupTest, AStartThatEndsAHungCopyKeepsTheGuardSoALaterStartFindsIt)
{
    // A copy under the program's name that holds the guard and shows no window.
    QTemporaryDir folder;
    const QString standIn = folder.filePath("tessaly");
    ASSERT_TRUE(QFile::copy(QString(QOR_TEST_BIN_DIR) + "/tovrin_stub", standIn));
    QProcessEnvironment hung = env_;
    hung.insert("QOR_TOVRIN_STUB_GUARD", kGuardName);
    first_.setProcessEnvironment(hung);
    first_.start(standIn, QStringList());
    ASSERT_TRUE(first_.waitForReadyRead(10000));
    ASSERT_EQ(first_.readAll().trimmed(), QByteArray("ready"));

    start(second_, launchArgument("roomid=6&roletype=4&username=S"));
    ASSERT_TRUE(first_.waitForFinished(15000));
    ASSERT_TRUE(waitUntil([&] { return log().contains("Infor : CMainWnd::StartClient"); }));
    EXPECT_EQ(win32::NamedGuard::holderProcessId(kGuardName), second_.processId());

    // The next start restores the running copy's window and ends instead of running beside it.
    start(third_, launchArgument("roomid=7&roletype=4&username=S"));
    ASSERT_TRUE(third_.waitForFinished(15000));
    EXPECT_EQ(third_.exitCode(), 0);
    EXPECT_EQ(second_.state(), QProcess::Running);
    EXPECT_EQ(log().count("Infor : CMainWnd::StartClient"), 1);
}

TEST_F(StartupTest, ADumpFolderTooLongForTheCrashHandlerIsLogged)
{
    // The handler keeps the folder in a fixed buffer of 260 bytes.
    const QString data = data_.filePath(QString(240, 'd'));
    QDir().mkpath(data + "/Mirovan/Tessaly");
    QFile::copy(data_.filePath("Mirovan/Tessaly/Tessaly.ini"), data + "/Mirovan/Tessaly/Tessaly.ini");
    env_.insert("XDG_DATA_HOME", data);
    start(first_, launchArgument("roomid=5&roletype=4&username=S"));
    QFile logFile(data + "/Mirovan/Tessaly/Log/log.txt");
    ASSERT_TRUE(waitUntil([&] {
        logFile.close();
        return logFile.open(QIODevice::ReadOnly) && logFile.readAll().contains("Infor : CMainWnd::StartClient");
    }));
    logFile.seek(0);
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll())
                    .contains("Error : the dump writer could not be installed, a crash leaves no dump, path = " + data
                              + "/Mirovan/Tessaly/Dump"));
}

TEST_F(StartupTest, ACrashWritesOneDumpAndItsLogLine)
{
    env_.insert("LD_PRELOAD", QString(QOR_TEST_BIN_DIR) + "/libqor_crash_trigger.so");
    env_.insert("QOR_CRASH_AFTER_MS", "500");
    start(first_, launchArgument("roomid=5&roletype=4&username=S"));
    ASSERT_TRUE(first_.waitForFinished(15000));
    EXPECT_NE(first_.exitCode(), 0);
    const QStringList dumps = QDir(data_.filePath("Mirovan/Tessaly/Dump")).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegExp("\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.dmp").exactMatch(dumps.first())) << dumps.first().toStdString();
    EXPECT_TRUE(log().contains("Infor : 写入dump文件成功"));
}
