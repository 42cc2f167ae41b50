#pragma once
// The groups of a large group class. In the teacher's client: which users belong to which group,
// each group's streams, and the group on stage with its rotation; in a student's client it only
// relays the student's own group name to the name plate. Main thread only; signals are direct, so
// refresh may run nested through signal_onNextGroup (bounded by the number of groups).
#include "utils/SafeSingleton.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class User;

// One stream known to the registry; shared by the registry and the teacher board's lists.
struct GroupStream
{
    QString roomId;
    QString actorId;
    QString actorName;
    QString actorType;
    QString streamUrl; // the key for removal
    int streamType = 0;
    int playMode = 0;
    QString streamService;
    uint addedTime = 0; // seconds since 1970 when addStream stored it
};
using GroupStreamPtr = QSharedPointer<GroupStream>;

struct LargeGroup
{
    QString groupId;
    QString groupName; // from the first member seen
    QMap<QString, QPointer<User>> members; // by user id; the users belong to UserManager
    QMap<QString, GroupStreamPtr> streams; // by owner id, one a member
    bool onSeat = false;
};
using LargeGroupPtr = QSharedPointer<LargeGroup>;

class GroupManager : public QObject, public SafeSingleton<GroupManager>
{
    Q_OBJECT
public:
    ~GroupManager() override;

    // Files the user into the group, created on first sight. A user filed into another group
    // leaves the previous one.
    void addUser(const QString &groupId, const QString &groupName, User *user);
    // The user leaves his group; a group without members goes with its streams.
    void removeUser(const QString &userId);
    // Stage back to the first group, every group gone; announces the empty name.
    void reset();

    // The members in user id order; empty for an unknown or empty id.
    QList<User *> getStudents(const QString &groupId) const;
    // Null for an empty id or an unknown group; valid until the groups change.
    LargeGroup *findGroup(const QString &groupId) const;
    LargeGroup *groupOfUser(const QString &userId) const;
    LargeGroup *groupOfStream(const QString &streamUrl) const;
    bool isInCurrentGroup(const QString &userId) const;
    int groupCount() const { return m_groups.size(); }
    int currentIndex() const { return m_currentIndex; }

    // Records the stream in its owner's group (not recorded for an owner outside every group).
    void addStream(const GroupStreamPtr &stream);
    void removeStream(const QString &streamUrl);
    // Copies the address, type and play mode into the stored stream of the same owner.
    void updateStream(const GroupStreamPtr &stream);
    // The stage group's streams, oldest first; false without a stage group.
    bool currentGroupStreams(QList<GroupStreamPtr> &streams) const;
    // An empty id moves the stage to the next group (wrapping); an unknown id keeps it.
    void moveToGroup(const QString &groupId);
    // Applies the rotation rule and announces the stage group's name and the next button.
    void refresh();
    void updateGroupSeat();

signals:
    void signal_onNextGroup();
    void signal_onUpdateGroupName(const QString &groupName);
    void signal_updateNextGroupVisible(bool visible);
    // A group page asks to put the group on stage (true) or to take the stage group down.
    void signal_updateSeat(const QString &groupId, bool up = true);
    void signal_seatUpdated();

private:
    friend class SafeSingleton<GroupManager>;
    GroupManager() = default;
    // Takes the user out of the group; an emptied group leaves the list, the stage kept on its group.
    void dropMember(const LargeGroupPtr &group, const QString &userId);

    QList<LargeGroupPtr> m_groups;
    int m_currentIndex = 0;
};
