#pragma once
// The shape picker: a box that opens a list of entries, each a filled rectangle of a colour and
// size (pen sizes, colour swatches); choosing one sends "itemselect" (new, previous index).
#include "controls/CTQDropListUI.h"

namespace tessaly {

class CTQTipShapeComboUI;

class CTQShapeElementUI : public CTQDropEntryUI
{
public:
    LPCTSTR GetClass() const override { return L"TQShapeElementUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;

    bool select(bool selected);
    bool isSelected() const { return m_bSelected; }
    CTQTipShapeComboUI *owner() const;
    int shapeWidth() const { return m_nShapeWidth; }
    int shapeHeight() const { return m_nShapeHeight; }

private:
    DWORD m_dwShapeColor = 0;
    int m_nShapeWidth = 0;
    int m_nShapeHeight = 0;
    bool m_bSelected = false;
};

class CTQTipShapeComboUI : public CTQDropListUI
{
public:
    LPCTSTR GetClass() const override { return L"TQTipShapeComboUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    bool Activate() override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    bool Add(DuiLib::CControlUI *control) override;
    bool AddAt(DuiLib::CControlUI *control, int index) override;

    bool selectItem(int index);
    DWORD selectedItemColor() const { return m_dwItemSelBkColor; }
    DWORD hotItemColor() const { return m_dwItemHotBkColor; }
    // The open list's background and border colours ("itembkcolor", "dropboxbordercolor").
    DWORD itemBkColor() const { return m_dwItemBkColor; }
    DWORD dropBoxBorderColor() const { return m_dwDropBorderColor; }
    // False: the list opens beside the picker's right edge ("dropdown").
    bool opensDownward() const { return m_bDropDown; }

protected:
    CTQDropEntryUI *asEntry(DuiLib::CControlUI *control) const override;
    void reselect(int index) override { selectItem(index); }

private:
    CTQShapeElementUI *entryAt(int index) const;
    // An entry that comes selected becomes the selection.
    void takeSelected(DuiLib::CControlUI *control);

    DWORD m_dwItemBkColor = 0;
    DWORD m_dwItemSelBkColor = 0xFFC1E3FF;
    DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
    DWORD m_dwDropBorderColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwPushedBorderColor = 0;
    DuiLib::CDuiString m_sDisabledImage;
    bool m_bDropDown = true;
};

inline CTQTipShapeComboUI *CTQShapeElementUI::owner() const
{
    return static_cast<CTQTipShapeComboUI *>(list()); // a picker takes only its own entries
}

} // namespace tessaly
