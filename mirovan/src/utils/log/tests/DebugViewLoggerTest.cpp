// The debugger-output sink: its registry switch and its copy of each log line.
#include "LogTestSupport.h"

#include "TestSupport.h"
#include "utils/log/DebugViewLogger.h"
#include "utils/log/LogRecorder.h"
#include "utils/utility/Utility.h"
#include "win32/registry/Registry.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

class DebugViewLoggerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        LogRecorder::stop();
        isVerboseLogEnabled = false;
    }
    void writeSwitch(const QByteArray &value) const
    {
        const QByteArray section = "[software\\" + QCoreApplication::applicationName().toUtf8() + "\\DLOG]";
        qortest::writeFile(win32::registryRootFile(QStringLiteral("HKLM")),
                           "; switches\r\n[SOFTWARE\\other\\dlog]\r\ndebugview=1\r\n" + section + "\r\nDebugView = " +
                               value + "\r\n");
    }

    LogTestEnvironment m_env;
};

TEST_F(DebugViewLoggerTest, RegistrySwitchIsReadOnce)
{
    EXPECT_TRUE(win32::registryRootFile(QStringLiteral("HKEY_LOCAL_MACHINE")).startsWith(m_env.path(QStringLiteral("config"))));
    DebugViewLogger absent;
    absent.loadSwitch();
    EXPECT_FALSE(absent.isEnabled());

    writeSwitch("1");
    DebugViewLogger on;
    EXPECT_FALSE(on.isEnabled());
    on.loadSwitch();
    EXPECT_TRUE(on.isEnabled());
    writeSwitch("0");
    on.loadSwitch(); // only the first call reads
    EXPECT_TRUE(on.isEnabled());

    DebugViewLogger off;
    off.loadSwitch();
    EXPECT_FALSE(off.isEnabled());
    writeSwitch("2");
    DebugViewLogger two;
    two.loadSwitch();
    EXPECT_FALSE(two.isEnabled());
}

TEST_F(DebugViewLoggerTest, WritesWhenSwitchedOnOrVerbose)
{
    DebugViewLogger logger;
    logger.loadSwitch();
    StderrCapture capture;
    logger.write(QStringLiteral("quiet\n"));
    EXPECT_EQ(capture.text(), QByteArray());
    isVerboseLogEnabled = true;
    logger.write(QStringLiteral("verbose 课\n"));
    EXPECT_EQ(capture.text(), QByteArray("verbose \xe8\xaf\xbe\n"));
}

TEST_F(DebugViewLoggerTest, RecorderCopiesEachLineWithItsMark)
{
    writeSwitch("1");
    m_env.writeAppIni(R"({"evniornment":"test","filelevel":"1"})");
    LogRecorder::start(QStringLiteral("nbc_debugview.txt"));
    StderrCapture capture;
    LogRecorder::write(QStringLiteral("WARNING"), QStringLiteral("A::b: c"), QStringLiteral("[a.cpp 1][42]"));
    const QString text = QString::fromUtf8(capture.text());
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                       "^\\[KVAPP\\]\\[WARNING\\]\\[\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\]\\[a\\.cpp 1\\]\\[42\\]A::b: c\\n$"))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    LogRecorder::stop();
    EXPECT_TRUE(qortest::readFile(m_env.logFolder() + QStringLiteral("nbc_debugview.txt")).endsWith("[a.cpp 1][42]A::b: c\r\n"));
}

// A NUL inside a line would end the console's text there: the rest, and the line end, would be
// lost and the next line would run on.
TEST_F(DebugViewLoggerTest, ALineWithANulStaysWholeOnTheConsole)
{
    writeSwitch("1");
    m_env.writeAppIni(R"({"evniornment":"test","filelevel":"1"})");
    LogRecorder::start(QStringLiteral("nbc_debugview_nul.txt"));
    StderrCapture capture;
    const QString message = QStringLiteral("recv:a") + QChar(0) + QStringLiteral("b uuid=u1");
    LogRecorder::write(QStringLiteral("DEBUG"), message, QStringLiteral("[a.cpp 1][42]"));
    LogRecorder::write(QStringLiteral("DEBUG"), QStringLiteral("next"), QStringLiteral("[a.cpp 2][42]"));
    const QList<QByteArray> lines = capture.text().split('\n');
    ASSERT_EQ(lines.size(), 3) << capture.text().toStdString();
    EXPECT_TRUE(lines[0].endsWith("[a.cpp 1][42]recv:a\\u0000b uuid=u1")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("[a.cpp 2][42]next")) << lines[1].toStdString();
}

TEST_F(DebugViewLoggerTest, RegistryReadsOnlyKnownRoots)
{
    qortest::writeFile(win32::registryRootFile(QStringLiteral("HKEY_CURRENT_USER")), "[Software\\x]\nv=7\n");
    QString value;
    EXPECT_TRUE(win32::RegQueryValue(QStringLiteral("HKCU\\software\\X"), QStringLiteral("V"), value));
    EXPECT_EQ(value, QStringLiteral("7"));
    EXPECT_FALSE(win32::RegQueryValue(QStringLiteral("HKCU\\software\\X"), QStringLiteral("w"), value));
    EXPECT_FALSE(win32::RegQueryValue(QStringLiteral("HKCU\\software"), QStringLiteral("v"), value));
    // A root names a file: anything but a root name is refused.
    EXPECT_FALSE(win32::RegQueryValue(QStringLiteral("..\\..\\software\\x"), QStringLiteral("v"), value));
    EXPECT_FALSE(win32::RegQueryValue(QStringLiteral("HKEY_/x"), QStringLiteral("v"), value));
}
