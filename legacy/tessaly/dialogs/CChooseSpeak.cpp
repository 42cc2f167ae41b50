#include "dialogs/CChooseSpeak.h"

#include "app/CGlobalContext.h"

#include "duilib/UIControl.h"

namespace tessaly {

using namespace DuiLib;

void CChooseSpeak::InitWindow()
{
    m_owner = ::GetParent(m_hWnd);
}

void CChooseSpeak::choose(WPARAM choice)
{
    // The window closes only when its posted close comes round: one answer a run.
    if (m_answered)
        return;
    m_answered = true;
    ::PostMessage(m_owner, 2029, choice, LPARAM(CGlobalContext::instance()->userId()));
    Close(1);
}

void CChooseSpeak::cancelChoice()
{
    choose(10);
}

void CChooseSpeak::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"VideoSpeakBtn")
            choose(7);
        else if (name == L"AudioSpeakBtn")
            choose(8);
        else if (name == L"ScreenShareBtn")
            choose(9);
        else if (name == L"CloseBtn")
            choose(10);
        return;
    }
    WindowImplBase::Notify(msg);
}

LRESULT CChooseSpeak::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Closed from the system menu: no answer to the owner.
        ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

void enableScreenShareButton(CChooseSpeak *chooser, bool enabled)
{
    if (!chooser)
        return;
    if (CControlUI *button = chooser->paintManager().FindControl(L"ScreenShareBtn"))
        button->SetEnabled(enabled);
}

LRESULT CChooseSpeak::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
