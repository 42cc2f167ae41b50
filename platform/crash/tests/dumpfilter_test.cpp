/*
 * Crashes crash_peer with a dump filter set on a temporary folder, then checks the dump's name and
 * text, the message on the error output and the exit code. The file name formatters and the
 * refusals of the install functions are tested by direct calls in the test process itself. No
 * reporter takes part, so the companion record of the result is not looked at.
 */
#include "CrashPeerRun.h"
#include "crash/DumpFilter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegExp>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

TEST(DumpFilter, EachFatalSignalWritesOneDumpFileAndEndsTheProcess)
{
    struct Case {
        const char *kind;
        int signal;
    };
    // An exception nobody catches ends in std::terminate, which aborts, so "throw" is expected as
    // SIGABRT.
    const Case cases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}, {"fpe", SIGFPE}, {"ill", SIGILL}, {"throw", SIGABRT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir dir;
        const QString dumps = dir.filePath("dump");
        ASSERT_TRUE(QDir().mkpath(dumps));
        const PeerResult run = runCrashPeer(dir, {"dump", dumps, c.kind});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, QProcess::NormalExit);
        // The process exits by itself instead of dying from the signal, with the code a shell
        // would show: SIGSEGV (11) gives 139.
        EXPECT_EQ(run.exitCode, 128 + c.signal);
        EXPECT_TRUE(run.err.contains("Create Dump File Success!")) << run.err.constData();

        const QStringList files = QDir(dumps).entryList({"*.dmp"}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegExp("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_\\d+\\.dmp").exactMatch(files.first()));
        QFile f(QDir(dumps).filePath(files.first()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray dump = f.readAll();
        // The space closes the number, so that "signal=1" could not pass for "signal=11".
        EXPECT_TRUE(dump.startsWith("signal=" + QByteArray::number(c.signal) + " ")) << dump.left(200).constData();
        EXPECT_TRUE(dump.contains("\nregisters:\n"));
#if defined(__x86_64__)
        EXPECT_TRUE(QRegExp("\nrip=0x[0-9A-F]{16}\n").indexIn(QString::fromLatin1(dump)) >= 0);
#endif
        EXPECT_TRUE(dump.contains("\nbacktrace:\n"));
        // The memory map names the program's own file.
        const int maps = dump.indexOf("\nmaps:\n");
        // The search for the program starts at the map section, so a mention in the backtrace
        // above does not count.
        ASSERT_GE(maps, 0);
        EXPECT_TRUE(dump.indexOf("/crash_peer\n", maps) > maps);
    }
}

TEST(DumpFilter, FolderThatDoesNotFitTheBufferIsRefused)
{
    EXPECT_FALSE(crash::installTopLevelDumpFilter(std::string(260, 'a')));
    EXPECT_FALSE(crash::installTopLevelDumpFilter(""));
    char name[32];
    // The folder's 21 characters, 26 for the slash and file name, and the terminator need 48
    // bytes; the buffer has 32.
    EXPECT_FALSE(crash::formatDumpFileName(name, sizeof name, "/a/rather/long/folder", 2026, 1, 2, 3, 4, 5, 6));
    char fits[64];
    ASSERT_TRUE(crash::formatDumpFileName(fits, sizeof fits, "/d", 2026, 1, 2, 3, 4, 5, 67));
    EXPECT_STREQ(fits, "/d/2026-01-02_03-04-05_67.dmp");
}

// The folder "missing" is never created, so the dump cannot be opened, yet the exit code must
// still be the signal's.
TEST(DumpFilter, UnwritableFolderIsReportedAndTheProcessStillEnds)
{
    QTemporaryDir dir;
    const PeerResult run = runCrashPeer(dir, {"dump", dir.filePath("missing"), "segv"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    EXPECT_TRUE(run.err.contains("Create File ")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(" Failed "));
}

TEST(DumpFilter, AProgramsDumpsCarryItsNameAndTheTime)
{
    QTemporaryDir dir;
    const QString dumps = dir.filePath("dump");
    ASSERT_TRUE(QDir().mkpath(dumps));
    // Taken before the run and compared again after it, both ends included, since the name holds
    // whole seconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const PeerResult run = runCrashPeer(dir, {"programdump", dumps, "zegowriter", "segv"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV);
    const QStringList files = QDir(dumps).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QRegExp name("Nimbara_zegowriter_(\\d+)\\.dmp");
    ASSERT_TRUE(name.exactMatch(files.first())) << files.first().toStdString();
    const qint64 seconds = name.cap(1).toLongLong();
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, QDateTime::currentSecsSinceEpoch());

    // An empty program name, one with a slash and a folder of 260 characters are each refused.
    EXPECT_FALSE(crash::installProgramDumpFilter(dumps.toStdString(), ""));
    EXPECT_FALSE(crash::installProgramDumpFilter(dumps.toStdString(), "a/b"));
    EXPECT_FALSE(crash::installProgramDumpFilter(std::string(260, 'a'), "zegowriter"));
}

TEST(DumpFilter, TimeNamedDumpsCarryMonthDayAndTimeOnly)
{
    char name[64];
    ASSERT_TRUE(crash::formatTimeDumpFileName(name, sizeof name, "/d/Dump", 7, 12, 9, 5, 3));
    EXPECT_STREQ(name, "/d/Dump/07-12 09-05-03.dmp");
    char small[16];
    // The name takes 26 characters and a terminator, 27 bytes, so 16 are too few.
    EXPECT_FALSE(crash::formatTimeDumpFileName(small, sizeof small, "/d/Dump", 7, 12, 9, 5, 3));
}
