#pragma once
// The message text of the skinned message box: a label that measures its text so that the box
// can grow to fit it.
#include "duilib/UIControl.h"

namespace tessaly {

class CTQMessageUI : public DuiLib::CControlUI
{
public:
    static constexpr UINT kExternalLeading = 0x200; // DT_EXTERNALLEADING
    static constexpr UINT kEditControl = 0x2000;    // DT_EDITCONTROL

    LPCTSTR GetClass() const override { return L"TQMessageUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintText(HDC hDC) override;

    // The text laid out with the style in a 9999 x 9999 rectangle with font 0: width + 4, height.
    SIZE measureText() const;
    UINT textStyle() const { return m_uTextStyle; }

private:
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = kExternalLeading;
};

} // namespace tessaly
