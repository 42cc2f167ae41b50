#pragma once
// The main windows' stand-in until the windows themselves are built: a top-level window of the
// kit with the real window's class name, whose start operation logs and shows it. Closing it ends
// the message loop, as the real windows' final message does.
#include "duilib/WinImplBase.h"

namespace tessaly {

class MainWndStandIn : public DuiLib::CWindowWnd
{
public:
    // Logs "Infor : <name>::StartClient" and shows the window; true.
    bool StartClient();

protected:
    explicit MainWndStandIn(const wchar_t *windowName) : m_windowName(windowName) {}
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    const wchar_t *m_windowName;
};

} // namespace tessaly
