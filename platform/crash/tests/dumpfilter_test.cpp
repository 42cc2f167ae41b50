#include "crash/DumpFilter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

TEST(DumpFilter, CrashWritesOneDumpFileAndEndsTheProcess)
{
    QTemporaryDir dir;
    QProcess peer;
    peer.start(QStringLiteral(QOR_TEST_BIN_DIR "/crash_peer"), {dir.path()});
    ASSERT_TRUE(peer.waitForFinished(10000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 128 + SIGSEGV);
    EXPECT_TRUE(peer.readAllStandardError().contains("Create Dump File Success!"));
    const QStringList dumps = QDir(dir.path()).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    EXPECT_TRUE(QRegExp("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_\\d+\\.dmp").exactMatch(dumps.first()));
    QFile f(dir.filePath(dumps.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readLine().startsWith("signal=11"));
}

TEST(DumpFilter, FolderThatDoesNotFitTheBufferIsRefused)
{
    EXPECT_FALSE(crash::installTopLevelDumpFilter(std::string(260, 'a')));
    EXPECT_FALSE(crash::installTopLevelDumpFilter(""));
    char name[32];
    EXPECT_FALSE(crash::formatDumpFileName(name, sizeof name, "/a/rather/long/folder", 2026, 1, 2, 3, 4, 5, 6));
    char fits[64];
    ASSERT_TRUE(crash::formatDumpFileName(fits, sizeof fits, "/d", 2026, 1, 2, 3, 4, 5, 67));
    EXPECT_STREQ(fits, "/d/2026-01-02_03-04-05_67.dmp");
}
