#pragma once
// The rich edit: a QTextEdit child of the window over the control's rectangle. Character formats
// in twips with BGR colours, paragraph formats (start indent, exact line spacing, rule 4), a text
// limit, read-only mode, web addresses detected as links, selection and replacement, inline
// pictures that read back as their codes, and "scrollchanged" with the scroll code in wParam
// (0 line up, 1 line down, 2 page up, 3 page down, 4 thumb position, 5 thumb track, 6 top,
// 7 bottom). The field leaves the control's "inset" free around the text; "font" (a manager font
// index) and "textcolor" set the default text. A move limit keeps the control inside a rectangle
// whenever it is placed. The field losing the focus to something outside the kit (another window,
// the window deactivated) ends the kit's focus on the control too, so "killfocus" follows.
// "wantreturn" (default true) lets Return break the line; without it Return goes to the window as
// a key on the focused control, and the control reports "return" and keeps its text unbroken.
#include <QPointer>

#include "duilib/UIControl.h"

#include <QTextEdit>

namespace DuiLib {

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_LINESPACING = 0x00000100;

struct CHARFORMAT2W
{
    UINT cbSize = sizeof(CHARFORMAT2W);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0; // twips
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    WCHAR szFaceName[32] = {};
};

struct PARAFORMAT2
{
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    LONG dxStartIndent = 0; // twips
    LONG dxOffset = 0;
    LONG dyLineSpacing = 0; // twips, with rule 4 (exact)
    BYTE bLineSpacingRule = 0;
};

class CRichEditUI : public CControlUI
{
public:
    CRichEditUI();
    ~CRichEditUI() override;
    LPCTSTR GetClass() const override { return L"RichEditUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 1 : 0; }
    void SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(TEventUI &event) override;

    CDuiString GetText() const override;
    void SetText(LPCTSTR text) override;
    // The text with every inline picture as its code.
    CDuiString GetTextWithCodes() const;
    long GetTextLength() const;
    void SetLimitText(int limit);
    int GetLimitText() const { return m_limit; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    void SetAutoURLDetect(bool detect) { m_detectUrls = detect; }
    void SetWantReturn(bool want) { m_wantReturn = want; }
    bool IsWantReturn() const { return m_wantReturn; }
    void SetSel(long start, long end); // end -1: to the end
    void GetSel(long &start, long &end) const;
    void ReplaceSel(LPCTSTR text, bool canUndo = false);
    // A picture at the caret that reads back as `code`; false when the file cannot be read.
    bool InsertImage(LPCTSTR file, LPCTSTR code);
    bool SetSelectionCharFormat(const CHARFORMAT2W &format);
    bool SetDefaultCharFormat(const CHARFORMAT2W &format);
    bool GetSelectionCharFormat(CHARFORMAT2W &format) const;
    bool SetParaFormat(const PARAFORMAT2 &format);
    void EndDown();
    RECT GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD argb);
    // An empty rectangle lifts the limit; a control larger than the limit keeps its top left inside.
    void SetMoveLimitRect(RECT rc);
    RECT GetMoveLimitRect() const { return m_rcMoveLimit; }
    // The editor (null until the control is in a window).
    QTextEdit *editor() const { return m_editor.data(); }

private:
    void createEditor();
    void applyFontAndColour();
    void placeEditor();
    void editorLostFocus(Qt::FocusReason reason);
    // Return typed in the editor while the control does not want it.
    void returnTyped();
    void enforceLimit();
    // Links the addresses in the paragraphs the last change touched.
    void linkUrls();

    QPointer<QTextEdit> m_editor; // a child of the window's widget, which may go first;
    QPointer<QObject> m_editorWatch; // the editor's child, removed before the editor goes
    int m_limit = 30000;
    bool m_readOnly = false;
    bool m_detectUrls = false;
    bool m_wantReturn = true;
    bool m_inChange = false;
    // The span of the text changed since the last link pass (-1: none).
    int m_changedFrom = -1;
    int m_changedTo = -1;
    CDuiString m_pendingText;
    RECT m_rcInset{0, 0, 0, 0};
    RECT m_rcMoveLimit{0, 0, 0, 0};
    int m_iFont = -1;
    DWORD m_dwTextColor = 0;
    bool m_textColourSet = false;
};

} // namespace DuiLib
