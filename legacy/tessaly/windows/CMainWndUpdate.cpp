// The classic window's answer to a version offer: the updater takes over and the client closes.
#include "CMainWnd.h"
#include "UpdaterStart.h"

#include "app/CGlobalContext.h"

#include "win/MessageLoop.h"

namespace tessaly {

void CMainWnd::onVersionResult(WPARAM, LPARAM lParam)
{
    const char *address = reinterpret_cast<const char *>(lParam);
    const CString line = updaterCommandLine(address ? address : "");
    if (line.IsEmpty() || !startUpdater(line)) {
        const CString text = languageText(18, L"Star Update Process Failed!");
        // The login window stands in the main window's place until it lands.
        showLoginInformation(text, false);
        return;
    }
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

} // namespace tessaly
