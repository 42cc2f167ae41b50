#pragma once
// One row of the main window's alert list: the course title in brackets and a line for the
// kind of notice (1 added, 2 duration changed, 3 removed), striped by row number.
#include "duilib/UIControl.h"

namespace corvina {

class CTQAlertItemUI : public DuiLib::CControlUI
{
public:
    CTQAlertItemUI(const std::wstring &text, int kind);
    LPCTSTR GetClass() const override { return L"TQAlertItemUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;

    int rowNumber() const { return m_row; }
    void setRowNumber(int row);
    int kind() const { return m_kind; }
    // Where the closing bracket was last drawn (for tests of long titles).
    RECT closingBracketRect() const { return m_closing; }

private:
    int m_row = 0;
    DWORD m_textColor = 0xFFF29438;
    DWORD m_textColor2 = 0xFF555555;
    DWORD m_bkColor = 0xFFEDEDED;
    DWORD m_bkColor2 = 0xFFF7F7F7;
    std::wstring m_text;
    int m_kind;
    RECT m_closing{0, 0, 0, 0};
};

} // namespace corvina
