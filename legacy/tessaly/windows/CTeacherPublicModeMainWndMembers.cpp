// The teacher window's side of the member list: the gift check follows the teacher's reward
// authentication, the class-state label the teacher's presence, and the stage the linked members.
#include "CTeacherPublicModeMainWnd.h"
#include "RewardAuthentication.h"

#include "app/CGlobalContext.h"
#include "controls/CTQRoomListUI.h"

namespace tessaly {

void CTeacherPublicModeMainWnd::onMembersChanged(const UserInfo *arrived, const UserInfo *left)
{
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list)
        return;
    DuiLib::CControlUI *gift = control(L"GiftCheck");
    if (arrived) {
        if (MainWndMembers::isTeacherRole(arrived->role)) {
            setClassStateLabel(0);
            if (gift && requestRewardAuthentication(arrived->userId, RewardReplyRule::SuccessElseCanReward))
                gift->SetEnabled(true);
        }
        return;
    }
    if (left) {
        if (left->userId == m_sharedSpeakerId) {
            m_sharedSpeakerId = 0;
            m_sharedSpeakerMode = 0;
        }
        if (left->role == 131 || left->role == 2 || left->role == 132 || left->role == 133) {
            removeSpeaker(left->userId);
            updateMaxSpeakerCombo();
        }
        if (MainWndMembers::isTeacherRole(left->role)) {
            setClassStateLabel(406);
            if (gift)
                gift->SetEnabled(false);
        }
        return;
    }

    // A member list reply.
    UserInfo teacher;
    const bool teacherListed = list->findTeacher(teacher);
    if (teacherListed || MainWndMembers::isTeacherRole(CGlobalContext::instance()->userRole())) {
        if (!requestRewardAuthentication(teacherListed ? teacher.userId : 0, RewardReplyRule::SuccessElseCanReward) && gift)
            gift->SetEnabled(false);
    } else {
        setClassStateLabel(406);
        if (gift)
            gift->SetEnabled(false);
    }
    int mode = m_sharedSpeakerMode;
    if (const std::uint32_t sharer = listedSharer(mode))
        m_sharedSpeakerId = sharer;
    m_sharedSpeakerMode = std::uint8_t(mode);
    std::list<UserInfo> linked;
    list->collectLinkedUsers(linked);
    for (const UserInfo &user : linked)
        addSpeaker(user);
    updateMaxSpeakerCombo();
}

void CTeacherPublicModeMainWnd::onPresenceRoleDiffers(const PresenceRecord &record)
{
    RoleChangeRecord change;
    change.roomBlock = record.roomBlock;
    change.user = record.user;
    onChangeRole(change);
}

} // namespace tessaly
