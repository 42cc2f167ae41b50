/*
 * Holds a second value for a progress control and draws it as a bar of its own, with a cover image
 * on top. Attributes and setActValue store the state and invalidate the owner on a change; at
 * paint time actRect turns the value into a rectangle from the owner's current position and range.
 * The owner is passed into each call that needs it and never kept.
 */
#include "controls/ActBar.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIRender.h"

namespace tessaly {

using namespace DuiLib;

bool ActBar::setAttribute(CProgressUI &owner, const QString &name, LPCTSTR value)
{
    const QString text = QString::fromWCharArray(value ? value : L"");
    if (name == QLatin1String("actcolor")) {
        const DWORD c = parseActColor(text);
        if (c != m_dwActColor) {
            m_dwActColor = c;
            owner.Invalidate();
        }
        return true;
    }
    if (name == QLatin1String("actvalue")) {
        setActValue(owner, text.toInt());
        return true;
    }
    if (name == QLatin1String("coverimage")) {
        if (!(m_sCoverImage == CDuiString(value ? value : L""))) {
            m_sCoverImage = value;
            owner.Invalidate();
        }
        return true;
    }
    return false;
}

void ActBar::setActValue(CProgressUI &owner, int value)
{
    if (!owner.IsEnabled() || value < 0 || value > owner.GetMaxValue() || value == m_nActValue)
        return;
    m_nActValue = value;
    owner.Invalidate();
}

RECT ActBar::actRect(const CProgressUI &owner)
{
    const RECT rc = owner.GetPos();
    if (!m_dwActColor || m_nActValue <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.top};
    const int min = owner.GetMinValue();
    const int max = owner.GetMaxValue();
    // The clamped value is stored, not just drawn: with act 80 and the owner's value at 50 it
    // becomes 50, and stays 50 when the owner's value rises again.
    m_nActValue = qBound(min, m_nActValue, owner.GetValue());
    const int range = max - min > 0 ? max - min : 1;
    if (owner.IsHorizontal()) {
        // With a range of 0 to 100, a width of 200 and an act value of 50, the right edge lies at
        // left + 100. The product is taken in 64 bits so that large ranges don't overflow.
        RECT bar{rc.left, rc.top + 3, rc.left + int(qint64(m_nActValue - min) * (rc.right - rc.left) / range), rc.bottom - 3};
        bar.left += 1;
        return bar;
    }
    // Vertical: the horizontal bar turned to grow from the bottom edge.
    RECT bar{rc.left + 3, rc.bottom - int(qint64(m_nActValue - min) * (rc.bottom - rc.top) / range), rc.right - 3,
             rc.bottom};
    bar.bottom -= 1;
    return bar;
}

void ActBar::paintActBar(HDC hDC, const CProgressUI &owner)
{
    const RECT bar = actRect(owner);
    if (bar.right > bar.left && bar.bottom > bar.top)
        CRenderEngine::DrawColor(hDC, bar, m_dwActColor);
}

void ActBar::paintCover(HDC hDC, CProgressUI &owner)
{
    // An image that fails to draw is forgotten, so later paints don't try it again until the
    // attribute is set anew.
    if (!m_sCoverImage.IsEmpty() && !CRenderEngine::DrawImageString(hDC, owner.GetManager(), owner.GetPos(), owner.GetPos(), m_sCoverImage))
        m_sCoverImage.Empty();
}

} // namespace tessaly
