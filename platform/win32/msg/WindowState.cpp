/*
 * Answers questions about a window's place and state, and moves, shows or activates it, whichever
 * thread or process owns it. The public functions pack their arguments into a request message and
 * send it through ask; answerWindowRequest does the work on the window's own thread and packs the
 * reply. Some queries about a window of another thread in this process are read from the window
 * table instead, without waiting for that thread. The foreground window is kept as a handle number
 * in a file in the runtime directory.
 */
#include "win32/msg/WindowState.h"

#include "win32/RuntimeDir.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowRequests.h"
#include "win32/msg/WindowTable.h"

#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace win32 {

using namespace msgdetail;

namespace {

// These are message numbers that can cross to another process, so sender and receiver must agree
// on their order.
enum Request : UINT {
    kWindowRect = kRequestFirst,
    kClientRect,
    kClientToScreen,
    kScreenToClient,
    kMove,     // wParam: x and y; lParam: width and height
    kShow,     // wParam: the command; result: visible before
    kState,    // result: the state bits below
    kActivate, // result: TRUE
};
static_assert(kActivate <= kRequestLast, "the layer's request range");

constexpr LRESULT kVisible = 1;
constexpr LRESULT kZoomed = 2;
constexpr LRESULT kIconic = 4;

// Rectangles and points travel in one result as signed 16-bit fields, as screen coordinates do.
LRESULT packRect(const QRect &r)
{
    // The step through quint16 stops a negative value's sign bits from spilling into the fields
    // above: -8 travels as 0xFFF8. Values must lie within -32768 to 32767.
    auto f = [](int v, int shift) { return LRESULT(quint64(quint16(qint16(v))) << shift); };
    // The far edges are left plus width and top plus height, since QRect::right() is one less:
    // left 10 and width 100 give 110, the exclusive edge a RECT holds.
    return f(r.left(), 0) | f(r.top(), 16) | f(r.left() + r.width(), 32) | f(r.top() + r.height(), 48);
}
RECT unpackRect(LRESULT v)
{
    // The cast to qint16 brings the sign back: 0xFFF8 becomes -8.
    auto f = [v](int shift) { return std::int32_t(qint16(quint16(quint64(v) >> shift))); };
    return RECT{f(0), f(16), f(32), f(48)};
}

// Asks the window; FALSE when it is no window or did not answer.
BOOL ask(HWND hwnd, UINT request, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    DWORD_PTR value = 0;
    // Waits at most two seconds. Without SMTO_BLOCK this thread still handles messages sent to its
    // own windows meanwhile, so two threads asking each other do not lock up, but callers must
    // expect to be re-entered.
    if (hwnd == 0 || SendMessageTimeout(hwnd, request, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &value) != ERROR_SUCCESS)
        return FALSE;
    if (result)
        *result = LRESULT(value);
    return TRUE;
}

QString foregroundRecord()
{
    const QString dir = runtimeDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/msg/foreground");
}

// A window of this process that another thread owns: its place as its own thread last saw it.
bool localGeometry(HWND hwnd, WindowGeometry *g)
{
    QThread *owner = hwnd ? WindowTable::instance().threadOf(hwnd) : nullptr;
    // False for the caller's own windows too: those answer at once through ask, with their present
    // state.
    return owner && owner != QThread::currentThread() && WindowTable::instance().geometry(hwnd, g);
}

} // namespace

namespace msgdetail {

void noteForeground(HWND hwnd)
{
    const QString path = foregroundRecord();
    if (path.isEmpty())
        return;
    // QSaveFile replaces the record only at commit, so a reader in another process never meets a
    // half-written number, and a failed write leaves the old one.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(hwnd));
        file.commit();
    }
}

bool answerWindowRequest(QWidget *widget, const MSG *msg, LRESULT *result)
{
    // Every number in the range is consumed here, even one without a request, which gets the reply
    // 0.
    if (msg->message < kRequestFirst || msg->message > kRequestLast)
        return false;
    switch (msg->message) {
    case kWindowRect: {
        // A top-level window reports its frame. A child's geometry is relative to its parent, so
        // its corner is mapped to the screen.
        const QRect r = widget->isWindow() ? widget->frameGeometry()
                                           : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        *result = packRect(r);
        return true;
    }
    case kClientRect:
        *result = packRect(QRect(QPoint(0, 0), widget->size()));
        return true;
    case kClientToScreen:
    case kScreenToClient: {
        const QPoint p(GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        const QPoint q = msg->message == kClientToScreen ? widget->mapToGlobal(p) : widget->mapFromGlobal(p);
        *result = MAKELPARAM(q.x(), q.y());
        return true;
    }
    case kMove: {
        const QRect r(GET_X_LPARAM(LPARAM(msg->wParam)), GET_Y_LPARAM(LPARAM(msg->wParam)),
                      GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam));
        if (widget->isWindow()) {
            // For a window the position names the corner of the frame, which move() takes;
            // setGeometry() would put the client area there.
            widget->move(r.topLeft());
            widget->resize(r.size());
        } else {
            widget->setGeometry(r);
        }
        *result = TRUE;
        return true;
    }
    // The reply is taken before the switch, which changes the visibility it reports.
    case kShow: {
        *result = widget->isVisible() ? TRUE : FALSE;
        switch (int(msg->wParam)) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            widget->showMaximized();
            break;
        case SW_RESTORE:
            // showNormal() would also end full-screen mode, so a window neither minimised nor
            // maximised is just shown.
            if (widget->isMinimized() || widget->isMaximized())
                widget->showNormal();
            else
                widget->show();
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            widget->setAttribute(Qt::WA_ShowWithoutActivating);
            widget->show();
            break;
        default:
            widget->show();
            break;
        }
        return true;
    }
    case kState: {
        // The bits combine: a visible maximised window answers 3. A child widget can report only
        // the visible bit.
        LRESULT bits = 0;
        if (widget->isVisible())
            bits |= kVisible;
        if (widget->isWindow() && widget->isMaximized())
            bits |= kZoomed;
        if (widget->isWindow() && widget->isMinimized())
            bits |= kIconic;
        *result = bits;
        return true;
    }
    case kActivate: {
        QWidget *window = widget->window();
        // Restored first, since GetForegroundWindow does not count a minimised window.
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        noteForeground(msg->hwnd);
        *result = TRUE;
        return true;
    }
    default:
        *result = 0;
        return true;
    }
}

} // namespace msgdetail

// *rect is written only on success; a null rect fails without a message being sent.
BOOL GetWindowRect(HWND hwnd, RECT *rect)
{
    WindowGeometry g;
    if (rect && localGeometry(hwnd, &g)) {
        *rect = g.frame;
        return TRUE;
    }
    LRESULT v = 0;
    if (!rect || !ask(hwnd, kWindowRect, 0, 0, &v))
        return FALSE;
    *rect = unpackRect(v);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT *rect)
{
    WindowGeometry g;
    if (rect && localGeometry(hwnd, &g)) {
        *rect = RECT{0, 0, g.client.cx, g.client.cy};
        return TRUE;
    }
    LRESULT v = 0;
    if (!rect || !ask(hwnd, kClientRect, 0, 0, &v))
        return FALSE;
    *rect = unpackRect(v);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT *point)
{
    WindowGeometry g;
    // The table's client origin is added to the point: (5, 7) with the origin at (100, 50) gives
    // (105, 57).
    if (point && localGeometry(hwnd, &g)) {
        *point = POINT{point->x + g.clientOrigin.x, point->y + g.clientOrigin.y};
        return TRUE;
    }
    LRESULT v = 0;
    if (!point || !ask(hwnd, kClientToScreen, 0, MAKELPARAM(point->x, point->y), &v))
        return FALSE;
    *point = POINT{GET_X_LPARAM(v), GET_Y_LPARAM(v)};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT *point)
{
    LRESULT v = 0;
    if (!point || !ask(hwnd, kScreenToClient, 0, MAKELPARAM(point->x, point->y), &v))
        return FALSE;
    *point = POINT{GET_X_LPARAM(v), GET_Y_LPARAM(v)};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    // Negative sizes are sent as 0. Position and size travel as one pair of 16-bit numbers each.
    return ask(hwnd, kMove, WPARAM(MAKELPARAM(x, y)), MAKELPARAM(qMax(0, width), qMax(0, height)), nullptr);
}

// FALSE means either that the window was hidden before or that it did not answer.
BOOL ShowWindow(HWND hwnd, int command)
{
    LRESULT before = 0;
    return ask(hwnd, kShow, WPARAM(command), 0, &before) && before;
}

BOOL IsWindowVisible(HWND hwnd)
{
    WindowGeometry g;
    if (localGeometry(hwnd, &g))
        return g.visible ? TRUE : FALSE;
    LRESULT bits = 0;
    return ask(hwnd, kState, 0, 0, &bits) && (bits & kVisible);
}

BOOL IsZoomed(HWND hwnd)
{
    LRESULT bits = 0;
    return ask(hwnd, kState, 0, 0, &bits) && (bits & kZoomed);
}

BOOL IsIconic(HWND hwnd)
{
    LRESULT bits = 0;
    return ask(hwnd, kState, 0, 0, &bits) && (bits & kIconic);
}

BOOL SetForegroundWindow(HWND hwnd)
{
    return ask(hwnd, kActivate, 0, 0, nullptr);
}

HWND GetForegroundWindow()
{
    const QString path = foregroundRecord();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    // Text that is no number gives 0. The record can outlive its window, hence the IsWindow test;
    // a window that does not answer IsIconic in time counts as not minimised.
    const HWND hwnd = HWND(file.readAll().trimmed().toUInt());
    // A minimised window has given up the foreground, as on Windows.
    return IsWindow(hwnd) && !IsIconic(hwnd) ? hwnd : 0;
}

} // namespace win32
