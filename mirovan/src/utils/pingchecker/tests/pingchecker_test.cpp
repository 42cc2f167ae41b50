#include "utils/pingchecker/PingChecker.h"
#include "utils/pingchecker/PingDataLoger.h"
#include "utils/pingchecker/PingLogerThreadTask.h"
#include "utils/standardpath/StandardPath.h"
#include "win32/net/Ping.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Emitted
{
    QString program;
    QStringList arguments;
};

// Collects what a checker asks to run and what it reports.
struct CheckerProbe
{
    explicit CheckerProbe(PingChecker &checker)
    {
        QObject::connect(&checker, &PingChecker::signal_excuteping,
                         [this](const QString &program, const QStringList &arguments) {
                             runs.append({program, arguments});
                         });
        QObject::connect(&checker, &PingChecker::signal_pingResult,
                         [this](const QString &result) { results.append(result); });
    }
    QList<Emitted> runs;
    QStringList results;
};

// This process's running children of that name. Their /proc stat stays readable even when the
// program runs with raised capabilities, as the system's ping does, and its environment does not.
QList<qint64> runningChildren(const QByteArray &name)
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    QList<qint64> ids;
    for (const QString &folder : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // "id (name) state parent ..."; the name may hold blanks and parentheses.
        const QByteArray stat = qortest::readFile(QStringLiteral("/proc/%1/stat").arg(folder));
        const int open = stat.indexOf(" (");
        const int close = stat.lastIndexOf(") ");
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 2, close - open - 2) == name && fields.size() > 1 && fields.at(0) != "Z" &&
            fields.at(1) == self)
            ids.append(folder.toLongLong());
    }
    return ids;
}

bool pingWorks()
{
    return !win32::pingProgramPath().isEmpty();
}

QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(qortest::readFile(path)).split('\n');
    for (QString &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(PingChecker, CommandIsTheSystemsTextAndRunsAsAnArgumentList)
{
    PingChecker checker;
    checker.setHost("127.0.0.1");
    EXPECT_EQ(checker.getCommand(), QStringLiteral("ping 127.0.0.1 -n 4 -l 20"));
    checker.setCount(2);
    checker.setPacketSize(64);
    EXPECT_EQ(checker.getCommand(), QStringLiteral("ping 127.0.0.1 -n 2 -l 64"));
    EXPECT_EQ(win32::pingArguments("127.0.0.1", 2, 64), QStringList({"-c", "2", "-s", "64", "127.0.0.1"}));
}

TEST(PingChecker, TargetsThatAreNoPlainHostAreNeverRun)
{
    for (const char *host : {"-f", "a b", "host;reboot", "", "x\n-c1"}) {
        SCOPED_TRACE(host);
        EXPECT_TRUE(win32::pingArguments(QString::fromLatin1(host), 1, 20).isEmpty());
    }
    EXPECT_TRUE(win32::pingArguments("127.0.0.1", 0, 20).isEmpty());
    EXPECT_TRUE(win32::pingArguments("127.0.0.1", 1, -1).isEmpty());

    PingChecker checker;
    CheckerProbe probe(checker);
    checker.setHost("-f");
    checker.setInterval(1);
    qortest::LogCapture log;
    checker.startPingLoop();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("PingChecker: cannot run"); }, 5000));
    EXPECT_TRUE(probe.runs.isEmpty());
}

TEST(PingChecker, FirstPingWaitsOneFullIntervalAndASecondStartOnlyLogs)
{
    {
        PingChecker checker;
        CheckerProbe probe(checker);
        qortest::LogCapture log;
        checker.startPingLoop();
        checker.startPingLoop();
        EXPECT_TRUE(log.contains("PingChecker::startPingLoop already started"));
        QCoreApplication::sendPostedEvents(); // a ping asked for at the start would run here
        EXPECT_TRUE(probe.runs.isEmpty()); // 30 seconds by default
        EXPECT_TRUE(checker.isStarted());
    }

    PingChecker checker;
    CheckerProbe probe(checker);
    checker.setHost("127.0.0.1");
    checker.setInterval(1);
    qortest::LogCapture log;
    QElapsedTimer sinceStart;
    sinceStart.start();
    checker.startPingLoop();
    // Without a ping program the tick only logs that it cannot run.
    ASSERT_TRUE(qortest::waitUntil([&] { return !probe.runs.isEmpty() || log.contains("PingChecker: cannot run"); },
                                   10000));
    // A coarse timer may fire up to 5% early.
    EXPECT_GE(sinceStart.elapsed(), 900);
}

TEST(PingChecker, ResetWhenStoppedDoesNothingAndTheLoopCanStartAgain)
{
    if (!pingWorks())
        GTEST_SKIP() << "no ping program";
    PingChecker checker;
    CheckerProbe probe(checker);
    {
        qortest::LogCapture log;
        checker.reset();
        EXPECT_FALSE(log.contains("PingChecker::reset"));
    }
    checker.setHost("127.0.0.1");
    checker.setCount(1);
    checker.setInterval(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int before = probe.results.size();
        checker.startPingLoop();
        ASSERT_TRUE(qortest::waitUntil([&] { return probe.results.size() > before; }, 10000));
        EXPECT_TRUE(probe.results.last().contains("127.0.0.1")) << probe.results.last().toStdString();
        checker.reset();
        EXPECT_FALSE(checker.isStarted());
    }
    EXPECT_EQ(probe.runs.last().program, win32::pingProgramPath());
}

TEST(PingChecker, ResetStopsARunningPingAndNoLateResultArrives)
{
    if (!pingWorks())
        GTEST_SKIP() << "no ping program";
    PingChecker checker;
    CheckerProbe probe(checker);
    checker.setHost("127.0.0.1");
    checker.setCount(30); // runs for about half a minute unless stopped
    checker.setInterval(1);
    const QByteArray pingName = QFile::encodeName(QFileInfo(win32::pingProgramPath()).fileName());
    checker.startPingLoop();
    ASSERT_TRUE(qortest::waitUntil([&] { return !runningChildren(pingName).isEmpty(); }, 10000));
    checker.reset();
    EXPECT_TRUE(runningChildren(pingName).isEmpty());
    QCoreApplication::sendPostedEvents(); // a result left in flight would be delivered here
    EXPECT_TRUE(probe.results.isEmpty());
}

TEST(PingLogerThreadTask, DigestKeepsTheLastFourNonEmptyLinesLastFirst)
{
    struct Case {
        const char *output;
        const char *digest;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc\r\nd\r\ne\r\n", "edcb"},
        {"a\r\nb\r\nc\r\nd\r\ne\r\n\r\n\r\n", "edcb"},
        {"a\nb\nc\nd\ne\n\n", "edcb"},
        {"only\r\n", "only"},
        {"x\r\n\r\ny", "yx"},
        {"\r\n\r\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(PingLogerThreadTask::digest(QString::fromLatin1(c.output)), QString::fromLatin1(c.digest));
    }
}

class PingRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", temp.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous); }

    QString logsFolder() const { return getDataLocationPath() + QStringLiteral("/logs/"); }

    QTemporaryDir temp;
    QByteArray previous;
};

TEST_F(PingRecordTest, WritesTheFirstResultWholeThenStampedDigests)
{
    PingLogerThreadTask task;
    {
        qortest::LogCapture log;
        task.slot_onRecordPingData("ignored");
        EXPECT_TRUE(log.contains("PingLogerThreadTask::slot_onRecordPingData:not init yet"));
    }
    qortest::writeFile(logsFolder() + "ping.txt", "from an earlier run\n");
    task.initFile("ping.txt");
    ASSERT_TRUE(task.isInited());
    task.slot_onRecordPingData(QString());
    task.slot_onRecordPingData("PING x\nreply 1\n");
    task.slot_onRecordPingData("l1\r\nl2\r\nl3\r\nl4\r\nl5\r\n\r\n");
    task.close();

    const QStringList lines = fileLines(logsFolder() + "ping.txt");
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_EQ(lines.at(1), QStringLiteral("PING x"));
    EXPECT_EQ(lines.at(2), QStringLiteral("reply 1"));
    EXPECT_TRUE(QRegularExpression("^\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\]l5l4l3l2$").match(lines.at(3)).hasMatch())
        << lines.at(3).toStdString();
}

TEST_F(PingRecordTest, ANameWithAFolderPartOpensNoFile)
{
    ASSERT_TRUE(QDir().mkpath(logsFolder() + "sub"));
    qortest::writeFile(logsFolder() + "../kept.txt", "not a record\n");
    for (const char *name : {"../kept.txt", "sub/x.txt", "..\\kept.txt", ".."}) {
        SCOPED_TRACE(name);
        PingLogerThreadTask task;
        qortest::LogCapture log;
        task.initFile(QString::fromLatin1(name));
        EXPECT_FALSE(task.isInited());
        EXPECT_TRUE(log.contains("PingLogerThreadTask::initFile: a file name with a folder part, refused:"));
    }
    EXPECT_EQ(qortest::readFile(logsFolder() + "../kept.txt"), QByteArray("not a record\n"));
    EXPECT_FALSE(QFile::exists(logsFolder() + "sub/x.txt"));
}

TEST_F(PingRecordTest, InitNeedsBothNamesAndStartsTheRecord)
{
    {
        PingDataLoger loger;
        qortest::LogCapture log;
        loger.init(QString(), "127.0.0.1");
        loger.init("record.txt", QString());
        EXPECT_TRUE(log.contains("PingDataLoger::init:filename or hostname is empty,return"));
        EXPECT_FALSE(loger.isInited());
    }
    {
        PingDataLoger loger;
        loger.init("record.txt", "127.0.0.1");
        EXPECT_TRUE(loger.isInited());
        EXPECT_TRUE(QFile::exists(logsFolder() + "record.txt"));
    }
    // The logger's thread has ended; its queued clean-up and the deferred deletions run here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PingDataLoger::defaultRecordFileName(), PingChecker::defaultHost() + ".txt");
}
