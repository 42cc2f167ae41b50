#pragma once
// The second ("act") value that the act progress bar and slider draw inside their filled part,
// and the cover image drawn over them: one rule for both controls.
#include "duilib/UICommonControls.h"

namespace tessaly {

class ActBar
{
public:
    // Handles the act attributes; false for any other name.
    bool setAttribute(DuiLib::CProgressUI &owner, const QString &name, LPCTSTR value);
    // Taken only while enabled, within [0, maximum] and when it differs.
    void setActValue(DuiLib::CProgressUI &owner, int value);
    int actValue() const { return m_nActValue; }
    DWORD actColor() const { return m_dwActColor; }

    // The rectangle of the act bar (empty when none is drawn); clamps the act value to [min, value].
    RECT actRect(const DuiLib::CProgressUI &owner);
    void paintActBar(HDC hDC, const DuiLib::CProgressUI &owner);
    void paintCover(HDC hDC, DuiLib::CProgressUI &owner);

private:
    DWORD m_dwActColor = 0;
    int m_nActValue = 0;
    DuiLib::CDuiString m_sCoverImage;
};

} // namespace tessaly
