#pragma once
// The vertical scroll bar of a container: a track with a thumb (colours or images), dragged with
// the mouse or paged by a click on the track; it moves its owner through the owner's SetScrollPos.
#include "duilib/UIControl.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI
{
public:
    CScrollBarUI();

    LPCTSTR GetClass() const override { return L"ScrollBarUI"; }
    LPVOID GetInterface(LPCTSTR name) override;

    CContainerUI *GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI *owner) { m_pOwner = owner; }
    int GetScrollRange() const { return m_nRange; }
    // A smaller range pulls the position back into it.
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_nLineSize; }
    void SetLineSize(int size) { m_nLineSize = qMax(1, size); }
    // The thumb's rectangle inside the bar.
    RECT GetThumbRect() const;

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(TEventUI &event) override;
    void DoPaint(HDC hDC, const RECT &rcPaint) override;

private:
    CContainerUI *m_pOwner = nullptr;
    int m_nRange = 0;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    DWORD m_dwThumbColor = 0xFFAAAAAA;
    CDuiString m_sThumbNormalImage;
    CDuiString m_sThumbHotImage;
    CDuiString m_sThumbPushedImage;
    bool m_bThumbHot = false;
    bool m_bDragging = false;
    int m_nDragStartY = 0;
    int m_nDragStartPos = 0;
};

} // namespace DuiLib
