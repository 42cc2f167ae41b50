// A main window's answer to a version offer: the updater takes over and the client closes.
#include "MainWndBase.h"
#include "UpdaterStart.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"

#include "win/MessageLoop.h"

namespace tessaly {

void MainWndBase::onVersionResult(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1) {
        CLogger::instance().logf(L"Error : unknown version result %d", int(wParam));
        return;
    }
    const char *address = reinterpret_cast<const char *>(lParam);
    if (!address)
        return;
    const CString line = updaterCommandLine(address);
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
