// The classic window's marquee over the documents.
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "dialogs/CCaptureWndTIP.h"
#include "dialogs/CMarqueeWnd.h"

#include "win/WinUser.h"

namespace tessaly {

void CMainWnd::setMarqueeMargins()
{
    DuiLib::CControlUI *anchor = control(L"DocTabWndContainer");
    const RECT a = anchor ? anchor->GetPos() : RECT{};
    if (!m_marquee || a.right <= a.left || a.bottom <= a.top)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_marquee->setMargins(std::max(0L, long(a.left)), std::max(0L, long(a.top)),
                          std::max(0L, long(client.right - a.right)), std::max(0L, long(client.bottom - a.bottom)));
}

bool CMainWnd::showMarquee(bool on)
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t before = context->actFlags();
    std::uint32_t flags = before;
    if (m_marquee && !::IsWindow(m_marquee->GetHWND()))
        m_marquee = nullptr;
    if (on) {
        if (isStudentRole(role) && !m_marquee) {
            // Deletes itself when it is closed.
            auto *marquee = new CMarqueeWnd;
            if (marquee->create(m_hWnd, L"MacqueeWnd"))
                m_marquee = marquee;
            else
                delete marquee;
        }
        if (m_marquee && isStudentRole(role)) {
            setMarqueeMargins();
            m_marquee->start(context->userName().toQString(), 4113, 5000, 4114, 50, 2);
        }
        flags |= 0x0008;
    } else {
        if (m_marquee && ::IsWindow(m_marquee->GetHWND()))
            m_marquee->Close();
        m_marquee = nullptr;
        flags &= ~0x0008u;
    }
    if (flags == before)
        return true;
    context->setActFlags(flags);
    if (!MainWndMembers::isTeacherRole(role) && role != 5)
        return true;
    RoomInfo room = context->roomInfo();
    const bool sent = m_protocol->sendType811(room);
    if (!::IsWindowVisible(m_hWnd))
        return sent;
    const CString text = languageText(on ? 350 : 351, L"");
    if (text.IsEmpty())
        return false;
    showCaptureTip(text, QString(), 0xFF363C42);
    placeCaptureTip();
    return sent;
}

} // namespace tessaly
