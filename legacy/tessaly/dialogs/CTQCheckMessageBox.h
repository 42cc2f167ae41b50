#pragma once
// The modal question box with a standing-choice check box: the button row of the system message
// box types, a warning line shown while the box is ticked, and a result bit set that says which
// button closed it and whether the check box was ticked.
#include "duilib/WinImplBase.h"

namespace tessaly {

class CTQCheckMessageBox : public DuiLib::WindowImplBase
{
public:
    // Result bits.
    enum : UINT {
        kClosed = 1,
        kOk = 2,
        kCancel = 4,
        kAbort = 8,
        kRetry = 16,
        kIgnore = 32,
        kYes = 64,
        kNo = 128,
        kContinue = 256,
        kChecked = 0x200,
    };

    CTQCheckMessageBox(const QString &message, const QString &caption, int buttons, const QString &checkText,
                       const QString &warning);

    // The result bits of a click on the named control with the check box as given; 0 for a control
    // that is no button of the box.
    static UINT resultOf(const QString &buttonName, bool checked);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3TQCheckMessageBox__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"TQCheckMessageBox.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    void buildButtons();
    void fitMessage();
    bool isChecked();

    QString m_message;
    QString m_caption;
    QString m_checkText;
    QString m_warning;
    int m_buttons;
};

// Shows the box modally over parent and returns its result bits (0 when the box could not be
// made). A null check or warning text counts as empty.
UINT showCheckMessageBox(HWND parent, const QString &message, const QString &caption, int buttons,
                         const QString &checkText = QString(), const QString &warning = QString());

} // namespace tessaly
