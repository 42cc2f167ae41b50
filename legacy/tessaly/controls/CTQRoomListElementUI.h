#pragma once
// One member row of the member list: owns a copy of the member's record (its tag), draws the role
// icon, name, chat-ban mark, microphone button and status, and opens the member menu.
#include "app/ContextRecords.h"

#include "duilib/UIControl.h"

namespace tessaly {

class CRoomListMenuWnd;
class CTQRoomListUI;

class CTQRoomListElementUI : public DuiLib::CControlUI
{
public:
    static constexpr UINT kOverRow = 0x08;
    static constexpr UINT kButtonPushed = 0x10;
    static constexpr UINT kOverButton = 0x80;

    // A row with a copy of `user`; without one (a row a skin made) it has no record.
    explicit CTQRoomListElementUI(const UserInfo *user = nullptr);
    ~CTQRoomListElementUI() override;
    LPCTSTR GetClass() const override { return L"TQRoomListElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? DuiLib::UIFLAG_SETCURSOR : 0; }
    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // The row's record, null for a row without one.
    UserInfo *user() const { return reinterpret_cast<UserInfo *>(m_pTag); }
    int index() const { return m_iIndex; }
    void setIndex(int index) { m_iIndex = index; }
    void setOwner(CTQRoomListUI *owner) { m_pOwner = owner; }
    CTQRoomListUI *owner() const { return m_pOwner; }
    bool isSelected() const { return m_bSelected; }
    // Hidden by its own flag; a row inside a hidden page is not one of them.
    bool isHidden() const { return !m_bVisible; }
    // Whether the list counted the row as hidden when it was added, so that its removal takes
    // back exactly that, whatever SetVisible did to the row since.
    bool countedHidden() const { return m_bCountedHidden; }
    void setCountedHidden(bool counted) { m_bCountedHidden = counted; }
    bool select(bool selected = true);
    // Asks the list to send "micstatechanged" for this row (grant: role 131, else role 1).
    void requestMicChange(bool grant);
    // Opens the member menu at a point of the window's client area.
    void openMenu(POINT pt);
    HWND menuWindow() const { return m_hMenu; }
    // The menu's window is gone; called by the menu as it ends.
    void forgetMenu()
    {
        m_hMenu = 0;
        m_pMenu = nullptr;
    }
    RECT buttonRect() const { return m_rcButton; }
    UINT state() const { return m_uState; }

private:
    void closeMenu();

    int m_iIndex = -1;
    bool m_bSelected = false;
    bool m_bCountedHidden = false;
    UINT m_uState = 0;
    CTQRoomListUI *m_pOwner = nullptr;
    RECT m_rcButton{0, 0, 0, 0};
    HWND m_hMenu = 0;
    CRoomListMenuWnd *m_pMenu = nullptr;
};

} // namespace tessaly
