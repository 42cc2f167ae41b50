// The teacher window's room-state message, the speakers on stage and the members' role changes;
// the room state applied, class begin and end are the base's.
#include "CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTabWnd.h"
#include "LiveState.h"

#include "duilib/UICommonControls.h"

#include <cstring>

namespace tessaly {

namespace {
std::uint32_t roomIdOf(const RoomIdBlock &block)
{
    std::uint32_t id = 0;
    std::memcpy(&id, block.data(), sizeof id);
    return id;
}
} // namespace

void CTeacherPublicModeMainWnd::onRoomStateChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    changeRoomState(record->roomState, record->actFlags, false);
    // A pinned own role has its record box set again at every room state the server sends, as in
    // the classic window.
    const int role = CGlobalContext::instance()->userRole();
    if (isPinnedRole(role))
        updateRecordControls(role);
}

void CTeacherPublicModeMainWnd::onClassStateBox(bool begin)
{
    const bool afterAssistant = CGlobalContext::instance()->roomState() == 5;
    onClassStateCheck(begin);
    if (!begin) {
        // A member's share shown ends with the class: the documents and their tabs come back.
        if (m_nSharedSpeakerMode == 2) {
            if (CTabWnd *tabs = tabWindow())
                tabs->setTabsEnabled(true);
            hideShareView();
            showDocumentWindow(true);
        }
        return;
    }
    // The assistant's class gave way to this one: his live document gets its tools here.
    if (afterAssistant && CGlobalContext::instance()->roomState() == 2)
        showLiveDocumentTools();
}

void CTeacherPublicModeMainWnd::takeMediaOffAtClassEnd()
{
    // The share's own end gives the preview box, the share box's tooltip and the shown window
    // back; what the handlers leave on the air goes off and is announced below.
    if (livestate::isLive(m_liveState[livestate::CameraByte]))
        selectOption(L"VideoCheck", false, true);
    if (m_liveState[livestate::Flags] & livestate::ShareLive)
        selectOption(L"ScreenShareCheck", false, true);
    stopCameraAndShare(true);
}

void CTeacherPublicModeMainWnd::onAssistantStateBox(bool begin)
{
    onAssistantStateCheck(begin);
    // After the class end went out rather than before the mute: no record carries the microphone.
    if (!begin)
        closeMic();
}

void CTeacherPublicModeMainWnd::showLiveDocumentTools()
{
    const std::uint8_t camera = m_liveState[livestate::CameraByte];
    const bool areaTaken = (m_liveState[livestate::Flags] & livestate::ShareLive)
                           || (livestate::isLive(camera) && livestate::position(camera) == 1);
    if (CTabWnd *tabs = tabWindow())
        if (livestate::isLive(m_liveState[livestate::DocumentByte]) && !areaTaken)
            tabs->setPptToolBarVisible(true);
}

void CTeacherPublicModeMainWnd::endMemberShareView()
{
    if (!m_shareViewUser)
        return;
    hideShareView();
    // The documents take the area back: always the class runner's, a viewer's when the room's
    // content lives there; neither over the own share or a camera that fills the area.
    const int role = CGlobalContext::instance()->userRole();
    const std::uint8_t camera = m_liveState[livestate::CameraByte];
    const bool areaFree = !(m_liveState[livestate::Flags] & livestate::ShareLive)
                          && !(livestate::isLive(camera) && livestate::position(camera) == 1);
    if (isTeacherRole(role) || role == 5 ? areaFree : liveContentHasMainArea())
        showDocumentWindow(true);
}

void CTeacherPublicModeMainWnd::updateMaxSpeakerCombo()
{
    DuiLib::CControlUI *combo = control(L"MaxSpeakerNumCombo");
    if (!combo)
        return;
    const int role = CGlobalContext::instance()->userRole();
    combo->SetEnabled(m_speakers.empty() && (isTeacherRole(role) || role == 5));
}

void CTeacherPublicModeMainWnd::addSpeaker(const UserInfo &user)
{
    MainWndSpeakers::Added added = m_speakers.add(user, publishing());
    if (added.dropped) {
        // A full stage gives up its oldest speaker.
        added.dropped->role = 1;
        m_protocol->changeRole(&*added.dropped);
    }
}

void CTeacherPublicModeMainWnd::removeSpeaker(std::uint32_t userId)
{
    m_speakers.remove(userId);
}

void CTeacherPublicModeMainWnd::onRoleChangedMessage(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record || !acceptRoleChange(*record))
        return;
    onChangeRole(*record);
}

void CTeacherPublicModeMainWnd::onChangeRole(const RoleChangeRecord &record)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (roomIdOf(record.roomBlock) != context->roomInfo().roomId || !control(L"RoomList"))
        return;
    CLogger::instance().logf(L"Infor : OnChangeRole, UserID(%u),UserName(%s),Role(%d)", record.user.userId,
                             record.user.userName.GetString(), int(record.user.role));
    const int oldRole = m_members.changeRole(record.user);
    rebuildMemberList();
    // Clients send role changes without names: the rows, the stage and the chat take the listed ones.
    const UserInfo *listed = m_members.find(record.user.userId);
    const UserInfo user = listed ? *listed : record.user;
    if (auto *search = dynamic_cast<CTQRoomListUI *>(control(L"SearchList")))
        search->updateUser(user);

    const bool self = user.userId == context->userId();
    const RoleChange change = classifyRoleChange(oldRole, user.role);
    switch (change) {
    case RoleChange::Granted:
        if (self)
            ownFloorGranted();
        return;
    case RoleChange::Applied:
        if (publishing() && m_autoAllowSpeak) {
            UserInfo granted = user;
            granted.role = 131;
            m_protocol->changeRole(&granted);
        } else if (publishing()) {
            CString text = languageText(358, L"");
            text.Replace(L"XXX", user.screenName.IsEmpty() ? user.userName.GetString() : user.screenName.GetString());
            appendSystemMessage(text);
        }
        break;
    case RoleChange::Unexpected:
        // The device is the first state byte; the second only tells whether he is online.
        CLogger::instance().logf(L"Error :  impossible- role = %d, old role = %d, devtype = %d", int(user.role), oldRole,
                                 int(user.state1));
        [[fallthrough]];
    case RoleChange::Linked:
        if (user.role == 133) {
            if (m_nSharedSpeakerId && m_nSharedSpeakerId != user.userId && m_members.find(m_nSharedSpeakerId)) {
                // One share at a time: the former sharer's view ends and his own client gives the floor back.
                const bool ownShare = m_nSharedSpeakerId == context->userId() && m_nSharedSpeakerMode != 1;
                endMemberShareView();
                if (ownShare) {
                    UserInfo own = context->userInfo();
                    own.role = 1;
                    m_protocol->changeRole(&own);
                }
            }
            m_nSharedSpeakerId = user.userId;
            m_nSharedSpeakerMode = 2;
            // His own share fills the view from his capture, started below, not as a remote stream.
            if (!self)
                showShareView(user.userId);
        }
        addSpeaker(user);
        updateMaxSpeakerCombo();
        if (self) {
            enterOwnStage(user.role);
            // Only the floor given as a screen starts the share: a repeated 133 would open a second
            // picker inside the first one's modal loop, and the source picked there would never go out.
            if (change == RoleChange::Linked && user.role == 133)
                startScreenShare();
        }
        recordStageSound();
        break;
    case RoleChange::VideoOn:
        if (self) {
            context->setUserRole(user.role);
            if (startCamera() != 0)
                showNotice(7);
        }
        m_speakers.update(user);
        break;
    case RoleChange::VideoOff:
        if (self) {
            context->setUserRole(user.role);
            TRTCCloudCore::instance()->stopLocalPreview();
        }
        m_speakers.update(user);
        if (floatVideoUser() == user.userId) {
            hideFloatVideo();
            showSwitchTip(364, L"student changed to audio");
        }
        break;
    case RoleChange::Ended:
        removeSpeaker(user.userId);
        if (m_speakers.empty())
            showStudentMonitor(false);
        updateMaxSpeakerCombo();
        if (self)
            closeSpeakChooser();
        if (oldRole == 133)
            endSpeakerShare(user, self);
        if (self)
            leaveOwnStage(user.role);
        recordStageSound();
        break;
    case RoleChange::Promoted:
        if (self)
            ownPromotion(user);
        break;
    case RoleChange::Demoted:
        if (self)
            ownDemotion(user);
        break;
    default: break;
    }
    if (self && speakroles::isPlain(user.role) && change != RoleChange::Ended) {
        closeSpeakChooser();
        // With its notification: a request for the floor still open is given back.
        selectOption(L"ApplySpeakCheck", false, true);
    }
}

void CTeacherPublicModeMainWnd::endSpeakerShare(const UserInfo &user, bool self)
{
    // His own capture ends with his speech, also when another speaker's share replaced it.
    const bool ownCapture = self && (m_liveState[livestate::Flags] & livestate::ShareLive);
    if (m_nSharedSpeakerId == user.userId) {
        if (!ownCapture)
            endMemberShareView();
        m_nSharedSpeakerId = 0;
        m_nSharedSpeakerMode = 0;
    }
    if (!ownCapture)
        return;
    // The floor is given back already.
    CGlobalContext::instance()->setUserRole(user.role);
    stopOwnShare();
    if (m_nSharedSpeakerMode == 2 && m_nSharedSpeakerId)
        showShareView(m_nSharedSpeakerId);
    else
        showLiveContentInMain();
}

void CTeacherPublicModeMainWnd::ownPromotion(const UserInfo &user)
{
    CGlobalContext::instance()->setUserRole(user.role);
    applyOwnRoleControls(user.role);
    // The rows offer the new teacher's menus.
    rebuildMemberList();
    if (CTabWnd *tabs = tabWindow())
        tabs->showPptToolBar(user.role);
    // The new teacher is reminded to begin the class.
    startTimer(FollowUpTimer, 100);
    appendSystemMessage(languageText(44, L"")
                        + (user.screenName.IsEmpty() ? user.userName : user.screenName));
    showNotice(1);
    recordStageSound();
}

void CTeacherPublicModeMainWnd::ownDemotion(const UserInfo &user)
{
    CGlobalContext *context = CGlobalContext::instance();
    // What the presenter had on the air goes off, and the class hears it; still as the teacher.
    if ((m_liveState[livestate::Flags] & livestate::ShareLive) && m_nSharedSpeakerId == context->userId()) {
        m_nSharedSpeakerId = 0;
        m_nSharedSpeakerMode = 0;
    }
    stopCameraAndShare(true);
    const std::uint32_t flags = context->actFlags();
    if (!(context->roomState() == 4 && (flags & 0x3) == 0x3)) {
        changeRoomState(4, flags | 0x3, true);
        // Stored before it goes out: the record carries the state it announces.
        storeRoomState(4, std::uint16_t(flags | 0x3));
        m_protocol->sendType811(context->roomInfo());
    }
    context->setUserRole(user.role);
    applyOwnRoleControls(user.role);
    rebuildMemberList();
    if (CTabWnd *tabs = tabWindow())
        tabs->showPptToolBar(user.role);
    closeStartClassTip();
}

void CTeacherPublicModeMainWnd::applyOwnRoleControls(int role)
{
    const bool teacher = isTeacherRole(role);
    if (DuiLib::CControlUI *check = control(L"ClassStateCheck"))
        check->SetVisible(teacher);
    if (teacher) {
        for (const wchar_t *name : {L"AssistantStateCheck", L"AssistantSpeakCheck", L"ApplySpeakCheck"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetVisible(false);
    } else if (role != 5) {
        // The assistant's boxes follow the room state instead.
        showApplySpeak(CGlobalContext::instance()->roomState(), true);
    }
    applyDocWindowRole(role);
    updateRecordControls(role);
}

void CTeacherPublicModeMainWnd::updateRecordControls(int role)
{
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"));
    DuiLib::CControlUI *layout = control(L"HorLayoutRecord");
    if (!box || !layout)
        return;
    const bool runsClasses = isTeacherRole(role) || role == 5;
    // Its notification ends a recording that runs.
    if (!runsClasses && box->IsSelected())
        box->Selected(false, true);
    layout->SetVisible(runsClasses);
}

} // namespace tessaly
