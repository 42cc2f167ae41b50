#pragma once
// A button-like control that opens a drop-down of text entries when pressed and reports the entry
// chosen ("itemselect"); the entries are its items and show only in the drop-down.
#include "duilib/UIContainer.h"

namespace tessaly {

class CItemDropWnd;
class CTQMenuComboUI;

class CTQTextMenuElementUI : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"TQTextMenuElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool Select(bool select, bool notify = true);
    bool isMarked() const { return m_bSelected; }
    int index() const { return m_iIndex; }
    void setIndex(int index) { m_iIndex = index; }
    void setOwner(CTQMenuComboUI *owner) { m_pOwner = owner; }
    CTQMenuComboUI *owner() const { return m_pOwner; }
    UINT state() const { return m_uState; }

private:
    int m_iIndex = -1;
    CTQMenuComboUI *m_pOwner = nullptr;
    UINT m_uState = 0;
    bool m_bSelected = false;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0xFF666666;
    DuiLib::CDuiString m_sSelectedImage;
    RECT m_rcTextPadding{0, 0, 0, 0};
};

class CTQMenuComboUI : public DuiLib::CContainerUI
{
public:
    ~CTQMenuComboUI() override;
    LPCTSTR GetClass() const override { return L"TQMenuComboUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;
    bool Remove(DuiLib::CControlUI *control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    bool SelectItem(int index, bool notify = true);
    int GetCurSel() const { return m_iCurSel; }
    CItemDropWnd *dropDown() const { return m_pWindow; }
    bool canSelectItem() const { return m_bCanSelect; }
    DWORD itemSelBkColor() const { return m_dwItemSelBkColor; }
    DWORD itemHotBkColor() const { return m_dwItemHotBkColor; }
    DWORD itemHotTextColor() const { return m_dwItemHotTextColor; }
    DWORD itemTextColor() const { return m_dwItemTextColor; }
    DWORD itemSelectedTextColor() const { return m_dwItemSelectedTextColor; }
    DuiLib::CDuiString itemBkImage() const { return m_sItemBkImage; }
    UINT state() const { return m_uState; }

private:
    int findSelectable(int index, bool forward) const;

    int m_iCurSel = -1;
    UINT m_uState = 0;
    CItemDropWnd *m_pWindow = nullptr;
    DWORD m_dwItemSelBkColor = 0;
    DWORD m_dwItemHotBkColor = 0;
    SIZE m_szDropBox{0, 150};
    DWORD m_dwItemHotTextColor = 0;
    DWORD m_dwItemTextColor = 0;
    DWORD m_dwItemSelectedTextColor = 0;
    DuiLib::CDuiString m_sItemBkImage;
    bool m_bCanSelect = true;
    DWORD m_dwPushedBkColor = 0;
    DuiLib::CDuiString m_sNormalImage;
    DuiLib::CDuiString m_sHotImage;
    DuiLib::CDuiString m_sPushedImage;
    DuiLib::CDuiString m_sDisabledImage;
    int m_iFont = -1;
    DWORD m_dwTextColor = 0xFFFFFFFF;
    DWORD m_dwPushTextColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwDisabledTextColor = 0xFF666666;
    RECT m_rcTextPadding{0, 0, 0, 0};
};

} // namespace tessaly
