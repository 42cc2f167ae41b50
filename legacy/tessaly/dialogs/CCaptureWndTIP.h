#pragma once
// The translucent, always-on-top tip of screenshots and recordings: one line of text, optionally
// with an underlined link to open, hidden again about ten seconds after its text was last set.
#include "duilib/WinImplBase.h"

#include <QString>

namespace tessaly {

class CCaptureWndTIP : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT kHideTimer = 4109;

    void setCaptureText(const QString &text, const QString &linkText);
    void setBackColor(DWORD argb);
    int countDown() const { return m_countDown; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3TQCaptureWndTIP__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"CaptureWndTIP.xml"); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing: the kit's Escape would destroy the tip that its main window keeps for the next text.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    int m_countDown = 10;
    QString m_link;
};

} // namespace tessaly
