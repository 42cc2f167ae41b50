/*
 * Shows a layered tip window whose close button first tells the owner and then closes the window,
 * which deletes itself on its final message.
 */
#include "dialogs/CStartClassTipWnd.h"

#include "dialogs/DialogHelpers.h"

#include "duilib/UIControl.h"

namespace tessaly {

using namespace DuiLib;

void CStartClassTipWnd::InitWindow()
{
    makeLayered(m_hWnd, 200);
}

void CStartClassTipWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"closebtn") {
        // The owner may already be gone; then the message is skipped and the tip still closes.
        if (m_owner && ::IsWindow(m_owner))
            ::SendMessage(m_owner, 2034, 2, 0);
        Close(1);
        return;
    }
    WindowImplBase::Notify(msg);
}

void CStartClassTipWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CStartClassTipWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
