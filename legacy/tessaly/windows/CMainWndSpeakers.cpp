// The classic window's speakers: role changes (810) applied to the members, the stage and the own
// microphone and camera; speak choices (2029); the student monitor and the floating video.
#include "CMainWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CGiftWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <cstring>
#include <memory>
#include <string>

namespace tessaly {

namespace {

// The name the class sees: the screen name, else the user name, as the teacher window names members.
CString displayName(const UserInfo &user)
{
    return user.screenName.IsEmpty() ? user.userName : user.screenName;
}

} // namespace

void CMainWnd::selectQuietly(const wchar_t *name, bool selected)
{
    if (auto *option = dynamic_cast<DuiLib::COptionUI *>(control(name)))
        option->Selected(selected, false);
}

void CMainWnd::sendRole(UserInfo user, int role)
{
    user.role = std::uint8_t(role);
    m_protocol->changeRole(&user);
}

void CMainWnd::applyRoleChange(const RoleChangeRecord &record)
{
    CGlobalContext *context = CGlobalContext::instance();
    std::uint32_t roomId = 0;
    std::memcpy(&roomId, record.roomBlock.data(), sizeof roomId);
    if (roomId != context->roomId() || !control(L"RoomList")) {
        CLogger::instance().logf(L"Warning : role change for room %u dropped", roomId);
        return;
    }
    const UserInfo &user = record.user;
    const int newRole = user.role;
    CLogger::instance().logf(L"Infor : OnChangeRole, UserID(%u),UserName(%s),Role(%d)", user.userId,
                             user.userName.GetString(), newRole);
    const int oldRole = m_members.changeRole(user);
    rebuildMemberList();

    const bool self = user.userId == context->userId();
    const RoleChange change = classifyRoleChange(oldRole, newRole);
    const UserInfo *listed = m_members.find(user.userId);
    const UserInfo named = listed ? *listed : user;
    switch (change) {
    case RoleChange::Applied:
        if (speakroles::runsClass(context->userRole(), int(context->roomState()))) {
            if (m_bAutoAcceptSpeak) {
                sendRole(named, 131);
            } else {
                CString line = languageText(358, L"");
                line.Replace(L"XXX", displayName(named));
                appendSystemMessage(line);
            }
        }
        break;
    case RoleChange::Granted:
        if (self)
            ownFloorGranted();
        return;
    case RoleChange::Linked:
        startSpeech(named, true);
        break;
    case RoleChange::Unexpected:
        // The device is the first state byte; the second only tells whether he is online.
        CLogger::instance().logf(L"Error :  impossible- role = %d, old role = %d, devtype = %d", newRole, oldRole,
                                 listed ? int(listed->state1) : 0);
        startSpeech(named, false);
        break;
    case RoleChange::VideoOn:
        if (self) {
            context->setUserRole(newRole);
            if (startCamera() != 0)
                showNotice(7);
        }
        updateSpeaker(named);
        break;
    case RoleChange::VideoOff:
        if (self) {
            context->setUserRole(newRole);
            TRTCCloudCore::instance()->stopLocalPreview();
        }
        updateSpeaker(named);
        if (floatVideoUser() == user.userId) {
            hideFloatVideo();
            showCaptureTip(languageText(364, L"student changed to audio"), QString(), 0xFF363C42);
        }
        break;
    case RoleChange::Ended:
        endSpeech(user, oldRole);
        break;
    case RoleChange::Promoted:
        if (self)
            ownPromotion(named);
        break;
    case RoleChange::Demoted:
        if (self)
            ownDemotion(named);
        break;
    case RoleChange::Other:
        break;
    }
    if (self && speakroles::isPlain(newRole) && change != RoleChange::Ended && change != RoleChange::Demoted)
        closeOwnFloorRequest();
}

void CMainWnd::speakerLeft(const UserInfo &user)
{
    if (m_screenSharerId != 0 && user.userId == m_screenSharerId) {
        m_screenSharerId = 0;
        m_screenShareMode = 0;
        onStudentScreenShare(false);
    }
    if (user.role != 2 && (user.role < 131 || user.role > 133))
        return;
    removeSpeaker(user.userId);
    if (m_speakers.empty()) {
        ensureStudentMonitor(false);
        // Only those who run the stage get the speaker limit back.
        const int role = CGlobalContext::instance()->userRole();
        if (isTeacherRole(role) || role == 5)
            updateMaxSpeakerCombo();
    }
    CLogger::instance().logf(L"Infor : speaker %u left the class and the stage", user.userId);
}

void CMainWnd::rebuildStage(const std::vector<UserInfo> &reply)
{
    if (const std::uint32_t sharer = listedSharer(reply, m_screenShareMode))
        m_screenSharerId = sharer;
    std::vector<UserInfo> speaking;
    // The present members only: the list also shows those who left, and they hold no floor.
    for (const UserInfo &user : m_members.present())
        if (isLinkedRole(user.role))
            speaking.push_back(user);
    CLiveAVWnd *presenter = presenterWindow();
    if (!speaking.empty()) {
        for (const UserInfo &user : speaking)
            addSpeaker(user);
        if (!m_speakers.empty())
            ensureStudentMonitor(true);
        const int role = CGlobalContext::instance()->userRole();
        if (isTeacherRole(role) || role == 5)
            updateMaxSpeakerCombo();
        return;
    }
    if (!presenter || !presenter->hasSpeaker())
        return;
    const UserInfo shown = presenter->speaker();
    presenter->SetSpeaker(shown, false);
    if (!livestate::isLive(m_liveState[livestate::CameraByte])) {
        if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
            beside->SetVisible(false);
        emptyContainer(L"PresenterVideoWndContainer");
    }
}

void CMainWnd::startSpeech(const UserInfo &user, bool linked)
{
    CGlobalContext *context = CGlobalContext::instance();
    addSpeaker(user);
    ensureStudentMonitor(true);
    updateMaxSpeakerCombo();
    const bool self = user.userId == context->userId();
    if (linked && user.role == 133) {
        if (m_screenSharerId && m_screenSharerId != user.userId && m_members.find(m_screenSharerId)) {
            const std::uint32_t previous = m_screenSharerId;
            // The mode before the share ends: ending the own room share clears it.
            const int previousMode = m_screenShareMode;
            // Ending a live own share as speaker gives the floor back already.
            const bool ownShareLive = previous == context->userId() && (m_liveState[0] & 0x04);
            onStudentScreenShare(false);
            // The former sharer's own client gives his floor back; a room share was no floor.
            if (previous == context->userId() && previousMode != 1 && !(ownShareLive && context->userRole() == 133))
                sendRole(context->userInfo(), 1);
        }
        m_screenSharerId = user.userId;
        m_screenShareMode = 2;
        onStudentScreenShare(true);
    }
    // The recording takes the stage's sound.
    setRecorderSpeakerAudio(true);
    if (!self)
        return;
    enterOwnStage(user.role);
    // Only the floor given as a screen starts the share. A repeated 133 would open a second
    // picker inside the first one's modal loop, and the source picked in the first would then
    // never be shared.
    if (linked && user.role == 133)
        startSpeakerScreenShare(true);
}

void CMainWnd::endSpeech(const UserInfo &user, int oldRole)
{
    CGlobalContext *context = CGlobalContext::instance();
    removeSpeaker(user.userId);
    if (m_speakers.empty())
        showStudentMonitor(false);
    updateMaxSpeakerCombo();
    const bool self = user.userId == context->userId();
    if (self)
        closeSpeakChooser();
    if (oldRole == 133 && user.userId == m_screenSharerId) {
        // His new role first: the room has taken his floor already, his share's end gives none back.
        if (self)
            context->setUserRole(user.role);
        onStudentScreenShare(false);
        m_screenSharerId = 0;
        m_screenShareMode = 0;
    }
    if (self)
        leaveOwnStage(user.role);
    recordStageSoundAfterSpeech();
}

void CMainWnd::ownPromotion(const UserInfo &user)
{
    CGlobalContext::instance()->setUserRole(user.role);
    applyRoleLayout(user.role); // the document window's role with it
    rebuildMemberList();
    appendSystemMessage(languageText(44, L"") + displayName(user));
    // The new teacher is reminded to begin the class.
    startTimer(FollowUpTimer, 100);
    showNotice(1);
    recordStageSoundAfterSpeech();
}

void CMainWnd::recordStageSoundAfterSpeech()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (m_hRecorder && !(m_liveState[0] & 0x04) && m_speakers.empty()
        && speakroles::runsClass(context->userRole(), int(context->roomState())))
        setRecorderSpeakerAudio(false);
}

void CMainWnd::ownDemotion(const UserInfo &user)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (m_liveState[0] & 0x04) {
        endShareCapture();
        hideShareView();
        m_liveState[0] &= ~0x04;
        // As any end of the own share: he is no longer the sharer, so a later student's share finds no floor of his.
        onOwnShareChanged(false);
        m_protocol->sendType823(false);
    }
    std::uint8_t &camera = m_liveState[livestate::CameraByte];
    if (livestate::isLive(camera)) {
        TRTCCloudCore::instance()->stopLocalPreview();
        emptyContainer(L"PresenterVideoWndContainer");
        if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
            beside->SetVisible(false);
        if (CLiveAVWnd *presenter = presenterWindow())
            win32::ShowWindow(presenter->GetHWND(), SW_HIDE);
        selectQuietly(L"VideoCheck", false);
        camera = std::uint8_t(livestate::position(camera));
        m_protocol->sendType822(&m_liveState[livestate::Camera]);
    }
    const std::uint32_t flags = context->actFlags() | 0x3;
    if (!(context->roomState() == 4 && (context->actFlags() & 0x3) == 0x3)) {
        changeRoomState(4, flags, true);
        storeRoomState(4, std::uint16_t(flags));
        m_protocol->sendType811(context->roomInfo());
    }
    const int role = user.role;
    context->setUserRole(role);
    applyRoleLayout(role); // the document window's role with it
    updateRecordUi(role, context->roomState());
    if (m_giftWnd && ::IsWindow(m_giftWnd->GetHWND()))
        m_giftWnd->Close();
}

void CMainWnd::addSpeaker(const UserInfo &user)
{
    CGlobalContext *context = CGlobalContext::instance();
    // The limit is the one "MaxSpeakerNumCombo" chose.
    m_speakers.setMaximum(m_maxSpeakers);
    const MainWndSpeakers::Added added =
        m_speakers.add(user, speakroles::runsClass(context->userRole(), int(context->roomState())));
    if (!added.dropped)
        return;
    sendRole(*added.dropped, 1);
    if (floatVideoUser() == added.dropped->userId)
        hideFloatVideo();
}

void CMainWnd::removeSpeaker(std::uint32_t userId)
{
    if (!m_speakers.remove(userId))
        return;
    if (floatVideoUser() == userId)
        hideFloatVideo();
}

void CMainWnd::updateSpeaker(const UserInfo &user)
{
    m_speakers.update(user);
}

void CMainWnd::updateMaxSpeakerCombo()
{
    if (DuiLib::CControlUI *combo = control(L"MaxSpeakerNumCombo"))
        combo->SetEnabled(m_speakers.empty());
}

void CMainWnd::refreshOwnSpeakerWindow()
{
    if (const std::optional<UserInfo> own = m_speakers.find(CGlobalContext::instance()->userId()))
        m_speakers.update(*own);
}

void CMainWnd::ensureStudentMonitor(bool show)
{
    if (!control(L"MonitorWndContainer"))
        return;
    if (!m_monitor) {
        m_monitor = makeStudentMonitor();
        m_speakers.setTiles(m_monitor.get());
    }
    showStudentMonitor(show);
}

void CMainWnd::showStudentMonitor(bool show)
{
    if (!::IsWindowVisible(m_hWnd))
        return;
    applyMonitorShown(m_monitor.get(), m_speakers, show, floatVideoUser());
}

void CMainWnd::onFloatVideo(WPARAM, LPARAM lParam)
{
    showFloatVideo(m_monitor.get(), m_speakers, std::uint32_t(lParam));
}

void CMainWnd::onSpeakerVideoSwitch(WPARAM wParam, LPARAM lParam)
{
    speakerTileVideo(m_monitor.get(), m_speakers, wParam != 0, std::uint32_t(lParam));
}

void CMainWnd::onMicStateChanged(DuiLib::TNotifyUI &msg)
{
    // The list hands over a record of its own making.
    const std::unique_ptr<UserInfo> member(reinterpret_cast<UserInfo *>(msg.lParam));
    if (!member)
        return;
    if (member->role == 131)
        addSpeaker(*member);
    ensureStudentMonitor(true);
    m_protocol->changeRole(member.get());
}

bool CMainWnd::onSpeakerClick(const CString &name)
{
    if (name == L"ShowStudentMonitorBtn") {
        // Made first when missing: without its window the container would show an empty area.
        ensureStudentMonitor(true);
        return true;
    }
    if (name == L"HideStudentMonitorBtn") {
        showStudentMonitor(false);
        return true;
    }
    return false;
}

} // namespace tessaly
