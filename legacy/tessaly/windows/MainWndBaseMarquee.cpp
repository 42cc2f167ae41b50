// The marquee: the own name drifting over the document area while the room's marquee bit is set,
// switched by "MarqueeCheck" (which the room's state keeps in step).
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "dialogs/CMarqueeWnd.h"

#include <algorithm>

namespace tessaly {

CMarqueeWnd *MainWndBase::marquee() const
{
    return m_marquee && ::IsWindow(m_marqueeHwnd) ? m_marquee : nullptr;
}

void MainWndBase::setMarqueeMargins()
{
    DuiLib::CControlUI *anchor = control(L"DocTabWndContainer");
    const RECT a = anchor ? anchor->GetPos() : RECT{};
    CMarqueeWnd *shown = marquee();
    if (!shown || a.right <= a.left || a.bottom <= a.top)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    shown->setMargins(std::max(0L, long(a.left)), std::max(0L, long(a.top)), std::max(0L, long(client.right - a.right)),
                      std::max(0L, long(client.bottom - a.bottom)));
}

bool MainWndBase::showMarquee(bool on)
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t before = context->actFlags();
    std::uint32_t flags = before;
    // A window that tells the room runs no marquee of its own for the managers who switch it.
    const bool ownMarquee = !announcesMarquee() || isStudentRole(role);
    if (on) {
        if (ownMarquee && !marquee()) {
            // Deletes itself when it is closed, and when its creation fails.
            auto *made = new CMarqueeWnd;
            if (made->create(m_hWnd, L"MacqueeWnd")) {
                m_marquee = made;
                m_marqueeHwnd = made->GetHWND();
            }
        }
        if (CMarqueeWnd *shown = marquee(); shown && ownMarquee) {
            setMarqueeMargins();
            shown->start(context->userName().toQString(), 4113, 5000, 4114, 50, 2);
        }
        flags |= 0x0008;
    } else {
        if (CMarqueeWnd *shown = marquee())
            shown->Close();
        m_marquee = nullptr;
        m_marqueeHwnd = 0;
        flags &= ~0x0008u;
    }
    if (flags == before)
        return true;
    context->setActFlags(flags);
    if (!announcesMarquee() || (!isTeacherRole(role) && role != 5))
        return true;
    RoomInfo room = context->roomInfo();
    const bool sent = m_protocol->sendType811(room);
    if (!::IsWindowVisible(m_hWnd))
        return sent;
    // The tip is made and placed first; only its text needs the language table.
    ensureCaptureTip();
    placeCaptureTip();
    if (context->languageTable().isEmpty())
        return false;
    showCaptureTip(languageText(on ? 350 : 351, L""), QString(), 0xFF363C42);
    return sent;
}

} // namespace tessaly
