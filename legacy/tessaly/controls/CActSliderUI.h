#pragma once
// The kit's slider with a second value drawn inside the filled part, a cover image, hot, pushed
// and disabled thumb images. A disabled slider shows only its thumb; dragging it enables it.
#include "controls/ActBar.h"

#include "duilib/UISlider.h"

namespace tessaly {

class CActSliderUI : public DuiLib::CSliderUI
{
public:
    LPCTSTR GetClass() const override { return L"ActSliderUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintStatusImage(HDC hDC) override;

    void SetActValue(int value) { m_act.setActValue(*this, value); }
    int GetActValue() const { return m_act.actValue(); }
    UINT state() const { return m_uState; }
    // The value for a pointer position (thumb ends at the control's edges).
    int valueAtPoint(POINT pt) const;

private:
    ActBar m_act;
    UINT m_uState = 0;
    bool m_bSendMove = false;
    DWORD m_dwThumbColor = 0;
    DuiLib::CDuiString m_sThumbImage;
    DuiLib::CDuiString m_sThumbHotImage;
    DuiLib::CDuiString m_sThumbPushedImage;
    DuiLib::CDuiString m_sThumbDisabledImage;
};

} // namespace tessaly
