#include "dialogs/CExtendTimeWnd.h"

#include "protocol/CProtocolMgr.h"

#include "duilib/UIContainer.h"

namespace tessaly {

using namespace DuiLib;

void CExtendTimeWnd::selectPage(int page)
{
    if (auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"ExtendTimeTab")))
        if (tabs->GetInterface(L"TabLayout"))
            tabs->SelectItem(page);
}

void CExtendTimeWnd::showDonePage()
{
    selectPage(2);
}

void CExtendTimeWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"selectchanged" && msg.pSender && msg.pSender->GetClass() == CDuiString(L"OptionUI")) {
        bool number = false;
        const unsigned minutes = msg.pSender->GetName().toQString().toUInt(&number, 10);
        m_minutes = number ? std::uint16_t(minutes) : 0;
        if (m_minutes != 0) {
            if (CControlUI *apply = m_PaintManager.FindControl(L"ApplyExtendTimeBtn"))
                apply->SetEnabled(true);
        }
        return;
    }
    if (msg.sType == L"click" && msg.pSender) {
        const CDuiString name = msg.pSender->GetName();
        if (name == L"ApplyExtendTimeBtn") {
            if (m_minutes == 0)
                return;
            selectPage(1);
            if (m_protocol)
                m_protocol->sendType831(std::uint32_t(m_minutes) * 60);
            return;
        }
        if (name == L"CanleBtn" || name == L"OkBtn") {
            HWND parent = ::GetParent(m_hWnd);
            if (parent && ::IsWindow(parent))
                ::PostMessage(parent, 2034, 1, 0);
            Close(1);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CExtendTimeWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CExtendTimeWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
