#pragma once
// Stand-in for the assistant's window in publish mode.
#include "MainWndStandIn.h"

namespace tessaly {

class CAssistantPublicModeMainWnd : public MainWndStandIn
{
public:
    CAssistantPublicModeMainWnd() : MainWndStandIn(L"CAssistantPublicModeMainWnd") {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
};

} // namespace tessaly
