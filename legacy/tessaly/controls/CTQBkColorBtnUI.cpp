/*
 * Draws a button whose background is a plain colour chosen by its state, with one line of centred
 * text over it. Events go first to the shared button handler, which updates the state bits in
 * m_uState; those it does not take go on to the base control. Painting then picks the colours from
 * these bits and from the enabled flag.
 */
#include "controls/CTQBkColorBtnUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQBkColorBtnUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQBkColorBtn") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

bool CTQBkColorBtnUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void CTQBkColorBtnUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    // Drops the hot and pushed bits too, so a button disabled while pressed does not look pressed
    // when it is enabled again.
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQBkColorBtnUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    if (name == QLatin1String("hotbkcolor"))
        m_dwHotBkColor = parseHexColor(value);
    else if (name == QLatin1String("pushedbkcolor"))
        m_dwPushedBkColor = parseHexColor(value);
    else if (name == QLatin1String("disabledbkcolor"))
        m_dwDisabledBkColor = parseHexColor(value);
    else if (name == QLatin1String("text"))
        m_sText = pValue;
    else if (name == QLatin1String("textcolor"))
        m_dwTextColor = parseHexColor(value);
    else if (name == QLatin1String("disabledtextcolor"))
        m_dwDisabledTextColor = parseHexColor(value);
    else if (name == QLatin1String("font"))
        m_iFont = value.toInt();
    else if (name == QLatin1String("textpadding"))
        m_rcTextPadding = parsePadding(value);
    else
        CControlUI::SetAttribute(pName, pValue);
}

void CTQBkColorBtnUI::DoEvent(TEventUI &event)
{
    if (!handleButtonEvent(this, m_uState, event, false))
        CControlUI::DoEvent(event);
}

void CTQBkColorBtnUI::PaintBkColor(HDC hDC)
{
    // The disabled bit is set afresh from IsEnabled at each paint, so it follows the control even
    // if the state was changed elsewhere.
    if (IsEnabled())
        m_uState &= ~UISTATE_DISABLED;
    else
        m_uState |= UISTATE_DISABLED;
    DWORD color = m_dwBackColor;
    // Disabled wins over pushed and pushed over hot: a button both hot and pushed gets the pushed
    // colour.
    if (m_uState & UISTATE_DISABLED)
        color = m_dwDisabledBkColor;
    else if (m_uState & UISTATE_PUSHED)
        color = m_dwPushedBkColor;
    else if (m_uState & UISTATE_HOT)
        color = m_dwHotBkColor;
    fillAdjustedColor(hDC, this, color);
}

void CTQBkColorBtnUI::PaintBkImage(HDC hDC)
{
    // An image that fails to draw is forgotten, so later paints do not try it again.
    if (!m_sBkImage.IsEmpty() && !DrawImage(hDC, m_sBkImage))
        m_sBkImage.Empty();
}

void CTQBkColorBtnUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    if (m_pManager) {
        // Zero means no colour was set. The manager's default is stored at the first paint with
        // text, so a later change of that default does not reach this button.
        if (!m_dwTextColor)
            m_dwTextColor = m_pManager->GetDefaultFontColor();
        if (!m_dwDisabledTextColor)
            m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
    }
    RECT rc = m_rcItem;
    // Padding shrinks the box before centring: with a width of 100 and a left padding of 20, the
    // text centres at 60, not 50.
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor, m_iFont,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

} // namespace tessaly
