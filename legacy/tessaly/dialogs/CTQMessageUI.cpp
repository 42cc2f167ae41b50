/*
 * Draws a text label and measures the space its text needs. SetAttribute turns skin attributes
 * into DrawText flags, a font and a colour, and both measureText and PaintText use those flags, so
 * a change of style affects the measured size as well as the picture. Set the attributes before
 * measuring.
 */
#include "dialogs/CTQMessageUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQMessageUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQMessage") == 0 ? this : nullptr;
}

void CTQMessageUI::DoEvent(TEventUI &event)
{
    // Focus changes only update the flag and are not passed to the base handler.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    CControlUI::DoEvent(event);
}

void CTQMessageUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    // The words are tested one after another, so a value can join a horizontal and a vertical one,
    // and a later test overrides an earlier one. For "right top" the first sets DT_RIGHT and the
    // second clears DT_VCENTER and DT_BOTTOM.
    if (name == QLatin1String("align")) {
        if (value.contains(QLatin1String("left")))
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT | DT_VCENTER);
        if (value.contains(QLatin1String("center"))) {
            m_uTextStyle |= DT_CENTER;
            m_uTextStyle &= ~DT_RIGHT;
        }
        if (value.contains(QLatin1String("right"))) {
            m_uTextStyle |= DT_RIGHT;
            m_uTextStyle &= ~(DT_CENTER | DT_VCENTER);
        }
        if (value.contains(QLatin1String("top")))
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
        if (value.contains(QLatin1String("vcenter"))) {
            m_uTextStyle |= DT_VCENTER;
            m_uTextStyle &= ~DT_BOTTOM;
        }
        if (value.contains(QLatin1String("bottom"))) {
            m_uTextStyle |= DT_BOTTOM;
            m_uTextStyle &= ~DT_VCENTER;
        }
    } else if (name == QLatin1String("endellipsis")) {
        if (value == QLatin1String("true"))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (name == QLatin1String("multiline")) {
        // Both flags are switched together: one wraps at words, the other makes DrawText lay lines
        // out like an edit control, which omits a partly visible last line.
        if (value == QLatin1String("true"))
            m_uTextStyle |= DT_WORDBREAK | kEditControl;
        else
            m_uTextStyle &= ~(DT_WORDBREAK | kEditControl);
    } else if (name == QLatin1String("font")) {
        m_iFont = value.toInt();
    } else if (name == QLatin1String("textcolor")) {
        m_dwTextColor = parseHexColor(value);
    } else {
        CControlUI::SetAttribute(pName, pValue);
    }
}

SIZE CTQMessageUI::measureText() const
{
    RECT rc{0, 0, 9999, 9999};
    // DT_CALCRECT makes DrawText put the extent into rc instead of drawing. If rc comes back as 0,
    // 0, 120, 32, the result is 124 by 32.
    CRenderEngine::DrawText(nullptr, m_pManager, rc, m_sText, 0, 0, m_uTextStyle | DT_CALCRECT);
    return SIZE{rc.right - rc.left + 4, rc.bottom - rc.top};
}

void CTQMessageUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    // Colour 0 stands for not set; the manager's default is fetched at the first paint and kept
    // from then on.
    if (!m_dwTextColor && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    // A copy, so narrowing it leaves the control's own rectangle alone. In an item 300 wide, a
    // fixed width of 200 limits the text to 200, while 400 leaves it at 300.
    RECT rc = m_rcItem;
    // Without a fixed width the whole rectangle is used: a right edge at the left would draw nothing.
    if (m_cxyFixed.cx > 0 && m_cxyFixed.cx < rc.right - rc.left)
        rc.right = rc.left + m_cxyFixed.cx;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, m_dwTextColor, m_iFont, m_uTextStyle);
}

} // namespace tessaly
