#include "controls/CTQHintOptionUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Window.h"

#include <QFontMetrics>
#include <QPainter>

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQHintOptionUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQHintOption") == 0)
        return this;
    return COptionUI::GetInterface(name);
}

void CTQHintOptionUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    if (name == QLatin1String("hinttext"))
        m_sHintText = pValue;
    else if (name == QLatin1String("hinttextcolor"))
        m_dwHintTextColor = parseHexColor(QString::fromWCharArray(pValue ? pValue : L""));
    else if (name == QLatin1String("hintimage"))
        m_sHintImage = pValue;
    else
        COptionUI::SetAttribute(pName, pValue);
}

void CTQHintOptionUI::DoEvent(TEventUI &event)
{
    // The kit's button keeps mouse events while its mouse is off; the client's controls pass them up.
    bool noParent = false;
    if (handMouseEventToParent(this, event, &noParent))
        return;
    if (noParent)
        CControlUI::DoEvent(event);
    else
        COptionUI::DoEvent(event);
}

void CTQHintOptionUI::SetHintText(LPCTSTR text)
{
    const CDuiString t(text ? text : L"");
    if (t == m_sHintText)
        return;
    m_sHintText = t;
    Invalidate();
}

void CTQHintOptionUI::SetShowDot(bool show)
{
    if (show == m_bShowDot)
        return;
    m_bShowDot = show;
    Invalidate();
}

void CTQHintOptionUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    if (!m_dwTextColor && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    const UINT style = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    RECT r = m_rcItem;
    r.left += m_rcTextPadding.left;
    r.top += m_rcTextPadding.top;
    r.right -= m_rcTextPadding.right;
    r.bottom -= m_rcTextPadding.bottom;
    RECT measured = r;
    CRenderEngine::DrawText(hDC, m_pManager, measured, m_sText, 0, m_iFont, style | DT_CALCRECT);
    const int cx = measured.right - measured.left;
    const int cy = measured.bottom - measured.top;
    const int height = r.bottom - r.top;
    int c = (r.right - r.left) / 2 + cx / 2;

    if (!m_sHintText.IsEmpty()) {
        r.right -= 28;
        RECT badge{r.left + c - 14, r.top + height / 2 - 14, r.left + c + 14, r.top + height / 2 + 14};
        m_sHintImage.Format(L"file='Icons_new.png' source='390,60,418,88' dest='%d, %d, %d, %d'", c - 14,
                            height / 2 - 14, c + 14, height / 2 + 14);
        DrawImage(hDC, m_sHintImage);
        CRenderEngine::DrawText(hDC, m_pManager, badge, m_sHintText, m_dwHintTextColor, 1,
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c += 14;
    }

    DWORD color = 0;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        color = m_dwHotTextColor;
    if (m_bSelected && m_dwSelectedTextColor)
        color = m_dwSelectedTextColor;
    if (m_pManager && !m_dwDisabledTextColor)
        m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
    if (!IsEnabled())
        color = m_dwDisabledTextColor;
    if (!color)
        color = m_dwTextColor;
    r.bottom -= 1;
    CRenderEngine::DrawText(hDC, m_pManager, r, m_sText, color, m_iFont, style);

    if (m_bShowDot) {
        if (QPainter *p = painterOfDC(hDC)) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing, false);
            p->setPen(QPen(QColor(0xFF, 0, 0), 3));
            p->setBrush(Qt::NoBrush);
            const int left = r.left + c - 5;
            const int top = r.top + (r.bottom - r.top) / 2 - cy / 2 + 2;
            p->drawRoundedRect(QRect(left, top, 6, 6), 3, 1.5);
            p->restore();
        }
    }
}

void CTQHintOptionUI::PaintBorder(HDC hDC)
{
    DWORD color = m_bSelected ? m_dwSelectedTextColor : m_dwBackColor;
    if (!m_bSelected && !color) {
        for (CControlUI *up = GetParent(); up; up = up->GetParent()) {
            if (up->GetBkColor()) {
                m_dwBackColor = up->GetBkColor();
                color = m_dwBackColor;
                break;
            }
        }
    }
    if (!color)
        return;
    // Along the control's own bottom, not the dirty part's: a partial repaint would draw the line mid-control.
    const RECT line{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom - 1};
    CRenderEngine::DrawLine(hDC, line, 2, color);
}

} // namespace tessaly
