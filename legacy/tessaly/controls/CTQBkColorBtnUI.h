#pragma once
// A button drawn only with colours and text: background by state (hot, pushed, disabled), the
// text centred in its padding; "click" when released inside.
#include "duilib/UIControl.h"

namespace tessaly {

class CTQBkColorBtnUI : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"TQBkColorBtnUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 2 : 0; }
    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintBkImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    UINT state() const { return m_uState; }

private:
    UINT m_uState = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwDisabledBkColor = 0;
    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    RECT m_rcTextPadding{0, 0, 0, 0};
};

} // namespace tessaly
