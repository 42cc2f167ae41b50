// The assistant's and the student's layout after the join and the "selectchanged" handling of
// their check boxes and side-panel options; the capture tip along the window's top.
#include "PublicModeViewerWnd.h"

#include "duilib/UICommonControls.h"
#include "win/WinUser.h"

#include <algorithm>

namespace tessaly {

void PublicModeViewerWnd::applyViewerLayout()
{
    if (m_viewer == Viewer::Assistant)
        showControl(L"ChatOptionCombo", true);
    if (DuiLib::CControlUI *container = control(L"DocTabWndContainer")) {
        container->SetBkColor(0xFFFFFFFF);
        container->SetBkImage(L"file='StudentTip.png'");
    }
    fillOptionCombo(false, false);
    if (m_viewer == Viewer::Assistant) {
        showMemberPage(1);
        return;
    }
    if (DuiLib::CControlUI *discuss = control(L"DisucssOp"))
        showOnlineCount(discuss);
    if (DuiLib::CControlUI *placeholder = control(L"Extendplaceholder"))
        placeholder->SetFixedWidth(70);
}

bool PublicModeViewerWnd::onViewerSelectChanged(DuiLib::TNotifyUI &msg)
{
    // By name for any option class: these skins make the speaker, poll and record boxes plain check
    // boxes and the student's member tab a plain option.
    auto *box = msg.pSender ? dynamic_cast<DuiLib::COptionUI *>(msg.pSender) : nullptr;
    if (!box)
        return false;
    const CString name = box->GetName();
    const bool checked = box->IsSelected();
    const bool assistant = m_viewer == Viewer::Assistant;
    if (name == L"SpeakerCheck") {
        switchSpeaker(checked);
        return true;
    }
    if (name == L"StartPollCheck") {
        onStartPollCheck(box);
        return true;
    }
    if (name == L"GiftCheck") {
        if (checked)
            openGiftWindow();
        return true;
    }
    if (name == L"MarqueeCheck") {
        showMarquee(checked);
        return true;
    }
    if (onChatFontCheck(name, checked))
        return true;
    if (name == L"ChangeLayout" && assistant) {
        onChangeLayout(checked);
        return true;
    }
    if (assistant)
        return onSidePanelOption(name);
    // The student's member tab only asks for the list once; its pages stay as they are.
    if (name != L"AttendanceOp")
        return false;
    if (!(m_flags & ManagerRole)) {
        m_protocol->sendType833();
        m_flags |= ManagerRole;
    }
    if (m_flags & TabbedPanel)
        reportPageView(2);
    return true;
}

void PublicModeViewerWnd::placeCaptureTip()
{
    const HWND tip = m_captureTipWindow;
    if (!::IsWindow(tip))
        return;
    RECT frame{};
    ::GetWindowRect(m_hWnd, &frame);
    RECT own{};
    ::GetWindowRect(tip, &own);
    const int left = frame.left + 10;
    win32::MoveWindow(tip, left, frame.top + 80, std::max(0, int(frame.right) - left - 250), own.bottom - own.top, TRUE);
}

} // namespace tessaly
