#include "atl/AtlWin.h"

#include "TestSupport.h"
#include "Win32TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr UINT kResult = 3038;

// A hidden window of the whiteboard library's kind: results by private message, two timers.
class ResultWindow : public CWindowImpl<ResultWindow>
{
public:
    BEGIN_MSG_MAP(ResultWindow)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(kResult, OnResult)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_RANGE_HANDLER(WM_USER + 10, WM_USER + 10, OnAsked)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL &)
    {
        created = reinterpret_cast<CREATESTRUCTW *>(lParam) != nullptr;
        return failCreate ? -1 : 0;
    }
    LRESULT OnResult(UINT, WPARAM wParam, LPARAM, BOOL &)
    {
        results.append(int(wParam));
        if (destroyOnResult)
            DestroyWindow();
        return 0;
    }
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL &handled)
    {
        if (id != 1006 && id != 1007) {
            handled = FALSE; // left to the default procedure
            return 0;
        }
        KillTimer(id);
        timers.append(int(id));
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL &)
    {
        destroyed = true;
        return 0;
    }
    LRESULT OnAsked(UINT, WPARAM, LPARAM, BOOL &) { return 41; }
    void OnFinalMessage(HWND) override
    {
        ++finals;
        if (deleteOnFinal)
            delete this;
    }

    bool failCreate = false;
    bool created = false;
    bool destroyed = false;
    bool destroyOnResult = false;
    bool deleteOnFinal = false;
    int finals = 0;
    QList<int> results;
    QList<int> timers;
};

class CWindowImplTest : public ::testing::Test
{
protected:
    void SetUp() override { win32test::useTestRuntimeDir(); }
};

TEST_F(CWindowImplTest, PostedResultsArriveInOrderThroughTheMap)
{
    ResultWindow window;
    const RECT rect{0, 0, 1, 1};
    ASSERT_NE(window.Create(0, rect, nullptr, WS_OVERLAPPEDWINDOW), 0u);
    EXPECT_TRUE(window.created);
    EXPECT_TRUE(::IsWindow(window.m_hWnd));
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(window.PostMessage(kResult, WPARAM(i), 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.results, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(window.finals, 1);
    EXPECT_FALSE(::IsWindow(window.m_hWnd));
    EXPECT_FALSE(window.DestroyWindow());
}

TEST_F(CWindowImplTest, TheClassNameIsOnePerClassAndFindable)
{
    ResultWindow a;
    ResultWindow b;
    ASSERT_NE(a.Create(0), 0u);
    ASSERT_NE(b.Create(0), 0u);
    const HWND found = win32::findOwnWindow(QStringLiteral("ATL:00000001"), QString());
    EXPECT_TRUE(found == a.m_hWnd || found == b.m_hWnd);
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST_F(CWindowImplTest, ACreateHandlerRefusingDestroysTheWindow)
{
    ResultWindow window;
    window.failCreate = true;
    EXPECT_EQ(window.Create(0), 0u);
    EXPECT_EQ(window.finals, 1);
    EXPECT_EQ(window.m_hWnd, 0u);
}

TEST_F(CWindowImplTest, LoginTimersFireOnceEachAndRestartOnANewStart)
{
    win32::ManualTickClock clock;
    ResultWindow window;
    ASSERT_NE(window.Create(0), 0u);
    window.SetTimer(1006, 120000);
    clock.advance(60000);
    window.KillTimer(1006);
    window.SetTimer(1006, 120000); // a second start before it fired
    window.SetTimer(1007, 60000);
    clock.advance(119999);
    EXPECT_EQ(window.timers, QList<int>{1007});
    clock.advance(1);
    EXPECT_EQ(window.timers, (QList<int>{1007, 1006}));
    clock.advance(500000);
    EXPECT_EQ(window.timers.size(), 2);
    window.DestroyWindow();
}

TEST_F(CWindowImplTest, DestroyedInsideItsOwnMessageAndDeletedByOnFinalMessage)
{
    auto *window = new ResultWindow;
    window->destroyOnResult = true;
    window->deleteOnFinal = true;
    ASSERT_NE(window->Create(0), 0u);
    const HWND hwnd = window->m_hWnd;
    window->PostMessage(kResult, 1, 0);
    window->PostMessage(kResult, 2, 0); // reaches no window
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(::PostMessageW(hwnd, kResult, 3, 0), FALSE);
}

TEST_F(CWindowImplTest, PrivateMessagesFromAnotherProcessAreRefused)
{
    ResultWindow window;
    ASSERT_NE(window.Create(0), 0u);
    // Our own process gets the answer.
    EXPECT_EQ(window.SendMessage(WM_USER + 10), 41);

    const QString cls = win32test::uniqueName("atlpeer");
    QByteArray ready;
    const auto peer = win32test::startPeer(qortest::binDir() + "/win32peer", {"window", cls, "Peer"}, &ready);
    ASSERT_TRUE(ready.startsWith("ready "));
    const HWND peerHwnd = win32::FindWindow(cls, QString());
    ASSERT_NE(peerHwnd, 0u);
    // The peer sends WM_USER + 10 to our window and answers with our reply plus one.
    DWORD_PTR reply = 0;
    ASSERT_EQ(win32::SendMessageTimeout(peerHwnd, win32test::kCallBack, WPARAM(window.m_hWnd), 0, SMTO_NORMAL, 5000, &reply),
              ERROR_SUCCESS);
    EXPECT_EQ(reply, 1u);
    win32::PostMessage(peerHwnd, win32test::kQuit, 0, 0);
    peer->waitForFinished(10000);
    window.DestroyWindow();
}

} // namespace
