/*
 * Handles the mouse and painting of a slider that also shows an act value. Pointer events go
 * through valueAtPoint to m_nValue, then a "valuechanged" notification and a repaint. m_uState
 * carries the captured and hot flags from the events to PaintStatusImage, which picks the thumb
 * image by them. The act value and cover are left to m_act, and the filled part to
 * paintProgressFore, shared with the act progress bar.
 */
#include "controls/CActSliderUI.h"

#include "controls/CActProgressUI.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CActSliderUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"ActSlider") == 0)
        return this;
    return CSliderUI::GetInterface(name);
}

void CActSliderUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    Invalidate();
}

// The act attributes are tried first, then the thumb ones, which are kept in this class and not
// passed to the base; whatever remains goes on to CSliderUI.
void CActSliderUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    if (m_act.setAttribute(*this, name, pValue))
        return;
    if (name == QLatin1String("thumbdisabledimage")) {
        m_sThumbDisabledImage = pValue;
        Invalidate();
    } else if (name == QLatin1String("thumbimage")) {
        m_sThumbImage = pValue;
    } else if (name == QLatin1String("thumbhotimage")) {
        m_sThumbHotImage = pValue;
    } else if (name == QLatin1String("thumbpushedimage")) {
        m_sThumbPushedImage = pValue;
    } else if (name == QLatin1String("thumbcolor")) {
        m_dwThumbColor = parseHexColor(QString::fromWCharArray(pValue ? pValue : L""));
        Invalidate();
    } else {
        // The flag is noted here for the drag handling in DoEvent, and the base still gets the
        // attribute too.
        if (name == QLatin1String("sendmove"))
            m_bSendMove = QString::fromWCharArray(pValue ? pValue : L"") == QLatin1String("true");
        CSliderUI::SetAttribute(pName, pValue);
    }
}

// The thumb's centre can travel only the control's length less one thumb, so half a thumb at
// either end already means the minimum or maximum. With left 0, width 110, thumb 10 and range 0 to
// 100, x = 55 gives 100 * (55 - 5) / 100 = 50. A vertical slider has its maximum at the top. A
// control no longer than its thumb has no span, and the minimum is returned where dividing would
// fail.
int CActSliderUI::valueAtPoint(POINT pt) const
{
    const SIZE thumb = GetThumbSize();
    const int min = GetMinValue();
    const int max = GetMaxValue();
    const RECT &rc = m_rcItem;
    if (IsHorizontal()) {
        if (pt.x >= rc.right - thumb.cx / 2)
            return max;
        if (pt.x <= rc.left + thumb.cx / 2)
            return min;
        const int span = rc.right - rc.left - thumb.cx;
        return span > 0 ? min + int(qint64(max - min) * (pt.x - rc.left - thumb.cx / 2) / span) : min;
    }
    if (pt.y >= rc.bottom - thumb.cy / 2)
        return min;
    if (pt.y <= rc.top + thumb.cy / 2)
        return max;
    const int span = rc.bottom - rc.top - thumb.cy;
    return span > 0 ? min + int(qint64(max - min) * (rc.bottom - thumb.cy / 2 - pt.y) / span) : min;
}

void CActSliderUI::DoEvent(TEventUI &event)
{
    // With the mouse switched off for this control, mouse events belong to the parent, so the
    // slider lets them through untouched.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
        // Disabled too: dragging the thumb of a disabled slider takes it back into use.
        const RECT thumb = GetThumbRect();
        // Only a press on the thumb starts a drag; a press elsewhere on the track changes nothing
        // until the button is released.
        if (PtInRect(&thumb, event.ptMouse))
            m_uState |= UISTATE_CAPTURED;
        return;
    }
    case UIEVENT_BUTTONUP: {
        // Released anywhere on the track (not only after a thumb drag) the value jumps there.
        m_uState &= ~UISTATE_CAPTURED;
        const int v = valueAtPoint(event.ptMouse);
        if (v >= GetMinValue() && v <= GetMaxValue()) {
            m_nValue = v;
            if (m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
            Invalidate();
        }
        return;
    }
    case UIEVENT_MOUSEMOVE:
        if (m_uState & UISTATE_CAPTURED) {
            m_nValue = valueAtPoint(event.ptMouse);
            // The value follows the pointer at each move, but listeners hear of it during the drag
            // only with sendmove on; otherwise the release reports the final value.
            if (m_bSendMove && m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
            m_bEnabled = true;
            Invalidate();
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        // The low word gives the direction: 0 adds one step, 1 takes one away, and other values go
        // on to the base handling.
        if (LOWORD(event.wParam) == 0 || LOWORD(event.wParam) == 1) {
            const int step = GetChangeStep();
            CProgressUI::SetValue(GetValue() + (LOWORD(event.wParam) == 0 ? step : -step));
            if (m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
            return;
        }
        break;
    case UIEVENT_CONTEXTMENU:
        return;
    case UIEVENT_SETCURSOR: {
        const RECT thumb = GetThumbRect();
        if (PtInRect(&thumb, event.ptMouse)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    }
    case UIEVENT_MOUSEENTER:
        m_uState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_uState &= ~UISTATE_HOT;
        Invalidate();
        return;
    default:
        break;
    }
    // Goes straight to CControlUI, past the slider's own handler, which would otherwise act on the
    // same mouse events a second time.
    CControlUI::DoEvent(event);
}

void CActSliderUI::PaintStatusImage(HDC hDC)
{
    RECT thumb = GetThumbRect();
    CDuiString modify;
    // The dest rectangle counts from the control's corner, while DrawColor takes the thumb's
    // absolute rectangle; hence both forms.
    modify.Format(L"dest='%d,%d,%d,%d'", thumb.left - m_rcItem.left, thumb.top - m_rcItem.top, thumb.right - m_rcItem.left,
                  thumb.bottom - m_rcItem.top);
    // The kit's thumb colour lies under the thumb image, as on the kit's slider: a skin that
    // gives only a colour (the volume pop-up's) would otherwise show no thumb at all.
    const auto paintThumbColor = [&](const RECT &rc) {
        if (m_dwThumbColor)
            CRenderEngine::DrawColor(hDC, rc, m_dwThumbColor);
    };
    if (!IsEnabled()) {
        paintThumbColor(thumb);
        if (!m_sThumbDisabledImage.IsEmpty() && !DrawImage(hDC, m_sThumbDisabledImage, modify))
            m_sThumbDisabledImage.Empty();
        return;
    }
    // Painted from the bottom up: fill, act bar, cover, thumb. The fill comes first also because
    // it brings the value into range, and the act bar is then clamped to that value.
    paintProgressFore(hDC, *this, m_sForeImage, m_dwForeColor);
    m_act.paintActBar(hDC, *this);
    m_act.paintCover(hDC, *this);
    thumb = GetThumbRect(); // the value may have been clamped
    modify.Format(L"dest='%d,%d,%d,%d'", thumb.left - m_rcItem.left, thumb.top - m_rcItem.top, thumb.right - m_rcItem.left,
                  thumb.bottom - m_rcItem.top);
    paintThumbColor(thumb);
    // Pushed wins over hot, so a thumb being dragged keeps its pushed look while the pointer is
    // over it. If the chosen image is empty or fails to draw, the plain thumb image takes its
    // place.
    CDuiString *state = (m_uState & UISTATE_CAPTURED) ? &m_sThumbPushedImage
                        : (m_uState & UISTATE_HOT)    ? &m_sThumbHotImage
                                                      : nullptr;
    if (state && !state->IsEmpty()) {
        if (DrawImage(hDC, *state, modify))
            return;
        state->Empty();
    }
    if (!m_sThumbImage.IsEmpty() && !DrawImage(hDC, m_sThumbImage, modify))
        m_sThumbImage.Empty();
}

} // namespace tessaly
