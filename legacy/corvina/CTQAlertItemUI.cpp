#include "CTQAlertItemUI.h"

#include "CLauncherConfig.h"
#include "CTQHintEditUI.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <QFontMetrics>

namespace corvina {

using namespace DuiLib;

CTQAlertItemUI::CTQAlertItemUI(const std::wstring &text, int kind) : m_text(text), m_kind(kind)
{
    SetFixedHeight(60);
}

LPVOID CTQAlertItemUI::GetInterface(LPCTSTR name)
{
    return QString::fromWCharArray(name) == QLatin1String("TQAlertItem") ? this : nullptr;
}

void CTQAlertItemUI::setRowNumber(int row)
{
    if (row != m_row) {
        m_row = row;
        Invalidate();
    }
}

void CTQAlertItemUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    const QString key = QString::fromWCharArray(name);
    DWORD *colour = key == QLatin1String("textcolor")    ? &m_textColor
                    : key == QLatin1String("textcolor2") ? &m_textColor2
                    : key == QLatin1String("bkcolor")    ? &m_bkColor
                    : key == QLatin1String("bkcolor2")   ? &m_bkColor2
                                                         : nullptr;
    if (colour)
        *colour = parseHexColor(QString::fromWCharArray(value));
    else
        CControlUI::SetAttribute(name, value);
}

void CTQAlertItemUI::PaintBkColor(HDC hDC)
{
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor((m_row % 2) ? m_bkColor2 : m_bkColor));
}

void CTQAlertItemUI::PaintText(HDC hDC)
{
    if (!m_pManager)
        return;
    const RECT &r = m_rcItem;
    const RECT body{r.left + 15, r.top + 15, r.right - 20, r.bottom - 10};
    const int middle = body.top + (body.bottom - body.top) / 2;
    RECT first{r.left + 10, r.top + 15, r.right - 20, middle};
    const QString opening = QString::fromUtf8("【") + QString::fromStdWString(m_text);
    if (!m_text.empty()) {
        RECT rc = first;
        CRenderEngine::DrawText(hDC, m_pManager, rc, CDuiString(opening), m_textColor, 0,
                                DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    SetToolTip(m_text.c_str());
    const int width = QFontMetrics(m_pManager->GetFont(0)).horizontalAdvance(opening);
    int left = first.left + width;
    if (left > first.right)
        left = first.right - 5;
    m_closing = RECT{left, first.top, first.right + 10, first.bottom};
    RECT closing = m_closing;
    CRenderEngine::DrawText(hDC, m_pManager, closing, CDuiString(QString::fromUtf8("】")), m_textColor, 0,
                            DT_VCENTER | DT_SINGLELINE);
    static const int kTexts[] = {0, 25, 27, 28};
    const std::wstring line = m_kind >= 1 && m_kind <= 3 ? CLauncherConfig::instance()->text(kTexts[m_kind]) : std::wstring();
    if (!line.empty()) {
        RECT second{body.left, middle + 5, body.right, r.bottom - 10};
        CRenderEngine::DrawText(hDC, m_pManager, second, line.c_str(), m_textColor2, 0,
                                DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

} // namespace corvina
