#include "controls/CTQColumnChartUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQColumnChartUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQColumnChart") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

void CTQColumnChartUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    auto setColor = [&](DWORD &field) {
        const DWORD c = parseHexColor(value);
        if (c != field) {
            field = c;
            Invalidate();
        }
    };
    auto setInt = [&](int &field) {
        const int v = value.toInt();
        if (v != field) {
            field = v;
            Invalidate();
        }
    };
    auto setBool = [&](bool &field) {
        const bool v = value == QLatin1String("true");
        if (v != field) {
            field = v;
            Invalidate();
        }
    };
    if (name == QLatin1String("xaxiscolor"))
        setColor(m_dwXAxisColor);
    else if (name == QLatin1String("xaxissize"))
        setInt(m_nXAxisSize);
    else if (name == QLatin1String("xaxistextcolor"))
        setColor(m_dwXAxisTextColor);
    else if (name == QLatin1String("xaxistextheight"))
        m_nXAxisTextHeight = value.toInt();
    else if (name == QLatin1String("xaxistextfont"))
        setInt(m_nXAxisTextFont);
    else if (name == QLatin1String("gridlineenabled"))
        setBool(m_bGridLine);
    else if (name == QLatin1String("gridlinecolor"))
        setColor(m_dwGridLineColor);
    else if (name == QLatin1String("gridlinesize"))
        setInt(m_nGridLineSize);
    else if (name == QLatin1String("gridlinespace"))
        setInt(m_nGridSpace);
    else if (name == QLatin1String("datelabelenable"))
        setBool(m_bDataLabel);
    else if (name == QLatin1String("datelabelcolor"))
        setColor(m_dwDataLabelColor);
    else if (name == QLatin1String("datalabelfont"))
        setInt(m_nDataLabelFont);
    else if (name == QLatin1String("columncolor"))
        setColor(m_dwColumnColor);
    else if (name == QLatin1String("spacingwidth"))
        setInt(m_nSpacing);
    else if (name == QLatin1String("textBottomPadding"))
        setInt(m_nTextBottomPadding);
    else
        CControlUI::SetAttribute(pName, pValue);
}

void CTQColumnChartUI::SetColumns(const wchar_t *keys, int count)
{
    if (count <= 0 || !keys)
        return;
    m_values.clear();
    for (int i = 0; i < count; ++i)
        m_values.emplace(quint16(keys[i]), 0u);
    m_nColumns = count;
}

void CTQColumnChartUI::SetValue(wchar_t key, int value)
{
    if (value <= 0)
        return;
    const auto it = m_values.find(quint16(key));
    if (it != m_values.end()) {
        m_nTotal += value - int(it->second);
        it->second = quint32(value);
    }
    Invalidate();
}

int CTQColumnChartUI::GetValue(wchar_t key) const
{
    const auto it = m_values.find(quint16(key));
    return it == m_values.end() ? 0 : int(it->second);
}

void CTQColumnChartUI::SetMaxValue(int value)
{
    m_nScale = value;
    Invalidate();
}

void CTQColumnChartUI::PaintBkColor(HDC hDC)
{
    CControlUI::PaintBkColor(hDC);
    const RECT &rc = m_rcItem;
    const RECT axis{rc.left, rc.bottom - m_nXAxisTextHeight - m_nXAxisSize, rc.right, rc.bottom - m_nXAxisTextHeight};
    if (m_nXAxisSize <= 0 || rc.left >= rc.right)
        return;
    CRenderEngine::DrawRect(hDC, axis, m_nXAxisSize, GetAdjustColor(m_dwXAxisColor));
    if (!m_bGridLine)
        return;
    if (m_nGridSpace == 0 && m_nGridLineCount != 0)
        m_nGridSpace = (rc.bottom - rc.top - m_nXAxisTextHeight) / 5;
    if (m_nGridSpace <= 0)
        return;
    const int limit = rc.top + m_nTextBottomPadding + 14;
    for (int bottom = axis.top - m_nGridSpace;; bottom -= m_nGridSpace) {
        const RECT line{rc.left, bottom - m_nGridLineSize, rc.right, bottom};
        if (line.top < limit)
            break;
        CRenderEngine::DrawRect(hDC, line, m_nGridLineSize, m_dwGridLineColor);
    }
}

void CTQColumnChartUI::PaintText(HDC hDC)
{
    if (m_nColumns == 0)
        return;
    if (m_nScale == 0)
        m_nScale = m_nTotal;
    const RECT &rc = m_rcItem;
    const int base = rc.bottom - m_nXAxisTextHeight - m_nXAxisSize;
    const int plotTop = rc.top + m_nTextBottomPadding + 14;
    int x = rc.left + m_nSpacing / 2;
    if (plotTop >= base || x >= rc.right)
        return;
    const int n = m_nColumns;
    int w = (rc.right - rc.left - n * m_nSpacing) / n;
    while (w <= 0 && m_nSpacing > 0) {
        // Not below 0: a negative gap would lay each column over the one before it.
        m_nSpacing = qMax(0, m_nSpacing - 5);
        w = (rc.right - rc.left - n * m_nSpacing) / n;
    }
    if (w <= 0)
        return;
    const int plotHeight = base - plotTop;
    for (const auto &entry : m_values) {
        RECT column{x, base, x + w, base};
        RECT label = column;
        if (w < 8) {
            label.left -= m_nSpacing / 2;
            label.right += m_nSpacing / 2;
        }
        if (entry.second != 0 && m_nScale > 0 && plotHeight > 0) {
            int top = int(base - double(entry.second) / double(m_nScale) * plotHeight);
            if (top < rc.top)
                top = rc.top;
            column.top = top;
            CRenderEngine::DrawColor(hDC, column, GetAdjustColor(m_dwColumnColor));
            label.top = label.bottom = top;
        }
        if (m_bDataLabel) {
            RECT count{label.left, label.top - m_nTextBottomPadding - 14, label.right, label.top - m_nTextBottomPadding};
            CDuiString text;
            text.Format(L"%d", int(entry.second));
            CRenderEngine::DrawText(hDC, m_pManager, count, text, m_dwDataLabelColor, m_nDataLabelFont,
                                    DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        }
        RECT letter{label.left, rc.bottom - m_nXAxisTextHeight, label.right, rc.bottom};
        const wchar_t key[2] = {wchar_t(entry.first), 0};
        CRenderEngine::DrawText(hDC, m_pManager, letter, key, m_dwXAxisTextColor, m_nXAxisTextFont,
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        x = column.right + m_nSpacing;
    }
}

} // namespace tessaly
