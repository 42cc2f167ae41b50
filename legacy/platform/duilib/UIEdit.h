#pragma once
// The one-line edit: painted windowless like a label; while it has the focus a QLineEdit child
// of the window takes the typing, and its text comes back when the focus leaves. Notifications:
// "textchanged" on each change, "return" on the Return key.
#include <QPointer>

#include "duilib/UICommonControls.h"

#include <QLineEdit>

namespace DuiLib {

class CEditUI : public CLabelUI
{
public:
    CEditUI();
    ~CEditUI() override;
    LPCTSTR GetClass() const override { return L"EditUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override { return IsEnabled() ? 1 : 0; }

    void SetText(LPCTSTR text) override;
    void SetEnabled(bool enabled = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetMaxChar(UINT max);
    UINT GetMaxChar() const { return m_uMaxChar; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    // Digits only (ES_NUMBER): other characters are not taken while typing.
    void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
    bool IsNumberOnly() const { return m_bNumberOnly; }
    void SetSel(long start, long end);
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void DoEvent(TEventUI &event) override;
    void PaintText(HDC hDC) override;
    // The editor shown while the control has the focus (null otherwise).
    QLineEdit *editor() const { return m_editor.data(); }

private:
    void openEditor();
    void closeEditor();

    QPointer<QLineEdit> m_editor; // a child of the window's widget, which may go first; while open
    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bNumberOnly = false;
    CDuiString m_sPromptText;
};

} // namespace DuiLib
