#pragma once
// Groups of a large group class: each group's members and whether it is on seat.
#include "utils/SafeSingleton.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class User;

struct ManagedGroup
{
    QString id;
    bool onSeat = false;
    QList<QPointer<User>> students;
};

class GroupManager : public QObject, public SafeSingleton<GroupManager>
{
    Q_OBJECT
public:
    // Drops every group; called when the signed-in user goes away.
    void reset();

    // Replaces or adds the group of that id.
    void setGroup(const ManagedGroup &group);
    // The members of the group (gone users left out); empty without such a group.
    QList<User *> getStudents(const QString &groupId) const;
    // Null for an empty id or an unknown group; valid until the groups change.
    const ManagedGroup *findGroup(const QString &groupId) const;
    void updateGroupSeat(const QString &groupId, bool onSeat);

signals:
    // Asks the group seat handling to put a group on seat (true) or take it off.
    void signal_updateSeat(QString groupId, bool up);

private:
    friend class SafeSingleton<GroupManager>;
    GroupManager() = default;

    QList<ManagedGroup> m_groups;
};
