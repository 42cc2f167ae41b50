#include "CTeacherPublicModeMainWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CChooseSpeak.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win32/msg/WindowState.h"

#include <string>

namespace tessaly {

// The teacher window's own private messages, before the ones every main window shares.
struct CTeacherPublicModeMainWndTable
{
    using W = CTeacherPublicModeMainWnd;
    static constexpr DispatchEntry<W> rows[] = {
        {2048, Handling::Handle, &W::onMediaFileOptionOff, Record::None},
        {WM_USER_CLASS_COUNTDOWN, Handling::Handle, &W::onPinnedCountdown, Record::Protocol},
        {WM_USER_CLASS_NOTICE, Handling::Handle, &W::onClassNotice, Record::None},
        {WM_USER_LIVING_STATE, Handling::Handle, &W::onLivingStateChanged, Record::Protocol},
        {2060, Handling::Handle, &W::onRecordRequest, Record::None},
        {2036, Handling::Handle, &W::onEmotionSelected, Record::None},
        {2052, Handling::Handle, &W::onPresentGift, Record::None},
        {2055, Handling::Handle, &W::onLoadGifts, Record::None},
        {2056, Handling::Handle, &W::onGiftImageDownload, Record::None},
        {2058, Handling::Handle, &W::onGiftShown, Record::None},
        {2062, Handling::Handle, &W::onFileTransfer, Record::None},
        {2026, Handling::Handle, &W::onHttpDownloadResult, Record::None},
        {2033, Handling::Handle, &W::onFailureWithRetry, Record::None},
        {WM_USER_FILE_INFO, Handling::Handle, &W::onFileInfo, Record::Protocol},
        {WM_USER_FILE_LIST, Handling::Handle, &W::onFileList, Record::Protocol},
        {WM_USER_CHAT_MESSAGE, Handling::Handle, &W::onChatMessage, Record::Protocol},
        {WM_USER_GIFT, Handling::Handle, &W::onGift, Record::Protocol},
        {2031, Handling::Handle, &W::onScreenShareEnded, Record::None},
        {2032, Handling::Handle, &W::applyDeviceChoice, Record::None},
        {2044, Handling::Handle, &W::onVolumeChanged, Record::None},
        {2045, Handling::Handle, &W::onDeviceOptionState, Record::None},
        {2028, Handling::Handle, &W::onVideoWndPlace, Record::None},
        {2029, Handling::Handle, &W::onSpeakChoice, Record::None},
        {2057, Handling::Handle, &W::onStartCamera, Record::None},
        {2042, Handling::Ask, nullptr, Record::None, &W::onPreviewNotice},
        {2065, Handling::Handle, &W::onSpeakerVideo, Record::None},
        {2066, Handling::Handle, &W::onFloatVideo, Record::None},
        {2067, Handling::Handle, &W::onSpeakerVideoRemoved, Record::None},
        {WM_USER_SAME_NAME_LOGIN, Handling::Handle, &W::onDuplicateLogin, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Handle, &W::onMemberScreenShare, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Handle, &W::onLiveCamera, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Handle, &W::onRoleChangedMessage, Record::Protocol},
        {WM_USER_ROOM_STATE, Handling::Handle, &W::onRoomStateChanged, Record::Protocol},
        // The reply record goes on to the collecting window; the handler frees the rest.
        {WM_USER_SIGNIN_REPLY, Handling::Handle, &W::onSigninReply, Record::None},
    };
};

CTeacherPublicModeMainWnd::CTeacherPublicModeMainWnd() : MainWndBase(L"CTeacherPublicModeMainWnd", 0x2100)
{
    m_classTime = 86400;
    // Nothing on the air until the join reply's record replaces it: the document and the whiteboard
    // in position 1, the camera beside the documents in position 2.
    m_liveState[livestate::DocumentByte] = 1;
    m_liveState[livestate::WhiteboardByte] = 1;
    m_liveState[livestate::Camera] = 1;
    m_liveState[livestate::CameraByte] = 2;
    m_nMicVolume = 80;
    m_nSpeakerVolume = 80;
}

CTeacherPublicModeMainWnd::~CTeacherPublicModeMainWnd()
{
    // The engine must not post to a window that is gone; the wrapper ends with the window.
    TRTCCloudCore::instance()->unregisterWindow(m_hWnd);
    TRTCCloudCore::destroyInstance();
    closePreview();
    destroyCaptureTip();
    closeRecordFrame();
    destroyRecorder();
    // The process-wide context ends with the main window, once no thread of its client reads it.
    m_protocol->stop();
    CGlobalContext::destroyInstance();
}

void CTeacherPublicModeMainWnd::InitWindow()
{
    MainWndBase::InitWindow();
    TRTCCloudCore *cloud = TRTCCloudCore::instance();
    cloud->init();
    for (UINT id : {WM_USER_TRTC_ENTER_ROOM, WM_USER_TRTC_EXIT_ROOM, WM_USER_TRTC_ERROR, WM_USER_TRTC_USER_AUDIO, WM_USER_TRTC_USER_SUBSTREAM,
                    WM_USER_TRTC_USER_VIDEO, WM_USER_TRTC_NETWORK_QUALITY, WM_USER_TRTC_FIRST_VIDEO_FRAME,
                    WM_USER_TRTC_SCREEN_COVERED})
        cloud->registerMessage(id, m_hWnd);
    // The share view exists from the start, hidden until a share is shown in the document area.
    ensureShareVideoWindow();
    m_monitor = makeStudentMonitor();
    m_speakers.setTiles(m_monitor.get());
}

void CTeacherPublicModeMainWnd::onMediaFileOptionOff(WPARAM, LPARAM)
{
    selectOption(L"UploadPlayMediaFileOpt", false);
}

void CTeacherPublicModeMainWnd::onRecordRequest(WPARAM, LPARAM lParam)
{
    selectOption(L"RecordCheck", lParam != 0);
}

void CTeacherPublicModeMainWnd::onMemberScreenShare(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0 && lParam != 1)
        return;
    const bool live = lParam == 1;
    m_nSharedSpeakerId = live ? std::uint32_t(wParam) : 0;
    m_nSharedSpeakerMode = live ? 1 : 0;
    // No screen to offer a new speaker while another one is shown.
    enableScreenShareButton(m_speakChooser, !live);
    onLiveScreenShare(live);
}

void CTeacherPublicModeMainWnd::onLiveCamera(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const LiveCameraRecord *>(lParam);
    if (!record)
        return;
    // The camera takes the main area: an open speak chooser declines first.
    if (livestate::position(std::uint8_t(record->value >> 8)) == 1 && m_speakChooser)
        m_speakChooser->cancelChoice();
    applyLiveCamera(record->value);
}

void CTeacherPublicModeMainWnd::onLiveScreenShare(bool live)
{
    const std::uint32_t sharer = m_nSharedSpeakerId;
    showLiveScreenShare(live, sharer != CGlobalContext::instance()->userId() ? sharer : 0);
}

void CTeacherPublicModeMainWnd::onOwnShareChanged(bool live)
{
    m_nSharedSpeakerId = live ? CGlobalContext::instance()->userId() : 0;
    m_nSharedSpeakerMode = live ? 1 : 0;
}

void CTeacherPublicModeMainWnd::onDuplicateLogin(WPARAM wParam, LPARAM lParam)
{
    // The share end goes out before the class display ends: that end stops the protocol client.
    if ((m_liveState[livestate::Flags] & livestate::ShareLive)
        && isTeacherRole(CGlobalContext::instance()->userRole())) {
        closeShareVideoWindow();
        m_liveState[livestate::Flags] &= ~livestate::ShareLive;
        m_protocol->sendType823(false);
    }
    onSameNameLogin(wParam, lParam);
}

void CTeacherPublicModeMainWnd::quitClassroom(int reason)
{
    if (!::IsWindow(m_hWnd))
        return;
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    if (m_leaving) {
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    // What the window shows of its own goes before it leaves the room, not with the window.
    closePreview();
    closeShareVideoWindow();
    closeFloatVideoWindow();
    m_leaving = false;
    m_drawingProgram.end();
    if (optionSelected(L"StartPollCheck"))
        ::SendMessageW(m_hWnd, WM_USER_POLL_STOP, 1, 0);
    if (optionSelected(L"StartSigninCheck"))
        ::SendMessageW(m_hWnd, WM_USER_SIGNIN_CANCEL, 1, 0);
    TRTCCloudCore *core = TRTCCloudCore::instance();
    // Outside the media room no exit event (1026) would come to close the window: it closes now,
    // once a running quiz or sign-in has been stopped above.
    trtc::ITRTCCloud *cloud = (m_flags & InMediaRoom) ? core->cloud() : nullptr;
    if (cloud) {
        if (CGlobalContext::instance()->roomInfo().publishMode
            && isTeacherRole(CGlobalContext::instance()->userRole()))
            cloud->stopPublishing();
        core->stopMedia();
        // The engine's exit event (1026) closes the window.
        cloud->exitRoom();
        return;
    }
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

bool CTeacherPublicModeMainWnd::onClick(DuiLib::TNotifyUI &msg)
{
    if (MainWndBase::onClick(msg))
        return true;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (onShareClick(name) || onFeatureClick(name))
        return true;
    if (name == L"GoRecordSettingBtn") {
        ::PostMessageW(m_hWnd, 2027, 1, 4);
        return true;
    }
    if (name == L"ShowStudentMonitorBtn" || name == L"HideStudentMonitorBtn") {
        showStudentMonitor(name == L"ShowStudentMonitorBtn");
        return true;
    }
    return false;
}

void CTeacherPublicModeMainWnd::onSelectChanged(DuiLib::TNotifyUI &msg)
{
    auto *option = dynamic_cast<DuiLib::COptionUI *>(msg.pSender);
    if (!option)
        return;
    const CString name = option->GetName();
    // By name alone, not by the box's class: this window's skin makes its toggles plain check
    // boxes, and each name belongs to one toggle only.
    if (onSidePanelOption(name))
        return;
    if (name == L"ChangeLayout")
        onChangeLayout(option->IsSelected());
    else if (name == L"ClassStateCheck")
        onClassStateBox(option->IsSelected());
    else if (name == L"AssistantStateCheck")
        onAssistantStateBox(option->IsSelected());
    else if (name == L"AutoAiiowSpeakCheck")
        m_autoAllowSpeak = option->IsSelected();
    // As in the classic window, the assistant-speak toggle is the microphone box; host-speak and
    // gift run the routines both windows share.
    else if (name == L"MicCheck" || name == L"AssistantSpeakCheck")
        onMicCheck(option->IsSelected());
    else if (name == L"SpeakerCheck")
        onSpeakerCheck(option->IsSelected());
    else if (name == L"VideoCheck")
        onVideoCheck(option->IsSelected());
    else if (name == L"PublicModeVideoCheck")
        onPreviewCheck(option->IsSelected());
    else if (name == L"ScreenShareCheck")
        onScreenShareCheck(option->IsSelected());
    else if (name == L"StartPollCheck")
        onStartPollCheck(option);
    else if (name == L"StartSigninCheck")
        onStartSigninCheck(option);
    else if (name == L"ApplySpeakCheck")
        onApplySpeakCheck(option->IsSelected());
    else if (name == L"ExtendTimeCheck")
        onExtendTimeCheck(option->IsSelected());
    else if (name == L"GiftCheck" && option->IsSelected())
        openGiftWindow();
    else if (name == L"MarqueeCheck")
        showMarquee(option->IsSelected());
    else if (name == L"FontCheck")
        onChatFontCheck(name, option->IsSelected());
    else if (name == L"HostSpeakCheck")
        onHostSpeakCheck(option->IsSelected());
}

void CTeacherPublicModeMainWnd::onMicStateChanged(DuiLib::TNotifyUI &msg)
{
    std::unique_ptr<UserInfo> user(reinterpret_cast<UserInfo *>(msg.lParam));
    if (!user)
        return;
    if (user->role == 131)
        addSpeaker(*user);
    showStudentMonitor(true);
    m_protocol->changeRole(user.get());
}

void CTeacherPublicModeMainWnd::Notify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    // Without a language table (or a sender) no menu or combo choice is taken, the chat font's neither.
    if (type == L"itemselect" && (!msg.pSender || CGlobalContext::instance()->languageTable().isEmpty())) {
        MainWndBase::Notify(msg);
        return;
    }
    if (onFeatureNotify(msg))
        return;
    // The pointer entering any control but an unticked volume box is taken; it changes nothing.
    if (type == L"mouseenter" && msg.pSender && CString(msg.pSender->GetName()) != L"SpeakerCheck"
        && CString(msg.pSender->GetName()) != L"MicCheck")
        return;
    if (type == L"selectchanged") {
        onSelectChanged(msg);
        return;
    }
    if (type == L"itemselect" && onComboItemSelected(msg))
        return;
    if (type == L"micstatechanged") {
        onMicStateChanged(msg);
        return;
    }
    if (type == L"changepresenter") {
        changePresenter(std::unique_ptr<UserInfo>(reinterpret_cast<UserInfo *>(msg.lParam)));
        return;
    }
    MainWndBase::Notify(msg);
}

LRESULT CTeacherPublicModeMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_USER_TRTC_ENTER_ROOM: onTrtcEnterRoom(int(lParam)); return 0;
    case WM_USER_TRTC_EXIT_ROOM: onTrtcExitRoom(); return 0;
    case WM_USER_TRTC_USER_AUDIO:
        delete reinterpret_cast<std::string *>(wParam);
        m_nSpeakerVolume = TRTCCloudCore::instance()->speakerVolume();
        return 0;
    case WM_USER_TRTC_USER_SUBSTREAM: onRemoteShareAvailable(wParam, lParam); return 0;
    case WM_USER_TRTC_NETWORK_QUALITY: onNetworkQuality(wParam, lParam); return 0;
    case WM_USER_TRTC_USER_VIDEO: onPresenterVideo(wParam, lParam); return 0;
    case WM_USER_TRTC_FIRST_VIDEO_FRAME: delete reinterpret_cast<std::string *>(wParam); return 0;
    case WM_USER_TRTC_ERROR:
        // An engine error changes nothing here; whoever takes the event frees its text.
        delete reinterpret_cast<std::string *>(lParam);
        return 0;
    case WM_USER_TRTC_SCREEN_COVERED: onShareTargetCovered(wParam, lParam); return 0;
    default: break;
    }
    return MainWndBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CTeacherPublicModeMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (isUnknownKind(uMsg, wParam)) {
        bHandled = FALSE;
        return 0;
    }
    bHandled = dispatch(*this, CTeacherPublicModeMainWndTable::rows, uMsg, wParam, lParam);
    return 0;
}

LRESULT CTeacherPublicModeMainWnd::OnClose(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    if (takeOwnMediaOffAir())
        destroyRecorder();
    bHandled = FALSE;
    return 0;
}

} // namespace tessaly
