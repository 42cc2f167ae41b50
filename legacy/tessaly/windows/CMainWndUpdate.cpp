// The classic window's answer to a version offer: the updater takes over and the client closes.
#include "CMainWnd.h"
#include "UpdaterStart.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "win/MessageLoop.h"

namespace tessaly {

void CMainWnd::onVersionResult(WPARAM, LPARAM lParam)
{
    const char *address = reinterpret_cast<const char *>(lParam);
    const CString line = updaterCommandLine(address ? address : "");
    if (line.IsEmpty() || !startUpdater(line)) {
        const CString text = languageText(18, L"Star Update Process Failed!");
        // With a login window the client stays there.
        if (showLoginInformation(text, false))
            return;
        CLogger::instance().logf(L"Error : Star Update Process Failed! But no login window to show error message! App Close.");
    }
    if (!closeLoginWindow())
        CLogger::instance().logf(L"Error : Update APP, but cannot find login window to close it");
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

} // namespace tessaly
