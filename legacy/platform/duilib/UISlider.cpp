/*
 * Maps a value between m_nMin and m_nMax to a thumb position and a mouse point back to a value.
 * GetThumbRect and valueAt use the same span, the bar's length less the thumb's, and have to
 * change together. DoEvent starts a drag on a press, follows the moves and reports the value on
 * release, while painting lays the thumb over what the progress bar draws.
 */
#include "duilib/UISlider.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

namespace DuiLib {

CSliderUI::CSliderUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
}

LPVOID CSliderUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"Slider") == 0 ? this : CProgressUI::GetInterface(name);
}

// A drag in progress is dropped on disabling, because the move and release handlers test only
// m_bDragging and would go on changing the value.
void CSliderUI::SetEnabled(bool enabled)
{
    CProgressUI::SetEnabled(enabled);
    if (!enabled)
        m_bDragging = false;
}

// With a bar 110 wide, a thumb 10 wide and values 0 to 100, the span is 100 and value 25 puts the
// thumb 25 pixels from the left. An empty range leaves it at the start.
RECT CSliderUI::GetThumbRect() const
{
    const int range = m_nMax - m_nMin;
    if (m_bHorizontal) {
        const int span = (m_rcItem.right - m_rcItem.left) - m_szThumb.cx;
        const int left = m_rcItem.left + (range > 0 ? int(qint64(m_nValue - m_nMin) * span / range) : 0);
        const int top = (m_rcItem.bottom + m_rcItem.top - m_szThumb.cy) / 2;
        return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    }
    const int span = (m_rcItem.bottom - m_rcItem.top) - m_szThumb.cy;
    // A vertical slider grows upwards: the minimum sits at the bottom edge.
    const int top = m_rcItem.bottom - m_szThumb.cy - (range > 0 ? int(qint64(m_nValue - m_nMin) * span / range) : 0);
    const int left = (m_rcItem.right + m_rcItem.left - m_szThumb.cx) / 2;
    return RECT{left, top, left + m_szThumb.cx, top + m_szThumb.cy};
}

int CSliderUI::valueAt(POINT pt) const
{
    const int range = m_nMax - m_nMin;
    if (m_bHorizontal) {
        // At least 1, since a bar no longer than its thumb would otherwise divide by zero.
        const int span = qMax(1, int(m_rcItem.right - m_rcItem.left) - int(m_szThumb.cx));
        // Taking off half the thumb centres it under the mouse. In a bar 110 wide with a thumb of
        // 10 and values 0 to 100, a point 55 from the left gives offset 50 and value 50. Points
        // beyond the ends are clamped to the minimum or maximum.
        const int offset = pt.x - m_rcItem.left - m_szThumb.cx / 2;
        return m_nMin + int(qint64(qBound(0, offset, span)) * range / span);
    }
    const int span = qMax(1, int(m_rcItem.bottom - m_rcItem.top) - int(m_szThumb.cy));
    const int offset = m_rcItem.bottom - pt.y - m_szThumb.cy / 2;
    return m_nMin + int(qint64(qBound(0, offset, span)) * range / span);
}

void CSliderUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (IsEnabled()) {
            // The value jumps to the pressed point at once, but nothing is sent until a move with
            // sendmove on, or the release.
            m_bDragging = true;
            SetValue(valueAt(event.ptMouse));
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bDragging) {
            // Several mouse positions can map to one value, so a move that leaves the value as it
            // was sends nothing.
            const int before = m_nValue;
            SetValue(valueAt(event.ptMouse));
            if (m_bSendMove && before != m_nValue && m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_bDragging) {
            // The drag is over before the notification goes out, which is sent even if the value
            // ended where it began.
            m_bDragging = false;
            SetValue(valueAt(event.ptMouse));
            if (m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (IsEnabled()) {
            // A nonzero wParam lowers the value by one step, zero raises it.
            SetValue(m_nValue + (event.wParam ? -m_nStep : m_nStep));
            if (m_pManager)
                m_pManager->SendNotify(this, L"valuechanged");
        }
        return;
    default:
        CProgressUI::DoEvent(event);
    }
}

void CSliderUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("thumbsize"))
        m_szThumb = parseSize(value);
    else if (name == QLatin1String("step"))
        m_nStep = value.toInt();
    else if (name == QLatin1String("sendmove"))
        m_bSendMove = parseBool(value);
    else if (name == QLatin1String("thumbimage"))
        m_sThumbImage = pstrValue;
    else if (name == QLatin1String("thumbcolor"))
        m_dwThumbColor = parseColor(value);
    else
        CProgressUI::SetAttribute(pstrName, pstrValue);
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    CProgressUI::PaintStatusImage(hDC);
    const RECT thumb = GetThumbRect();
    // Colour 0 means that no plain thumb is drawn. The image comes after the colour and so covers
    // it.
    if (m_dwThumbColor)
        CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
    if (!m_sThumbImage.IsEmpty()) {
        // The destination is relative to the control's top left: a thumb at 125 in a control that
        // starts at 100 is written as 25.
        const QString modify = QStringLiteral("dest='%1,%2,%3,%4'")
                                   .arg(thumb.left - m_rcItem.left)
                                   .arg(thumb.top - m_rcItem.top)
                                   .arg(thumb.right - m_rcItem.left)
                                   .arg(thumb.bottom - m_rcItem.top);
        DrawImage(hDC, m_sThumbImage, modify.toStdWString().c_str());
    }
}

} // namespace DuiLib
