#include "controls/CTQEmotionUI.h"

#include "controls/CTQImageElementUI.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQEmotionUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQEmotion") == 0)
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CTQEmotionUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    if (name == QLatin1String("column")) {
        m_nColumn = value.toInt();
    } else if (name == QLatin1String("itemsize")) {
        const RECT r = parsePadding(value);
        m_szItem = SIZE{r.left, r.top};
    } else {
        CVerticalLayoutUI::SetAttribute(pName, pValue);
    }
}

namespace {
int floorDiv(int a, int b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
} // namespace

void CTQEmotionUI::SetScrollPos(SIZE szPos)
{
    CScrollBarUI *bar = GetVerticalScrollBar();
    const int cell = m_szItem.cy;
    if (bar && bar->IsVisible() && cell != 0 && szPos.cy % cell != 0) {
        if (floorDiv(szPos.cy, cell) == floorDiv(bar->GetScrollPos(), cell))
            return;
        szPos.cy = floorDiv(szPos.cy, cell) * cell;
    }
    CVerticalLayoutUI::SetScrollPos(szPos);
}

void CTQEmotionUI::LineUp()
{
    SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy - m_szItem.cy});
}

void CTQEmotionUI::LineDown()
{
    SetScrollPos(SIZE{GetScrollPos().cx, GetScrollPos().cy + m_szItem.cy});
}

void CTQEmotionUI::SetEmotions(const QStringList &images)
{
    RemoveAll();
    // A negative count from a broken skin is taken as 1 too, rather than leaving the grid empty.
    if (m_nColumn <= 0)
        m_nColumn = 1;
    const int rows = (images.size() + m_nColumn - 1) / m_nColumn;
    int next = 0;
    for (int r = 0; r < rows; ++r) {
        auto *row = new CHorizontalLayoutUI;
        row->ApplyAttributeList(QStringLiteral("width=\"%1\" height=\"%2\"")
                                    .arg(m_nColumn * m_szItem.cx)
                                    .arg(m_szItem.cy)
                                    .toStdWString()
                                    .c_str());
        for (int c = 0; c < m_nColumn && next < images.size(); ++c, ++next) {
            auto *entry = new CTQImageElementUI(images.at(next));
            // The attribute list is the skin's form; quotes in a path would end it, so the
            // picture goes in with its own call.
            entry->ApplyAttributeList(QStringLiteral("width=\"%1\" height=\"%2\" bordersize=\"2\" bordercolor=\"#FFFF3333\"")
                                          .arg(m_szItem.cx)
                                          .arg(m_szItem.cy)
                                          .toStdWString()
                                          .c_str());
            entry->SetBkImage(QStringLiteral("file='%1' dest='4,4,28,28'").arg(images.at(next)).toStdWString().c_str());
            row->Add(entry);
        }
        Add(row);
    }
}

void CTQEmotionUI::PaintBorder(HDC hDC)
{
    if (!m_dwBorderColor)
        return;
    CVerticalLayoutUI::PaintBorder(hDC);
    const DWORD colour = GetAdjustColor(m_dwBorderColor);
    const RECT &rc = m_rcItem;
    if (m_szItem.cx > 0)
        for (int x = rc.left + m_szItem.cx; x < rc.right; x += m_szItem.cx)
            CRenderEngine::DrawLine(hDC, RECT{x, rc.top, x, rc.bottom}, 1, colour);
    if (m_szItem.cy > 0)
        for (int y = rc.top + m_szItem.cy; y < rc.bottom; y += m_szItem.cy)
            CRenderEngine::DrawLine(hDC, RECT{rc.left, y, rc.right, y}, 1, colour);
}

} // namespace tessaly
