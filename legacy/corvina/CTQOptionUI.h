#pragma once
// A self-contained option button (tab or toggle) with groups, its own pictures, colours and
// text padding; it sends "selectchanged" and never "click".
#include "duilib/UIControl.h"

namespace corvina {

class CTQOptionUI : public DuiLib::CControlUI
{
public:
    ~CTQOptionUI() override;
    LPCTSTR GetClass() const override { return L"TQOptionUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return (IsKeyboardEnabled() ? 1 : 0) | (IsEnabled() ? 2 : 0); }
    bool Activate() override;
    void SetManager(DuiLib::CPaintManagerUI *manager, DuiLib::CControlUI *parent, bool init = true) override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    SIZE EstimateSize(SIZE available) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    virtual void setSelected(bool selected);
    void setGroup(LPCTSTR group);
    bool isSelected() const { return m_selected; }
    UINT buttonState() const { return m_buttonState; }
    const DuiLib::CDuiString &group() const { return m_group; }

private:
    bool m_selected = false;
    DuiLib::CDuiString m_group;
    UINT m_buttonState = 0;
    int m_font = -1;
    RECT m_textPadding{0, 0, 0, 0};
    DWORD m_selectedBkColor = 0;
    DWORD m_textColor = 0;
    DWORD m_hotTextColor = 0;
    DWORD m_selectedTextColor = 0;
    DuiLib::CDuiString m_selectedBkImage;
    DuiLib::CDuiString m_selectedHotBkImage;
    DuiLib::CDuiString m_image;
    DuiLib::CDuiString m_selectedImage;
    DuiLib::CDuiString m_selectedHotImage;
};

// True when the control and every parent are visible.
bool visibleWithParents(const DuiLib::CControlUI *control);

} // namespace corvina
