#include "CMainWnd.h"

#include "JoinReply.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CTQMessageBox.h"
#include "media/TRTCCloudCore.h"

#include "win/MessageLoop.h"
#include "win/Window.h"

#include "win32/msg/WindowState.h"
#include "win32/shell/Shell.h"

#include <algorithm>

namespace tessaly {

// The classic window's own private messages, before the ones every main window shares
// (MainWndBase's).
struct CMainWndTable
{
    static constexpr DispatchEntry<CMainWnd> rows[] = {
        {2026, Handling::Handle, &CMainWnd::onHttpDownloadResult, Record::None},
        {WM_USER_CLASS_COUNTDOWN, Handling::Handle, &CMainWnd::onPinnedCountdown, Record::Protocol},
        {WM_USER_CLASS_NOTICE, Handling::Ask, nullptr, Record::None, &CMainWnd::askClassNotice},
        // The failed-download box is the one this window shares with the teacher window, retry included.
        {2033, Handling::Handle, &CMainWnd::onFailureWithRetry, Record::None},
        {2036, Handling::Handle, &CMainWnd::onEmotionSelected, Record::None},
        {2052, Handling::Handle, &CMainWnd::onPresentGift, Record::None},
        {2055, Handling::Handle, &CMainWnd::onLoadGifts, Record::None},
        {2056, Handling::Handle, &CMainWnd::onGiftImageDownload, Record::None},
        {2058, Handling::Handle, &CMainWnd::onGiftShown, Record::None},
        {2060, Handling::Handle, &CMainWnd::onRecordState, Record::None},
        {2062, Handling::Handle, &CMainWnd::onFileTransfer, Record::None},
        {2028, Handling::Handle, &CMainWnd::onVideoWndPlace, Record::None},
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
        {WM_USER_CHAT_MESSAGE, Handling::Handle, &CMainWnd::onChatMessage, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Handle, &CMainWnd::onLiveWB, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Handle, &CMainWnd::onLiveCamera, Record::Protocol},
        {WM_USER_FILE_INFO, Handling::Handle, &CMainWnd::onFileInfo, Record::Protocol},
        {WM_USER_FILE_LIST, Handling::Handle, &CMainWnd::onFileList, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Handle, &CMainWnd::onScreenShareNotice, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Handle, &CMainWnd::onRoleChanged, Record::Protocol},
        {WM_USER_LIVING_STATE, Handling::Handle, &CMainWnd::onLivingStateChanged, Record::Protocol},
        {WM_USER_ROOM_STATE, Handling::Handle, &CMainWnd::onClassicRoomState, Record::Protocol},
        {WM_USER_GIFT, Handling::Handle, &CMainWnd::onGift, Record::Protocol},
        {WM_USER_SAME_NAME_LOGIN, Handling::Handle, &CMainWnd::onSameNameLogout, Record::Protocol},
        {2048, Handling::Handle, &CMainWnd::onMediaFileOptionReset, Record::None},
        {2057, Handling::Handle, &CMainWnd::onStartCamera, Record::None},
        // The reply record goes on to the collecting window; the handler frees the rest.
        {WM_USER_SIGNIN_REPLY, Handling::Handle, &CMainWnd::onSigninReply, Record::None},
    };
};

CMainWnd::CMainWnd() : MainWndBase(L"CMainWnd", 0x2100)
{
    m_classTime = 86400;
    m_speakerVolume = 80;
    m_micVolume = 80;
}

CMainWnd::~CMainWnd()
{
    // The protocol client stops before the media go, as the base would stop it only afterwards.
    m_protocol->stop();
    // The engine wrapper ends with the window: a media session it leaves running (its document
    // capture among it) would carry over into the next window's.
    TRTCCloudCore::destroyInstance();
    // A recording still running (the class not run by this role at the close) would go on writing.
    destroyRecorder();
    closeRecordFrame();
}

void CMainWnd::InitWindow()
{
    MainWndBase::InitWindow();
    ensureShareVideoWindow();
    ensureStudentMonitor(false);
}

void CMainWnd::onRoleChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record || !acceptRoleChange(*record))
        return;
    applyRoleChange(*record);
}

bool CMainWnd::askClassNotice(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 2 && wParam != 3)
        return false;
    onClassNotice(wParam, lParam);
    return true;
}

void CMainWnd::onMediaFileOptionReset(WPARAM, LPARAM)
{
    if (optionSelected(L"UploadPlayMediaFileOpt"))
        selectOption(L"UploadPlayMediaFileOpt", false);
}

void CMainWnd::onStartCamera(WPARAM, LPARAM)
{
    startCamera();
}

void CMainWnd::onListedUserCame(const PresenceRecord &record, const UserInfo &listed)
{
    if (listed.role == record.user.role)
        return;
    RoleChangeRecord change;
    change.roomBlock = record.roomBlock;
    change.user = record.user;
    applyRoleChange(change);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (isUnknownKind(uMsg, wParam)) {
        bHandled = FALSE;
        return 0;
    }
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
    if (type == L"itemselect" && CGlobalContext::instance()->languageTable().isEmpty()) {
        // Without a language table no selection is taken, the chat's font combos' neither.
        MainWndBase::Notify(msg);
        return;
    }
    // The pointer entering a ticked sound box opens the slider here too, not only leaving closing
    // it: the slider's value and switch messages carry the microphone's kind as well as the speaker's.
    if (onVolumeBoxHover(msg) || onFeatureNotify(msg))
        return;
    if (type == L"itemselect" && onComboItemSelected(msg))
        return;
    if (type == L"selectchanged" && onSelectChanged(msg))
        return;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (type == L"listcountchanged") {
        onListCountChanged(msg);
        onClassicListCount(msg);
        return;
    }
    if (type == L"changepresenter") {
        changePresenter(std::unique_ptr<UserInfo>(reinterpret_cast<UserInfo *>(msg.lParam)));
        return;
    }
    if (type == L"micstatechanged") {
        onMicStateChanged(msg);
        return;
    }
    // By name for any check box class: the skin makes these two plain check boxes, not skinned ones.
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

void CMainWnd::applyJoinRoleLayout(const JoinReply &reply)
{
    applyRoleLayout(reply.role);
}

void CMainWnd::onFirstJoin(const JoinReply &reply)
{
    MainWndBase::onFirstJoin(reply);
    // The start goes to the statistics hosts on the window's request task.
    queueWebRequest(appLoginReportUrl());
    enterMediaRoom();
}

bool CMainWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (onChatButton(name))
        return true;
    if (name == L"UploadFileBtn") {
        OnUploadFile();
        return true;
    }
    if (name == L"UploadImageBtn") {
        OnUploadImages();
        return true;
    }
    if (name == L"RecordAnswerBtn")
        return showRecordFolderTip();
    if (name == L"GoRecordSettingBtn") {
        ::PostMessageW(m_hWnd, 2027, 1, 4);
        return true;
    }
    return onSpeakerClick(name) || onShareClick(name) || MainWndBase::onClick(msg);
}

void CMainWnd::onClassicListCount(DuiLib::TNotifyUI &msg)
{
    if (!msg.pSender)
        return;
    const CString sender = msg.pSender->GetName();
    DuiLib::CControlUI *tab = control(sender == L"RoomList" ? L"AttendanceOp" : sender == L"SearchList" ? L"SearchOp" : L"");
    if (!tab)
        return;
    CGlobalContext *context = CGlobalContext::instance();
    if (msg.wParam == 0) {
        // The own user is counted by neither the quiz nor the sign-in.
        const int present = int(m_members.present().size());
        context->setPollCount(std::uint32_t(std::max(present - 1, 0)));
        storeSigninCounts(int(msg.lParam));
        return;
    }
    if (msg.wParam == 1 && (m_flags & DiscussionInView) && (m_flags & TabbedPanel) && classRunsForOwnRole())
        setSpeakHint(tab, int(msg.lParam));
}

bool CMainWnd::showRecordFolderTip()
{
    ensureCaptureTip();
    CGlobalContext *context = CGlobalContext::instance();
    if (context->languageTable().isEmpty())
        return false;
    // The link opens the folder, so it ends in one separator, also for a folder stored with one.
    showCaptureTip(languageText(361, L""), folderWithSeparator(context->options().recordpath.toQString()), 0xFF363C42);
    return true;
}

void CMainWnd::onMembersChanged(const UserInfo *arrived, const UserInfo *left, const std::vector<UserInfo> *reply)
{
    updateGiftCheck(arrived, left);
    const int text = absentTeacherText(arrived, left);
    if (text >= 0)
        setLiveStatusLabel(text != 0, text);
    if (left)
        speakerLeft(*left);
    else if (reply)
        rebuildStage(*reply);
}

void CMainWnd::onClassicRoomState(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    changeRoomState(record->roomState, record->actFlags, false);
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    if (role == 4 || role == 128 || role == 129)
        updateRecordUi(role, context->roomState());
}

bool CMainWnd::onFeatureNotify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (onChatNotify(msg))
        return true;
    if (type != L"selectchanged" || !msg.pSender)
        return false;
    // By name for any check box class: the skin makes "RecordCheck" a plain check box, not a skinned one.
    auto *box = dynamic_cast<DuiLib::COptionUI *>(msg.pSender);
    if (!box)
        return false;
    if (name == L"GiftCheck") {
        if (box->IsSelected())
            openGiftWindow();
        return true;
    }
    if (name == L"RecordCheck") {
        onRecordCheck(box);
        return true;
    }
    if (name == L"MarqueeCheck") {
        showMarquee(box->IsSelected());
        return true;
    }
    return false;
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
    closeShareVideoWindow();
    closeFloatVideoWindow();
    m_drawingProgram.end();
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

LRESULT CMainWnd::OnClose(UINT, WPARAM, LPARAM, BOOL &bHandled)
{
    if (takeOwnMediaOffAir())
        destroyRecorder();
    bHandled = FALSE;
    return 0;
}

void CMainWnd::OnFinalMessage(HWND hWnd)
{
    destroyCaptureTip();
    if (m_mediaEvents)
        TRTCCloudCore::instance()->unregisterWindow(hWnd);
    MainWndBase::OnFinalMessage(hWnd);
}

} // namespace tessaly
