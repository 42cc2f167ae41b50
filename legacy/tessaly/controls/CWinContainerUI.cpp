#include "controls/CWinContainerUI.h"

#include "duilib/UIManager.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

CWinContainerUI::~CWinContainerUI()
{
    if (windowValid())
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LPVOID CWinContainerUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"WinContainer") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

bool CWinContainerUI::windowValid() const
{
    return m_hWnd && ::IsWindow(m_hWnd);
}

void CWinContainerUI::setWindow(HWND hwnd)
{
    if (hwnd == m_hWnd)
        return;
    m_hWnd = hwnd;
    updateWindowPos();
    m_bShowPending = false;
    // Shown only where the control is: a container under a hidden parent leaves it to the parent.
    if (IsVisible() && windowValid()) {
        if (hasSize())
            win32::ShowWindow(m_hWnd, SW_SHOW);
        else
            m_bShowPending = true;
    }
}

void CWinContainerUI::updateWindowPos()
{
    if (!windowValid() || GetWidth() == 0 || GetHeight() == 0)
        return;
    POINT topLeft{m_rcItem.left, m_rcItem.top};
    if (!(GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) && m_pManager)
        ::ClientToScreen(m_pManager->GetPaintWindow(), &topLeft);
    win32::MoveWindow(m_hWnd, topLeft.x, topLeft.y, GetWidth(), GetHeight(), TRUE);
}

void CWinContainerUI::SetPos(RECT rc, bool needInvalidate)
{
    CContainerUI::SetPos(rc, needInvalidate);
    updateWindowPos();
    if (m_bShowPending && windowValid() && IsVisible() && !::IsWindowVisible(m_hWnd)) {
        m_bShowPending = false;
        win32::ShowWindow(m_hWnd, SW_SHOW);
    }
}

void CWinContainerUI::SetVisible(bool visible)
{
    if (m_bVisible == visible && m_bInternVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    for (CControlUI *item : m_items)
        item->SetInternVisible(IsVisible());
    // Shown under a hidden parent, the window waits for the parent: it would lie over a hidden layout.
    followVisibility();
}

void CWinContainerUI::SetInternVisible(bool visible)
{
    CContainerUI::SetInternVisible(visible);
    // A parent shown again shows the window only where the container itself is shown and laid
    // out; a hidden container's window would otherwise come up at the parent's origin.
    followVisibility();
}

void CWinContainerUI::followVisibility()
{
    if (!windowValid())
        return;
    if (!IsVisible())
        win32::ShowWindow(m_hWnd, SW_HIDE);
    else if (hasSize())
        win32::ShowWindow(m_hWnd, SW_SHOW);
    else
        m_bShowPending = true;
}

void CWinContainerUI::Init()
{
    if (windowValid())
        win32::ShowWindow(m_hWnd, SW_HIDE);
    CContainerUI::Init();
}

} // namespace tessaly
