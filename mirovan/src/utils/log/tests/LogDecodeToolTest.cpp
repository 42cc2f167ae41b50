// The logdecode program on logs written by the client's writer.
#include "LogTestSupport.h"

#include "TestSupport.h"
#include "utils/log/FileWriter.h"

#include <gtest/gtest.h>

namespace {

// The second line has a line feed inside the message and characters of several UTF-8 bytes, so two
// records decode to three lines of output.
const QStringList kLines = {
    QStringLiteral("[DEBUG][2024-03-05T09:07:01][mainwindow.cpp 120][4312]MainWindow::show: ok"),
    QStringLiteral("[WARNING][2024-03-05T09:07:02][ 0][4312]课堂 two\nlines"),
};

} // namespace

class LogDecodeToolTest : public ::testing::Test
{
protected:
    // Closes the file before a tool run reads it. Each test has its own folder through m_env, so a
    // name such as enc.txt may recur in several tests.
    QString writeLog(const QString &name, bool encrypt, const QByteArray &key = QByteArray())
    {
        const QString path = m_env.path(name);
        FileWriter writer;
        EXPECT_TRUE(writer.open(path, encrypt, key));
        for (const QString &line : kLines)
            writer.write(line);
        writer.close();
        return path;
    }
    // Decoded text ends each record with LF alone, the last one included.
    static QByteArray expectedText() { return (kLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

    LogTestEnvironment m_env;
};

TEST_F(LogDecodeToolTest, DecryptsWithTheBuiltInKey)
{
    const ToolRun run = runLogDecode({writeLog(QStringLiteral("enc.txt"), true)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, expectedText());
}

TEST_F(LogDecodeToolTest, KeyFromOptionOrAppIni)
{
    // The file's key is 16 bytes, spelled as 32 hex digits in the option and in app.ini; both ways
    // must lead to the same text.
    const QString path = writeLog(QStringLiteral("enc.txt"), true, QByteArray::fromHex("00112233445566778899aabbccddeeff"));
    ToolRun run = runLogDecode({QStringLiteral("--key"), QStringLiteral("00112233445566778899aabbccddeeff"), path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedText());

    m_env.writeAppIni(R"({"stringCipherKey":"00112233445566778899aabbccddeeff"})");
    run = runLogDecode({QStringLiteral("--app-ini"), m_env.appIniPath(), path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedText());

    run = runLogDecode({path}); // the built-in key reads nonsense
    EXPECT_NE(run.out, expectedText());
}

TEST_F(LogDecodeToolTest, AnEncryptedLineKeepsTheNulInsideIt)
{
    const QString path = m_env.path(QStringLiteral("nul.txt"));
    FileWriter writer;
    ASSERT_TRUE(writer.open(path, true));
    // The length is explicit because fromUtf16() would otherwise stop at the NUL: 14 characters of
    // prefix, 6 of "before", the NUL and 5 of "after" make 26. The LF of the output makes it 27
    // below.
    writer.write(QString::fromUtf16(u"[DEBUG][ 0][1]before\0after", 26));
    writer.close();

    const ToolRun run = runLogDecode({path});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QByteArray("[DEBUG][ 0][1]before\0after\n", 27));
}

TEST_F(LogDecodeToolTest, PlainFilePassesThrough)
{
    const QString path = writeLog(QStringLiteral("plain.txt"), false);
    const ToolRun run = runLogDecode({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, qortest::readFile(path));
    // A plain file keeps its CR LF, unlike decoded records.
    EXPECT_TRUE(run.out.contains("ok\r\n"));
}

TEST_F(LogDecodeToolTest, BadInputGivesAnErrorAndExitCode)
{
    // Exit code 1 answers a bad command line, 2 a file that cannot be read through.
    ToolRun run = runLogDecode({QStringLiteral("--key"), QStringLiteral("short"), m_env.path(QStringLiteral("x"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("key"));

    EXPECT_EQ(runLogDecode({}).exitCode, 1);
    EXPECT_EQ(runLogDecode({m_env.path(QStringLiteral("absent.txt"))}).exitCode, 2);

    // A file cut inside its second record: the first line, then an error.
    const QString path = writeLog(QStringLiteral("enc.txt"), true);
    const QByteArray data = qortest::readFile(path);
    const QString cut = m_env.path(QStringLiteral("cut.txt"));
    // A record's cipher is at least 16 bytes, so cutting 5 leaves the second length field whole
    // and its cipher short.
    ASSERT_TRUE(qortest::writeFile(cut, data.left(data.size() - 5)));
    run = runLogDecode({cut});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, (kLines[0] + QLatin1Char('\n')).toUtf8());
    EXPECT_TRUE(run.err.contains("offset"));

    // No bytes at all count as a complete log of zero records, not as a cut one.
    ASSERT_TRUE(qortest::writeFile(m_env.path(QStringLiteral("empty.txt")), QByteArray()));
    run = runLogDecode({m_env.path(QStringLiteral("empty.txt"))});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
}
