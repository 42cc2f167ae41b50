#include "CTQHintEditUI.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>

namespace corvina {

using namespace DuiLib;

RECT parsePadding(const QString &text)
{
    int values[4] = {0, 0, 0, 0};
    int index = 0;
    int i = 0;
    bool readable = true;
    while (index < 4 && i < text.size()) {
        int end = i;
        while (end < text.size() && (text[end].isDigit() || (end == i && text[end] == '-')))
            ++end;
        bool ok = false;
        values[index++] = text.mid(i, end - i).toInt(&ok);
        readable = readable && ok;
        i = end + 1; // one separator
    }
    if (!readable || index < 4)
        qWarning().noquote() << "Skin: unreadable padding" << loggedMessage(text) << "(missing or bad numbers read as 0)";
    return RECT{values[0], values[1], values[2], values[3]};
}

DWORD parseHexColor(const QString &text)
{
    QString hex = text.trimmed();
    if (hex.startsWith('#'))
        hex.remove(0, 1);
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        qWarning().noquote() << "Skin: unreadable colour" << loggedMessage(text) << "(read as 0)";
    return DWORD(value);
}

LPVOID CTQHintEditUI::GetInterface(LPCTSTR name)
{
    return QString::fromWCharArray(name) == QLatin1String("TQHintEdit") ? this : CEditUI::GetInterface(name);
}

void CTQHintEditUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    const QString key = QString::fromWCharArray(name);
    const QString text = QString::fromWCharArray(value);
    if (key == QLatin1String("hinttext")) {
        if (m_hintText != value) {
            m_hintText = value;
            Invalidate();
        }
    } else if (key == QLatin1String("hinttextcolor")) {
        const DWORD color = parseHexColor(text);
        if (color != m_hintTextColor) {
            m_hintTextColor = color;
            Invalidate();
        }
    } else if (key == QLatin1String("hinttextpadding")) {
        m_hintPadding = parsePadding(text);
        Invalidate();
    } else if (key == QLatin1String("hintimage")) {
        if (m_hintImage != value) {
            m_hintImage = value;
            Invalidate();
        }
    } else {
        CEditUI::SetAttribute(name, value);
    }
}

void CTQHintEditUI::PaintStatusImage(HDC hDC)
{
    CEditUI::PaintStatusImage(hDC);
    if (hintShown() && !m_hintImage.IsEmpty() && !DrawImage(hDC, m_hintImage))
        m_hintImage.Empty(); // not tried again
}

void CTQHintEditUI::PaintText(HDC hDC)
{
    if (hintShown() && m_pManager) {
        if (m_hintTextColor == 0)
            m_hintTextColor = m_pManager->GetDefaultDisabledColor();
        if (!m_hintText.IsEmpty()) {
            RECT rc = m_rcItem;
            rc.left += m_hintPadding.left;
            rc.top += m_hintPadding.top;
            rc.right -= m_hintPadding.right;
            rc.bottom -= m_hintPadding.bottom;
            CRenderEngine::DrawText(hDC, m_pManager, rc, m_hintText, m_hintTextColor, m_iFont, m_uTextStyle | DT_SINGLELINE);
            return;
        }
    }
    CEditUI::PaintText(hDC);
}

} // namespace corvina
