#pragma once
// An option drawn with colours, images and a border and no text: the ordinary background and
// border show only while hot, the selected ones while selected. In a group (of tip options only)
// selecting one deselects the others.
#include "duilib/UIControl.h"

namespace tessaly {

class CTQTipOptionUI : public DuiLib::CControlUI
{
public:
    ~CTQTipOptionUI() override;
    LPCTSTR GetClass() const override { return L"TQTipOptionUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    void SetManager(DuiLib::CPaintManagerUI *manager, DuiLib::CControlUI *parent, bool init = true) override;
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    void Select(bool selected);
    bool IsSelected() const { return m_bSelected; }
    void SetGroup(LPCTSTR group);
    DuiLib::CDuiString GetGroup() const { return m_sGroupName; }
    UINT state() const { return m_uState; }

private:
    bool m_bSelected = false;
    DuiLib::CDuiString m_sGroupName;
    UINT m_uState = 0;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedBorderColor = 0;
    DuiLib::CDuiString m_sDisabledImage;
};

} // namespace tessaly
