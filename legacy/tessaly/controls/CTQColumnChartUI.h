#pragma once
// The answer statistics of a quiz as a column chart: one column per key (its letter under the
// x axis, its count above it) over horizontal grid lines.
#include "duilib/UIControl.h"

#include <map>

namespace tessaly {

class CTQColumnChartUI : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"TQColumnChartUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // Empties the values and declares the columns (a repeated key once); scale and total stay.
    void SetColumns(const wchar_t *keys, int count);
    void SetValue(wchar_t key, int value);
    int GetValue(wchar_t key) const;
    void SetMaxValue(int value);

    int maxValue() const { return m_nScale; }
    int total() const { return m_nTotal; }
    int spacingWidth() const { return m_nSpacing; }
    int gridLineSpace() const { return m_nGridSpace; }

private:
    DWORD m_dwXAxisColor = 0xFF808080;
    int m_nXAxisSize = 2;
    DWORD m_dwXAxisTextColor = 0xFF008040;
    int m_nXAxisTextHeight = 0;
    int m_nXAxisTextFont = 2;
    bool m_bGridLine = true;
    DWORD m_dwGridLineColor = 0xFF808080;
    int m_nGridLineSize = 1;
    int m_nGridSpace = 0;
    bool m_bDataLabel = true;
    DWORD m_dwDataLabelColor = 0xFFFFFFFF;
    int m_nDataLabelFont = 2;
    DWORD m_dwColumnColor = 0xFF0000FF;
    int m_nSpacing = 20;
    int m_nTextBottomPadding = 0;
    int m_nGridLineCount = 5;
    int m_nColumns = 0;
    int m_nScale = 0;
    int m_nTotal = 0;
    std::map<quint16, quint32> m_values;
};

} // namespace tessaly
