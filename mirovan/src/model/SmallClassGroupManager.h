#pragma once
// The client's one copy of a small class's grouping: for each group its id, name, reward total,
// members and two summary flags (microphones closed, members on stage), plus the icon and colour
// of its position. Filled from the business server's group list, the "group" message and the
// teacher's grouping page, each replacing the whole grouping; kept current between them by device,
// stage and reward events. Groups are ordered by the id text ("10" before "9"). Main thread only.
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

struct SmallClassGroup
{
    QString groupId;
    QString groupName;
    int totalNum = 0;
    bool micClosed = false;
    bool seatUp = false;
    QStringList members; // in the order added; an id listed twice is held twice
    QString icon;        // "icon_ry_group_icon<position>", empty until decorated
    QString color;       // "#RRGGBB" of positions 1 to 4, empty from the fifth on
};

class SmallClassGroupManager : public QObject
{
    Q_OBJECT
public:
    // Whether a user is on stage, as the teacher's board knows it.
    using StageQuery = std::function<bool(const QString &userId)>;

    // Created on first use; lives until the process ends.
    static SmallClassGroupManager *instance();
    ~SmallClassGroupManager() override;

    // The teacher's board answers the on-stage questions while it lives; no board (a student's or
    // an assistant's client) means there is no stage to follow.
    void setStageQuery(QObject *board, StageQuery query);

    void addUser(const QString &groupId, const QString &groupName, const QString &totalNum, const QString &userId);
    // Takes the user out of his group; the group stays, also when empty.
    void removeUser(const QString &userId);
    // Deletes every group; signals only when there were some.
    void clear();

    SmallClassGroup *groupOfUser(const QString &userId) const;
    SmallClassGroup *group(const QString &groupId) const;
    QList<SmallClassGroup *> groups() const;
    QStringList groupIds() const;
    bool hasGroups() const { return !m_groups.isEmpty(); }
    QStringList onlineMembers(const SmallClassGroup *group) const;
    void setGroupMicClosed(const QString &groupId, bool closed);

    // Replaces the grouping from a "group" message or the server's list reply; an empty or absent
    // "data" list keeps the current grouping.
    void parseGroupMessage(const QString &text);
    // The same with the message already parsed.
    void parseGroupMessage(const QJsonObject &object);
    // Replaces the grouping from the grouping page's "groups" list; an empty list changes nothing.
    void parseGroupList(const QString &text);
    // Sends the grouping to the room when there is one.
    void sendGroupInfo(bool first);

    void updateStudentSeatUp(const QString &userId);
    void updateStudentDevice(const QString &userId, int streamType, int status);
    void addStudentReward(const QString &userId, int count, int classTotal);

signals:
    void signal_updateGroup();
    void signal_showGroupToast();
    void signal_studentSeatUpStatusChanged(QString id);
    void signal_studentDeviceStatusChanged(QString id);
    void signal_studentRewardChanged(QString id);

private:
    SmallClassGroupManager() = default;
    bool hasStage() const { return m_stageBoard && m_stageQuery; }
    bool isOnline(const QString &userId) const;
    void decorate();

    QMap<QString, SmallClassGroup *> m_groups;
    QPointer<QObject> m_stageBoard;
    StageQuery m_stageQuery;
};
