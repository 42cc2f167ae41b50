#pragma once
// The combo: a container of list-label items that shows the current item's text and, when
// clicked, a drop-down window under it (above it when it would leave the work area). While the
// drop-down is open the items live in its vertical layout (inset 1, white, a 1-pixel border
// 0xFF666666) and go back to the combo when it closes; choosing one sends "itemselect"; losing
// the focus closes the drop-down.
#include "duilib/UICommonControls.h"
#include "duilib/UIContainer.h"

namespace DuiLib {

class CComboWnd;

class CListLabelElementUI : public CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"ListLabelElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 1 : 0; }
    SIZE EstimateSize(SIZE available) override;
    void SetOwner(class CComboUI *owner) { m_pOwner = owner; }
    bool IsSelected() const { return m_bSelected; }
    void Select(bool selected) { m_bSelected = selected; Invalidate(); }
    bool Activate() override;
    void DoEvent(TEventUI &event) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    // The list item's text drawn into a rectangle (IListItemUI's DrawItemText): its own one, or
    // the combo's face showing the selected item.
    virtual void DrawItemText(HDC hDC, const RECT &rcItem);

private:
    class CComboUI *m_pOwner = nullptr;
    bool m_bSelected = false;
    bool m_bHot = false;
};

class CComboUI : public CContainerUI
{
public:
    CComboUI();
    ~CComboUI() override;
    LPCTSTR GetClass() const override { return L"ComboUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 1 : 0; }

    bool Add(CControlUI *control) override;
    bool AddAt(CControlUI *control, int index) override;
    bool Remove(CControlUI *control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    CDuiString GetText() const override;
    int GetCurSel() const { return m_iCurSel; }
    // The selected item, in the combo or in its open drop-down; null with none.
    CControlUI *GetSelectedItem() const;
    // Selects the item; "itemselect" (wParam the new, lParam the old index) unless quiet.
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true);
    bool Activate() override;
    void DoEvent(TEventUI &event) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    // The open drop-down (null when closed).
    CComboWnd *dropDown() const { return m_pWindow; }
    HWND dropDownWindow() const;
    void closeDropDown();
    int dropHeight() const { return m_iDropHeight; }
    DWORD selectedItemBkColor() const { return m_dwSelectedBkColor; }
    DWORD hotItemBkColor() const { return m_dwHotBkColor; }
    RECT itemTextPadding() const { return m_rcItemTextPadding; }

private:
    friend class CComboWnd;
    void dropDownClosed();

    CComboWnd *m_pWindow = nullptr; // deletes itself when it closes
    int m_iCurSel = -1;
    int m_iDropHeight = 150;
    bool m_bItemsAway = false; // the items are in the drop-down's layout
    DWORD m_dwSelectedBkColor = 0xFFC1E3FF;
    DWORD m_dwHotBkColor = 0xFFE9F5FF;
    RECT m_rcItemTextPadding{4, 0, 4, 0};
    CDuiString m_sNormalImage;
    DWORD m_dwTextColor = 0;
};

} // namespace DuiLib
