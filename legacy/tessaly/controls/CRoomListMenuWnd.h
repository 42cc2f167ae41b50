#pragma once
// The small menu a member row opens for a teacher or assistant: forbid or allow text chat, kick
// out, give the microphone. The choice leaves as a notification whose sender is the row.
#include "duilib/WinImplBase.h"

namespace tessaly {

class CTQRoomListElementUI;

class CRoomListMenuWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI
{
public:
    static constexpr UINT kForbidText = 0x10;
    static constexpr UINT kAllowText = 0x20;
    static constexpr UINT kKickOut = 0x01;
    static constexpr UINT kSpeak = 0x40;

    // The row is borrowed: it closes the menu before it goes, and the menu forgets it then.
    CRoomListMenuWnd(CTQRoomListElementUI *row, UINT entries);
    void forgetRow() { m_pRow = nullptr; }
    void Notify(DuiLib::TNotifyUI &msg) override;
    DuiLib::CPaintManagerUI &paintManager() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3RoomListMenuWnd__"; }
    UINT GetClassStyle() const override { return CS_DROPSHADOW; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void build();

    CTQRoomListElementUI *m_pRow;
    UINT m_entries;
    DuiLib::CPaintManagerUI m_pm;
};

} // namespace tessaly
