// The crash hooks' sigaction and signal in a child cloned while another thread loads a library:
// the child has only the cloning thread, so it must never wait for the loader's lock.
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(ApiHooks, AProcessStartedDuringALibraryLoadRuns)
{
    QProcess peer;
    peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fork_peer"),
               {QStringLiteral(QOR_SLOW_LOAD_LIBRARY)});
    ASSERT_TRUE(peer.waitForFinished(20000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
}

} // namespace
