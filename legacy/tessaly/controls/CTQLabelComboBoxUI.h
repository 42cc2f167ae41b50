#pragma once
// The kit's combo that shows its own text as a label (a prompt such as "choose a device") while
// no entry is selected.
#include "duilib/UICombo.h"

namespace tessaly {

class CTQLabelComboBoxUI : public DuiLib::CComboUI
{
public:
    static constexpr int kArrowWidth = 16; // the kit combo's arrow

    LPCTSTR GetClass() const override { return L"TQLabelComboBoxUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    UINT textStyle() const { return m_uTextStyle; }
    // The label: the control's own text, not the selected entry's.
    DuiLib::CDuiString labelText() const { return m_sText; }

private:
    UINT m_uTextStyle = DuiLib::DT_VCENTER;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    RECT m_rcTextPadding{0, 0, 0, 0};
    DuiLib::CDuiString m_sNormalImage;
};

} // namespace tessaly
