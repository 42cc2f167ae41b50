#include "CMainWnd.h"

#include "common/CLogger.h"

#include "duilib/UICommonControls.h"

#include "win32/msg/WindowState.h"

namespace tessaly {

// The classic window's own private messages; the shared ones are MainWndBase's. Rows marked
// Pending belong to features this window does not have yet; their records are freed all the same.
struct CMainWndTable
{
    static constexpr DispatchEntry<CMainWnd> rows[] = {
        {2029, Handling::Handle, &CMainWnd::onSpeakChoice, Record::None},
        {2031, Handling::Handle, &CMainWnd::onScreenShareReset, Record::None},
        {2032, Handling::Handle, &CMainWnd::onSettingChanged, Record::None},
        {2044, Handling::Handle, &CMainWnd::onVolumeChanged, Record::None},
        {2045, Handling::Handle, &CMainWnd::onVolumeSwitch, Record::None},
        {2065, Handling::Handle, &CMainWnd::onSpeakerVideoSwitch, Record::None},
        {2066, Handling::Handle, &CMainWnd::onFloatVideo, Record::None},
        {2067, Handling::Handle, &CMainWnd::onFloatVideoClosed, Record::None},
        {WM_USER_TRTC_NETWORK_QUALITY, Handling::Handle, &CMainWnd::onNetworkQuality, Record::None},
        {WM_USER_TRTC_USER_SUBSTREAM, Handling::Handle, &CMainWnd::onUserSubStream, Record::None},
        {WM_USER_TRTC_SCREEN_COVERED, Handling::Handle, &CMainWnd::onScreenCaptureCovered, Record::None},
        {WM_USER_VERSION_RESULT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_CHAT_MESSAGE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_NOTATION_LIST, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_DOC, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_DOC_REMOVE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_NOTATION, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_FORWARD, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_FILE_INFO, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_FILE_LIST, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Handle, &CMainWnd::onRoleChanged, Record::Protocol},
        {WM_USER_LIVING_STATE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_GIFT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_DOC_SELECT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_START, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_ANSWER, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_RESULT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_STOP, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_START, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_REPLY, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_STOP, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_CANCEL, Handling::Pending, nullptr, Record::Protocol},
    };
};

CMainWnd::CMainWnd() : MainWndBase(L"CMainWnd", 0x2100) {}

void CMainWnd::onRoleChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record)
        return;
    // A user may change his own role (asking to speak); anybody else's only the managers.
    if (record->sender != record->user.userId && !acceptCommand(m_members, record->sender, WM_USER_ROLE_CHANGED))
        return;
    applyRoleChange(*record);
}

void CMainWnd::Notify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"micstatechanged") {
        onMicStateChanged(msg);
        return;
    }
    if (type == L"selectchanged" && (name == L"ScreenShareCheck" || name == L"VideoCheck")) {
        const bool selected = static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected();
        if (name == L"ScreenShareCheck")
            onScreenShareCheck(selected);
        else
            onVideoCheck(selected);
        return;
    }
    MainWndBase::Notify(msg);
}

bool CMainWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    return onSpeakerClick(name) || onShareClick(name) || MainWndBase::onClick(msg);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatch(*this, CMainWndTable::rows, uMsg, wParam, lParam);
    return 0;
}

LRESULT CMainWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        quitClassroom(1);
        return 0;
    }
    const bool wasZoomed = ::IsZoomed(m_hWnd);
    const LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    bHandled = TRUE;
    if (bool(::IsZoomed(m_hWnd)) != wasZoomed && !::IsIconic(m_hWnd))
        swapMaximiseButtons(wasZoomed);
    return result;
}

} // namespace tessaly
