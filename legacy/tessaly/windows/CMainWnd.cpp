#include "CMainWnd.h"

#include "common/CLogger.h"

#include "win32/msg/WindowState.h"

namespace tessaly {

// The classic window's own private messages, before the ones every main window shares
// (MainWndBase's, where the rows of features no window has yet are marked Pending).
struct CMainWndTable
{
    static constexpr DispatchEntry<CMainWnd> rows[] = {
        {WM_USER_ROLE_CHANGED, Handling::Handle, &CMainWnd::onRoleChanged, Record::Protocol},
    };
};

CMainWnd::CMainWnd() : MainWndBase(L"CMainWnd", 0x2100) {}

void CMainWnd::onRoleChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record || !acceptRoleChange(*record))
        return;
    CLogger::instance().logf(L"Infor : CMainWnd message %u not handled yet, record freed", unsigned(WM_USER_ROLE_CHANGED));
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatch(*this, CMainWndTable::rows, uMsg, wParam, lParam);
    return 0;
}

} // namespace tessaly
