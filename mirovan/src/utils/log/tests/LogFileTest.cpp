// The log from the message handler to the file: line format, levels, plain and encrypted files.
#include "LogTestSupport.h"

#include "TestSupport.h"
#include "tests/KeepLocal.h"
#include "mirovan/ReportBeacons.h"
#include "utils/crypto/StringCipher.h"
#include "utils/log/LogBridge.h"
#include "utils/log/LogRecorder.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

// These two settings together give a plain file. The tests below get an encrypted one when
// "filelevel" is "0", when the first value is "prod", or when a "stringCipherKey" is set.
const char kPlainIni[] = R"({"evniornment":"test","filelevel":"1"})";
// Handed to LogRecorder::start() and used again by fileBytes(), so the tests know which file to
// read.
const char kFileName[] = "nbc_2024_03_05_09_07_01.txt";

// "[LEVEL][yyyy-MM-ddTHH:mm:ss]" followed by the rest of the line, as a pattern.
QRegularExpression linePattern(const QString &level, const QString &rest)
{
    // Only the level goes through arg(). The rest is appended afterwards and escaped, so its
    // brackets and dots match literally and a "%1" in a message is not taken for a place marker.
    return QRegularExpression(QStringLiteral("^\\[%1\\]\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\]").arg(level) +
                              QRegularExpression::escape(rest) + QStringLiteral("$"));
}

QString tid()
{
    // The kernel's id of the calling thread. It must be taken on the thread that logs, because a
    // line carries that thread's id and not the one of the thread that writes the file.
    return QString::number(::gettid());
}

} // namespace

// Drives the whole path without Qt's own dispatch: log() hands a message to LogBridge, the started
// LogRecorder leaves it in the file, and the tests read that file back after stopLog(). Reports
// sent on the way are collected in m_reports.
class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override { watchReports(); }
    // Stops the log even when a failed ASSERT left the test early; after a normal test this is a
    // second stop, which has to be harmless. The verbose flag is global and would otherwise carry
    // over into the next test.
    void TearDown() override
    {
        stopLog();
        isVerboseLogEnabled = false;
        QObject::disconnect(m_reportConnection);
    }

    // The connection belongs to the ReportManager singleton, which outlives the fixture, while the
    // lambda uses this; TearDown() therefore has to disconnect it. Being direct, the lambda runs
    // on whichever thread emits the signal, hence the mutex.
    void watchReports()
    {
        m_reportConnection = QObject::connect(
            ReportManager::instance(), &ReportManager::signal_ReportMessage, ReportManager::instance(),
            [this](const QString &messageUrl) {
                QMutexLocker lock(&m_reportMutex);
                m_reports << beaconFields(messageUrl);
            },
            Qt::DirectConnection);
    }

    // The recorder gets its file name before the bridge begins to accept messages, and stopLog()
    // goes the other way round, so the bridge never runs without a started recorder.
    void startLog()
    {
        LogRecorder::start(QString::fromLatin1(kFileName));
        LogBridge::instance()->start();
    }
    void stopLog()
    {
        LogBridge::instance()->stop();
        LogRecorder::stop();
    }
    // The type is an int so that a test can pass a value outside QtMsgType. Calling the bridge
    // directly also lets a test log a fatal message without Qt aborting the process.
    void log(int type, const QString &msg, const char *file = "C:\\src\\view\\mainwindow.cpp", int line = 120)
    {
        const QMessageLogContext context(file, line, "void MainWindow::show()", "default");
        LogBridge::instance()->handleMessage(type, context, msg);
    }
    QByteArray fileBytes() const { return qortest::readFile(m_env.logFolder() + QString::fromLatin1(kFileName)); }
    // The plain file's lines, each of which must end in CR LF.
    QStringList plainLines() const
    {
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty part after the last CR LF, which is
        // dropped. An empty file gives one empty part and so ends as an empty list.
        const QString text = QString::fromUtf8(fileBytes());
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1String("\r\n")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
    // A report of this message arrived; reports of earlier tests may still arrive meanwhile.
    bool reported(const QString &message)
    {
        for (const QVariantMap &report : reports())
            if (report.value(QStringLiteral("message")).toString() == message)
                return true;
        return false;
    }
    // Returns a copy made under the lock, so callers can loop over it while further reports
    // arrive.
    QList<QVariantMap> reports()
    {
        QMutexLocker lock(&m_reportMutex);
        return m_reports;
    }

    LogTestEnvironment m_env;
    QMetaObject::Connection m_reportConnection;
    // Guards m_reports, which the emitting thread appends to while the test thread reads.
    QMutex m_reportMutex;
    QList<QVariantMap> m_reports;
};

TEST_F(LogFileTest, PlainLinesHaveTheExactFormatAndCrLf)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    log(QtDebugMsg, QStringLiteral("MainWindow::show: ok"));
    // The "%" and "%1" must come out unchanged: message text is data, never a format.
    log(QtWarningMsg, QStringLiteral("Http::get: 50% done %1"), "/work/mirovan/src/net/Http.cpp", 7);
    log(QtDebugMsg, QStringLiteral("Qt's own warning"), nullptr, 0);
    // Four messages make five lines: the LF inside this one becomes CR LF in the file, and its
    // second half stands there without any prefix.
    log(QtDebugMsg, QStringLiteral("two\nlines"));
    stopLog();

    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(linePattern(QStringLiteral("DEBUG"), QStringLiteral("[mainwindow.cpp 120][%1]MainWindow::show: ok").arg(tid()))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(linePattern(QStringLiteral("WARNING"), QStringLiteral("[Http.cpp 7][") + tid() + QStringLiteral("]Http::get: 50% done %1"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    // Without a context: an empty file name and line 0.
    EXPECT_TRUE(linePattern(QStringLiteral("DEBUG"), QStringLiteral("[ 0][%1]Qt's own warning").arg(tid()))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QLatin1String("]two")));
    EXPECT_EQ(lines[4], QStringLiteral("lines"));
}

// A line names its source file without the folders, whichever separators the path uses.
TEST_F(LogFileTest, TheSourceFileIsNamedWithoutItsFolders)
{
    // The name starts after the last separator of either kind, so "D:/work\\src/net\\Http.cpp"
    // gives "Http.cpp". A path that ends in a separator gives an empty name.
    const struct
    {
        const char *path;
        const char *name;
    } cases[] = {
        {"C:\\work\\src\\Room.cpp", "Room.cpp"},
        {"D:/work\\src/net\\Http.cpp", "Http.cpp"},
        {"E:\\work/src\\net/Mixed.cpp", "Mixed.cpp"},
        {"Bare.cpp", "Bare.cpp"},
        {"/work/src/", ""},
    };
    m_env.writeAppIni(kPlainIni);
    startLog();
    for (const auto &c : cases)
        log(QtDebugMsg, QStringLiteral("X::y: z"), c.path, 5);
    stopLog();

    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    // Lines and cases share an index, which holds because each case logs one line and the count
    // was checked above.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(linePattern(QStringLiteral("DEBUG"), QStringLiteral("[%1 5][%2]X::y: z").arg(QLatin1String(cases[i].name), tid()))
                        .match(lines[i])
                        .hasMatch())
            << cases[i].path << ": " << lines[i].toStdString();
}

// A context's file may be a buffer that later holds another path (a script engine's messages):
// the name comes from the text, not from where it lies.
TEST_F(LogFileTest, APathBufferReusedForAnotherFileGivesTheNewName)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    char path[] = "/src/view/One.cpp";
    log(QtDebugMsg, QStringLiteral("first"), path, 1);
    // Both paths have 17 characters, so with the NUL the copy fills the 18 bytes of the buffer
    // exactly. A name remembered by address alone would show One.cpp for the second line.
    std::memcpy(path, "/src/view/Two.cpp", sizeof path);
    log(QtDebugMsg, QStringLiteral("second"), path, 2);
    std::memcpy(path, "/src/view/One.cpp", sizeof path);
    log(QtDebugMsg, QStringLiteral("third"), path, 3);
    stopLog();
    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[One.cpp 1][%1]first").arg(tid()))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[Two.cpp 2][%1]second").arg(tid()))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[One.cpp 3][%1]third").arg(tid()))) << lines[2].toStdString();
}

TEST_F(LogFileTest, MissingAppIniGivesPlainFile)
{
    startLog();
    log(QtDebugMsg, QStringLiteral("A::b: c"));
    stopLog();
    // The run also creates the "zip" folder beside the log, even with no app.ini to read.
    EXPECT_TRUE(QDir(m_env.logFolder() + QStringLiteral("zip")).exists());
    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("A::b: c")));
}

TEST_F(LogFileTest, OtherFileLevelGivesEncryptedRecords)
{
    m_env.writeAppIni(R"({"evniornment":"test","filelevel":"0"})");
    startLog();
    log(QtDebugMsg, QStringLiteral("MainWindow::show: ok"));
    log(QtCriticalMsg, QStringLiteral("Room::join: failed 课"), "a/b/Room.cpp", 9);
    stopLog();

    const QByteArray data = fileBytes();
    ASSERT_FALSE(data.isEmpty());
    // A record starts with its length as four big-endian bytes, so the first byte is 0 for a
    // record shorter than 16 MiB. A plain file would start with "[".
    EXPECT_EQ(data.at(0), '\0');
    bool whole = false;
    const QStringList lines = decodeRecords(data, defaultStringCipherKey(), &whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(lines.size(), 2);
    // In an encrypted file the LF is part of the record's text, which is why the pattern includes
    // it here and not in the plain tests.
    EXPECT_TRUE(linePattern(QStringLiteral("DEBUG"), QStringLiteral("[mainwindow.cpp 120][%1]MainWindow::show: ok\n").arg(tid()))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(linePattern(QStringLiteral("CRITICAL"), QStringLiteral("[Room.cpp 9][%1]Room::join: failed 课\n").arg(tid()))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
}

TEST_F(LogFileTest, EncryptedLogReadsBackThroughTheDecoder)
{
    // "filelevel" is "1" as in kPlainIni, yet the other setting is enough to encrypt the file.
    m_env.writeAppIni(R"({"evniornment":"prod","filelevel":"1"})");
    startLog();
    log(QtWarningMsg, QStringLiteral("Room::join: retry 2"), "D:\\build\\src\\Room.cpp", 31);
    log(QtDebugMsg, QStringLiteral("Qt's own"), nullptr, 0);
    stopLog();
    const ToolRun run = runLogDecode({m_env.logFolder() + QString::fromLatin1(kFileName)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // Two records and the empty part after the last LF make three.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(linePattern(QStringLiteral("WARNING"), QStringLiteral("[Room.cpp 31][%1]Room::join: retry 2").arg(tid()))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(linePattern(QStringLiteral("DEBUG"), QStringLiteral("[ 0][%1]Qt's own").arg(tid())).match(lines[1]).hasMatch())
        << lines[1].toStdString();
}

TEST_F(LogFileTest, KeySettingOfAppIniEncryptsTheLog)
{
    // Neither of the other settings is present: the key alone switches encryption on. Decoding
    // with the default key must then give something else, which shows that the configured key was
    // really used.
    m_env.writeAppIni(R"({"stringCipherKey":"00112233445566778899aabbccddeeff"})");
    startLog();
    log(QtDebugMsg, QStringLiteral("A::b: keyed"));
    stopLog();
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QStringList lines = decodeRecords(fileBytes(), key);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("A::b: keyed\n")));
    EXPECT_NE(decodeRecords(fileBytes(), defaultStringCipherKey()), lines);
}

TEST_F(LogFileTest, TrailingLineFeedIsNotDoubled)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    // This test goes through qDebug() because the extra LF comes from Qt::endl. The previous
    // handler is put back before the log stops, so later Qt messages do not reach it.
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    qDebug() << "Widget::show: done" << Qt::endl;
    qInstallMessageHandler(previous);
    stopLog();
    const QByteArray data = fileBytes();
    // qDebug() puts a space after the text, so the message is "Widget::show: done \n". Its own LF
    // serves as the line end; adding another would leave an empty line.
    EXPECT_TRUE(data.endsWith("Widget::show: done \r\n")) << data.toStdString();
    EXPECT_EQ(data.count('\n'), 1);
}

TEST_F(LogFileTest, LevelsAndVerboseMode)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    // Info is dropped while verbose mode is off, and the unknown type 7 is dropped too. The flag
    // changes before the log stops, so the choice has to be made when a message is logged, not
    // when it is written.
    log(QtInfoMsg, QStringLiteral("info while quiet"));
    log(7, QStringLiteral("unknown type"));
    log(QtWarningMsg, QStringLiteral("warning"));
    isVerboseLogEnabled = true;
    log(QtInfoMsg, QStringLiteral("info while verbose"));
    stopLog();
    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("[WARNING]")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("[INFO]")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("info while verbose")));
}

TEST_F(LogFileTest, FatalLineIsWrittenBeforeTheHandlerReturns)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    log(QtFatalMsg, QStringLiteral("Main::run: out of memory"));
    // Qt aborts right after the handler: the line must already be in the file.
    EXPECT_TRUE(QString::fromUtf8(fileBytes()).contains(QLatin1String("[FATAL]")));
    stopLog();
}

// The lines still queued when a fatal message comes are the last ones before the fault: they are
// in the file, in their order, before the fatal line once the handler returns.
TEST_F(LogFileTest, LinesQueuedBeforeAFatalOneAreWrittenAheadOfIt)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    // The log thread is held, so the lines stay queued.
    std::mutex hold;
    // Locked before the lambda is posted, so the log thread is sure to block on it. The messages
    // below can then only reach the file through the thread that logs the fatal one.
    std::unique_lock<std::mutex> held(hold);
    std::atomic<bool> logThreadHeld{false};
    QMetaObject::invokeMethod(
        LogBridge::instance(),
        [&] {
            logThreadHeld = true;
            std::lock_guard<std::mutex> wait(hold);
        },
        Qt::QueuedConnection);
    // Without this wait the log thread might still be free and write the first lines itself, and
    // the test would prove nothing.
    ASSERT_TRUE(qortest::waitUntil([&] { return logThreadHeld.load(); }));
    log(QtDebugMsg, QStringLiteral("Main::run: first"));
    log(QtWarningMsg, QStringLiteral("Main::run: second"));
    log(QtFatalMsg, QStringLiteral("Main::run: out of memory"));
    const QStringList lines = QString::fromUtf8(fileBytes()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Released before the checks, since the log thread is stuck until then and a failed ASSERT
    // leaves the function. stopLog() also needs that thread to be free again.
    held.unlock();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("Main::run: first")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("[WARNING]")) && lines[1].endsWith(QLatin1String("Main::run: second")));
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("[FATAL]")));
    stopLog();
    // Once free, the log thread goes on with its queue; lines already written for the fatal
    // message must not be written again.
    EXPECT_EQ(plainLines().size(), 3) << "no line is written twice";
}

TEST_F(LogFileTest, MessagesOutsideStartAndStopAreLost)
{
    m_env.writeAppIni(kPlainIni);
    LogRecorder::start(QString::fromLatin1(kFileName));
    log(QtDebugMsg, QStringLiteral("before start"));
    LogBridge::instance()->start();
    log(QtDebugMsg, QStringLiteral("while started"));
    // Stopping directly after a message must still write that message, so stop() has to finish the
    // queue before it returns. Only messages logged from here until the next start are lost.
    LogBridge::instance()->stop();
    log(QtDebugMsg, QStringLiteral("after stop"));
    // A second run of the bridge works again.
    LogBridge::instance()->start();
    log(QtDebugMsg, QStringLiteral("restarted"));
    stopLog();
    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("while started")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("restarted")));
}

TEST_F(LogFileTest, SecretsAreMaskedInFileAndReport)
{
    m_env.writeAppIni(kPlainIni);
    const contexttest::LocalReportsContext reportsStayLocal;
    startLog();
    // Covers two spellings of a secret, a JSON value and a key=value pair. In the JSON, the
    // harmless "name" next to the token has to survive.
    log(QtWarningMsg, QStringLiteral(R"(Http::post: {"token":"tk-123","name":"n"})"));
    log(QtCriticalMsg, QStringLiteral("Login::run: failed password=hunter2"));
    stopLog();
    const QByteArray data = fileBytes();
    EXPECT_FALSE(data.contains("tk-123"));
    EXPECT_FALSE(data.contains("hunter2"));
    EXPECT_TRUE(data.contains(R"({"token":"***","name":"n"})"));
    // Reports may arrive after the log has stopped, so the test waits. The match is on the masked
    // text, which shows that the report does not carry the password either.
    EXPECT_TRUE(qortest::waitUntil([this] { return reported(QStringLiteral("Login::run: failed password=***")); }));
}

TEST_F(LogFileTest, CriticalLineSendsOneKeyTipReport)
{
    m_env.writeAppIni(kPlainIni);
    const contexttest::LocalReportsContext reportsStayLocal;
    startLog();
    log(QtCriticalMsg, QStringLiteral("Room::enter: no media"));
    stopLog();
    ASSERT_TRUE(qortest::waitUntil([this] { return reported(QStringLiteral("Room::enter: no media")); }));
    // Counts only this message, because reports of other tests may be in the same list.
    int count = 0;
    for (const QVariantMap &report : reports()) {
        if (report.value(QStringLiteral("message")).toString() != QLatin1String("Room::enter: no media"))
            continue;
        ++count;
        EXPECT_EQ(report.value(QStringLiteral("opt")).toString(), QStringLiteral("error"));
        EXPECT_EQ(report.value(QStringLiteral("module")).toString(), QStringLiteral("common"));
        EXPECT_EQ(report.value(QStringLiteral("code")).toString(), QStringLiteral("1"));
    }
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(plainLines().value(0).startsWith(QLatin1String("[CRITICAL]")));
}

TEST_F(LogFileTest, RecordModuleMayNotLogInVerboseMode)
{
    m_env.writeAppIni(kPlainIni);
    const contexttest::LocalReportsContext reportsStayLocal;
    startLog();
    // The same source file is logged twice. With verbose mode off the line is written as usual;
    // with it on the line is left out of the file and a report with a fixed message is sent
    // instead.
    log(QtDebugMsg, QStringLiteral("quiet mode"), "/src/utils/log/FileWriter.cpp", 3);
    isVerboseLogEnabled = true;
    log(QtDebugMsg, QStringLiteral("verbose mode"), "/src/utils/log/FileWriter.cpp", 3);
    stopLog();
    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QLatin1String("quiet mode")));
    EXPECT_TRUE(qortest::waitUntil([this] { return reported(QStringLiteral("can-not-use-qdebug-in-record-module")); }));
}

// Threads may interleave freely, but the lines of one thread must keep their order and none may be
// lost: 4 threads with 200 lines each make 800.
TEST_F(LogFileTest, LinesOfManyThreadsKeepTheirOrderAndThreadIds)
{
    m_env.writeAppIni(kPlainIni);
    startLog();
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<QString> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &ids] {
            // The vector has its full size before the threads start, so each thread writes its own
            // element without moving the others; the test reads them after the join.
            ids[t] = tid();
            for (int i = 0; i < kLines; ++i)
                log(QtDebugMsg, QStringLiteral("T%1 #%2").arg(t).arg(i));
        });
    }
    // All threads end before the log stops, as a message logged later would be lost and the count
    // would fall short.
    for (auto &thread : threads)
        thread.join();
    stopLog();

    const QStringList lines = plainLines();
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // From "[4312]T2 #17" it takes the id 4312, the thread 2 and the number 17. The thread is a
    // single digit, so kThreads may not exceed 10.
    const QRegularExpression pattern(QStringLiteral("\\]\\[(\\d+)\\]T(\\d) #(\\d+)$"));
    QVector<int> next(kThreads, 0);
    for (const QString &line : lines) {
        const auto match = pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int t = match.captured(2).toInt();
        EXPECT_EQ(match.captured(1), ids[t]);
        // Each thread counts from 0, so its next line must carry the number of its lines seen so
        // far.
        EXPECT_EQ(match.captured(3).toInt(), next[t]++);
    }
}
