/*
 * Exercises the emulated Win32 window calls on top of Qt widgets: creation, destruction, mouse,
 * focus, layering, edit controls and moves. Most tests create windows of one shared class whose
 * procedure appends each message to g_calls, then compare that record with the expected order.
 * Input is fed in through the host widget with QTest or through posted messages, so the path from
 * Qt event to window procedure is covered too. Tests clear g_calls again midway when only the
 * messages of the next step matter.
 */
#include "win/Window.h"
#include "win32/LastError.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One message as the procedure received it. lParam is left out: it may point to a record that
// lives only for the duration of the call.
struct Call
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
};
QList<Call> g_calls;
// The procedure's answer to WM_NCHITTEST. HTCLIENT lets button messages through; a test sets
// HTCAPTION to make a press count as non-client.
LRESULT g_hit = HTCLIENT;

// SetUp does not reset this, so a test that changes it has to put 0 back.
int g_nudgeX = 0; // added to every WM_WINDOWPOSCHANGING's x

// Records first and acts afterwards, so even messages answered here without DefWindowProcW appear
// in g_calls. The x of a WM_WINDOWPOSCHANGING record is changed in place, which is how a procedure
// alters a move before it happens.
LRESULT CALLBACK_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_calls.append(Call{hwnd, msg, wParam});
    if (msg == WM_NCHITTEST)
        return g_hit;
    if (msg == WM_WINDOWPOSCHANGING && lParam)
        reinterpret_cast<WINDOWPOS *>(lParam)->x += g_nudgeX;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Keeps arrival order and duplicates, so comparing the result with a list checks sequence and
// count at once. Messages outside the wanted set are ignored, which lets other traffic change
// without breaking a test.
QList<UINT> messagesOf(HWND hwnd, std::initializer_list<UINT> wanted)
{
    QList<UINT> out;
    for (const Call &c : g_calls) {
        if (c.hwnd == hwnd && std::find(wanted.begin(), wanted.end(), c.msg) != wanted.end())
            out.append(c.msg);
    }
    return out;
}

// The window class is registered once for the whole suite, while the recorded calls and the
// hit-test answer start fresh for each test.
class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW wc;
        // Windows sends WM_LBUTTONDBLCLK only to classes with this style; the double-click test
        // depends on it.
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
    // The lower-case name must find the class registered as QorTestWindow, since class names
    // ignore case.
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
    EXPECT_EQ(win32::findOwnWindow(QStringLiteral("QorTestWindow"), QStringLiteral("Top")), top);
    EXPECT_TRUE(IsWindowVisible(child));
    // With WS_POPUP as well it is a pop-up of its own, placed on the screen.
    const HWND popup = CreateWindowExW(0, L"QorTestWindow", nullptr, WS_CHILD | WS_POPUP, 5, 5, 50, 40, top, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(popup, 0u);
    EXPECT_TRUE(legacy::hostWidget(popup)->isWindow());
    RECT placed{};
    GetWindowRect(popup, &placed);
    EXPECT_EQ(placed.left, 5);
    EXPECT_EQ(placed.top, 5);
    EXPECT_TRUE(DestroyWindow(popup));
    // A child made without WS_VISIBLE stays hidden when its parent is shown.
    const HWND hiddenTop = CreateWindowExW(0, L"QorTestWindow", L"Later", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, 0,
                                           nullptr, nullptr, nullptr);
    const HWND hiddenChild = CreateWindowExW(0, L"QorTestWindow", nullptr, WS_CHILD, 5, 5, 50, 40, hiddenTop, nullptr,
                                             nullptr, nullptr);
    legacy::hostWidget(hiddenTop)->show();
    EXPECT_FALSE(IsWindowVisible(hiddenChild));
    EXPECT_TRUE(DestroyWindow(hiddenTop));

    // Drops the creation messages, so the order gathered below comes from the destruction alone.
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
    // Both windows are gone by now, so a message posted to the old handle must be dropped and the
    // count must not grow.
    const int before = g_calls.size();
    ::PostMessageW(top, WM_USER + 1, 0, 0);
    QCoreApplication::processEvents();
    // Deferred deletions need this explicit send. It makes sure that deleting the host widgets
    // does not call the procedure again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_calls.size(), before);
}

TEST_F(WindowTest, ALeftPressAsksTheHitTestAndTheClientGetsButtonMessages)
{
    const HWND top = CreateWindowExW(0, L"QorTestWindow", L"Clicks", WS_VISIBLE, 0, 0, 200, 100, 0, nullptr, nullptr, nullptr);
    QWidget *host = legacy::hostWidget(top);
    // With g_hit at HTCLIENT one click gives three messages: the hit test first, then button down
    // and button up.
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
    // Gives the focus a known owner, so that the next SetFocus has a previous window to return and
    // to notify.
    SetFocus(a);
    g_calls.clear();
    EXPECT_EQ(SetFocus(b), a);
    // An ASSERT rather than an EXPECT, because the lines below index the first two entries.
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
    // b held the focus when it was destroyed, so no window may be reported as focused afterwards.
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, 0, 0, 0, 1, 1, 0, nullptr, nullptr, nullptr), 0u);
}

} // namespace

namespace {

TEST_F(WindowTest, ColourKeyAndPerPixelAlphaMakeTheWindowTranslucent)
{
    using SetLayeredFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    // The call is fetched by name at run time, as a program would that must also run where it does
    // not exist. The module name is matched without regard to case: User32.dll here, user32.dll
    // further down.
    auto setLayered = reinterpret_cast<SetLayeredFn>(GetProcAddress(GetModuleHandleW(L"User32.dll"), "SetLayeredWindowAttributes"));
    ASSERT_NE(setLayered, nullptr);
    // Static because a lambda used as a window procedure cannot capture. It is given its colour
    // before the window is created, as a visible window may paint at any time after that.
    static QColor fill;
    WNDCLASSEXW wc;
    // Paints a 20 by 20 window in two halves: rows 0 to 9 in the key colour, rows 10 to 19 in
    // fill. The pixels read later at y 5 and y 15 each lie inside one half.
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            QPainter *p = painterOfDC(dc);
            p->fillRect(0, 0, 20, 10, QColor(255, 0, 255)); // the key
            p->fillRect(0, 10, 20, 10, fill);
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    wc.lpszClassName = L"QorLayered";
    RegisterClassExW(&wc);
    fill = QColor(10, 200, 30);
    const HWND hwnd = CreateWindowExW(DWORD(win32::WS_EX_LAYERED), L"QorLayered", L"tip", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0,
                                      nullptr, nullptr, nullptr);
    EXPECT_TRUE(setLayered(hwnd, RGB(255, 0, 255), 160, LWA_COLORKEY | LWA_ALPHA));
    QWidget *host = legacy::hostWidget(hwnd);
    // The constant alpha of 160 becomes the widget's opacity, about 0.63. It does not show in the
    // grabbed picture, where the fill colour below is still expected with full alpha.
    EXPECT_NEAR(host->windowOpacity(), 160 / 255.0, 0.01);
    const QImage shot = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shot.pixel(5, 5)), 0);
    EXPECT_EQ(shot.pixel(5, 15), qRgb(10, 200, 30));

    // Per-pixel alpha from a picture.
    QImage picture(20, 20, QImage::Format_ARGB32_Premultiplied);
    // In a premultiplied format no colour channel may exceed the alpha, so blue 128 at alpha 128
    // means full blue at half strength.
    picture.fill(qRgba(0, 0, 128, 128));
    QPainter painter(&picture);
    HDC source = createPainterDC(&painter);
    const SIZE size{20, 20};
    const POINT origin{0, 0};
    BLENDFUNCTION blend;
    EXPECT_TRUE(UpdateLayeredWindow(hwnd, nullptr, nullptr, &size, source, &origin, 0, &blend, ULW_ALPHA));
    // The DC was made over the painter, so it is given up before the painter ends.
    deletePainterDC(source);
    painter.end();
    const QImage second = host->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // This pixel lay in the keyed-out half before; alpha 128 shows that the picture has replaced
    // what the procedure painted.
    EXPECT_EQ(qAlpha(second.pixel(3, 3)), 128);

    // A window that is not layered, and one that is gone, fail with the system's codes.
    const HWND plain = CreateWindowExW(0, L"QorLayered", L"plain", WS_POPUP, 0, 0, 20, 20, 0, nullptr, nullptr, nullptr);
    // Cleared first, so that the code read afterwards can only come from the call under test.
    win32::SetLastError(0);
    EXPECT_FALSE(setLayered(plain, 0, 0, LWA_COLORKEY));
    EXPECT_EQ(win32::GetLastError(), ERROR_INVALID_PARAMETER);
    DestroyWindow(plain);
    win32::SetLastError(0);
    EXPECT_FALSE(setLayered(plain, 0, 0, LWA_COLORKEY));
    EXPECT_EQ(win32::GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    // Without the call the program keeps an opaque window.
    legacy::setUser32ProcAvailable("SetLayeredWindowAttributes", false);
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetLayeredWindowAttributes"), nullptr);
    // The switch outlasts this window, so it is turned back on. The lookup in kernel32.dll below
    // must then fail because of the module, not because of the switch.
    legacy::setUser32ProcAvailable("SetLayeredWindowAttributes", true);
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetLayeredWindowAttributes"), nullptr);
    DestroyWindow(hwnd);
}

} // namespace

namespace {

// The original procedure of the Edit class. It must be set before a window of the derived class is
// created, because digitsOnly forwards to it.
WNDPROC g_editProc = nullptr;
QList<WPARAM> g_editChars;

// A superclass of "Edit" that lets only digits through.
LRESULT digitsOnly(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR) {
        g_editChars.append(wParam);
        // Codes below 0x20 pass, so control characters such as backspace (8) still work. '3' is
        // forwarded; 'a' is swallowed by returning 0 without calling the original procedure.
        if (wParam >= 0x20 && (wParam < '0' || wParam > '9'))
            return 0;
    }
    return CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, TheEditClassCanBeSuperclassedAndTypingGoesThroughTheProcedure)
{
    WNDCLASSEXW wc;
    // Fills wc from the existing class; only the procedure and the name are replaced, so the
    // derived class keeps the rest.
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &wc));
    g_editProc = wc.lpfnWndProc;
    wc.lpfnWndProc = digitsOnly;
    wc.lpszClassName = L"QorDigitsEdit";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    const HWND top = CreateWindowExW(0, L"QorTestWindow", L"Form", WS_VISIBLE, 0, 0, 200, 50, 0, nullptr, nullptr, nullptr);
    const HWND edit = CreateWindowExW(0, L"QorDigitsEdit", L"12", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr,
                                      nullptr, nullptr);
    ASSERT_NE(edit, 0u);
    auto *line = legacy::hostWidget(edit)->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    g_calls.clear();
    // Typing starts after the initial text 12. All three keys reach digitsOnly, but 'a' is stopped
    // there, which leaves 1234 and two change notices for the parent.
    QTest::keyClicks(line, "3a4");
    EXPECT_EQ(line->text(), "1234");
    EXPECT_EQ(g_editChars, (QList<WPARAM>{'3', 'a', '4'}));
    // The parent hears of each change.
    int changes = 0;
    for (const Call &c : g_calls)
        if (c.hwnd == top && c.msg == WM_COMMAND && HIWORD(c.wParam) == EN_CHANGE)
            ++changes;
    EXPECT_EQ(changes, 2);

    ::SendMessageW(edit, EM_LIMITTEXT, 5, 0);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"98765432"));
    wchar_t buffer[16];
    // The limit of 5 cuts the eight digits to 98765. The result counts characters without the
    // terminator, while the size passed in includes it: a size of 3 therefore yields 2.
    EXPECT_EQ(::SendMessageW(edit, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::wstring(buffer), L"98765");
    EXPECT_EQ(::SendMessageW(edit, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2);

    ::SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 5));
    EXPECT_EQ(::SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELONG(3, 5));
    ::SendMessageW(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELONG(9, 0)); // only the right one
    // The left margin sits in the low word and the right one in the high word. With only
    // EC_RIGHTMARGIN set, the 9 in the low word is ignored: left stays 3 and right becomes 0.
    EXPECT_EQ(line->textMargins(), QMargins(3, 0, 0, 0));
    DestroyWindow(top);
}

// SetWindowPos asks the procedure first, which may change the record; SWP_NOSENDCHANGING skips it.
TEST_F(WindowTest, SetWindowPosSendsTheChangingRecordFirst)
{
    const HWND top = CreateWindowExW(0, L"QorTestWindow", L"Top", WS_VISIBLE, 0, 0, 200, 100, 0, nullptr, nullptr, nullptr);
    g_calls.clear();
    g_nudgeX = 7;
    // SWP_NOSIZE makes the zero width and height irrelevant. The procedure adds 7 to the requested
    // x, so 30 becomes 37, while y stays 40.
    SetWindowPos(top, HWND_TOP, 30, 40, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(messagesOf(top, {WM_WINDOWPOSCHANGING}).size(), 1);
    RECT rc;
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.left, 37) << "the procedure's change is applied";
    EXPECT_EQ(rc.top, 40);
    g_calls.clear();
    // g_nudgeX is still 7 here, so a left edge of exactly 10 proves that the procedure was not
    // asked.
    SetWindowPos(top, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOSENDCHANGING);
    EXPECT_TRUE(messagesOf(top, {WM_WINDOWPOSCHANGING}).isEmpty());
    GetWindowRect(top, &rc);
    EXPECT_EQ(rc.left, 10);
    g_nudgeX = 0;
    DestroyWindow(top);
}

} // namespace
