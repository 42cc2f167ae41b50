#include "controls/CTQLabelComboBoxUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQLabelComboBoxUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQLabelComboBox") == 0)
        return this;
    return CComboUI::GetInterface(name);
}

void CTQLabelComboBoxUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    if (name == QLatin1String("align")) {
        // Each rule when its word occurs anywhere ("vcenter" also matches "center").
        if (value.contains(QLatin1String("left")))
            m_uTextStyle &= ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (value.contains(QLatin1String("center"))) {
            m_uTextStyle &= ~DT_RIGHT;
            m_uTextStyle |= DT_CENTER;
        }
        if (value.contains(QLatin1String("right"))) {
            m_uTextStyle &= ~(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            m_uTextStyle |= DT_RIGHT;
        }
        if (value.contains(QLatin1String("top"))) {
            m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
            m_uTextStyle |= DT_SINGLELINE;
        }
        if (value.contains(QLatin1String("vcenter"))) {
            m_uTextStyle &= ~(DT_CENTER | DT_BOTTOM);
            m_uTextStyle |= DT_VCENTER | DT_SINGLELINE;
        }
        if (value.contains(QLatin1String("bottom"))) {
            m_uTextStyle &= ~DT_VCENTER;
            m_uTextStyle |= DT_BOTTOM | DT_SINGLELINE;
        }
    } else if (name == QLatin1String("endellipsis")) {
        if (value == QLatin1String("true"))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (name == QLatin1String("textcolor")) {
        m_dwTextColor = parseHexColor(value);
    } else if (name == QLatin1String("font")) {
        m_iFont = value.toInt();
    } else {
        if (name == QLatin1String("textpadding"))
            m_rcTextPadding = parsePadding(value);
        else if (name == QLatin1String("normalimage"))
            m_sNormalImage = pValue;
        CComboUI::SetAttribute(pName, pValue);
    }
}

void CTQLabelComboBoxUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    // The kit's combo paints its selected text itself; this one paints through PaintText.
    CControlUI::DoPaint(hDC, rcPaint);
}

void CTQLabelComboBoxUI::PaintStatusImage(HDC hDC)
{
    // The face picture lies under the text, as on the kit's combo.
    if (!m_sNormalImage.IsEmpty())
        DrawImage(hDC, m_sNormalImage);
}

void CTQLabelComboBoxUI::PaintText(HDC hDC)
{
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right + kArrowWidth;
    rc.bottom -= m_rcTextPadding.bottom;
    if (GetCurSel() >= 0) {
        CControlUI *item = GetSelectedItem();
        if (!item)
            return;
        // A list item draws its own text; any other entry is painted itself in the text rectangle.
        if (auto *listItem = static_cast<CListLabelElementUI *>(item->GetInterface(L"ListItem"))) {
            RECT entry = m_rcItem;
            entry.right -= kArrowWidth;
            listItem->DrawItemText(hDC, entry);
            return;
        }
        const RECT away = item->GetPos();
        item->SetPos(rc, false);
        item->DoPaint(hDC, rc);
        item->SetPos(away, false);
        return;
    }
    // Text colours are RGB for drawing (alpha unused), so the default 0 is black, not invisible.
    if (!m_sText.IsEmpty())
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, m_dwTextColor | 0xFF000000, m_iFont, m_uTextStyle);
}

} // namespace tessaly
