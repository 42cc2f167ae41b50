#include "model/SmallClassGroupManager.h"

#include "controller/devicecontroller/DeviceController.h"

SmallClassGroupManager *SmallClassGroupManager::instance()
{
    static SmallClassGroupManager *manager = new SmallClassGroupManager; // lives until the process ends
    return manager;
}

void SmallClassGroupManager::setMemberGroup(const QString &userId, const QString &groupId)
{
    m_groupOfMember.insert(userId, groupId);
    if (!m_groups.contains(groupId))
        m_groups.insert(groupId, SmallClassGroup{groupId, QString()});
    emit signal_updateGroup();
}

const SmallClassGroup *SmallClassGroupManager::groupOfUser(const QString &userId) const
{
    const auto found = m_groupOfMember.constFind(userId);
    if (found == m_groupOfMember.cend())
        return nullptr;
    const auto group = m_groups.constFind(found.value());
    return group == m_groups.cend() ? nullptr : &group.value();
}

void SmallClassGroupManager::setGroupColour(const QString &groupId, const QString &colour)
{
    m_groups[groupId] = SmallClassGroup{groupId, colour};
    emit signal_updateGroup();
}

void SmallClassGroupManager::clear()
{
    m_groupOfMember.clear();
    m_mutedGroups.clear();
    m_groupRewards.clear();
    m_groups.clear();
    emit signal_updateGroup();
}

void SmallClassGroupManager::onMemberDeviceStatusUpdated(const QString &userId, StreamType streamType,
                                                         StreamDeviceStatus)
{
    if (!(streamType & StreamTypeAudio))
        return;
    const QString group = m_groupOfMember.value(userId);
    const DeviceController *devices = DeviceController::ofCurrentClass();
    if (group.isEmpty() || !devices)
        return;
    const bool muted = devices->isAudioMuted(userId);
    for (auto it = m_groupOfMember.cbegin(); it != m_groupOfMember.cend(); ++it) {
        if (it.value() == group && devices->isAudioMuted(it.key()) != muted)
            return;
    }
    if (m_mutedGroups.value(group, false) == muted)
        return;
    m_mutedGroups.insert(group, muted);
    emit signal_groupMuteChanged(group, muted);
}

void SmallClassGroupManager::addStudentReward(const QString &userId, int score, int count)
{
    const QString group = m_groupOfMember.value(userId);
    if (group.isEmpty())
        return;
    const int total = m_groupRewards.value(group, 0) + score * count;
    m_groupRewards.insert(group, total);
    emit signal_groupRewardChanged(group, total);
}
