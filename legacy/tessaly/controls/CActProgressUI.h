#pragma once
// The kit's progress bar with a second value drawn as a coloured bar inside the filled part (a
// live level under a setting) and a cover image over it all.
#include "controls/ActBar.h"

namespace tessaly {

class CActProgressUI : public DuiLib::CProgressUI
{
public:
    LPCTSTR GetClass() const override { return L"ActProgressUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;

    void SetActValue(int value) { m_act.setActValue(*this, value); }
    int GetActValue() const { return m_act.actValue(); }

private:
    ActBar m_act;
};

// The fore image (or colour) of a progress bar by its value, as both act controls draw it; also
// keeps minimum below maximum and the value between them.
void paintProgressFore(HDC hDC, DuiLib::CProgressUI &bar, DuiLib::CDuiString &foreImage, DWORD foreColor);

} // namespace tessaly
