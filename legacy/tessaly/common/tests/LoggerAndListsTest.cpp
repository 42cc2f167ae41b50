// The log file's rotation and line form, the result files, the timed id list and the thread base.
#include "common/CLogger.h"
#include "common/CThread.h"
#include "common/TimedIdList.h"
#include "common/Utilities.h"

#include "win32/msg/Timers.h"

#include "ChildTestRun.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <atomic>

using namespace tessaly;

namespace {

// A file that can't be opened reads as empty bytes, the same as an empty file, so a test that must
// tell the two apart asks QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this helper when the open fails; the calling test runs on and fails at
// its own checks.
void writeSize(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(int(size), 'x'));
}

} // namespace

TEST(CLogger, ALogOfThreeMebibytesMovesToTheBackupOneByteLessIsAppendedTo)
{
    // 0x300000 is 3 * 1024 * 1024 = 3145728 bytes, so the two sizes lie on either side of the
    // limit: the first must rotate, the second must not.
    for (const qint64 size : {qint64(0x300000), qint64(0x300000 - 1)}) {
        QTemporaryDir dir;
        const QString log = dir.filePath("Log/log.txt");
        QDir().mkpath(dir.filePath("Log"));
        writeSize(log, size);
        {
            // The inner scope destroys the logger before the files are read, so the checks see
            // what it leaves behind.
            CLogger logger(log.toStdWString());
            logger.write(L"Infor : started");
        }
        const bool rotated = size >= 0x300000;
        EXPECT_EQ(QFile::exists(dir.filePath("Log/log_bak.txt")), rotated);
        const QByteArray text = readAll(log);
        if (rotated) {
            EXPECT_EQ(readAll(dir.filePath("Log/log_bak.txt")).size(), size);
            EXPECT_TRUE(text.endsWith("| Infor : started\n")) << text.toStdString();
            // A fresh log holds just the new line; under 100 bytes means none of the old filler
            // was carried over.
            EXPECT_LT(text.size(), 100);
        } else {
            EXPECT_TRUE(text.startsWith(QByteArray(int(size), 'x')));
            EXPECT_TRUE(text.endsWith("| Infor : started\n"));
        }
    }
}

TEST(CLogger, LinesAreStampedAndFormattedWithTheWindowsRules)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("Log/log.txt");
    // The "Log" folder is not made here, unlike in the rotation test, so the logger has to create
    // it.
    CLogger logger(log.toStdWString());
    // In this wide format %s takes wide text and %S narrow text, as in Microsoft's printf family,
    // and %I64u takes 64 bits: 1 << 40 is 1099511627776, which would not fit in 32.
    logger.logf(L"Error : %s and %S, code %d, %I64u", L"wide \u8001", "narrow", -3, 1ull << 40);
    // write() takes finished text, so the percent sign must come out unchanged and not be read as
    // a format.
    logger.write(L"100% sure");
    // The logger is still alive here, so each line has to reach the file during its own call and
    // not at destruction.
    const QList<QByteArray> lines = readAll(log).split('\n');
    ASSERT_GE(lines.size(), 2);
    const QString first = QString::fromUtf8(lines[0]);
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\| ").match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QString::fromWCharArray(L"Error : wide \u8001 and narrow, code -3, 1099511627776")))
        << first.toStdString();
    EXPECT_TRUE(lines[1].endsWith("| 100% sure"));
}

// What the network sends goes into lines such as "name(...)": whatever it holds, each call stays
// one short line.
TEST(CLogger, ReceivedTextKeepsEachLineShortAndWhole)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("log.txt");
    CLogger logger(log.toStdWString());
    const std::wstring big(20 * 1024 * 1024, L'y');
    const struct {
        const char *name;
        std::wstring text;
        const char *logged;
    } cases[] = {
        {"20 MB", big, "[cut: 20971540 characters]"},
        {"not json", L"{not json", "name({not json)"},
        {"NUL and line ends", std::wstring(L"a\0b\r\nc", 6), "name(a\\u0000b\\r\\nc)"},
        {"deep nesting", std::wstring(100000, L'[') + std::wstring(100000, L']'), "[cut: 200020 characters]"},
    };
    for (const auto &c : cases) {
        // All cases share one log; the size beforehand (0 while there is no file) lets the checks
        // look at just the bytes this case added.
        const qint64 before = QFileInfo(log).size();
        logger.write(L"Infor : recv, name(" + c.text + L")\n");
        const QByteArray added = readAll(log).mid(int(before));
        EXPECT_LT(added.size(), 64 * 1024) << c.name;
        EXPECT_EQ(added.count('\n'), 1) << c.name;
        EXPECT_TRUE(added.endsWith('\n')) << c.name;
        EXPECT_EQ(added.count('\r') + added.count('\0'), 0) << c.name;
        EXPECT_TRUE(added.contains(c.logged)) << c.name << ": " << added.left(200).toStdString();
    }
}

TEST(CLogger, ResultFilesTakeTextAsItStandsInCodePage936)
{
    QTemporaryDir dir;
    CLogger logger(dir.filePath("log.txt").toStdWString());
    logger.setPollFolder(dir.filePath("poll").toStdWString());
    logger.setSigninFolder(dir.filePath("signin").toStdWString());
    EXPECT_TRUE(logger.openPollFile(L"p.txt"));
    // One poll file at a time: a second open is refused while the first is in use.
    EXPECT_FALSE(logger.openPollFile(L"q.txt"));
    // The percent signs go through unformatted, as the expected bytes below show.
    logger.writePollLine(L"%s%d \u8001\u5e08\n");
    EXPECT_EQ(logger.openSigninFile(L"s.txt"), 1);
    // The signin file answers -1 while one is open. After closing, the same name opens again, and
    // the last check shows that reopening keeps the line already written.
    EXPECT_EQ(logger.openSigninFile(L"s.txt"), -1);
    logger.writeSigninLine(L"a,b\n");
    logger.closeSigninFile();
    EXPECT_EQ(logger.openSigninFile(L"s.txt"), 1);
    const QByteArray expected = QTextCodec::codecForName("GBK")->fromUnicode(QString::fromWCharArray(L"%s%d \u8001\u5e08\n"));
    EXPECT_EQ(readAll(dir.filePath("poll/p.txt")), expected);
    EXPECT_EQ(readAll(dir.filePath("signin/s.txt")), "a,b\n");
}

TEST(TimedIdList, ExpiryCountsFromTheLastSighting)
{
    // The list is handed no clock, so the test relies on it reading the ticks of this object.
    win32::ManualTickClock clock(1000);
    TimedIdList list;
    list.touch(1);
    list.touch(2);
    clock.advance(400);
    list.touch(1);
    EXPECT_EQ(list.size(), 2);
    clock.advance(200);
    // At tick 1600 id 1 was last seen at 1400 (age 200) and id 2 at 1000 (age 600): an age equal
    // to the limit already expires.
    EXPECT_EQ(list.removeExpired(600), 1);
    EXPECT_TRUE(list.contains(1));
    EXPECT_FALSE(list.contains(2));
    EXPECT_EQ(list.removeExpired(0), 1);
    EXPECT_EQ(list.size(), 0);
}

TEST(CThread, StartRunsTheBodyAgainAfterTheLastRunEnded)
{
    struct Counter : CThread
    {
        std::atomic<int> runs{0};
        void run() override { ++runs; }
        // Joining here keeps the thread from using runs, or the overridden run(), after this part
        // of the object is gone, also when an ASSERT leaves the test early.
        ~Counter() override { join(); }
    } counter;
    ASSERT_TRUE(counter.start());
    // Nothing waits between the two starts, so the first run may still be going; the call must
    // still succeed and lead to a second run.
    ASSERT_TRUE(counter.start());
    counter.join();
    EXPECT_EQ(counter.runs, 2);
    EXPECT_FALSE(counter.isRunning());
}

TEST(Folders, DataFolderIsPerUserAndMade)
{
    // The folder is fixed at its first use in a process: the test asks first in a child of its own.
    if (!qortest::runningAsTestChild()) {
        qortest::runCurrentTestInChild();
        return;
    }
    QTemporaryDir home;
    // Has to come before the first getAppDataDir() call, which fixes the folder for the process.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString dir = QString::fromStdWString(getAppDataDir());
    EXPECT_EQ(dir, home.path() + "/Mirovan/Tessaly/");
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_TRUE(QString::fromStdWString(getModuleDir()).endsWith("/"));
}

TEST(Fonts, EveryCharacterSetTogetherListsEachFaceOnce)
{
    std::vector<std::wstring> all;
    enumFontFamilies(-1, all);
    ASSERT_FALSE(all.empty());
    QSet<QString> seen;
    QStringList repeated;
    for (const std::wstring &face : all) {
        // Case folding makes two spellings of a face that differ only in case count as a repeat.
        const QString key = QString::fromStdWString(face).toCaseFolded();
        if (seen.contains(key))
            repeated << key;
        seen.insert(key);
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(", ").toStdString();
    // A set's faces are among them, so asking for it again appends nothing.
    const size_t count = all.size();
    enumFontFamilies(0, all);
    EXPECT_EQ(all.size(), count);
    // A fresh list proves that set 0 has faces at all; otherwise the unchanged count above would
    // prove nothing.
    std::vector<std::wstring> latin;
    enumFontFamilies(0, latin);
    EXPECT_FALSE(latin.empty());
}
