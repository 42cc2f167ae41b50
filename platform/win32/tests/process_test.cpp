#include "Win32TestSupport.h"

#include "TestSupport.h"
#include "win32/LastError.h"
#include "win32/process/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

TEST(ProcessNames, CompanionProgramsLiveBesideTheExecutable)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const struct
    {
        const char *windowsName;
        QString path;
    } cases[] = {
        {"kestrun.exe", dir + "/kestrun"},
        {"QorBugReport.EXE", dir + "/QorBugReport"},
        {"tovrin", dir + "/tovrin"},
        {"libX.dll", QString()},
        {"../bin/kestrun.exe", QString()},
        {"C:\\x\\kestrun.exe", QString()},
        {"/usr/bin/kestrun", QString()},
        {".exe", QString()},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(win32::companionProgramPath(QString::fromLatin1(c.windowsName)), c.path) << c.windowsName;
}

TEST(ProcessNames, MatchWithoutCaseAndWithoutExe)
{
    EXPECT_TRUE(win32::processNameMatches("Fiddler", "Fiddler.exe"));
    EXPECT_TRUE(win32::processNameMatches("fiddler", "FIDDLER.EXE"));
    EXPECT_TRUE(win32::processNameMatches("kestrun", "kestrun"));
    EXPECT_TRUE(win32::processNameMatches("tool.exe", "TOOL"));
    EXPECT_FALSE(win32::processNameMatches("kestrun2", "kestrun.exe"));
    EXPECT_FALSE(win32::processNameMatches("kestrun", ""));
    EXPECT_FALSE(win32::processNameMatches("kestrun", ".exe"));
}

TEST(Processes, FoundByExecutableNameInPidOrderAndEndedOneByOne)
{
    // Longer than the 15 characters a process's comm keeps.
    const QString name = win32test::uniqueName("peer-long-name-");
    const QString program = win32test::peerCopy(name);
    QByteArray ready;
    auto a = win32test::startPeer(program, {"sleep"}, &ready);
    ASSERT_EQ(ready, "ready");
    auto b = win32test::startPeer(program, {"sleep"}, &ready);
    ASSERT_EQ(ready, "ready");
    const qint64 first = qMin(a->processId(), b->processId());
    const qint64 second = qMax(a->processId(), b->processId());

    EXPECT_EQ(win32::findProcessesByName(name.toUpper() + ".exe"), (QList<qint64>{first, second}));
    EXPECT_EQ(win32::isProcessRunning(name + ".EXE"), first);

    // The pid must still carry the name it was found by.
    EXPECT_EQ(win32::terminateProcess(first, "someone-else.exe"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(win32::terminateProcess(first, name + ".exe"), ERROR_SUCCESS);
    QProcess *ended = a->processId() == first ? a.get() : b.get();
    ASSERT_TRUE(ended->waitForFinished(5000));
    EXPECT_EQ(win32::findProcessesByName(name), QList<qint64>{second});

    EXPECT_EQ(win32::terminateProcessesByName(name + ".exe"), 1);
    QProcess *other = ended == a.get() ? b.get() : a.get();
    ASSERT_TRUE(other->waitForFinished(5000));
    EXPECT_EQ(win32::isProcessRunning(name), 0);
    EXPECT_EQ(win32::terminateProcessesByName(name), 0);
}

// A program of another runtime folder is another session's: it is neither found nor ended by
// name, while the same folder spelled otherwise is this one.
TEST(Processes, OnlyThoseOfThisRuntimeFolderAreFoundAndEndedByName)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString own = win32test::useTestRuntimeDir();
    const QString name = win32test::uniqueName("peer-session-");
    const QString program = win32test::peerCopy(name);
    std::unique_ptr<QProcess> peers[3];
    const QString folders[3] = {own, own + "/./", other.path()};
    for (int i = 0; i < 3; ++i) {
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(folders[i]));
        QByteArray ready;
        peers[i] = win32test::startPeer(program, {"sleep"}, &ready);
        ASSERT_EQ(ready, "ready");
    }
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(own));

    const qint64 mine = peers[0]->processId();
    const qint64 respelled = peers[1]->processId();
    const qint64 foreign = peers[2]->processId();
    EXPECT_TRUE(win32::sharesRuntimeDir(mine));
    EXPECT_TRUE(win32::sharesRuntimeDir(respelled));
    EXPECT_FALSE(win32::sharesRuntimeDir(foreign));
    EXPECT_EQ(win32::findProcessesByName(name), (QList<qint64>{qMin(mine, respelled), qMax(mine, respelled)}));
    EXPECT_EQ(win32::terminateProcessesByName(name), 2);
    EXPECT_TRUE(peers[0]->waitForFinished(5000));
    EXPECT_TRUE(peers[1]->waitForFinished(5000));
    EXPECT_EQ(peers[2]->state(), QProcess::Running);
    EXPECT_EQ(win32::isProcessRunning(name), 0);
    // Its own session still finds it.
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(other.path()));
    EXPECT_EQ(win32::isProcessRunning(name), foreign);
    peers[2]->kill();
    peers[2]->waitForFinished(5000);
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(own));
}

TEST(Processes, NeverEndsTheCallingProcess)
{
    QByteArray line;
    win32test::startPeer(win32test::peerCopy(win32test::uniqueName("selfkill-")), {"selfkill"}, &line);
    EXPECT_EQ(line, QByteArray("ended 0 self-error ") + QByteArray::number(ERROR_ACCESS_DENIED) + " found-self yes");
    EXPECT_EQ(win32::terminateProcess(win32::currentProcessId()), ERROR_ACCESS_DENIED);
}

TEST(Processes, TerminatingAnEndedProcessFails)
{
    QProcess done;
    done.start(win32test::peerCopy("unknownmode"), {"none"});
    ASSERT_TRUE(done.waitForFinished(5000));
    // The name guards against the pid having been reused meanwhile.
    EXPECT_NE(win32::terminateProcess(done.processId(), "unknownmode"), ERROR_SUCCESS);
    EXPECT_EQ(win32::terminateProcess(0), ERROR_INVALID_PARAMETER);
}

TEST(Processes, StartDetachedOnlyByAbsolutePath)
{
    EXPECT_FALSE(win32::startDetached("win32peer", {"selfkill"}));
    EXPECT_FALSE(win32::startDetached("./win32peer", {"selfkill"}));
    qint64 pid = 0;
    const QString program = win32test::peerCopy(win32test::uniqueName("detached-"));
    ASSERT_TRUE(win32::startDetached(program, {"sleep"}, QString(), &pid));
    EXPECT_TRUE(qortest::waitUntil([&] { return win32::isProcessRunning(QFileInfo(program).fileName()) == pid; }));
    EXPECT_EQ(win32::terminateProcess(pid), ERROR_SUCCESS);
    EXPECT_TRUE(qortest::waitUntil([&] { return win32::isProcessRunning(QFileInfo(program).fileName()) == 0; }));
}

TEST(Processes, StartProcessSplitsTheCommandLineAndIsWaitedForWithItsExitCode)
{
    QTemporaryDir dir;
    const QString program = win32test::peerCopy(win32test::uniqueName("started-"));
    const QString record = dir.filePath("args");
    const QStringList args = {"two words", "say \"hi\"", "C:\\dir\\", "a;b"};
    const QString commandLine = " " + win32::joinCommandLine(QStringList{"record", record, "3"} + args);
    qint64 pid = 0;
    ASSERT_TRUE(win32::startProcess(program, commandLine, &pid));
    DWORD code = 0;
    ASSERT_EQ(win32::waitForProcess(pid, 10000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 3u);
    QFile out(record);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).split('\n'), args);
    // Reaped: it is gone, and waiting again still reports an ended process.
    EXPECT_EQ(win32::waitForProcess(pid, 0), WAIT_OBJECT_0);

    // A command line that names the program first, as a launcher writes it: the name is not an
    // argument.
    ASSERT_TRUE(win32::startProcess(program, "\"" + program + "\" " + win32::joinCommandLine(QStringList{"record", record, "4"} + args), &pid));
    ASSERT_EQ(win32::waitForProcess(pid, 10000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 4u);
    QFile again(record);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(again.readAll()).split('\n'), args);

    // A failed start says why, as CreateProcessW's last error does.
    win32::SetLastError(0);
    EXPECT_FALSE(win32::startProcess(dir.filePath("missing"), " x"));
    EXPECT_EQ(win32::GetLastError(), 2u); // ERROR_FILE_NOT_FOUND
    win32::SetLastError(0);
    EXPECT_FALSE(win32::startProcess("win32peer", " sleep"));
    EXPECT_EQ(win32::GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Processes, WaitTimesOutOnARunningProcessAndSeesItsEnd)
{
    const QString program = win32test::peerCopy(win32test::uniqueName("waited-"));
    qint64 pid = 0;
    ASSERT_TRUE(win32::startProcess(program, " sleep", &pid));
    EXPECT_TRUE(qortest::waitUntil([&] {
        for (const win32::ProcessEntry &e : win32::processSnapshot())
            if (e.pid == pid)
                return e.exePath == program;
        return false;
    }));
    EXPECT_EQ(win32::waitForProcess(pid, 200), WAIT_TIMEOUT);
    ASSERT_EQ(win32::terminateProcess(pid), ERROR_SUCCESS);
    DWORD code = 0;
    EXPECT_EQ(win32::waitForProcess(pid, 5000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, DWORD(128 + SIGKILL));

    // Not a child (started detached): its end is seen, its exit code is not ours to read.
    qint64 other = 0;
    ASSERT_TRUE(win32::startDetached(program, {"sleep"}, QString(), &other));
    EXPECT_EQ(win32::waitForProcess(other, 100), WAIT_TIMEOUT);
    ASSERT_EQ(win32::terminateProcess(other), ERROR_SUCCESS);
    code = 7;
    EXPECT_EQ(win32::waitForProcess(other, 5000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(win32::waitForProcess(0, 0), WAIT_FAILED);
}

namespace {

TEST(CommandLine, JoinAndSplitFollowTheWindowsQuotingRules)
{
    struct Case
    {
        QStringList args;
        QString line;
    };
    const QList<Case> cases = {
        {{"a", "b"}, "a b"},
        {{"with space", ""}, "\"with space\" \"\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir\\", "x y\\"}, "C:\\dir\\ \"x y\\\\\""},
        {{"Rodaduri://a?b=1&c=2"}, "Rodaduri://a?b=1&c=2"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(win32::joinCommandLine(c.args), c.line);
        EXPECT_EQ(win32::splitCommandLine(c.line), c.args) << qPrintable(c.line);
    }
    EXPECT_EQ(win32::splitCommandLine("  a\t\"b c\"d  \"\"\"x\" "), (QStringList{"a", "b cd", "\"x"}));
    EXPECT_EQ(win32::splitCommandLine("\"unterminated arg"), QStringList{"unterminated arg"});
    EXPECT_TRUE(win32::splitCommandLine("   ").isEmpty());

    // The program name at the head: quoted up to the next quote whatever it holds, else up to a blank.
    const struct { const char *line; const char *rest; } heads[] = {
        {"\"C:\\Program Files\\x.exe\" a b", " a b"}, {"x.exe\ta", "\ta"},      {" /verysilent", " /verysilent"},
        {"\"C:\\dir\\\"x\" y", "x\" y"},                 {"\"unterminated", ""}, {"", ""},
    };
    for (const auto &h : heads) {
        const QString line = QString::fromUtf8(h.line);
        EXPECT_EQ(line.mid(win32::programNameLength(line)), QString::fromUtf8(h.rest)) << h.line;
    }
}

} // namespace
