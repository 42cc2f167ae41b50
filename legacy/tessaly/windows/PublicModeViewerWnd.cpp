#include "PublicModeViewerWnd.h"
#include "JoinReply.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "app/ContextRecords.h"
#include "common/CLogger.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/TRTCLivePlayer.h"

#include "duilib/UICommonControls.h"

#include "win/MessageLoop.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

namespace {

DuiLib::COptionUI *optionNamed(DuiLib::CControlUI *control) { return dynamic_cast<DuiLib::COptionUI *>(control); }

} // namespace

// The viewers' own private messages, before the ones every main window shares.
struct PublicModeViewerWndTable
{
    using W = PublicModeViewerWnd;
    static constexpr DispatchEntry<W> rows[] = {
        {WM_USER_LIVE_PLAY_DISCONNECT, Handling::Handle, &W::onPlayDisconnected, Record::None},
        {2032, Handling::Handle, &W::onSpeakerChosen, Record::None},
        {2036, Handling::Handle, &W::onEmotionSelected, Record::None},
        {2044, Handling::Handle, &W::onPlayerVolume, Record::None},
        {2045, Handling::Handle, &W::onSpeakerSwitched, Record::None},
        {WM_USER_ROOM_STATE, Handling::Handle, &W::onRoomActivity, Record::Protocol},
        {2055, Handling::Handle, &W::onLoadGifts, Record::None},
        {2056, Handling::Handle, &W::onGiftImageDownload, Record::None},
        {2052, Handling::Handle, &W::onPresentGift, Record::None},
        {2058, Handling::Handle, &W::onGiftShown, Record::None},
        {2060, Handling::Handle, &W::onRecordRequest, Record::None},
        {WM_USER_CHAT_MESSAGE, Handling::Handle, &W::onChatMessage, Record::Protocol},
        {WM_USER_GIFT, Handling::Handle, &W::onGift, Record::Protocol},
        // The teacher's documents, whiteboards and notations reach these windows in his stream.
        {WM_USER_NOTATION_LIST, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_LIVE_DOC, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_DOC_REMOVE, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_NOTATION, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_FORWARD, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_DOC_SELECT, Handling::Swallow, nullptr, Record::Protocol},
        // No documents, stage, camera or share of their own.
        {2026, Handling::Swallow, nullptr, Record::None},
        {2028, Handling::Swallow, nullptr, Record::None},
        {2029, Handling::Swallow, nullptr, Record::None},
        {2030, Handling::Swallow, nullptr, Record::None},
        {2031, Handling::Swallow, nullptr, Record::None},
        // 2033 is not swallowed: the assistant's failed recording start posts its box there, as
        // the recording's failure handling shows it.
        {2065, Handling::Swallow, nullptr, Record::None},
        {2034, Handling::Handle, &W::onTipClosed, Record::None},
        {2037, Handling::Ask, nullptr, Record::None, &W::onViewerNotice},
        // Neither a sign-in button, a document window to publish nor sign-in replies to collect.
        {2070, Handling::Pass, nullptr, Record::None},
        {2110, Handling::Pass, nullptr, Record::None},
        {WM_USER_SIGNIN_REPLY, Handling::Pass, nullptr, Record::Protocol},
    };
};

PublicModeViewerWnd::PublicModeViewerWnd(const wchar_t *windowName, std::uint16_t flags, Viewer viewer)
    : MainWndBase(windowName, flags), m_viewer(viewer)
{
    m_speakerVolume = 80;
}

PublicModeViewerWnd::~PublicModeViewerWnd()
{
    // The protocol client stops before the player goes, as the base would stop it only afterwards.
    m_protocol->stop();
    // The player must not post to a window that is gone; it ends with the window.
    TRTCLivePlayer::instance()->stopPlay();
    TRTCLivePlayer::instance()->clearMessages();
    TRTCLivePlayer::destroyInstance();
}

HWND PublicModeViewerWnd::liveVideoWindow() const
{
    CVideoStreamWnd *view = shareVideoWindow();
    return view ? view->GetHWND() : HWND(0);
}

void PublicModeViewerWnd::InitWindow()
{
    MainWndBase::InitWindow();
    ensureShareVideoWindow();
}

void PublicModeViewerWnd::hostLiveVideo(bool host)
{
    auto *container = dynamic_cast<CWinContainerUI *>(control(L"DocTabWndContainer"));
    const HWND video = liveVideoWindow();
    if (!container || !video)
        return;
    if (!host) {
        if (container->window() == video)
            container->setWindow(0);
        win32::ShowWindow(video, SW_HIDE);
        return;
    }
    win32::ShowWindow(video, SW_SHOW);
    container->setWindow(video);
    container->updateWindowPos();
    win32::ShowWindow(video, SW_SHOW);
}

void PublicModeViewerWnd::registerMediaEvents()
{
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    player->init();
    for (UINT id : {UINT(WM_USER_TRTC_SCREEN_COVERED), UINT(WM_USER_LIVE_PLAY_BEGIN), UINT(WM_USER_LIVE_PLAY_END),
                    UINT(WM_USER_LIVE_PLAY_DISCONNECT)})
        player->registerMessage(id, m_hWnd);
}

void PublicModeViewerWnd::onFirstJoin(const JoinReply &reply)
{
    MainWndBase::onFirstJoin(reply);
    // The application start goes to the statistics host on the window's request task.
    queueWebRequest(appLoginReportUrl());
    enterLivePlayer();
    if (reply.roomState == 2)
        startLivePlay();
}

void PublicModeViewerWnd::enterLivePlayer()
{
    if (m_flags & MediaResultSeen)
        return;
    m_flags |= MediaResultSeen;
    closeLoginWindow();
    win32::ShowWindow(m_hWnd, SW_SHOW);
    CGlobalContext *context = CGlobalContext::instance();
    applyRoomActivity(std::uint8_t(context->roomState()), std::uint16_t(context->actFlags()), true);
    const std::uint32_t state = context->roomState();
    // A teacher joined through this window before the class runs gets the start-class tip too.
    if ((state == 1 || state == 4) && isTeacherRole(context->userRole()))
        startTimer(FollowUpTimer, 100);
    // The gift catalogue, as every window fetches it once in the media room.
    ::PostMessageW(m_hWnd, 2055, 0, 0);
    if (state != 2 && state != 5 && isStudentRole(context->userRole()))
        return;
    // The player keeps no volume of its own to read back: the window's volume is the player's.
    openSpeaker();
}

int PublicModeViewerWnd::openSpeaker()
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    CString speaker = context->speakerId();
    if (speaker.IsEmpty()) {
        const std::vector<MediaDeviceInfo> &speakers = player->speakerDevices();
        if (speakers.empty()) {
            CLogger::instance().logf(L"Error : getSpeakDevice failed ");
            return 1;
        }
        speaker = speakers.front().name;
        OptionInfo options = context->options();
        options.speaker_id = speaker;
        context->setOptions(options);
    }
    player->selectSpeaker(speaker);
    player->setVolume(m_speakerVolume);
    return 0;
}

void PublicModeViewerWnd::startLivePlay()
{
    stopTimer(LivePlayRetryTimer);
    UserInfo teacher;
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list || !list->findTeacher(teacher)) {
        startTimer(LivePlayRetryTimer, 3000);
        return;
    }
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    if (liveVideoWindow()) {
        hostLiveVideo(true);
        player->setRenderWindow(sdkView(liveVideoWindow()));
    }
    if (player->isPlaying())
        return;
    CGlobalContext *context = CGlobalContext::instance();
    const std::string url = TRTCLivePlayer::flvUrl(context->playHost(), context->trtcAppId(), context->roomId(),
                                                   teacher.userId);
    const std::string streamId = TRTCLivePlayer::streamId(context->trtcAppId(), context->roomId(), teacher.userId);
    CLogger::instance().logf(L"Info : play url = %s", CString(streamId.c_str()).GetString());
    player->startPlay(url.c_str(), PLAY_TYPE_LIVE_FLV);
    auto *speaker = optionNamed(control(L"SpeakerCheck"));
    if (control(L"LecstudentFunctionBar") && speaker && !speaker->IsSelected())
        player->setVolume(0);
}

void PublicModeViewerWnd::stopLivePlay()
{
    // A pending retry would start the stream again after it was stopped on purpose.
    stopTimer(LivePlayRetryTimer);
    TRTCLivePlayer::instance()->stopPlay();
    CLogger::instance().logf(L"info : stop play\n");
}

bool PublicModeViewerWnd::onTimer(UINT_PTR id)
{
    // The repeated notation and file queries and the extension box's release are the classic
    // and teacher windows' timers; here they are left to the kit.
    if (id == NotationQueryTimer || id == FileQueryTimer || id == ExtendAgainTimer)
        return false;
    if (id != LivePlayRetryTimer)
        return MainWndBase::onTimer(id);
    stopTimer(LivePlayRetryTimer);
    if (!TRTCLivePlayer::instance()->isPlaying())
        startLivePlay();
    return true;
}

void PublicModeViewerWnd::onTipClosed(WPARAM which, LPARAM lParam)
{
    if (which == 2)
        onPopupClosed(which, lParam);
}

bool PublicModeViewerWnd::onViewerNotice(WPARAM code, LPARAM lParam)
{
    for (WPARAM shown : {9, 10, 11, 12, 16, 18, 22, 23, 24})
        if (code == shown) {
            onNotice(code, lParam);
            return true;
        }
    return false;
}

void PublicModeViewerWnd::onPlayDisconnected(WPARAM, LPARAM)
{
    startLivePlay();
}

void PublicModeViewerWnd::onMaximiseChanged()
{
    if (!control(L"DocTabWndContainer"))
        return;
    ensureShareVideoWindow();
    hostLiveVideo(true);
    startLivePlay();
}

void PublicModeViewerWnd::onMembersChanged(const UserInfo *arrived, const UserInfo *left,
                                           const std::vector<UserInfo> *)
{
    updateGiftCheck(arrived, left);
    const int text = absentTeacherText(arrived, left);
    if (text >= 0)
        setClassStateLabel(text);
    if (!publishMode())
        return;
    if (arrived && isTeacherRole(arrived->role) && CGlobalContext::instance()->roomState() == 2)
        startLivePlay();
    if (left && isTeacherRole(left->role)) {
        hostLiveVideo(false);
        stopLivePlay();
    }
}

void PublicModeViewerWnd::quitClassroom(int reason)
{
    if (!::IsWindow(m_hWnd))
        return;
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    if (!m_leaving) {
        closeShareVideoWindow();
        if (auto *poll = optionNamed(control(L"StartPollCheck")))
            if (poll->IsSelected())
                ::SendMessageW(m_hWnd, WM_USER_POLL_STOP, 1, 0);
    }
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void PublicModeViewerWnd::onClassEnding(bool)
{
    // The stream's window goes with the class; nothing may keep playing into it.
    stopLivePlay();
    closeShareVideoWindow();
}

void PublicModeViewerWnd::onRoomActivity(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    applyRoomActivity(record->roomState, record->actFlags, false);
}

void PublicModeViewerWnd::applyRoomActivity(std::uint8_t state, std::uint16_t actFlags, bool refresh)
{
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint32_t oldState = context->roomState();
    const std::uint32_t oldFlags = context->actFlags();
    CLogger::instance().logf(L"Info : change room state : form %d to  = %d, ACT from %d to %d", int(oldState),
                             int(state), int(oldFlags), int(actFlags));
    const int chatItem = (actFlags & 0x0002) ? 0 : 1;
    const bool marquee = (actFlags & 0x0008) != 0;
    auto *chat = dynamic_cast<CTQMenuComboUI *>(control(L"ChatOptionCombo"));
    auto *marqueeCheck = optionNamed(control(L"MarqueeCheck"));
    if (refresh) {
        if (chat)
            chat->SelectItem(chatItem);
        if (marqueeCheck)
            marqueeCheck->Selected(marquee);
        return;
    }
    if (state != oldState) {
        if (state == 4) {
            hostLiveVideo(false);
            stopLivePlay();
        } else if (state == 2) {
            startLivePlay();
        }
    }
    context->setRoomState(state);
    if (actFlags != oldFlags) {
        if (chat && ((actFlags ^ oldFlags) & 0x0002)) {
            // The menu's handler sends the room record with the stored word: that must be the word
            // received, with only the chat bit left for the handler to change.
            context->setActFlags((actFlags & ~0x0002u) | (oldFlags & 0x0002u));
            chat->SelectItem(chatItem);
        }
        if (marqueeCheck && ((actFlags ^ oldFlags) & 0x0008))
            marqueeCheck->Selected(marquee);
        context->setActFlags(actFlags);
    }
    CLogger::instance().logf(L"Infor : old room state(%d),room state(%d)", int(oldState), int(state));
}

void PublicModeViewerWnd::switchSpeaker(bool on)
{
    if (!on)
        closeVolumeSlider();
    TRTCLivePlayer::instance()->setVolume(on ? m_speakerVolume : 0);
}

void PublicModeViewerWnd::onPlayerVolume(WPARAM wParam, LPARAM lParam)
{
    // The slider posts 0 to 100; any other value is no volume and leaves the player's as it is.
    if (wParam != 1 || lParam < 0 || lParam > 100)
        return;
    m_speakerVolume = std::uint32_t(lParam);
    TRTCLivePlayer::instance()->setVolume(m_speakerVolume);
}

void PublicModeViewerWnd::onSpeakerSwitched(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1)
        return;
    if (auto *speaker = optionNamed(control(L"SpeakerCheck")))
        speaker->Selected(lParam != 0);
}

void PublicModeViewerWnd::onSpeakerChosen(WPARAM wParam, LPARAM)
{
    if (wParam == 3)
        TRTCLivePlayer::instance()->selectSpeaker(CGlobalContext::instance()->speakerId());
}

void PublicModeViewerWnd::Notify(DuiLib::TNotifyUI &msg)
{
    if (msg.sType == L"itemselect" && CGlobalContext::instance()->languageTable().isEmpty()) {
        // Without a language table no selection is taken, the chat's font combos' neither.
        MainWndBase::Notify(msg);
        return;
    }
    if (onVolumeBoxHover(msg, false) || onChatNotify(msg) || onRecordNotify(msg))
        return;
    if (msg.sType == L"selectchanged" && onViewerSelectChanged(msg))
        return;
    if (msg.sType == L"itemselect" && onComboItemSelected(msg))
        return;
    // These windows keep no stage: a member's new speaking role from the list is not theirs to
    // send, and the list hands over the record it made.
    if (msg.sType == L"micstatechanged") {
        delete reinterpret_cast<UserInfo *>(msg.lParam);
        CLogger::instance().logf(L"Infor : %s leaves a member's speaking role to the teacher", windowName());
        return;
    }
    // The student's discussion tab carries the online count, and no member tab counts rows.
    if (msg.sType == L"listcountchanged" && m_viewer == Viewer::Student) {
        if (DuiLib::CControlUI *discuss = control(L"DisucssOp"); discuss && msg.wParam == 0)
            showOnlineCount(discuss);
        return;
    }
    MainWndBase::Notify(msg);
}

LRESULT PublicModeViewerWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatch(*this, PublicModeViewerWndTable::rows, uMsg, wParam, lParam);
    return 0;
}

} // namespace tessaly
