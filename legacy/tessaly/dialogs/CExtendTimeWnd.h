#pragma once
// The teacher's request for more class time: one option per offered number of minutes (named by
// them), the apply button, and the pages choosing, sent and granted.
#include "duilib/WinImplBase.h"

#include <cstdint>

namespace tessaly {

class CProtocolMgr;

class CExtendTimeWnd : public DuiLib::WindowImplBase
{
public:
    explicit CExtendTimeWnd(CProtocolMgr *protocol) : m_protocol(protocol) {}

    void showDonePage();
    std::uint16_t chosenMinutes() const { return m_minutes; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3ExtendTimeWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ExtendTimeWnd.xml"); }
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    void selectPage(int page);

    CProtocolMgr *m_protocol; // not owned
    std::uint16_t m_minutes = 0;
};

} // namespace tessaly
