#include "plugins/GroupManager.h"

#include "model/User.h"

#include <QDebug>

void GroupManager::reset()
{
    qDebug() << "GroupManager::reset";
    m_groups.clear();
}

void GroupManager::setGroup(const ManagedGroup &group)
{
    for (ManagedGroup &held : m_groups) {
        if (held.id == group.id) {
            held = group;
            return;
        }
    }
    m_groups.append(group);
}

QList<User *> GroupManager::getStudents(const QString &groupId) const
{
    QList<User *> students;
    if (const ManagedGroup *group = findGroup(groupId)) {
        for (const QPointer<User> &user : group->students) {
            if (user)
                students.append(user.data());
        }
    }
    return students;
}

const ManagedGroup *GroupManager::findGroup(const QString &groupId) const
{
    if (groupId.isEmpty())
        return nullptr;
    for (const ManagedGroup &group : m_groups) {
        if (group.id == groupId)
            return &group;
    }
    return nullptr;
}

void GroupManager::updateGroupSeat(const QString &groupId, bool onSeat)
{
    for (ManagedGroup &group : m_groups) {
        if (group.id == groupId)
            group.onSeat = onSeat;
    }
}
