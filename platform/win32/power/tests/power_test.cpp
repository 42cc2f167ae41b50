/*
 * Drives the power calls against a fake logind on a private bus and checks both sides of the
 * exchange. The tests send the fake commands, wait for the lines it reports, and read the messages
 * that PowerWindow collects from the event loop. Power.cpp keeps its state for the whole process,
 * so the first answers expected here, such as ES_CONTINUOUS before any request, hold where no
 * earlier call has left an inhibitor or a session path. The last test has no fake and covers the
 * failures without a bus.
 */
#include "win32/msg/Messages.h"
#include "win32/power/Power.h"

#include "FakeLogind.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A private bus with the fake logind on it, and a runtime folder of the test's own.
class PowerTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can use m_logind
    // without checking it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QOR_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
        m_logind = std::make_unique<qortest::FakeLogind>();
        ASSERT_TRUE(m_logind->isReady());
    }

    bool waitForLine(const QByteArray &prefix) { return m_logind->waitForLine(prefix); }
    QByteArray lastLine() const { return m_logind->lastLine(); }
    void command(const QByteArray &line) { m_logind->command(line); }

    QTemporaryDir m_dir;
    // Declared after the folder and so destroyed before it: the fake is gone when the folder is
    // deleted.
    std::unique_ptr<qortest::FakeLogind> m_logind;
};

// A widget that records the power broadcasts it is sent.
class PowerWindow : public QWidget
{
public:
    // Takes wParam of each power broadcast, so a lid notice adds an entry here as well as in
    // lidStates.
    QList<WPARAM> events;
    QList<WPARAM> sessionEvents;
    QList<DWORD> lidStates; // the lid notices' values, 0 closed and 1 open

protected:
    // Reads lParam as the lid record while handling the message, well after the post, which works
    // because that record is static. Returning false lets Qt go on handling the message.
    bool nativeEvent(const QByteArray &, void *message, long *) override
    {
        const MSG *msg = static_cast<MSG *>(message);
        if (msg->message == win32::WM_POWERBROADCAST)
            events.append(msg->wParam);
        if (msg->message == win32::WM_POWERBROADCAST && msg->wParam == win32::PBT_POWERSETTINGCHANGE) {
            const auto *setting = reinterpret_cast<const win32::POWERBROADCAST_SETTING *>(msg->lParam);
            EXPECT_TRUE(setting->PowerSetting == win32::GUID_LIDSWITCH_STATE_CHANGE);
            EXPECT_EQ(setting->DataLength, sizeof(DWORD));
            DWORD value = 0xffffffff;
            std::memcpy(&value, setting->Data, sizeof value);
            lidStates.append(value);
        }
        if (msg->message == win32::WM_WTSSESSION_CHANGE)
            sessionEvents.append(msg->wParam);
        return false;
    }
};

} // namespace

TEST_F(PowerTest, ContinuousStateHoldsOneInhibitorUntilContinuousAloneLetsGo)
{
    using namespace win32;
    // Nothing was held before, and that is reported as ES_CONTINUOUS rather than 0, which would
    // mean failure.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED), ES_CONTINUOUS);
    ASSERT_TRUE(waitForLine("inhibit "));
    // The fake's line begins with what is inhibited and ends with the mode, parted by bars.
    EXPECT_TRUE(lastLine().startsWith("inhibit sleep:idle|")) << lastLine().constData();
    EXPECT_TRUE(lastLine().endsWith("|block"));

    // Asking again keeps the one inhibitor.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED),
              ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    // Clearing still answers the state that was in force until this call.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
    ASSERT_TRUE(waitForLine("released sleep:idle"));
    // The second request took none: the next inhibitor is the next line.
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), ES_CONTINUOUS);
    ASSERT_TRUE(waitForLine("inhibit "));
    EXPECT_TRUE(lastLine().startsWith("inhibit idle|"));
    // The streamed text is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(m_logind->pendingLines().isEmpty()) << m_logind->pendingLines().first().constData();
}

TEST_F(PowerTest, RefusedInhibitorAnswersZeroAndIsLogged)
{
    command("refuse");
    ASSERT_TRUE(waitForLine("refusing"));
    qortest::LogCapture log;
    // Zero marks the refusal; a granted first request would answer ES_CONTINUOUS.
    EXPECT_EQ(win32::SetThreadExecutionState(win32::ES_CONTINUOUS | win32::ES_SYSTEM_REQUIRED), DWORD(0));
    EXPECT_TRUE(log.contains("power: logind refused the inhibitor"));
    // Nothing is held, so letting go is quiet, and the next request asks logind again.
    EXPECT_EQ(win32::SetThreadExecutionState(win32::ES_CONTINUOUS), win32::ES_CONTINUOUS);
    EXPECT_EQ(win32::SetThreadExecutionState(win32::ES_CONTINUOUS | win32::ES_SYSTEM_REQUIRED), win32::ES_CONTINUOUS);
    // Two requests reached logind, the refused one and the granted one, and each left a line.
    ASSERT_TRUE(waitForLine("inhibit sleep:idle"));
    ASSERT_TRUE(waitForLine("inhibit sleep:idle"));
}

TEST_F(PowerTest, PrepareForSleepReachesRegisteredWindowsAsSuspendAndResume)
{
    PowerWindow listening;
    PowerWindow leaving;
    const HWND listeningHwnd = win32::hwndOf(&listening);
    win32::HPOWERNOTIFY kept = win32::RegisterSuspendResumeNotification(listeningHwnd, win32::DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(kept, nullptr);
    win32::HPOWERNOTIFY dropped =
        win32::RegisterSuspendResumeNotification(win32::hwndOf(&leaving), win32::DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(dropped, nullptr);

    command("sleep 1");
    // Waiting runs the event loop, which both the D-Bus signal and the posted message need to get
    // through. Both windows are awaited because each has its own message.
    ASSERT_TRUE(qortest::waitUntil([&] { return !listening.events.isEmpty() && !leaving.events.isEmpty(); }, 10000));
    EXPECT_EQ(listening.events, QList<WPARAM>{win32::PBT_APMSUSPEND});
    EXPECT_EQ(leaving.events, QList<WPARAM>{win32::PBT_APMSUSPEND});

    EXPECT_EQ(win32::UnregisterSuspendResumeNotification(dropped), 1);
    // The record went with the first call, so the same handle is no longer found and the answer is
    // 0.
    EXPECT_EQ(win32::UnregisterSuspendResumeNotification(dropped), 0);
    command("sleep 0");
    ASSERT_TRUE(qortest::waitUntil([&] { return listening.events.size() == 2; }, 10000));
    EXPECT_EQ(listening.events.last(), win32::PBT_APMRESUMEAUTOMATIC);
    QCoreApplication::processEvents(); // a post to the dropped window would have come with it
    EXPECT_EQ(leaving.events.size(), 1);
    EXPECT_EQ(win32::UnregisterSuspendResumeNotification(kept), 1);
}

TEST_F(PowerTest, TheSessionsLockAndUnlockReachTheRegisteredWindowOnly)
{
    PowerWindow window;
    PowerWindow other;
    const HWND hwnd = win32::hwndOf(&window);
    ASSERT_EQ(win32::WTSRegisterSessionNotification(hwnd, win32::NOTIFY_FOR_THIS_SESSION), 1);
    // Shows that the session was looked up by this process's own id.
    ASSERT_TRUE(waitForLine("session " + QByteArray::number(QCoreApplication::applicationPid())));
    command("lock");
    ASSERT_TRUE(qortest::waitUntil([&] { return !window.sessionEvents.isEmpty(); }, 10000));
    EXPECT_EQ(window.sessionEvents, QList<WPARAM>{win32::WTS_SESSION_LOCK});
    command("unlock");
    ASSERT_TRUE(qortest::waitUntil([&] { return window.sessionEvents.size() == 2; }, 10000));
    EXPECT_EQ(window.sessionEvents.last(), win32::WTS_SESSION_UNLOCK);
    EXPECT_TRUE(other.sessionEvents.isEmpty());
    // A sleep is not a lock.
    EXPECT_TRUE(window.events.isEmpty());

    EXPECT_EQ(win32::WTSUnRegisterSessionNotification(hwnd), 1);
    // The first call removed the window's only session record, so there is nothing left to remove.
    EXPECT_EQ(win32::WTSUnRegisterSessionNotification(hwnd), 0);
    command("lock");
    // The line of the first lock was not waited for above, so the first wait takes that one and
    // the second takes the line of the lock just sent.
    ASSERT_TRUE(waitForLine("locked"));
    ASSERT_TRUE(waitForLine("locked"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sessionEvents.size(), 2);
}

// Covers three refusals: no session, flags other than NOTIFY_FOR_THIS_SESSION, and no window. A
// session path is kept once found, so the first case needs a process that has not found one yet.
TEST_F(PowerTest, WithoutASessionOrAWindowNoLockNoticesAreRegistered)
{
    PowerWindow window;
    qortest::LogCapture log;
    command("nosession");
    ASSERT_TRUE(waitForLine("no session"));
    EXPECT_EQ(win32::WTSRegisterSessionNotification(win32::hwndOf(&window), win32::NOTIFY_FOR_THIS_SESSION), 0);
    EXPECT_TRUE(log.contains("logind names no session of this process"));
    // The flags are checked before the window and the bus, so this fails whatever logind would
    // say.
    EXPECT_EQ(win32::WTSRegisterSessionNotification(win32::hwndOf(&window), 1), 0);
    EXPECT_EQ(win32::WTSRegisterSessionNotification(0, win32::NOTIFY_FOR_THIS_SESSION), 0);
}

TEST_F(PowerTest, TheLidReachesItsWindowsWithTheStateFirstThenEachChange)
{
    PowerWindow window;
    PowerWindow sleeper; // asked for suspend notices only
    ASSERT_NE(win32::RegisterSuspendResumeNotification(win32::hwndOf(&sleeper), win32::DEVICE_NOTIFY_WINDOW_HANDLE),
              nullptr);
    win32::HPOWERNOTIFY lid = win32::RegisterPowerSettingNotification(
        win32::hwndOf(&window), win32::GUID_LIDSWITCH_STATE_CHANGE, win32::DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(lid, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return !window.lidStates.isEmpty(); }, 10000));
    EXPECT_EQ(window.lidStates, QList<DWORD>{1}); // open at the start

    // A change as a value and a change announced only as invalidated both arrive.
    command("lid 1");
    // Each change is awaited before the next is sent. The quiet one carries no value and is read
    // back from the fake, so it must not overlap with another change.
    ASSERT_TRUE(qortest::waitUntil([&] { return window.lidStates.size() == 2; }, 10000));
    command("lidquiet 0");
    ASSERT_TRUE(qortest::waitUntil([&] { return window.lidStates.size() == 3; }, 10000));
    // The command and the notice count in opposite ways: "lid 1" closes the lid and arrives as 0,
    // and "lidquiet 0" opens it and arrives as 1. The leading 1 is the state sent at registration.
    EXPECT_EQ(window.lidStates, (QList<DWORD>{1, 0, 1}));
    EXPECT_EQ(window.events, (QList<WPARAM>{win32::PBT_POWERSETTINGCHANGE, win32::PBT_POWERSETTINGCHANGE,
                                         win32::PBT_POWERSETTINGCHANGE}));
    EXPECT_TRUE(sleeper.events.isEmpty());

    // A lid handle is not a suspend registration, and goes once; then no more notices.
    EXPECT_EQ(win32::UnregisterSuspendResumeNotification(lid), 0);
    EXPECT_EQ(win32::UnregisterPowerSettingNotification(lid), 1);
    EXPECT_EQ(win32::UnregisterPowerSettingNotification(lid), 0);
    command("lid 1");
    // As with the locks, the first wait takes the line of the earlier "lid 1" and the second that
    // of this one. By then a notice would have had its cause, and the list must still hold three.
    ASSERT_TRUE(waitForLine("lid closed"));
    ASSERT_TRUE(waitForLine("lid closed"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.lidStates.size(), 3);
    // A handle that belongs to no window is turned down before the bus is used.
    EXPECT_EQ(win32::RegisterPowerSettingNotification(HWND(0x7fff0001), win32::GUID_LIDSWITCH_STATE_CHANGE,
                                                      win32::DEVICE_NOTIFY_WINDOW_HANDLE),
              nullptr);
}

TEST(PowerWithoutBus, EveryCallFailsWithALogLine)
{
    QTemporaryDir dir;
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(dir.path()));
    // Nothing listens at this path, so connecting fails. The address is read anew at each attempt,
    // so setting it here is early enough as long as no connection is open yet.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.path()) + "/none");
    qortest::LogCapture log;
    EXPECT_EQ(win32::SetThreadExecutionState(win32::ES_CONTINUOUS | win32::ES_SYSTEM_REQUIRED), DWORD(0));
    // A real window, so the registrations get past the window check and fail at the bus.
    QWidget window;
    EXPECT_EQ(win32::RegisterSuspendResumeNotification(win32::hwndOf(&window), win32::DEVICE_NOTIFY_WINDOW_HANDLE),
              nullptr);
    EXPECT_EQ(win32::RegisterPowerSettingNotification(win32::hwndOf(&window), win32::GUID_LIDSWITCH_STATE_CHANGE,
                                                      win32::DEVICE_NOTIFY_WINDOW_HANDLE),
              nullptr);
    EXPECT_TRUE(log.contains("power: no system bus at"));
}
