#pragma once
// Stand-in for the teachers' window in publish mode.
#include "MainWndStandIn.h"

namespace tessaly {

class CTeacherPublicModeMainWnd : public MainWndStandIn
{
public:
    CTeacherPublicModeMainWnd() : MainWndStandIn(L"CTeacherPublicModeMainWnd") {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3TeacherPublicModeMainWnd__"; }
};

} // namespace tessaly
