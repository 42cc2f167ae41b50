// The real client crashed by the crash trigger, with the real bug reporter beside it: the pair of
// files in the dump folder, the report's call stack and signature, the dump as a debugger reads
// it, and the restart through the error dialog.
#include "tests/StartupFixture.h"

#include "TestSupport.h"
#include "win32/Win32Types.h"
#include "win32/deviceid/CSeqIDGen.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <sys/personality.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

class RealBugReporter : public StartupFixture
{
protected:
    QString tempDir() const { return root.filePath("tmp"); }
    QString dumpDir() const { return tempDir() + "/Qor_dmp"; }

    void SetUp() override
    {
        StartupFixture::SetUp();
        QDir().mkpath(tempDir());
        const QByteArray source = QOR_TEST_BIN_DIR "/QorBugReport";
        const QString target = QDir(appDir()).filePath("QorBugReport");
        if (::link(source.constData(), QFile::encodeName(target).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), target));
        }
        writeDefaultAppIni();
        // The test answers the reporter's dialog through the client's runtime folder.
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    }
    void TearDown() override
    {
        win32::terminateProcessesByName(clientName);
        qunsetenv("QOR_RUNTIME_DIR");
    }

    // Starts the client with the trigger; it crashes soon after its crash guard is in place and
    // the reporter shows its dialog, which gets the command `id`.
    std::unique_ptr<QProcess> crashAndAnswer(int id, bool fixedLayout = false)
    {
        auto client = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        env.insert("TMPDIR", tempDir());
        env.insert("LD_PRELOAD", QOR_TEST_BIN_DIR "/libqor_crash_trigger.so");
        env.insert("QOR_CRASH_AFTER_MS", "200");
        client->setProcessEnvironment(env);
        client->setProcessChannelMode(QProcess::MergedChannels);
        // Without address randomisation two crashes of one kind fault at one address, so their
        // signatures (the low bits of that address) agree; the child inherits the persona.
        const int persona = personality(0xffffffff);
        if (fixedLayout)
            personality(persona | ADDR_NO_RANDOMIZE);
        client->start(clientPath(), QStringList());
        personality(persona);
        EXPECT_TRUE(client->waitForStarted(10000));
        crashedPid = client->processId();
        HWND dialog = 0;
        EXPECT_TRUE(qortest::waitUntil(
            [&] { return (dialog = win32::FindWindow("#32770", QStringLiteral("错误报告"))) != 0; }, 60000))
            << client->readAll().constData();
        EXPECT_EQ(win32::PostMessage(dialog, WM_COMMAND, WPARAM(unsigned(id)), 0), ERROR_SUCCESS);
        EXPECT_TRUE(client->waitForFinished(30000));
        // The reporter ends after the answer: its window goes.
        EXPECT_TRUE(qortest::waitUntil([&] { return !win32::IsWindow(dialog); }, 30000));
        return client;
    }

    QStringList files(const char *pattern) const { return QDir(dumpDir()).entryList({pattern}, QDir::Files, QDir::Name); }

    QString reportOf(const QString &name) const
    {
        return QString::fromUtf8(qortest::readFile(QDir(dumpDir()).filePath(name)).mid(3));
    }

    static QString signatureOf(const QString &report)
    {
        return QRegularExpression("Crash Signature: ([0-9a-f]{32})\r\n").match(report).captured(1);
    }

    qint64 crashedPid = 0;
};

} // namespace

TEST_F(RealBugReporter, TriggeredCrashLeavesASignedReportAndADumpNamingTheFunction)
{
    auto first = crashAndAnswer(1002, true);
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return files("*.txt").size() == 1 && files("*.dmp").size() == 1; }, 30000));
    const QString txt = files("*.txt").first();
    EXPECT_TRUE(QRegularExpression("^" + clientName + "[0-9a-f]+\\.txt$").match(txt).hasMatch()) << txt.toStdString();
    EXPECT_EQ(files("*.dmp").first().chopped(4), txt.chopped(4));
    const QByteArray bytes = qortest::readFile(QDir(dumpDir()).filePath(txt));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\0'));

    const QString report = reportOf(txt);
    EXPECT_TRUE(report.contains("\r\nType: EXCEPTION_ACCESS_VIOLATION\r\n"));
    EXPECT_TRUE(report.contains("\r\nError: Write address 0x00000000\r\n"));
    EXPECT_TRUE(QRegularExpression("\r\n0x[0-9A-F]+\\[[0-9A-F]+\\] libqor_crash_trigger\\.so: qorCrashTriggerFire\\[\\+[0-9A-F]+\\]"
                                   "\\([^)]*\\) : .*CrashTrigger\\.cpp\\(\\d+\\)\r\n")
                    .match(report)
                    .hasMatch())
        << report.toStdString();
    EXPECT_TRUE(report.contains("Lumivo "));
    // The client's module line carries its version and the file's time.
    EXPECT_TRUE(report.contains("] " + clientPath() + " [2.3.0.0,")) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nProcess Info:  pid=%1   type=0\r\n").arg(crashedPid)));
    char guid[33] = {};
    ASSERT_EQ(getDeviceGuid(guid, sizeof guid), 1);
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nguid:  %1\r\n").arg(QLatin1String(guid))));

    QProcess lldb;
    lldb.setProcessChannelMode(QProcess::MergedChannels);
    lldb.start("lldb-14", {"--batch", "--no-lldbinit", "-o",
                           "target create --core " + QDir(dumpDir()).filePath(files("*.dmp").first()), "-o", "bt"});
    ASSERT_TRUE(lldb.waitForFinished(60000));
    const QString backtrace = QString::fromUtf8(lldb.readAll());
    EXPECT_TRUE(backtrace.contains(QRegularExpression("frame #0: 0x[0-9a-f]+ libqor_crash_trigger\\.so`(::)?qorCrashTriggerFire"))) << backtrace.toStdString();

    // A second crash of the same kind: a report of its own with the same signature.
    auto second = crashAndAnswer(1002, true);
    ASSERT_TRUE(qortest::waitUntil([&] { return files("*.txt").size() == 2; }, 30000));
    const QStringList reports = files("*.txt");
    EXPECT_EQ(signatureOf(reportOf(reports.at(0))), signatureOf(reportOf(reports.at(1))));
    EXPECT_FALSE(signatureOf(reportOf(reports.at(0))).isEmpty());
}

TEST_F(RealBugReporter, RestartStartsANewClientOnceTheCrashedOneEnded)
{
    auto crashed = crashAndAnswer(1001);
    const qint64 old = crashedPid;
    qint64 restarted = 0;
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            for (qint64 pid : win32::findProcessesByName(clientName))
                if (pid != old)
                    restarted = pid;
            return restarted != 0;
        },
        30000));
    EXPECT_EQ(crashed->state(), QProcess::NotRunning);
    // The new client runs without the trigger and without arguments.
    const QByteArray cmdline = qortest::readFile(QStringLiteral("/proc/%1/cmdline").arg(restarted));
    EXPECT_EQ(cmdline, QFile::encodeName(clientPath()) + '\0');
    EXPECT_FALSE(qortest::readFile(QStringLiteral("/proc/%1/environ").arg(restarted)).contains("LD_PRELOAD="));
    // The output the crashed client had went to this test, which closed its end when that client
    // ended: the new one, whose first critical line goes to its output as well, is not ended by
    // it but gets past its start (its first page) and runs on.
    const QString started = QStringLiteral("[%1]SchedulePage:init:start by click").arg(restarted);
    EXPECT_TRUE(qortest::waitUntil([&] { return logText().contains(started); }, 30000));
    EXPECT_TRUE(win32::findProcessesByName(clientName).contains(restarted));
}
