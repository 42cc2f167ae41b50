// The console control handler: SIGINT and SIGTERM reach the program's own quit on its event loop,
// a second signal ends a program whose quit hangs, and SIGINT stays ignored where it was.
#include "Win32TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

std::unique_ptr<QProcess> startConsolePeer(const char *mode)
{
    QByteArray ready;
    auto peer = win32test::startPeer(win32test::peerCopy(QStringLiteral("consolepeer")), {"console", mode}, &ready);
    EXPECT_EQ(ready, "ready");
    return peer;
}

QByteArray nextLine(QProcess &peer)
{
    while (!peer.canReadLine() && peer.waitForReadyRead(10000)) {
    }
    return peer.readLine().trimmed();
}

TEST(ConsoleCtrl, EachSignalTakesTheProgramsOwnQuit)
{
    const struct
    {
        int sig;
        QByteArray line;
    } cases[] = {{SIGINT, "ctrl 0"}, {SIGTERM, "ctrl 5"}};
    for (const auto &c : cases) {
        auto peer = startConsolePeer("quit");
        ::kill(pid_t(peer->processId()), c.sig);
        EXPECT_EQ(nextLine(*peer), c.line);
        ASSERT_TRUE(peer->waitForFinished(10000));
        EXPECT_EQ(peer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(peer->exitCode(), 3);
    }
}

TEST(ConsoleCtrl, ASecondSignalEndsAProgramWhoseQuitDoesNotEnd)
{
    auto peer = startConsolePeer("stay");
    ::kill(pid_t(peer->processId()), SIGTERM);
    ASSERT_EQ(nextLine(*peer), "ctrl 5");
    ::kill(pid_t(peer->processId()), SIGTERM);
    ASSERT_TRUE(peer->waitForFinished(10000));
    EXPECT_EQ(peer->exitStatus(), QProcess::CrashExit);
}

TEST(ConsoleCtrl, InterruptStaysIgnoredForABackgroundJob)
{
    // A script's background job starts with SIGINT ignored, which the child inherits.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &before);
    auto peer = startConsolePeer("quit");
    ::sigaction(SIGINT, &before, nullptr);

    ::kill(pid_t(peer->processId()), SIGINT);
    ::kill(pid_t(peer->processId()), SIGTERM);
    EXPECT_EQ(nextLine(*peer), "ctrl 5");
    ASSERT_TRUE(peer->waitForFinished(10000));
    EXPECT_EQ(peer->exitCode(), 3);
}

} // namespace
