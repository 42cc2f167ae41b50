#pragma once
// The slider: a progress bar with a thumb that follows the mouse; "valuechanged" when the value
// was changed by the user (on release, and while dragging when sendmove is true).
#include "duilib/UICommonControls.h"

namespace DuiLib {

class CSliderUI : public CProgressUI
{
public:
    CSliderUI();
    LPCTSTR GetClass() const override { return L"SliderUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 1 : 0; }
    void SetEnabled(bool enabled = true) override;
    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step) { m_nStep = step; }
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(SIZE size) { m_szThumb = size; }
    RECT GetThumbRect() const;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(TEventUI &event) override;
    void PaintStatusImage(HDC hDC) override;

private:
    int valueAt(POINT pt) const;

    SIZE m_szThumb{10, 10};
    int m_nStep = 1;
    bool m_bSendMove = false;
    bool m_bDragging = false;
    CDuiString m_sThumbImage;
    DWORD m_dwThumbColor = 0;
};

} // namespace DuiLib
