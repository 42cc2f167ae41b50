// The teacher window's class state (begin, end, room-state changes), the speakers on stage and the
// members' role changes.
#include "CTeacherPublicModeMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"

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

void CTeacherPublicModeMainWnd::enableTeachingButtons(bool documents, bool camera, bool share)
{
    for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn"})
        if (DuiLib::CControlUI *button = control(name))
            button->SetEnabled(documents);
    if (DuiLib::CControlUI *check = control(L"VideoCheck"))
        check->SetEnabled(camera);
    if (DuiLib::CControlUI *check = control(L"ScreenShareCheck"))
        check->SetEnabled(share);
}

void CTeacherPublicModeMainWnd::setClassStateLabel(int textId)
{
    if (DuiLib::CControlUI *label = control(L"ClassStateLb"))
        label->SetText(textId ? languageText(textId, L"") : CString());
}

void CTeacherPublicModeMainWnd::setManagerTooltips(bool classRuns)
{
    const CString tip = classRuns ? CString() : languageText(83, L"");
    for (const wchar_t *name : {L"OutputEdit", L"InputEdit", L"RoomList", L"SearchList"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetToolTip(tip);
}

CString CTeacherPublicModeMainWnd::liveStateLine() const
{
    const auto &s = m_liveState;
    std::uint64_t fileId = 0;
    for (int i = 0; i < 8; ++i)
        fileId |= std::uint64_t(s[3 + i]) << (8 * i);
    CString line;
    line.Format(L"wb(live--%d,page--%d,pos--%d); doc(live--%d,page--%d,pos--%d,fileid=%I64u); camera(live--%d,pos--%d)",
                s[14] >= 64, int(s[12] | (s[13] << 8)), s[14] & 0x3F, s[11] >= 64, int(s[1] | (s[2] << 8)),
                s[11] & 0x3F, static_cast<unsigned long long>(fileId), s[16] >= 64, s[16] & 0x3F);
    return line;
}

void CTeacherPublicModeMainWnd::onRoomStateChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    applyRoomState(record->roomState, record->actFlags, false);
}

void CTeacherPublicModeMainWnd::applyRoomState(std::uint32_t state, std::uint32_t actFlags, bool initial)
{
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint32_t oldState = context->roomState();
    CLogger::instance().logf(L"Info : change room state : form %d to  = %d, ACT from %d to %d", int(oldState),
                             int(state), int(context->actFlags()), int(actFlags));
    const int role = context->userRole();
    const bool teacher = MainWndMembers::isTeacherRole(role);
    if (initial) {
        if (teacher) {
            if (state == 2) {
                enableTeachingButtons(true, true, true);
                // Selecting it begins the class again: the room and the live state are re-sent.
                selectOption(L"ClassStateCheck", true);
            } else if (state == 5) {
                enableTeachingButtons(true, false, false);
                setRecorderSpeakerAudio(true);
                if (DuiLib::CControlUI *button = control(L"NewWbBtn"))
                    button->SetEnabled(false);
                selectOption(L"ClassStateCheck", false, false);
            } else {
                enableTeachingButtons(true, true, false);
                selectOption(L"ClassStateCheck", false, false);
            }
        } else if (role == 5) {
            if (state == 2) {
                setAssistantControls(false);
                selectOption(L"AssistantStateCheck", false, false);
                enableTeachingButtons(true, false, false);
            } else {
                setAssistantControls(true);
                selectOption(L"AssistantStateCheck", state == 5, false);
                enableTeachingButtons(true, true, state == 5);
            }
        }
    } else if (state != oldState) {
        if (state == 4) {
            stopCameraAndShare(false);
            setClassStateLabel(0);
        } else if (state == 2) {
            if (role == 5) {
                stopCameraAndShare(oldState == 5);
                enableTeachingButtons(true, false, false);
                setRecorderSpeakerAudio(true);
            } else if (teacher && context->roomInfo().publishMode) {
                startCdnPublish();
                publishDocumentArea(true);
            }
        } else if (state == 5 && teacher) {
            stopCameraAndShare(false);
            enableTeachingButtons(true, false, false);
            setClassStateLabel(409);
        }
        storeRoomState(std::uint8_t(state), std::uint16_t(actFlags));
        CLogger::instance().logf(L"Infor : old room state(%d),room state(%d),camara state(%d)", int(oldState),
                                 int(state), int(m_liveState[16] >> 6));
    } else {
        context->setActFlags(actFlags);
    }
    if (teacher || role == 5) {
        const std::uint32_t now = context->roomState();
        setMuteLocalMedia(now != 2 && now != 5);
    }
}

void CTeacherPublicModeMainWnd::onClassStateCheck(bool begin)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    if (begin) {
        if (!control(L"ScreenShareCheck") || !control(L"VideoCheck"))
            return;
        enableTeachingButtons(true, true, true);
        setMuteLocalMedia(false);
        if (context->roomState() == 5) {
            stopCameraAndShare(false);
            demoteActiveSpeakers();
        }
        if ((m_flags & InMediaRoom) && context->roomInfo().publishMode)
            startCdnPublish();
        context->setRoomState(2);
        m_protocol->sendType811(context->roomInfo());
        m_protocol->sendLivingState(m_liveState.data());
        log.logf(L"Infor : class begin---%s", liveStateLine().GetString());
        setManagerTooltips(true);
        setClassStateLabel(0);
        onClassBegun();
        return;
    }
    endClass();
}

void CTeacherPublicModeMainWnd::onAssistantStateCheck(bool begin)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    if (begin) {
        enableTeachingButtons(true, true, true);
        setMuteLocalMedia(false);
        context->setRoomState(5);
        m_protocol->sendType811(context->roomInfo());
        m_protocol->sendLivingState(m_liveState.data());
        log.logf(L"Infor : assistant class begin---%s", liveStateLine().GetString());
        setManagerTooltips(true);
        onClassBegun();
        return;
    }
    endClass();
}

void CTeacherPublicModeMainWnd::endClass()
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger::instance().logf(L"info : class over");
    stopCameraAndShare(true);
    if (DuiLib::CControlUI *check = control(L"ScreenShareCheck"))
        check->SetEnabled(false);
    setMuteLocalMedia(true);
    context->setRoomState(4);
    m_protocol->sendType811(context->roomInfo());
    demoteActiveSpeakers();
    setManagerTooltips(false);
}

void CTeacherPublicModeMainWnd::demoteActiveSpeakers()
{
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list)
        return;
    std::vector<UserInfo> active;
    list->collectActiveUsers(active);
    for (UserInfo user : active) {
        if (!isSpeakingRole(user.role))
            continue;
        user.role = 1;
        m_protocol->changeRole(&user);
    }
}

void CTeacherPublicModeMainWnd::updateMaxSpeakerCombo()
{
    DuiLib::CControlUI *combo = control(L"MaxSpeakerNumCombo");
    if (!combo)
        return;
    const int role = CGlobalContext::instance()->userRole();
    combo->SetEnabled(m_speakers.empty() && (MainWndMembers::isTeacherRole(role) || role == 5));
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
    const UserInfo &user = record.user;
    CLogger::instance().logf(L"Infor : OnChangeRole, UserID(%u),UserName(%s),Role(%d)", user.userId,
                             user.userName.GetString(), int(user.role));
    const UserInfo *listed = m_members.find(user.userId);
    const int oldRole = listed ? listed->role : 0;
    m_members.changeRole(user);
    rebuildMemberList();
    if (auto *search = dynamic_cast<CTQRoomListUI *>(control(L"SearchList")))
        search->updateUser(user);

    switch (classifyRoleChange(oldRole, user.role)) {
    case RoleChange::Applied:
        if (publishing() && m_autoAllowSpeak) {
            UserInfo granted = user;
            granted.role = 131;
            m_protocol->changeRole(&granted);
        } else if (publishing()) {
            CString text = languageText(358, L"XXX asks to speak");
            text.Replace(L"XXX", user.screenName.IsEmpty() ? user.userName.GetString() : user.screenName.GetString());
            appendSystemMessage(text);
        }
        break;
    case RoleChange::Unexpected:
        CLogger::instance().logf(L"Error :  impossible- role = %d, old role = %d, devtype = %d", int(user.role), oldRole,
                                 int(user.state2));
        [[fallthrough]];
    case RoleChange::Linked:
        if (user.role == 133) {
            m_sharedSpeakerId = user.userId;
            m_sharedSpeakerMode = 2;
        }
        addSpeaker(user);
        updateMaxSpeakerCombo();
        recordStageSound();
        break;
    case RoleChange::VideoOn:
    case RoleChange::VideoOff: m_speakers.update(user); break;
    case RoleChange::Ended:
        removeSpeaker(user.userId);
        if (oldRole == 133 && m_sharedSpeakerId == user.userId) {
            m_sharedSpeakerId = 0;
            m_sharedSpeakerMode = 0;
        }
        updateMaxSpeakerCombo();
        recordStageSound();
        break;
    default: break;
    }
}

} // namespace tessaly
