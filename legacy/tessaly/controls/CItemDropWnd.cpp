/*
 * Lends the owner's items to a layout in a separate window and returns them before that window
 * goes. open creates the window, and WM_CREATE builds and fills the layout. WM_KILLFOCUS, real or
 * posted by a click or Escape, posts WM_CLOSE; there giveBack returns the items while the window
 * still exists, and OnFinalMessage runs the callback and deletes the object. It must therefore be
 * made with new and not be touched once its window is destroyed.
 */
#include "controls/CItemDropWnd.h"

#include "duilib/UIManager.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

namespace tessaly {

using namespace DuiLib;

CItemDropWnd::CItemDropWnd(const wchar_t *className, CContainerUI *owner, Look look, std::function<void()> closed)
    : m_className(className)
    , m_pOwner(owner)
    , m_look(look)
    , m_closed(std::move(closed))
{
}

RECT CItemDropWnd::screenPlacement(HWND ownerWindow, RECT rc, bool flip, const RECT &above)
{
    POINT tl{rc.left, rc.top};
    POINT br{rc.right, rc.bottom};
    ::ClientToScreen(ownerWindow, &tl);
    ::ClientToScreen(ownerWindow, &br);
    RECT work;
    // The work rectangle is read only when the call has filled it. A bottom edge level with the
    // work area's still fits; one pixel lower switches to above.
    if (flip && SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && br.y > work.bottom) {
        tl = POINT{above.left, above.top};
        br = POINT{above.right, above.bottom};
        ::ClientToScreen(ownerWindow, &tl);
        ::ClientToScreen(ownerWindow, &br);
    }
    return RECT{tl.x, tl.y, br.x, br.y};
}

bool CItemDropWnd::open(RECT rc, bool flip, const RECT &above)
{
    // The owners drop their pointer on false, so the object goes on every failure.
    CPaintManagerUI *ownerManager = m_pOwner ? m_pOwner->GetManager() : nullptr;
    if (!ownerManager) {
        delete this;
        return false;
    }
    const HWND ownerWindow = ownerManager->GetPaintWindow();
    const RECT screen = screenPlacement(ownerWindow, rc, flip, above);
    if (!CreateOrDelete(this, ownerWindow, nullptr, WS_POPUP, DWORD(win32::WS_EX_TOOLWINDOW), screen.left, screen.top,
                        screen.right - screen.left, screen.bottom - screen.top))
        return false;
    ShowWindow(true, true);
    // GetParent gives a pop-up's owner too, so the climb passes through nested pop-ups to the main
    // window, whose caption would otherwise turn inactive.
    HWND top = ownerWindow;
    while (const HWND parent = ::GetParent(top))
        top = parent;
    ::SendMessage(top, WM_NCACTIVATE, TRUE, 0);
    return true;
}

LRESULT CItemDropWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        m_pm.Init(m_hWnd);
        if (m_pOwner)
            m_pm.UseParentResource(m_pOwner->GetManager());
        m_pLayout = new CVerticalLayoutUI; // the manager owns the tree
        m_pLayout->SetInset(m_look.inset);
        m_pLayout->SetBkColor(m_look.bkColor);
        m_pLayout->SetBorderColor(m_look.borderColor);
        m_pLayout->SetBorderSize(m_look.borderSize);
        // The owner still lists these items, so the layout must not delete them when it is
        // destroyed.
        m_pLayout->SetAutoDestroy(false);
        m_pm.AttachDialog(m_pLayout);
        // The items are shown here and stay in the owner's list, so indexes and counts hold.
        for (int i = 0; m_pOwner && i < m_pOwner->GetCount(); ++i)
            m_pLayout->CContainerUI::AddAt(m_pOwner->GetItemAt(i), m_pLayout->GetCount());
        return 0;
    case WM_LBUTTONUP: {
        POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
        // The control is looked up before the click is handled, as the handling may change what
        // lies there. The message posted afterwards has a zero wParam, which differs from m_hWnd,
        // so the window closes only once the item has had its click.
        CControlUI *hit = m_pm.FindControl(pt);
        LRESULT lRes = 0;
        m_pm.MessageHandler(uMsg, wParam, lParam, lRes);
        if (hit && (m_look.tabKeys || !(hit->GetClass() && std::wstring(hit->GetClass()) == L"ScrollBarUI")))
            PostMessage(WM_KILLFOCUS);
        return 0;
    }
    case WM_KEYDOWN:
        if (!m_look.tabKeys)
            break;
        if (wParam == VK_ESCAPE) {
            PostMessage(WM_KILLFOCUS);
        } else if (m_pOwner) {
            TEventUI event;
            event.Type = UIEVENT_KEYDOWN;
            event.pSender = m_pOwner;
            event.chKey = TCHAR(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            event.dwTimestamp = ::GetTickCount();
            m_pOwner->DoEvent(event);
        }
        return 0;
    case WM_KILLFOCUS:
        if (HWND(wParam) != m_hWnd)
            PostMessage(WM_CLOSE);
        return 0;
    case WM_CLOSE:
        giveBack();
        return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
    default:
        break;
    }
    LRESULT lRes = 0;
    // Messages that arrive before WM_CREATE find the paint manager without a window and take the
    // base path.
    if (m_pm.GetPaintWindow() && m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Runs on WM_CLOSE and again from OnFinalMessage, which covers a window destroyed without
// WM_CLOSE; the cleared m_pLayout makes the second call do nothing.
void CItemDropWnd::giveBack(bool focusOwner)
{
    if (!m_pLayout || !m_pOwner)
        return;
    while (m_pLayout->GetCount() > 0)
        m_pLayout->CContainerUI::Remove(m_pLayout->GetItemAt(0), true);
    m_pLayout = nullptr;
    // Back under the owner's manager; its position gives them empty rectangles again.
    m_pOwner->SetManager(m_pOwner->GetManager(), m_pOwner->GetParent(), false);
    m_pOwner->SetPos(m_pOwner->GetPos());
    if (focusOwner && m_pOwner->GetManager())
        m_pOwner->SetFocus();
}

void CItemDropWnd::ownerGone()
{
    giveBack(false); // a control being destroyed must not become the focus
    // With both cleared, OnFinalMessage neither touches the dying owner nor calls it back.
    // DestroyWindow leads there and deletes this object, so it has to stay the last statement.
    m_pOwner = nullptr;
    m_closed = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

void CItemDropWnd::OnFinalMessage(HWND hWnd)
{
    giveBack();
    CWindowWnd::OnFinalMessage(hWnd);
    if (m_closed)
        m_closed();
    delete this;
}

} // namespace tessaly
