#pragma once
// The translucent tip that reminds the teacher to start the class; closing it is told to the
// owner (2034 with 2, sent and waited for).
#include "duilib/WinImplBase.h"

namespace tessaly {

class CStartClassTipWnd : public DuiLib::WindowImplBase
{
public:
    explicit CStartClassTipWnd(HWND owner) : m_owner(owner) {}

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3StartClassTipWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"TipStartClassWnd.xml"); }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    HWND m_owner;
};

} // namespace tessaly
