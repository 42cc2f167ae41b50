#include "Win32TestSupport.h"

#include "TestSupport.h"
#include "win32/sync/Event.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString kUpdaterGuard = QStringLiteral("tovrin.exe-A4E7CF18-EE32-4141-99EF-475C8C39EDE2");

class NamedGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { win32test::useTestRuntimeDir(); }
};

} // namespace

TEST_F(NamedGuardTest, ExistsExactlyWhileHeld)
{
    const QString name = win32test::uniqueName("guard-");
    EXPECT_FALSE(win32::NamedGuard::exists(name));
    {
        win32::NamedGuard first(name);
        ASSERT_TRUE(first.create());
        EXPECT_TRUE(first.isHeld());
        EXPECT_TRUE(win32::NamedGuard::exists(name));

        // A second creator, in this process too, finds it.
        win32::NamedGuard second(name);
        EXPECT_FALSE(second.create());
        EXPECT_EQ(second.error(), ERROR_ALREADY_EXISTS);
        EXPECT_FALSE(second.isHeld());

        first.release();
        EXPECT_FALSE(win32::NamedGuard::exists(name));
        EXPECT_TRUE(second.create());
    }
    EXPECT_FALSE(win32::NamedGuard::exists(name)); // released on destruction
}

TEST_F(NamedGuardTest, NamesDifferingInCaseAreDifferentObjects)
{
    const QString name = win32test::uniqueName("Guard-");
    win32::NamedGuard upper(name.toUpper());
    win32::NamedGuard lower(name.toLower());
    EXPECT_TRUE(upper.create());
    EXPECT_TRUE(lower.create());
}

TEST_F(NamedGuardTest, UpdaterGuardHeldByAnotherProcessBlocksUntilItIsKilled)
{
    QByteArray ready;
    auto holder = win32test::startPeer(win32test::peerCopy("guardholder"), {"guard", kUpdaterGuard}, &ready);
    ASSERT_EQ(ready, "ready");

    win32::NamedGuard probe(kUpdaterGuard);
    EXPECT_FALSE(probe.create());
    EXPECT_EQ(probe.error(), ERROR_ALREADY_EXISTS);

    // The holder is known by its pid while it holds the object.
    EXPECT_EQ(win32::NamedGuard::holderProcessId(kUpdaterGuard), holder->processId());

    holder->kill(); // SIGKILL: nothing of the holder runs to clean up
    ASSERT_TRUE(holder->waitForFinished(5000));
    EXPECT_FALSE(win32::NamedGuard::exists(kUpdaterGuard));
    EXPECT_EQ(win32::NamedGuard::holderProcessId(kUpdaterGuard), 0);
    EXPECT_TRUE(probe.create());
    EXPECT_EQ(win32::NamedGuard::holderProcessId(kUpdaterGuard), QCoreApplication::applicationPid());
}

TEST(Event, IsAutoResetAndWakesAWaitingThread)
{
    win32::Event event;
    ASSERT_TRUE(event.isValid());
    EXPECT_EQ(event.wait(0), WAIT_TIMEOUT);
    event.set();
    event.set();
    EXPECT_EQ(event.wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(event.wait(0), WAIT_TIMEOUT); // one wait took both sets

    std::thread setter([&] { event.set(); });
    EXPECT_EQ(event.wait(10000), WAIT_OBJECT_0);
    setter.join();

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(event.wait(50), WAIT_TIMEOUT);
    EXPECT_GE(t.elapsed(), 45);
}
