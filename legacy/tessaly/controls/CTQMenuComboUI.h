#pragma once
// A button-like control that opens a drop-down of text entries when pressed and reports the entry
// chosen ("itemselect"); the entries are its items and show only in the drop-down.
#include "controls/CTQDropListUI.h"

namespace tessaly {

class CTQMenuComboUI;

class CTQTextMenuElementUI : public CTQDropEntryUI
{
public:
    LPCTSTR GetClass() const override { return L"TQTextMenuElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool Select(bool select, bool notify = true);
    bool isMarked() const { return m_bSelected; }
    CTQMenuComboUI *owner() const;
    UINT state() const { return m_uState; }

private:
    // The entry's own font, "宋体" 12 without styles, from the paint manager's font table.
    int font() const;

    bool m_bSelected = false;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0xFF666666;
    DuiLib::CDuiString m_sSelectedImage;
    RECT m_rcTextPadding{0, 0, 0, 0};
};

class CTQMenuComboUI : public CTQDropListUI
{
public:
    LPCTSTR GetClass() const override { return L"TQMenuComboUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    bool Activate() override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool SelectItem(int index, bool notify = true);
    bool canSelectItem() const { return m_bCanSelect; }
    DWORD itemSelBkColor() const { return m_dwItemSelBkColor; }
    DWORD itemHotBkColor() const { return m_dwItemHotBkColor; }
    DWORD itemHotTextColor() const { return m_dwItemHotTextColor; }
    DWORD itemTextColor() const { return m_dwItemTextColor; }
    DWORD itemSelectedTextColor() const { return m_dwItemSelectedTextColor; }
    DuiLib::CDuiString itemBkImage() const { return m_sItemBkImage; }

protected:
    CTQDropEntryUI *asEntry(DuiLib::CControlUI *control) const override;
    void reselect(int index) override { SelectItem(index, true); }

private:
    CTQTextMenuElementUI *entryAt(int index) const;
    // The focused and disabled bits from the control's flags, as the text and images are drawn by them.
    void updateStateBits();

    DWORD m_dwItemSelBkColor = 0;
    DWORD m_dwItemHotBkColor = 0;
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

inline CTQMenuComboUI *CTQTextMenuElementUI::owner() const
{
    return static_cast<CTQMenuComboUI *>(list()); // a menu combo takes only its own entries
}

} // namespace tessaly
