#pragma once
// The shape picker: a box that opens a list of entries, each a filled rectangle of a colour and
// size (pen sizes, colour swatches); choosing one sends "itemselect" (new, previous index).
#include "duilib/UIContainer.h"

namespace tessaly {

class CItemDropWnd;
class CTQTipShapeComboUI;

class CTQShapeElementUI : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"TQShapeElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;

    bool select(bool selected);
    bool isSelected() const { return m_bSelected; }
    int index() const { return m_iIndex; }
    void setIndex(int index) { m_iIndex = index; }
    void setOwner(CTQTipShapeComboUI *owner) { m_pOwner = owner; }
    int shapeWidth() const { return m_nShapeWidth; }
    int shapeHeight() const { return m_nShapeHeight; }

private:
    int m_iIndex = -1;
    UINT m_uState = 0;
    CTQTipShapeComboUI *m_pOwner = nullptr;
    DWORD m_dwShapeColor = 0;
    int m_nShapeWidth = 0;
    int m_nShapeHeight = 0;
    bool m_bSelected = false;
};

class CTQTipShapeComboUI : public DuiLib::CContainerUI
{
public:
    ~CTQTipShapeComboUI() override;
    LPCTSTR GetClass() const override { return L"TQTipShapeComboUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    bool Activate() override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;
    bool Remove(DuiLib::CControlUI *control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    bool selectItem(int index);
    int GetCurSel() const { return m_iCurSel; }
    CItemDropWnd *dropDown() const { return m_pWindow; }
    DWORD selectedItemColor() const { return m_dwItemSelBkColor; }
    DWORD hotItemColor() const { return m_dwItemHotBkColor; }

private:
    static constexpr UINT kHot = 0x08;
    static constexpr UINT kOpen = 0x10;
    static constexpr UINT kHeld = 0x40;
    int findSelectable(int index, bool forward) const;

    int m_iCurSel = -1;
    SIZE m_szDropBox{0, 150};
    UINT m_uState = 0;
    CItemDropWnd *m_pWindow = nullptr;
    DWORD m_dwItemBkColor = 0;
    DWORD m_dwItemSelBkColor = 0xFFC1E3FF;
    DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
    DWORD m_dwDropBorderColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwPushedBorderColor = 0;
    DuiLib::CDuiString m_sDisabledImage;
    bool m_bDropDown = true;
};

} // namespace tessaly
