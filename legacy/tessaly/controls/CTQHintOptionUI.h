#pragma once
// A tab-like option with a small text badge after its text, an optional red dot, and a 2-pixel
// line along its bottom instead of a border.
#include "duilib/UICommonControls.h"

namespace tessaly {

class CTQHintOptionUI : public DuiLib::COptionUI
{
public:
    LPCTSTR GetClass() const override { return L"TQHintOptionUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(DuiLib::TEventUI &event) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

    void SetHintText(LPCTSTR text);
    DuiLib::CDuiString GetHintText() const { return m_sHintText; }
    void SetShowDot(bool show);
    bool IsShowDot() const { return m_bShowDot; }
    DuiLib::CDuiString hintImage() const { return m_sHintImage; }

private:
    DuiLib::CDuiString m_sHintText;
    DWORD m_dwHintTextColor = 0;
    DuiLib::CDuiString m_sHintImage;
    bool m_bShowDot = false;
};

} // namespace tessaly
