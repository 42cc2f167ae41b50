/*
 * Logs and shows the window, and posts the quit message on WM_DESTROY so that the thread's message
 * loop ends; that message still reaches the base class.
 */
#include "MainWndStandIn.h"

#include "common/CLogger.h"

#include "win/MessageLoop.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

bool MainWndStandIn::StartClient()
{
    CLogger::instance().logf(L"Infor : %s::StartClient", m_windowName);
    win32::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return true;
}

LRESULT MainWndStandIn::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DESTROY)
        PostQuitMessage(0);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace tessaly
