// The teacher window's side of the member list: the gift check follows the teacher's reward
// authentication, the class-state label the teacher's presence, and the stage, its monitor and a
// member's share the linked members.
#include "CTeacherPublicModeMainWnd.h"
#include "RewardAuthentication.h"

#include "app/CGlobalContext.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CLiveAVWnd.h"

#include "duilib/UIControl.h"

namespace tessaly {

void CTeacherPublicModeMainWnd::onMembersChanged(const UserInfo *arrived, const UserInfo *left,
                                                 const std::vector<UserInfo> *reply)
{
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list)
        return;
    DuiLib::CControlUI *gift = control(L"GiftCheck");
    if (arrived) {
        if (isTeacherRole(arrived->role)) {
            setClassStateLabel(0);
            if (gift && requestRewardAuthentication(arrived->userId, RewardReplyRule::SuccessElseCanReward))
                gift->SetEnabled(true);
        }
        return;
    }
    if (left) {
        if (left->userId && left->userId == m_nSharedSpeakerId) {
            // A sharer who left takes his share off the document area, a speaker's (mode 2) or
            // one announced by 2091 (mode 1).
            const bool memberShare = m_nSharedSpeakerMode == 2;
            m_nSharedSpeakerId = 0;
            m_nSharedSpeakerMode = 0;
            if (memberShare)
                endMemberShareView();
            else
                onLiveScreenShare(false);
        }
        if (left->role == 131 || left->role == 2 || left->role == 132 || left->role == 133) {
            removeSpeaker(left->userId);
            if (m_speakers.empty())
                showStudentMonitor(false);
            updateMaxSpeakerCombo();
        }
        if (isTeacherRole(left->role)) {
            setClassStateLabel(406);
            if (gift)
                gift->SetEnabled(false);
        }
        return;
    }

    // A member list reply.
    if (!reply)
        return;
    UserInfo teacher;
    const bool teacherListed = list->findTeacher(teacher);
    if (teacherListed || isTeacherRole(CGlobalContext::instance()->userRole())) {
        if (!requestRewardAuthentication(teacherListed ? teacher.userId : 0, RewardReplyRule::SuccessElseCanReward) && gift)
            gift->SetEnabled(false);
    } else {
        setClassStateLabel(406);
        if (gift)
            gift->SetEnabled(false);
    }
    int mode = m_nSharedSpeakerMode;
    if (const std::uint32_t sharer = listedSharer(*reply, mode))
        m_nSharedSpeakerId = sharer;
    m_nSharedSpeakerMode = std::uint8_t(mode);
    std::list<UserInfo> linked;
    list->collectLinkedUsers(linked);
    // The present members only: the list also shows those who left on stage, and they hold no floor.
    linked.remove_if([this](const UserInfo &user) { return !m_members.find(user.userId); });
    CLiveAVWnd *live = presenterWindow();
    if (linked.empty()) {
        // Nobody on stage: the live window lets go of a speaker it still shows.
        if (live && live->hasSpeaker()) {
            UserInfo shown;
            live->getSpeaker(shown);
            live->SetSpeaker(shown, false);
            if (!live->isVideoAreaShown()) {
                if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
                    beside->SetVisible(false);
                emptyContainer(L"PresenterVideoWndContainer");
            }
        }
        // The combo follows the stage and the own role after every reply, also one naming nobody.
        updateMaxSpeakerCombo();
        return;
    }
    for (const UserInfo &user : linked)
        addSpeaker(user);
    if (!m_speakers.empty())
        showStudentMonitor(true);
    updateMaxSpeakerCombo();
}

void CTeacherPublicModeMainWnd::onListedUserCame(const PresenceRecord &record, const UserInfo &listed)
{
    if (listed.role == record.user.role)
        return;
    RoleChangeRecord change;
    change.roomBlock = record.roomBlock;
    change.user = record.user;
    onChangeRole(change);
}

} // namespace tessaly
