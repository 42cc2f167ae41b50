#pragma once
// Stand-in for the classic main window, for every role without publish mode.
#include "MainWndStandIn.h"

namespace tessaly {

class CMainWnd : public MainWndStandIn
{
public:
    CMainWnd() : MainWndStandIn(L"CMainWnd") {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
};

} // namespace tessaly
