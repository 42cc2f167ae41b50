/*
 * Drives the application start-up through AfxWinMain and checks the order of the virtual calls,
 * the exit code and the command line handed to the program. An application object that records its
 * calls stands in for a real program, either entering the message loop or declining to. A child
 * process shows what remains of the arguments after Qt has taken its own. The last test covers the
 * tick clock and its manual replacement.
 */
#include "mfc/WinApp.h"
#include "win/MessageLoop.h"
#include "win/WinUser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RecordingApp : public CWinApp
{
public:
    explicit RecordingApp(bool startLoop)
        : CWinApp(L"Recording")
        , m_startLoop(startLoop)
    {
    }
    BOOL InitApplication() override
    {
        steps.append("InitApplication");
        return TRUE;
    }
    BOOL InitInstance() override
    {
        steps.append("InitInstance");
        commandLine = QString::fromWCharArray(m_lpCmdLine);
        // Taken here because the handle must already be set when InitInstance runs.
        hadInstance = m_hInstance != nullptr && m_hInstance == AfxGetInstanceHandle();
        // The zero timer fires only once the loop is running, so the test proves that the loop
        // started and that PostQuitMessage ended it with 5.
        if (m_startLoop)
            QTimer::singleShot(0, [] { PostQuitMessage(5); });
        return m_startLoop ? TRUE : FALSE;
    }
    int ExitInstance() override
    {
        steps.append("ExitInstance");
        return CWinApp::ExitInstance();
    }

    QStringList steps;
    QString commandLine;
    bool hadInstance = false;

private:
    bool m_startLoop;
};

TEST(CWinApp, StartsInOrderAndRunsTheLoopUntilQuit)
{
    RecordingApp app(true);
    // Constructing the object is enough to register it; AfxWinMain finds it that way and takes no
    // application argument.
    EXPECT_EQ(AfxGetApp(), &app);
    char program[] = "/opt/x/tessaly";
    char a1[] = "Rodaduri://join?x=1";
    char a2[] = "with space";
    char *argv[] = {program, a1, a2, nullptr};
    EXPECT_EQ(AfxWinMain(3, argv), 5);
    EXPECT_EQ(app.steps, (QStringList{"InitApplication", "InitInstance", "ExitInstance"}));
    // The program name is left out and an argument with a space is quoted; GetCommandLineW below
    // has the same text with the program path in front.
    EXPECT_EQ(app.commandLine, QStringLiteral("Rodaduri://join?x=1 \"with space\""));
    EXPECT_TRUE(app.hadInstance);
    EXPECT_EQ(QString::fromWCharArray(app.m_pszExeName), QStringLiteral("tessaly"));
    EXPECT_EQ(QString::fromWCharArray(GetCommandLineW()), QStringLiteral("/opt/x/tessaly Rodaduri://join?x=1 \"with space\""));
}

TEST(CWinApp, AFailedInitInstanceRunsNoLoopAndEndsWithZero)
{
    RecordingApp app(false);
    char program[] = "corvina";
    char *argv[] = {program, nullptr};
    bool loopRan = false;
    // This timer would fire in any loop that ran, so loopRan staying false shows that none did.
    QTimer::singleShot(0, [&] { loopRan = true; });
    EXPECT_EQ(AfxWinMain(1, argv), 0);
    EXPECT_EQ(app.steps, (QStringList{"InitApplication", "InitInstance", "ExitInstance"}));
    EXPECT_TRUE(app.commandLine.isEmpty());
    EXPECT_FALSE(loopRan);
    // Lets the pending timer fire while loopRan still exists, since its lambda refers to that
    // local.
    QCoreApplication::processEvents();
}

// A program whose application object makes the Qt application hands on only the arguments Qt
// left: none of Qt's own options, and nothing of them counted twice.
TEST(CWinApp, TheCommandLineHoldsWhatQtLeftOfTheArguments)
{
    QProcess echo;
    echo.start(QStringLiteral(QOR_TEST_BIN_DIR "/mfc_cmdline_echo"),
               {"first", "-platform", "offscreen", "with space", "last"});
    ASSERT_TRUE(echo.waitForFinished(30000)) << echo.errorString().toStdString();
    const QStringList lines = QString::fromUtf8(echo.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("first \"with space\" last"));
    // Only the end is compared because the path in front depends on the build directory.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("mfc_cmdline_echo first \"with space\" last"))) << lines[1].toStdString();
}

TEST(GetTickCount, IsTheClockTestsMoveByHand)
{
    {
        // The manual clock replaces the real one for the length of this block; after it
        // GetTickCount follows real time again.
        win32::ManualTickClock clock(777);
        EXPECT_EQ(GetTickCount(), 777u);
        clock.advance(1000);
        EXPECT_EQ(GetTickCount(), 1777u);
    }
    const DWORD a = GetTickCount();
    QThread::msleep(20);
    // The bound is below the 20 ms slept to allow for a coarse clock, and the unsigned difference
    // stays right if the counter wraps.
    EXPECT_GE(GetTickCount() - a, 15u);
}

} // namespace
