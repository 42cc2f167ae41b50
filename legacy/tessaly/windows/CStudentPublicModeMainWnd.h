#pragma once
// The student-like roles' window in publish mode: joins, counts the class time down and lists the
// members as every main window does, on "StudentPublicMainWnd.xml"; what it plays and shows comes
// with the live and feature windows.
#include "MainWndBase.h"

namespace tessaly {

class CStudentPublicModeMainWnd : public MainWndBase
{
public:
    CStudentPublicModeMainWnd() : MainWndBase(L"CStudentPublicModeMainWnd", 0x2000) {}

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"StudentPublicMainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    // The live play's window fills the document area again at the new size.
    void onMaximiseChanged() override { hostShareView(); }
};

} // namespace tessaly
