/*
 * Shows connection progress as a status line with a row of dots under it, driven by a one-second
 * timer. Status messages reach HandleCustomMessage, which unpacks them for showInformation; that
 * call restarts or stops the timer. The close button and the system menu's close command both lead
 * to closeByUser, so the main window hears of either. The object deletes itself in OnFinalMessage
 * and must therefore be created with new.
 */
#include "dialogs/CLoginWnd.h"

#include "duilib/UIControl.h"
#include "mfc/Bstr.h"

namespace tessaly {

using namespace DuiLib;

void CLoginWnd::InitWindow()
{
    ::SetTimer(m_hWnd, kDotTimer, 1000, nullptr);
}

void CLoginWnd::showInformation(const QString &text, bool keepRunning)
{
    CControlUI *information = m_PaintManager.FindControl(L"Information");
    if (!information)
        return;
    ::KillTimer(m_hWnd, kDotTimer);
    // The count restarts with each status line, so the first tick after it shows one dot.
    m_dots = 0;
    information->SetText(text.toStdWString().c_str());
    if (keepRunning) {
        ::SetTimer(m_hWnd, kDotTimer, 1000, nullptr);
    } else if (CControlUI *dots = m_PaintManager.FindControl(L"TimerLabel")) {
        dots->SetVisible(false);
    }
}

LRESULT CLoginWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &bHandled)
{
    // No maximising by a double click on the caption. Nothing else is filtered: the kit's Escape
    // would close the window alone, behind the close button and without ending the client.
    if (uMsg == WM_NCLBUTTONDBLCLK && wParam == WPARAM(HTCAPTION))
        bHandled = true;
    return 0;
}

LRESULT CLoginWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == kStatusMessage) {
        // The message hands over ownership of the string: it is freed here, so the sender must
        // allocate it as a BSTR and not free it. A null string shows as empty text.
        BSTR text = reinterpret_cast<BSTR>(lParam);
        showInformation(text ? QString::fromWCharArray(text) : QString(), wParam == 1);
        ::SysFreeString(text);
        bHandled = TRUE;
        return 0;
    }
    if (uMsg == WM_TIMER && wParam == kDotTimer) {
        CControlUI *dots = m_PaintManager.FindControl(L"TimerLabel");
        // Runs 1 to 9 and then 0, which gives one tick with an empty row before the dots grow
        // again.
        m_dots = std::uint16_t((m_dots + 1) % kDotCycle);
        if (dots) {
            dots->SetVisible(true);
            dots->SetText(QStringLiteral("● ").repeated(m_dots).toStdWString().c_str());
        }
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void CLoginWnd::closeByUser()
{
    Close(1);
    ::PostMessage(m_mainWindow, 2047, 0, 0);
}

LRESULT CLoginWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // The system uses the low four bits of the command itself, so 0xF063 must still match SC_CLOSE
    // (0xF060).
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        closeByUser();
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void CLoginWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"closebtn") {
        closeByUser();
        return;
    }
    WindowImplBase::Notify(msg);
}

void CLoginWnd::OnFinalMessage(HWND hWnd)
{
    ::KillTimer(hWnd, kDotTimer);
    WindowImplBase::OnFinalMessage(hWnd);
    // Last step: no member may be touched after it.
    delete this;
}

} // namespace tessaly
