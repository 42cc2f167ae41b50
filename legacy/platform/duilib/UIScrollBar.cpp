/*
 * Shows a position within a range as a thumb on a vertical track and turns mouse input into
 * scrolling of the owning container. Clicks and drags do not move the bar's own position: they
 * call the owner's PageUp, PageDown or SetScrollPos, and the thumb moves when SetScrollPos is
 * called on the bar. GetThumbRect serves hit testing, dragging and painting alike, so the thumb
 * that is drawn is also the one that is hit.
 */
#include "duilib/UIScrollBar.h"

#include "duilib/UIContainer.h"
#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

namespace DuiLib {

namespace {
constexpr int kDefaultWidth = 16;
constexpr int kMinThumb = 8;
} // namespace

CScrollBarUI::CScrollBarUI()
{
    m_cxyFixed.cx = kDefaultWidth;
}

LPVOID CScrollBarUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"ScrollBar") == 0 ? this : CControlUI::GetInterface(name);
}

// The range is stored first because the position is clamped against it: at position 80, a new
// range of 50 leaves the position at 50. The owner is not told of that change.
void CScrollBarUI::SetScrollRange(int range)
{
    m_nRange = qMax(0, range);
    m_nScrollPos = qBound(0, m_nScrollPos, m_nRange);
    Invalidate();
}

// Clamping comes before the comparison, so a request beyond the end while already at the end
// causes no repaint.
void CScrollBarUI::SetScrollPos(int pos)
{
    pos = qBound(0, pos, m_nRange);
    if (pos == m_nScrollPos)
        return;
    m_nScrollPos = pos;
    Invalidate();
}

// With a track of 200 and a range of 300 the thumb is 200 * 200 / 500 = 80 high, and position 150
// puts it 120 * 150 / 300 = 60 below the top. With range 0 the thumb fills the track.
RECT CScrollBarUI::GetThumbRect() const
{
    const int track = m_rcItem.bottom - m_rcItem.top;
    // A track of 0 with range 0 would divide by zero below.
    if (track <= 0)
        return RECT{m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.top};
    // The thumb is to the track as the visible part is to the whole.
    const int thumb = qBound(qMin(kMinThumb, track), int(qint64(track) * track / (track + m_nRange)), track);
    const int top = m_nRange > 0 ? m_rcItem.top + int(qint64(track - thumb) * m_nScrollPos / m_nRange) : m_rcItem.top;
    return RECT{m_rcItem.left, top, m_rcItem.right, top + thumb};
}

void CScrollBarUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("linesize"))
        SetLineSize(value.toInt());
    else if (name == QLatin1String("thumbcolor"))
        m_dwThumbColor = parseColor(value);
    else if (name == QLatin1String("thumbnormalimage"))
        m_sThumbNormalImage = pstrValue;
    else if (name == QLatin1String("thumbhotimage"))
        m_sThumbHotImage = pstrValue;
    else if (name == QLatin1String("thumbpushedimage"))
        m_sThumbPushedImage = pstrValue;
    else if (name == QLatin1String("showbutton1") || name == QLatin1String("showbutton2"))
        ; // no arrow buttons are drawn
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CScrollBarUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
        if (!m_pOwner || !IsEnabled())
            return;
        const RECT thumb = GetThumbRect();
        if (event.ptMouse.y < thumb.top) {
            m_pOwner->PageUp();
        } else if (event.ptMouse.y >= thumb.bottom) {
            m_pOwner->PageDown();
        } else {
            // The press point and the position at that moment are both kept, so each move is
            // measured from the start of the drag and rounding does not add up.
            m_bDragging = true;
            m_nDragStartY = event.ptMouse.y;
            m_nDragStartPos = m_nScrollPos;
            Invalidate();
        }
        return;
    }
    case UIEVENT_MOUSEMOVE: {
        if (m_bDragging && m_pOwner) {
            const RECT thumb = GetThumbRect();
            // The pixels the thumb can travel. With a track of 200, a thumb of 80 and a range of
            // 300, dragging 40 pixels moves the position by 40 * 300 / 120 = 100. It is 0 when the
            // thumb fills the track.
            const int travel = (m_rcItem.bottom - m_rcItem.top) - (thumb.bottom - thumb.top);
            if (travel > 0) {
                const int pos = m_nDragStartPos + int(qint64(event.ptMouse.y - m_nDragStartY) * m_nRange / travel);
                // The owner's offset is read first so that its horizontal part goes back
                // unchanged.
                SIZE sz = m_pOwner->GetScrollPos();
                sz.cy = qBound(0, pos, m_nRange);
                m_pOwner->SetScrollPos(sz);
            }
            return;
        }
        const RECT thumb = GetThumbRect();
        const bool hot = PtInRect(&thumb, event.ptMouse);
        if (hot != m_bThumbHot) {
            m_bThumbHot = hot;
            Invalidate();
        }
        return;
    }
    case UIEVENT_BUTTONUP:
        if (m_bDragging) {
            m_bDragging = false;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_bThumbHot) {
            m_bThumbHot = false;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        return;
    case UIEVENT_SCROLLWHEEL:
        if (m_pOwner)
            m_pOwner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CScrollBarUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    RECT clip;
    if (!IntersectRect(&clip, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    const RECT thumb = GetThumbRect();
    // A drag without a pushed image falls back to the hot image, then to the normal one. The plain
    // colour is used when the chosen image is empty or cannot be drawn.
    const CDuiString &image = m_bDragging && !m_sThumbPushedImage.IsEmpty()
                                  ? m_sThumbPushedImage
                                  : (m_bThumbHot && !m_sThumbHotImage.IsEmpty() ? m_sThumbHotImage : m_sThumbNormalImage);
    if (image.IsEmpty() || !CRenderEngine::DrawImageString(hDC, m_pManager, thumb, clip, image))
        CRenderEngine::DrawColor(hDC, thumb, m_dwThumbColor);
}

} // namespace DuiLib
