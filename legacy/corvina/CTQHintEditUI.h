#pragma once
// An edit that shows a grey hint text or a hint picture while it is empty and unfocused.
#include "duilib/UIEdit.h"

namespace corvina {

class CTQHintEditUI : public DuiLib::CEditUI
{
public:
    LPCTSTR GetClass() const override { return L"TQHintEditUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 3 : 0; }
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    // Empty and without the focus (an open editor is the focus).
    bool hintShown() const { return !IsFocused() && editor() == nullptr && GetText().IsEmpty(); }

    DuiLib::CDuiString m_hintText;
    DWORD m_hintTextColor = 0xFFAAAAAA;
    RECT m_hintPadding{0, 0, 0, 0};
    DuiLib::CDuiString m_hintImage;
};

// Four numbers "l,t,r,b" separated by single characters; the parse stops at the end of the text
// and leaves missing numbers 0.
RECT parsePadding(const QString &text);
// Hex with an optional "#".
DWORD parseHexColor(const QString &text);

} // namespace corvina
