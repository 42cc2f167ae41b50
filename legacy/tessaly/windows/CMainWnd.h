#pragma once
// The classic main window, for every role outside publish mode: binds the controls of
// "MainWnd.xml" by name and routes its own private messages; joining, class time and members are
// the main windows' shared operations (MainWndBase).
#include "MainWndBase.h"

namespace tessaly {

class CMainWnd : public MainWndBase
{
public:
    CMainWnd();

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

private:
    friend struct CMainWndTable;

    void onRoleChanged(WPARAM, LPARAM lParam);
};

} // namespace tessaly
