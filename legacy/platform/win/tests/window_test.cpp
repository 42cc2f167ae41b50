#include "win/Window.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct Call
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};
QList<Call> g_calls;
LRESULT g_hit = HTCLIENT;

LRESULT CALLBACK_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_calls.append(Call{hwnd, msg, wParam});
    if (msg == WM_NCHITTEST)
        return g_hit;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

QList<UINT> messagesOf(HWND hwnd, std::initializer_list<UINT> wanted)
{
    QList<UINT> out;
    for (const Call &c : g_calls) {
        if (c.hwnd == hwnd && std::find(wanted.begin(), wanted.end(), c.msg) != wanted.end())
            out.append(c.msg);
    }
    return out;
}

class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = CALLBACK_proc;
        wc.lpszClassName = L"QorTestWindow";
        RegisterClassExW(&wc);
    }
    void SetUp() override
    {
        g_calls.clear();
        g_hit = HTCLIENT;
    }
};

TEST_F(WindowTest, CreationSendsCreateAndAChildIsAChildWidget)
{
    const HWND top = CreateWindowExW(0, L"qortestwindow", L"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, 0,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(top, 0u);
    const HWND child = CreateWindowExW(0, L"QorTestWindow", nullptr, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(messagesOf(top, {WM_NCCREATE, WM_CREATE}), (QList<UINT>{WM_NCCREATE, WM_CREATE}));
    EXPECT_EQ(legacy::hostWidget(child)->parentWidget(), legacy::hostWidget(top));
    EXPECT_TRUE(legacy::hostWidget(top)->isWindow());
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(win32::FindWindow(QStringLiteral("QorTestWindow"), QStringLiteral("Top")), top);
    EXPECT_TRUE(IsWindowVisible(child));

    g_calls.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // The child goes first; nothing reaches either procedure after WM_NCDESTROY.
    QList<QPair<HWND, UINT>> order;
    for (const Call &c : g_calls) {
        if (c.msg == WM_DESTROY || c.msg == WM_NCDESTROY)
            order.append({c.hwnd, c.msg});
    }
    EXPECT_EQ(order, (QList<QPair<HWND, UINT>>{{child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_DESTROY}, {top, WM_NCDESTROY}}));
    EXPECT_FALSE(::IsWindow(top));
    EXPECT_FALSE(::IsWindow(child));
    const int before = g_calls.size();
    ::PostMessageW(top, WM_USER + 1, 0, 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_calls.size(), before);
}

TEST_F(WindowTest, ALeftPressAsksTheHitTestAndTheClientGetsButtonMessages)
{
    const HWND top = CreateWindowExW(0, L"QorTestWindow", L"Clicks", WS_VISIBLE, 0, 0, 200, 100, 0, nullptr, nullptr, nullptr);
    QWidget *host = legacy::hostWidget(top);
    QTest::mouseClick(host, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_EQ(messagesOf(top, {WM_NCHITTEST, WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (QList<UINT>{WM_NCHITTEST, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    QTest::mouseDClick(host, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_TRUE(messagesOf(top, {WM_LBUTTONDBLCLK}).size() == 1);

    // A caption hit is the window system's: no button message reaches the procedure.
    g_calls.clear();
    g_hit = HTCAPTION;
    QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    EXPECT_TRUE(messagesOf(top, {WM_LBUTTONDOWN}).isEmpty());
    QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
    DestroyWindow(top);
}

TEST_F(WindowTest, FocusMovesWithKillFocusNamingTheNewWindowAndCloseDestroys)
{
    const HWND a = CreateWindowExW(0, L"QorTestWindow", L"A", 0, 0, 0, 10, 10, 0, nullptr, nullptr, nullptr);
    const HWND b = CreateWindowExW(0, L"QorTestWindow", L"B", 0, 0, 0, 10, 10, 0, nullptr, nullptr, nullptr);
    SetFocus(a);
    g_calls.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_GE(g_calls.size(), 2);
    EXPECT_EQ(g_calls[0].hwnd, a);
    EXPECT_EQ(g_calls[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(g_calls[0].wParam, WPARAM(b));
    EXPECT_EQ(g_calls[1].hwnd, b);
    EXPECT_EQ(g_calls[1].msg, WM_SETFOCUS);
    EXPECT_EQ(GetFocus(), b);

    ::PostMessageW(a, WM_CLOSE, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(::IsWindow(a)); // DefWindowProc destroyed it
    EXPECT_TRUE(DestroyWindow(b));
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, 0, 0, 0, 1, 1, 0, nullptr, nullptr, nullptr), 0u);
}

} // namespace
