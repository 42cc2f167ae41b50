#pragma once
// The groups of a small class: which group each member sits in, whether a whole group is
// muted, and the groups' reward totals. Only the group bookkeeping the device state and the
// rewards need lives here so far. Main thread only.
#include "adapter/streamcontext/StreamTypes.h"

#include <QHash>
#include <QObject>
#include <QString>

// One group as the seats show it.
struct SmallClassGroup
{
    QString id;
    QString colour; // the colour text of the group's line under its members' seats
};

class SmallClassGroupManager : public QObject
{
    Q_OBJECT
public:
    // Created on first use; lives until the process ends.
    static SmallClassGroupManager *instance();

    void setMemberGroup(const QString &userId, const QString &groupId);
    QString groupOf(const QString &userId) const { return m_groupOfMember.value(userId); }
    bool isGroupMuted(const QString &groupId) const { return m_mutedGroups.value(groupId, false); }
    int groupReward(const QString &groupId) const { return m_groupRewards.value(groupId, 0); }
    void clear();
    // The group the member sits in, null when none; valid until the groups change.
    const SmallClassGroup *groupOfUser(const QString &userId) const;
    void setGroupColour(const QString &groupId, const QString &colour);

    // For an audio status: the group counts as muted when all its members share the user's
    // audio-muted state (as the class's device controller knows it) and that state is muted.
    void onMemberDeviceStatusUpdated(const QString &userId, StreamType streamType, StreamDeviceStatus status);
    void addStudentReward(const QString &userId, int score, int count);

signals:
    void signal_groupMuteChanged(QString groupId, bool muted);
    void signal_groupRewardChanged(QString groupId, int total);
    // The groups or their members changed.
    void signal_updateGroup();

private:
    SmallClassGroupManager() = default;

    QHash<QString, QString> m_groupOfMember;
    QHash<QString, bool> m_mutedGroups;
    QHash<QString, int> m_groupRewards;
    QHash<QString, SmallClassGroup> m_groups;
};
