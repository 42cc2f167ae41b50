#pragma once
// The client's modal message box: caption, message (the box grows to fit it), an optional warning
// line and link, and a row of buttons chosen like the system message box types; it closes with
// the system result code of the button pressed.
#include "duilib/WinImplBase.h"

namespace tessaly {

class CTQMessageBox : public DuiLib::WindowImplBase
{
public:
    CTQMessageBox(const QString &message, const QString &caption, int type, const QString &warning = QString(),
                  const QString &linkText = QString(), const QString &linkTarget = QString());

    // The result code of a button by name; 0 for a control that is no button of the box.
    static UINT resultOf(const QString &buttonName);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MessageBox__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"TQMessageBox.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    void buildButtons();
    void fitMessage();

    QString m_message;
    QString m_caption;
    QString m_warning;
    QString m_linkText;
    QString m_linkTarget;
    int m_type;
};

// Shows the box modally over parent; the result code of the button pressed (0 when the box could
// not be made). A link target counts only with a link text; without one the link opens its text.
UINT showTQMessageBox(HWND parent, const QString &message, const QString &caption, int type,
                      const QString &warning = QString(), const QString &linkText = QString(),
                      const QString &linkTarget = QString());

} // namespace tessaly
