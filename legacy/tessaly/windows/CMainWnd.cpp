#include "CMainWnd.h"

#include "JoinReply.h"

#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"

#include "win/MessageLoop.h"
#include "win/Window.h"

#include "win32/msg/WindowState.h"

namespace tessaly {

// The classic window's own private messages, before the ones every main window shares
// (MainWndBase's, where the rows of features no window has yet are marked Pending).
struct CMainWndTable
{
    static constexpr DispatchEntry<CMainWnd> rows[] = {
        {2027, Handling::Pending, nullptr, Record::None},
        {2029, Handling::Handle, &CMainWnd::onSpeakChoice, Record::None},
        {2031, Handling::Handle, &CMainWnd::onScreenShareReset, Record::None},
        {2032, Handling::Handle, &CMainWnd::onSettingChanged, Record::None},
        {2044, Handling::Handle, &CMainWnd::onVolumeChanged, Record::None},
        {2045, Handling::Handle, &CMainWnd::onVolumeSwitch, Record::None},
        {2065, Handling::Handle, &CMainWnd::onSpeakerVideoSwitch, Record::None},
        {2066, Handling::Handle, &CMainWnd::onFloatVideo, Record::None},
        {2067, Handling::Handle, &CMainWnd::onFloatVideoClosed, Record::None},
        {WM_USER_TRTC_NETWORK_QUALITY, Handling::Handle, &CMainWnd::onNetworkQuality, Record::None},
        {WM_USER_TRTC_SCREEN_COVERED, Handling::Handle, &CMainWnd::onScreenCaptureCovered, Record::None},
        {WM_USER_VERSION_RESULT, Handling::Handle, &CMainWnd::onVersionResult, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Handle, &CMainWnd::onLiveWB, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Handle, &CMainWnd::onLiveCamera, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Handle, &CMainWnd::onScreenShareNotice, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Handle, &CMainWnd::onRoleChanged, Record::Protocol},
        {WM_USER_LIVING_STATE, Handling::Handle, &CMainWnd::onLivingStateChanged, Record::Protocol},
        {WM_USER_POLL_START, Handling::Handle, &CMainWnd::onPollStart, Record::Protocol},
        // The answer and reply records go on to the sponsor's window; their handlers free the rest.
        {WM_USER_POLL_ANSWER, Handling::Handle, &CMainWnd::onPollAnswer, Record::None},
        {WM_USER_POLL_RESULT, Handling::Handle, &CMainWnd::onPollResult, Record::Protocol},
        {WM_USER_POLL_STOP, Handling::Handle, &CMainWnd::onPollStop, Record::Protocol},
        {WM_USER_SIGNIN_START, Handling::Handle, &CMainWnd::onSigninStart, Record::Protocol},
        {WM_USER_SIGNIN_REPLY, Handling::Handle, &CMainWnd::onSigninReply, Record::None},
        {WM_USER_SIGNIN_STOP, Handling::Handle, &CMainWnd::onSigninStop, Record::Protocol},
        {WM_USER_SIGNIN_CANCEL, Handling::Handle, &CMainWnd::onSigninCancel, Record::Protocol},
    };
};

CMainWnd::CMainWnd() : MainWndBase(L"CMainWnd", 0x2100) {}

void CMainWnd::onRoleChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record || !acceptRoleChange(*record))
        return;
    applyRoleChange(*record);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatch(*this, CMainWndTable::rows, uMsg, wParam, lParam);
    return 0;
}

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (onEngineMessage(uMsg, wParam, lParam))
        return 0;
    return MainWndBase::HandleMessage(uMsg, wParam, lParam);
}

void CMainWnd::Notify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    if (type == L"itemselect" && onComboItemSelected(msg))
        return;
    if (type == L"selectchanged" && onSelectChanged(msg))
        return;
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

void CMainWnd::onFirstJoin(const JoinReply &reply)
{
    applyRoleLayout(reply.role);
    MainWndBase::onFirstJoin(reply);
    enterMediaRoom();
}

void CMainWnd::quitClassroom(int reason)
{
    if (!::IsWindow(m_hWnd))
        return;
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    if (m_leaving) {
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    // Sent, not posted: the stops reach the room before the media is left.
    auto checked = [this](const wchar_t *name) {
        auto *box = dynamic_cast<DuiLib::COptionUI *>(control(name));
        return box && box->IsSelected();
    };
    if (checked(L"StartPollCheck"))
        ::SendMessageW(m_hWnd, WM_USER_POLL_STOP, 1, 0);
    if (checked(L"StartSigninCheck"))
        ::SendMessageW(m_hWnd, WM_USER_SIGNIN_CANCEL, 1, 0);
    leaveMediaRoom();
}

void CMainWnd::OnFinalMessage(HWND hWnd)
{
    if (::IsWindow(m_captureTipWindow))
        DestroyWindow(m_captureTipWindow);
    if (m_mediaEvents)
        TRTCCloudCore::instance()->unregisterWindow(hWnd);
    MainWndBase::OnFinalMessage(hWnd);
}

} // namespace tessaly
