#include "dialogs/CCaptureWndTIP.h"

#include "dialogs/DialogHelpers.h"

#include "win32/shell/Shell.h"

#include "duilib/UIContainer.h"
#include "duilib/UIRender.h"

namespace tessaly {

using namespace DuiLib;

void CCaptureWndTIP::InitWindow()
{
    makeLayered(m_hWnd, 160);
}

void CCaptureWndTIP::setCaptureText(const QString &text, const QString &linkText)
{
    CControlUI *label = m_PaintManager.FindControl(L"CaptureLabel");
    if (label) {
        // An empty link text gives an empty link, that is a text without one.
        // The link is a folder of the user's choosing: escaped so its braces show as typed.
        const QString shown = QStringLiteral("{f 2}%1{/f} {a}{f 1}{u}%2{/u}{/f}{/a}")
                                  .arg(text, CRenderEngine::EscapeHtmlText(linkText));
        const std::wstring w = shown.toStdWString();
        label->SetText(w.c_str());
        RECT rc{0, 0, 9999, 9999};
        CRenderEngine::DrawText(nullptr, &m_PaintManager, rc, w.c_str(), 0, 0, 0x2035 | DT_CALCRECT);
        label->SetFixedWidth(rc.right - rc.left);
    }
    m_link = linkText;
    m_PaintManager.SetDefaultLinkFontColor(0xFFE5E5E5);
    m_PaintManager.SetDefaultLinkHoverFontColor(0xFF4DBBF4);
    m_countDown = 10;
    ::KillTimer(m_hWnd, kHideTimer);
    ::SetTimer(m_hWnd, kHideTimer, 1000, nullptr);
}

void CCaptureWndTIP::setBackColor(DWORD argb)
{
    if (CControlUI *c = m_PaintManager.FindControl(L"CaptureHrz"))
        c->SetBkColor(argb);
}

LRESULT CCaptureWndTIP::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == WM_TIMER && wParam == kHideTimer) {
        if (m_countDown > 0) {
            --m_countDown;
        } else {
            ShowWindow(false);
            ::KillTimer(m_hWnd, kHideTimer);
        }
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

LRESULT CCaptureWndTIP::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

void CCaptureWndTIP::Notify(TNotifyUI &msg)
{
    if (msg.pSender && msg.sType == L"link" && msg.pSender->GetName() == L"CaptureLabel") {
        if (!m_link.isEmpty()) {
            win32::ShellExecuteW(0, L"open", m_link.toStdWString().c_str(), nullptr, nullptr, 1 /* SW_SHOWNORMAL */);
            ShowWindow(false);
        }
        return;
    }
    if (msg.pSender && msg.sType == L"click" && msg.pSender->GetName() == L"CloseCapture") {
        ShowWindow(false);
        ::KillTimer(m_hWnd, kHideTimer);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CCaptureWndTIP::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
