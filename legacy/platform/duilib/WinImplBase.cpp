/*
 * Binds a C++ object to a native window and builds skinned dialogs on top of that. __WndProc finds
 * the object through the window's user data and passes messages to the virtual HandleMessage;
 * WindowImplBase tries its own handlers there, then HandleCustomMessage, the paint manager and the
 * default procedure. A handler may delete the object, so code that runs on after such a call holds
 * a copy of the shared m_alive flag and tests it before touching members. ShowModal and the window
 * procedure share a ModalState, which carries the result and ends the loop when the window is
 * destroyed.
 */
#include "duilib/WinImplBase.h"

#include "duilib/UIControl.h"
#include "win/MessageLoop.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace DuiLib {

// Held by shared pointer from both ShowModal's stack and the window object, so the result outlives
// an object deleted during the loop.
struct CWindowWnd::ModalState
{
    legacy::ModalLoop loop;
    // Stays in force when the window is destroyed without a WM_CLOSE.
    UINT result = IDCANCEL;
};

namespace {
// One set for the whole process, shared by all windows and built on first use.
QSet<UINT> &foreignAllowed()
{
    static QSet<UINT> allowed;
    return allowed;
}
std::function<void(CWindowWnd *)> &modalHook()
{
    static std::function<void(CWindowWnd *)> hook;
    return hook;
}
} // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd()
{
    *m_alive = false;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Deleted with its window still open: the host must not call back into this object.
        const HWND hwnd = m_hWnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The user data is already cleared, so the messages sent while the window is destroyed go
        // to the default procedure, and OnFinalMessage is not called on this path.
        m_hWnd = 0;
        ::DestroyWindow(hwnd);
    }
}

void CWindowWnd::AllowMessageFromOtherProcesses(UINT uMsg)
{
    foreignAllowed().insert(uMsg);
}

void CWindowWnd::SetModalHook(std::function<void(CWindowWnd *)> hook)
{
    modalHook() = std::move(hook);
}

// A class name that is already registered counts as success, which lets many windows share one
// class. They also share __WndProc, which tells them apart by their user data.
bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSEXW wc;
    wc.style = GetClassStyle();
    wc.lpfnWndProc = __WndProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.lpszClassName = GetWindowClassName();
    WNDCLASSEXW existing;
    if (GetClassInfoExW(nullptr, wc.lpszClassName, &existing))
        return true;
    return RegisterClassExW(&wc) != 0;
}

// Turns edges into position and size: {10, 20, 110, 70} becomes x 10, y 20, width 100 and height
// 50.
HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT rc, HMENU hMenu)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                        HMENU hMenu)
{
    if (!RegisterWindowClass())
        return 0;
    auto def = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
    // A window that fails in WM_CREATE is destroyed, and may take this object with it.
    const std::shared_ptr<bool> alive = m_alive;
    // The object travels as the creation parameter. __WndProc picks it up at WM_NCCREATE, so
    // m_hWnd is already set when the WM_CREATE handler runs, before this call returns.
    const HWND hwnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, def(x), def(y), def(cx),
                                      def(cy), hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
    if (*alive)
        m_hWnd = hwnd;
    return hwnd;
}

// After a return of 0 the caller must not use the window pointer again: the object has been
// deleted, either here or while its window was being destroyed.
HWND CWindowWnd::CreateOrDelete(CWindowWnd *window, HWND hwndParent, LPCTSTR pstrName, DWORD dwStyle, DWORD dwExStyle,
                                int x, int y, int cx, int cy, HMENU hMenu)
{
    if (!window)
        return 0;
    // A creation can fail before the window exists (a parent that is no window of this thread),
    // leaving the object to the caller, or after, when its destruction may already have deleted it.
    const std::shared_ptr<bool> alive = window->m_alive;
    const HWND hwnd = window->Create(hwndParent, pstrName, dwStyle, dwExStyle, x, y, cx, cy, hMenu);
    if (!hwnd && *alive)
        delete window;
    return hwnd;
}

HWND CWindowWnd::CreateDuiWindow(HWND hwndParent, LPCTSTR pstrWindowName, DWORD dwStyle, DWORD dwExStyle)
{
    return Create(hwndParent, pstrWindowName, dwStyle, dwExStyle, 0, 0, 0, 0, nullptr);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd))
        return;
    win32::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
    if (bShow && bTakeFocus)
        ::SetFocus(m_hWnd);
}

// Disables the parent window, shows this one and runs a nested loop until WM_NCDESTROY ends it.
// Returns the wParam of the last WM_CLOSE, or UINT(-1) at once when there is no window.
UINT CWindowWnd::ShowModal()
{
    if (!::IsWindow(m_hWnd))
        return UINT(-1);
    const HWND owner = ::GetParent(m_hWnd);
    if (owner)
        ::EnableWindow(owner, FALSE);
    // Attached before the window is shown, so that a WM_CLOSE handled during showing already has a
    // place for its result.
    const auto state = std::make_shared<ModalState>();
    m_modal = state;
    ShowWindow(true, true);
    const std::shared_ptr<bool> alive = m_alive;
    if (modalHook()) {
        // A zero timer fires only once events are being processed, so the hook can run while the
        // loop below blocks this function. The window may be gone by then, hence the captured
        // flag.
        QTimer::singleShot(0, [this, alive] {
            if (*alive && modalHook()) {
                const auto hook = modalHook(); // the hook may replace itself
                hook(this);
            }
        });
    }
    // OnFinalMessage may have deleted this object when the loop returns, so only local variables
    // are used from here on.
    state->loop.run();
    // The owner may have been destroyed during the loop. It is enabled before it gets the focus,
    // since a disabled window cannot take it.
    if (owner && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
    }
    return state->result;
}

// Posted rather than sent, so the calling handler returns before the window starts to close. nRet
// travels in wParam, from which __WndProc takes the modal result.
void CWindowWnd::Close(UINT nRet)
{
    if (::IsWindow(m_hWnd))
        ::PostMessageW(m_hWnd, WM_CLOSE, WPARAM(nRet), 0);
}

// Centres over the parent's top-level window, or over the primary screen's available area when
// there is no parent. On an area of 1920 by 1080 at 0,0, a window of 400 by 300 moves to 759,389,
// because the centre of that QRect is 959,539.
void CWindowWnd::CenterWindow()
{
    QWidget *host = legacy::hostWidget(m_hWnd);
    if (!host)
        return;
    QRect area;
    if (QWidget *owner = host->parentWidget())
        area = owner->window()->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    host->move(area.center() - QPoint(host->width() / 2, host->height() / 2));
}

void CWindowWnd::SetIcon(UINT nRes)
{
    // A program's icon resources are its Qt resources ":/icons/<id>.png".
    QWidget *host = legacy::hostWidget(m_hWnd);
    const QString path = QStringLiteral(":/icons/%1.png").arg(nRes);
    if (!host || !QFile::exists(path)) {
        qWarning().noquote() << QStringLiteral("SetIcon: no icon resource %1").arg(nRes);
        return;
    }
    host->setWindowIcon(QIcon(path));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

// A negative size keeps the current one: (-1, 300) on a client area 500 wide asks for 500 by 300.
void CWindowWnd::ResizeClient(int cx, int cy)
{
    RECT rc;
    if (!::GetClientRect(m_hWnd, &rc))
        return;
    ::SetWindowPos(m_hWnd, 0, 0, 0, cx < 0 ? rc.right : cx, cy < 0 ? rc.bottom : cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

// Called last, after WM_NCDESTROY has been handled, so an override may delete the object here.
void CWindowWnd::OnFinalMessage(HWND)
{
}

LRESULT CWindowWnd::__WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd *self = nullptr;
    // The first message that carries the creation parameter. Messages that arrive before it find
    // no user data and get the default handling.
    if (uMsg == WM_NCCREATE) {
        const auto *cs = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        self = static_cast<CWindowWnd *>(cs->lpCreateParams);
        if (self) {
            self->m_hWnd = hWnd;
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CWindowWnd *>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    if (!self)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // Messages from WM_USER up have a meaning private to the program, so those from another
    // process are dropped with result 0 unless AllowMessageFromOtherProcesses has listed them.
    if (uMsg >= WM_USER && win32::senderProcessIdOfMessage() != win32::currentProcessId()
        && !foreignAllowed().contains(uMsg)) {
        qWarning() << "CWindowWnd: private message" << uMsg << "from another process refused";
        return 0;
    }
    // Recorded before the handler runs: Close(IDOK) makes ShowModal return IDOK. A later WM_CLOSE
    // overwrites the value.
    if (uMsg == WM_CLOSE && self->m_modal)
        self->m_modal->result = UINT(wParam);
    if (uMsg == WM_NCDESTROY) {
        // Moved into a local because OnFinalMessage may delete the object that held it. The loop
        // is ended last, so ShowModal does not resume before the final cleanup is done.
        const std::shared_ptr<ModalState> modal = std::move(self->m_modal);
        const LRESULT r = self->HandleMessage(uMsg, wParam, lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        // Cleared before OnFinalMessage, so that a destructor run from there does not try to
        // destroy the window a second time.
        self->m_hWnd = 0;
        self->OnFinalMessage(hWnd); // may delete self
        if (modal)
            modal->loop.end();
        return r;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND hWnd)
{
    m_PaintManager.RemoveNotifier(this);
    m_PaintManager.RemoveMessageFilter(this);
    CWindowWnd::OnFinalMessage(hWnd);
}

void WindowImplBase::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click")
        OnClick(msg);
}

// The frame buttons are recognised by control name. "closebtn" closes with IDOK, whereas Escape
// and the system close command give IDCANCEL. A message without a sender has an empty name and
// matches none of them.
void WindowImplBase::OnClick(TNotifyUI &msg)
{
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn")
        Close(IDOK);
    else if (name == L"minbtn")
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == L"maxbtn")
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == L"restorebtn")
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Returning TRUE consumes the key. Return gets FALSE here and so carries on to the normal handling
// unless an override takes it.
LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam)
{
    if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &bHandled)
{
    if (uMsg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        if (ResponseDefaultKeyEvent(wParam))
            bHandled = true;
    }
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    // The skin paints the frame.
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~LONG_PTR(WS_CAPTION));
    // The manager needs the window and the skin folder before the builder runs, because the
    // builder is handed this manager to create the controls with.
    m_PaintManager.Init(m_hWnd);
    m_PaintManager.SetSkinFolder(GetSkinFolder().toQString());
    CDialogBuilder builder;
    const CDuiString skin = GetSkinFolder() + GetSkinFile();
    CControlUI *root = builder.Create(skin, nullptr, this, &m_PaintManager);
    if (!root) {
        qWarning() << "WindowImplBase: cannot load the skin" << skin.toQString();
        bHandled = TRUE;
        // A result of -1 from WM_CREATE makes the creation fail, so Create returns 0.
        return -1;
    }
    m_PaintManager.AttachDialog(root);
    m_PaintManager.AddNotifier(this);
    m_PaintManager.AddMessageFilter(this);
    const SIZE size = m_PaintManager.GetInitSize();
    if (size.cx > 0 && size.cy > 0)
        ::SetWindowPos(m_hWnd, 0, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // Runs last, so an override finds the controls attached and the initial size applied.
    InitWindow();
    return 0;
}

// Clearing bHandled lets the message go on to HandleCustomMessage, the paint manager and the
// default procedure, which destroys the window on WM_CLOSE.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL &)
{
    // The signed macros matter: screen coordinates are negative on a monitor to the left of or
    // above the primary one.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A maximised window offers no resize edges. Otherwise, with a size box of 4 and a client area
    // 300 wide, x 0 to 3 is the left edge and 296 to 299 the right.
    if (!::IsZoomed(m_hWnd)) {
        const RECT box = m_PaintManager.GetSizeBox();
        const bool left = pt.x < client.left + box.left;
        const bool right = pt.x >= client.right - box.right;
        const bool top = pt.y < client.top + box.top;
        const bool bottom = pt.y >= client.bottom - box.bottom;
        // Corners are tested before edges, since a corner point also satisfies the tests for both
        // of its sides.
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    // The caption's left and right are insets from the client's edges, while top and bottom are
    // plain coordinates. {0, 0, 60, 30} in a window 300 wide covers x 0 to 239 and y 0 to 29.
    const RECT caption = m_PaintManager.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top
        && pt.y < caption.bottom) {
        // Controls that take the mouse stay the client's.
        CControlUI *control = m_PaintManager.FindControl(pt);
        // Control flags of 0 mark a control that does not want the mouse, so pressing it drags the
        // window. A disabled slider reports 0 and acts as caption too.
        if (control && control->GetControlFlags() == 0)
            return HTCAPTION;
        if (!control)
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    // The system uses the low four bits of wParam for itself, so they are masked off before the
    // comparison. Closing through Close gives a modal window the result IDCANCEL.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        Close(IDCANCEL);
    }
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    bHandled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    // Starts as TRUE, so a handler that leaves it alone has dealt with the message, as OnNcHitTest
    // does. Handlers that want the message passed on must clear it.
    BOOL bHandled = TRUE;
    const std::shared_ptr<bool> alive = m_alive;
    switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    case WM_KILLFOCUS: lRes = OnKillFocus(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
    }
    // The handler may have deleted the object, and the calls below would then use a dead one. The
    // same test follows each later step that can run foreign code.
    if (!*alive)
        return lRes;
    if (bHandled)
        return lRes;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (!*alive || bHandled)
        return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    if (!*alive)
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace DuiLib
