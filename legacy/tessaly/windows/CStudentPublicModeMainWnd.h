#pragma once
// Stand-in for the student-like roles' window in publish mode.
#include "MainWndStandIn.h"

namespace tessaly {

class CStudentPublicModeMainWnd : public MainWndStandIn
{
public:
    CStudentPublicModeMainWnd() : MainWndStandIn(L"CStudentPublicModeMainWnd") {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
};

} // namespace tessaly
