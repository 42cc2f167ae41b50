#include "Win32TestSupport.h"

#include "TestSupport.h"
#include "win32/msg/MessageWindow.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/msg/WindowLong.h"
#include "win32/msg/WindowState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowStateTest : public ::testing::Test
{
protected:
    void SetUp() override { win32test::useTestRuntimeDir(); }
};

struct TimerLog
{
    QList<WPARAM> ids;
    QList<DWORD> ticks;
};

std::unique_ptr<win32::MessageWindow> timerWindow(TimerLog *log)
{
    return std::make_unique<win32::MessageWindow>(win32test::uniqueName("timers"), QString(), [log](MSG *msg, LRESULT *) {
        if (msg->message != WM_TIMER)
            return false;
        log->ids.append(msg->wParam);
        log->ticks.append(win32::GetTickCount());
        return true;
    });
}

TEST_F(WindowStateTest, ManualClockFiresEachPeriodInOrderOfTime)
{
    win32::ManualTickClock clock(5000);
    TimerLog log;
    const auto window = timerWindow(&log);
    EXPECT_EQ(win32::SetTimer(window->hwnd(), 1006, 120000), 1006u);
    EXPECT_EQ(win32::SetTimer(window->hwnd(), 7, 50000), 7u);
    clock.advance(119999);
    EXPECT_EQ(log.ids, (QList<WPARAM>{7, 7}));
    EXPECT_EQ(log.ticks, (QList<DWORD>{55000, 105000}));
    clock.advance(1);
    EXPECT_EQ(log.ids.last(), 1006u);
    EXPECT_EQ(win32::GetTickCount(), 125000u);

    // Setting a timer again restarts its period; a killed one stays quiet.
    log.ids.clear();
    clock.advance(10000);
    EXPECT_EQ(win32::SetTimer(window->hwnd(), 1006, 120000), 1006u);
    clock.advance(119000);
    EXPECT_FALSE(log.ids.contains(1006u));
    EXPECT_TRUE(win32::KillTimer(window->hwnd(), 7));
    EXPECT_FALSE(win32::KillTimer(window->hwnd(), 7));
    log.ids.clear();
    clock.advance(1000);
    EXPECT_EQ(log.ids, QList<WPARAM>{1006u});
}

TEST_F(WindowStateTest, ATimerKilledInsideItsOwnMessageFiresOnce)
{
    win32::ManualTickClock clock;
    int fired = 0;
    HWND hwnd = 0;
    win32::MessageWindow window(win32test::uniqueName("oneshot"), QString(), [&](MSG *msg, LRESULT *) {
        if (msg->message == WM_TIMER) {
            ++fired;
            win32::KillTimer(hwnd, msg->wParam);
        }
        return true;
    });
    hwnd = window.hwnd();
    win32::SetTimer(hwnd, 1, 100);
    clock.advance(1000);
    EXPECT_EQ(fired, 1);
}

TEST_F(WindowStateTest, RealTimersArriveOnTheWindowThreadAndOnlyThere)
{
    TimerLog log;
    const auto window = timerWindow(&log);
    EXPECT_EQ(win32::SetTimer(window->hwnd(), 3, 20), 3u);
    QElapsedTimer waited;
    waited.start();
    while (log.ids.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(log.ids.size(), 2);
    EXPECT_TRUE(win32::KillTimer(window->hwnd(), 3));

    // Another thread cannot set a timer on this thread's window; no window, no timer.
    UINT_PTR fromOther = 99;
    std::unique_ptr<QThread> other(QThread::create([&] { fromOther = win32::SetTimer(window->hwnd(), 4, 20); }));
    other->start();
    other->wait();
    EXPECT_EQ(fromOther, 0u);
    EXPECT_EQ(win32::SetTimer(0, 4, 20), 0u);
}

TEST_F(WindowStateTest, RectanglesPointsAndVisibilityOfAWidgetWindow)
{
    QWidget top;
    top.setGeometry(100, 200, 300, 150);
    QWidget child(&top);
    child.setGeometry(10, 20, 50, 40);
    const HWND hwnd = win32::hwndOf(&top);
    const HWND childHwnd = win32::hwndOf(&child);
    EXPECT_EQ(win32::widgetOf(hwnd), &top);
    EXPECT_EQ(win32::widgetOf(childHwnd), &child);

    EXPECT_FALSE(win32::IsWindowVisible(hwnd));
    EXPECT_FALSE(win32::ShowWindow(hwnd, SW_SHOW)); // was hidden
    EXPECT_TRUE(win32::IsWindowVisible(hwnd));
    EXPECT_TRUE(win32::IsWindowVisible(childHwnd));

    RECT client;
    ASSERT_TRUE(win32::GetClientRect(childHwnd, &client));
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 40);
    RECT rect;
    ASSERT_TRUE(win32::GetWindowRect(childHwnd, &rect));
    const QPoint origin = child.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(rect.left, origin.x());
    EXPECT_EQ(rect.top, origin.y());
    EXPECT_EQ(rect.right - rect.left, 50);
    POINT p{5, 6};
    ASSERT_TRUE(win32::ClientToScreen(childHwnd, &p));
    EXPECT_EQ(p.x, origin.x() + 5);
    EXPECT_EQ(p.y, origin.y() + 6);
    ASSERT_TRUE(win32::ScreenToClient(childHwnd, &p));
    EXPECT_EQ(p.x, 5);

    EXPECT_TRUE(win32::MoveWindow(childHwnd, 30, 40, 70, 60));
    EXPECT_EQ(child.geometry(), QRect(30, 40, 70, 60));

    EXPECT_TRUE(win32::ShowWindow(hwnd, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(win32::IsZoomed(hwnd));
    win32::ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(win32::IsZoomed(hwnd));
    EXPECT_TRUE(win32::ShowWindow(hwnd, SW_HIDE));
    EXPECT_FALSE(win32::IsWindowVisible(hwnd));

    // Message windows and stale handles have no rectangle to give.
    win32::MessageWindow message(win32test::uniqueName("plain"), QString(), [](MSG *, LRESULT *) { return true; });
    EXPECT_FALSE(win32::IsWindowVisible(message.hwnd()));
    EXPECT_EQ(win32::widgetOf(message.hwnd()), nullptr);
    EXPECT_FALSE(win32::GetWindowRect(0x7FFFFFF0, &rect));
    EXPECT_FALSE(win32::ClientToScreen(0, &p));
}

TEST_F(WindowStateTest, AnotherThreadReadsTheWindowWhileItsOwnThreadIsBusy)
{
    QWidget top;
    top.setGeometry(100, 200, 300, 150);
    QWidget child(&top);
    child.setGeometry(10, 20, 50, 40);
    const HWND childHwnd = win32::hwndOf(&child);
    top.show();
    top.move(120, 210);
    QCoreApplication::processEvents();
    const QPoint origin = child.mapToGlobal(QPoint(0, 0));

    // This thread answers no message while it waits for the other one: the answers come from
    // what the window last showed on its own thread, at once.
    BOOL visible = FALSE;
    RECT client{};
    POINT p{5, 6};
    QElapsedTimer took;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        took.start();
        visible = win32::IsWindowVisible(childHwnd);
        win32::GetClientRect(childHwnd, &client);
        win32::ClientToScreen(childHwnd, &p);
    }));
    reader->start();
    reader->wait();
    EXPECT_LT(took.elapsed(), 500);
    EXPECT_TRUE(visible);
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 40);
    EXPECT_EQ(p.x, origin.x() + 5);
    EXPECT_EQ(p.y, origin.y() + 6);

    top.hide();
    reader.reset(QThread::create([&] { visible = win32::IsWindowVisible(childHwnd); }));
    reader->start();
    reader->wait();
    EXPECT_FALSE(visible);
}

TEST_F(WindowStateTest, TopmostAndToolStylesBecomeWindowFlags)
{
    QWidget top;
    const HWND hwnd = win32::hwndOf(&top);
    win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE, win32::WS_EX_TOPMOST | win32::WS_EX_TOOLWINDOW | win32::WS_EX_LAYERED);
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(top.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE), win32::WS_EX_TOPMOST | win32::WS_EX_TOOLWINDOW | win32::WS_EX_LAYERED);
    win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE, win32::WS_EX_LAYERED);
    EXPECT_FALSE(top.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(top.windowFlags() & Qt::WindowType_Mask, Qt::Window);
}

TEST_F(WindowStateTest, AnotherProcessWindowIsShownMaximisedAndRaised)
{
    const QString cls = win32test::uniqueName("peerstate");
    QByteArray ready;
    const auto peer = win32test::startPeer(qortest::binDir() + "/win32peer", {"window", cls, "PeerTitle"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready "));
    const HWND hwnd = win32::FindWindow(cls, QStringLiteral("PeerTitle"));
    ASSERT_NE(hwnd, 0u);
    EXPECT_FALSE(win32::IsWindowVisible(hwnd));
    win32::ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(win32::IsWindowVisible(hwnd));
    EXPECT_TRUE(win32::IsZoomed(hwnd));
    EXPECT_TRUE(win32::SetForegroundWindow(hwnd));
    EXPECT_EQ(win32::GetForegroundWindow(), hwnd);
    RECT rect;
    EXPECT_TRUE(win32::GetWindowRect(hwnd, &rect));
    EXPECT_GT(rect.right - rect.left, 0);
    // Minimised, it has given up the foreground, as on Windows.
    win32::ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(win32::IsIconic(hwnd));
    EXPECT_EQ(win32::GetForegroundWindow(), 0u);

    win32::PostMessage(hwnd, win32test::kQuit, 0, 0);
    EXPECT_TRUE(peer->waitForFinished(10000));
    EXPECT_EQ(win32::GetForegroundWindow(), 0u);
}

} // namespace
