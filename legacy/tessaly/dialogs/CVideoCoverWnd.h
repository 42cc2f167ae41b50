#pragma once
// The semi-transparent popup over another member's video in the live window: zoom, close and
// open buttons, whose choice goes to the live window (2065 close/open, 2066 zoom).
#include "duilib/WinImplBase.h"

#include <cstdint>

namespace tessaly {

class CVideoCoverWnd : public DuiLib::WindowImplBase
{
public:
    // States and their pages of "ItemTab": 2 normal (0), 128 zoom hovered (1), 64 close hovered (2),
    // 32 zoomed (3), 16 video closed (4).
    CVideoCoverWnd(std::uint8_t state, HWND target) : m_state(state), m_target(target) {}

    void setState(std::uint8_t state);
    std::uint8_t state() const { return m_state; }
    // Selects the page of the current state (none for other values).
    void selectStateTab();

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3StudentInfoCoverWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"VideoCoverWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing: the kit's Escape would close the cover and with it the button that opens a
    // closed video again; only its live window closes it.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    int currentPage();

    std::uint8_t m_state;
    HWND m_target;
};

} // namespace tessaly
