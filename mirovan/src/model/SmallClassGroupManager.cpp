/*
 * Builds the class's groups from JSON messages and keeps their shared state up to date. Both
 * parsers replace the whole set in the same order: clear, addUser for the members, then decorate.
 * Later student events find the group through its member list, fold the student's state into the
 * group's record and then emit a signal. The manager owns the records, so a pointer obtained from
 * it is valid only until the next clear.
 */
#include "model/SmallClassGroupManager.h"

#include "model/ModelHost.h"
#include "model/StreamTypes.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// "group_id" and the like arrive as numbers or texts; both read as their text.
QString textOf(const QJsonValue &value)
{
    // Goes through qint64 because the default text of a double is rounded and may use an exponent:
    // 1234567 would become "1.23457e+06". A value that is neither number nor text gives an empty
    // string, which addUser refuses as an id.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

QJsonObject objectOf(const QString &text)
{
    // Text that does not parse, or is not an object at its top level, gives an empty object; the
    // parsers then find no list and keep the groups they have.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

SmallClassGroupManager *SmallClassGroupManager::instance()
{
    static SmallClassGroupManager *manager = new SmallClassGroupManager; // lives until the process ends
    return manager;
}

SmallClassGroupManager::~SmallClassGroupManager()
{
    clear();
}

void SmallClassGroupManager::setStageQuery(QObject *board, StageQuery query)
{
    m_stageBoard = board;
    // Without a board the query is dropped too, so no function that might refer to the old board
    // is kept.
    m_stageQuery = board ? std::move(query) : StageQuery();
}

bool SmallClassGroupManager::isOnline(const QString &userId) const
{
    const UserState *state = UserManager::instance()->getOrCreateUserState(userId);
    return state && state->isOnline();
}

void SmallClassGroupManager::addUser(const QString &groupId, const QString &groupName, const QString &totalNum,
                                     const QString &userId)
{
    // An empty group id stands for "no group" in group(), so no record may be stored under it.
    if (groupId.isEmpty() || userId.isEmpty())
        return;
    qDebug().noquote() << "SmallClassGroupManager::addUser" << " groupId=" + loggedMessage(groupId)
                       << " groupName=" + loggedMessage(groupName) << " userId=" + loggedMessage(userId);
    const ModelHost &host = modelHost();
    // value() gives null for an unknown id without inserting it; the first member creates the
    // record and the following ones share it.
    SmallClassGroup *record = m_groups.value(groupId);
    if (!record) {
        record = new SmallClassGroup;
        m_groups.insert(groupId, record);
    }
    const bool online = isOnline(userId);
    record->groupId = groupId;
    record->groupName = groupName;
    bool number = false;
    // "12" gives 12; empty or non-numeric text counts as 0.
    record->totalNum = totalNum.toInt(&number);
    if (!number)
        record->totalNum = 0;
    if (host.hasDeviceControl())
        record->micClosed = online && host.isAudioMuted(userId);
    if (hasStage())
        record->seatUp = online && m_stageQuery(userId);
    record->members.append(userId);
    // The member is listed even when UserManager has no such user; only the copy of the group's id
    // and name on the user is left out.
    if (User *user = UserManager::instance()->getUserById(userId)) {
        user->setGroupId(groupId);
        user->setGroupName(groupName);
    }
}

void SmallClassGroupManager::removeUser(const QString &userId)
{
    User *user = UserManager::instance()->getUserById(userId);
    if (!user)
        return;
    // The record is found through the group id kept on the user, so this must run before that id
    // is emptied below. removeAll is used because addUser appends without looking for the id
    // first. The record itself stays, even with no members left.
    if (SmallClassGroup *record = group(user->getGroupId()))
        record->members.removeAll(userId);
    user->setGroupId(QString());
    user->setGroupName(QString());
}

void SmallClassGroupManager::clear()
{
    if (m_groups.isEmpty())
        return;
    qDeleteAll(m_groups);
    // Emptied before the signal, as the map still holds pointers to deleted records and a receiver
    // may ask for the groups.
    m_groups.clear();
    emit signal_updateGroup();
}

SmallClassGroup *SmallClassGroupManager::groupOfUser(const QString &userId) const
{
    // Searches the member lists instead of the user's stored group id, so it also finds members
    // that UserManager does not know.
    for (SmallClassGroup *record : m_groups) {
        if (record->members.contains(userId))
            return record;
    }
    return nullptr;
}

SmallClassGroup *SmallClassGroupManager::group(const QString &groupId) const
{
    return groupId.isEmpty() ? nullptr : m_groups.value(groupId);
}

QList<SmallClassGroup *> SmallClassGroupManager::groups() const
{
    return m_groups.values();
}

QStringList SmallClassGroupManager::groupIds() const
{
    return m_groups.keys();
}

QStringList SmallClassGroupManager::onlineMembers(const SmallClassGroup *record) const
{
    QStringList online;
    if (!record)
        return online;
    for (const QString &id : record->members) {
        if (isOnline(id))
            online.append(id);
    }
    return online;
}

void SmallClassGroupManager::setGroupMicClosed(const QString &groupId, bool closed)
{
    if (SmallClassGroup *record = group(groupId))
        record->micClosed = closed;
}

void SmallClassGroupManager::decorate()
{
    static const char *const kColors[] = {"#FF847A", "#FFDB76", "#6DC7FF", "#74DACF"};
    int position = 1;
    // Positions follow the map's order and start at 1. The icon number goes on past the colours: a
    // fifth group gets "icon_ry_group_icon5" and keeps the colour it had.
    for (SmallClassGroup *record : qAsConst(m_groups)) {
        record->icon = QStringLiteral("icon_ry_group_icon%1").arg(position);
        if (position <= int(std::size(kColors)))
            record->color = QString::fromLatin1(kColors[position - 1]);
        ++position;
    }
    emit signal_updateGroup();
}

void SmallClassGroupManager::parseGroupMessage(const QString &text)
{
    parseGroupMessage(objectOf(text));
}

void SmallClassGroupManager::parseGroupMessage(const QJsonObject &object)
{
    const QString first = textOf(object.value(QStringLiteral("first")));
    const QJsonArray data = object.value(QStringLiteral("data")).toArray();
    // Tested before clear, so a message without groups leaves the present ones in place.
    if (data.isEmpty())
        return;
    clear();
    for (const QJsonValue &entry : data) {
        const QJsonObject groupObject = entry.toObject();
        const QString groupId = textOf(groupObject.value(QStringLiteral("group_id")));
        const QString groupName = textOf(groupObject.value(QStringLiteral("group_name")));
        const QString totalNum = textOf(groupObject.value(QStringLiteral("total_num")));
        for (const QJsonValue &member : groupObject.value(QStringLiteral("group_users")).toArray()) {
            const QString id = textOf(member);
            User *user = UserManager::instance()->getUserById(id);
            // Unknown users are skipped, so a group with no known member gets no record.
            if (!user)
                continue;
            user->setGroupId(groupId);
            user->setGroupName(groupName);
            addUser(groupId, groupName, totalNum, id);
        }
    }
    // If there were groups before, clear has already signalled that they are gone.
    if (!hasGroups())
        return;
    // Runs once all groups are in, since each position depends on the complete map; the toast
    // signal follows when icons and colours are set.
    decorate();
    if (first == QLatin1String("true"))
        emit signal_showGroupToast();
}

void SmallClassGroupManager::parseGroupList(const QString &text)
{
    const QJsonArray list = objectOf(text).value(QStringLiteral("groups")).toArray();
    if (list.isEmpty())
        return;
    clear();
    for (const QJsonValue &entry : list) {
        const QJsonObject groupObject = entry.toObject();
        const QString groupId = textOf(groupObject.value(QStringLiteral("group_id")));
        const QString groupName = textOf(groupObject.value(QStringLiteral("group_name")));
        const QString totalNum = textOf(groupObject.value(QStringLiteral("total_num")));
        // Here a member is an object with a "user_id", not a bare id as in parseGroupMessage, and
        // it is added whether or not UserManager knows the user.
        for (const QJsonValue &member : groupObject.value(QStringLiteral("group_users")).toArray())
            addUser(groupId, groupName, totalNum, textOf(member.toObject().value(QStringLiteral("user_id"))));
    }
    if (hasGroups())
        decorate();
}

void SmallClassGroupManager::sendGroupInfo(bool first)
{
    if (!hasGroups())
        return;
    modelHost().sendSmallClassGroupInfo(first);
}

void SmallClassGroupManager::updateStudentSeatUp(const QString &userId)
{
    if (!hasStage())
        return;
    const bool up = m_stageQuery(userId);
    if (SmallClassGroup *record = groupOfUser(userId)) {
        bool same = true;
        // Offline members have no say. With A and B up, A going down finds B different and the
        // flag stays up; when B goes down as well, all agree and the flag is cleared.
        for (const QString &id : onlineMembers(record)) {
            if (m_stageQuery(id) != up) {
                same = false;
                break;
            }
        }
        // One member up puts the group up; it is down only when every online member is.
        if (up || same)
            record->seatUp = up;
    }
    // Also emitted for a student without a group.
    emit signal_studentSeatUpStatusChanged(userId);
}

void SmallClassGroupManager::updateStudentDevice(const QString &userId, int streamType, int)
{
    const ModelHost &host = modelHost();
    SmallClassGroup *record = groupOfUser(userId);
    if (host.hasDeviceControl() && streamType == StreamTypeAudio && record) {
        const bool closed = host.isAudioMuted(userId);
        bool same = true;
        // Unlike the seat flag, this one needs agreement in both directions. With three online
        // members and an open group, two muted ones change nothing and the third closes it; it
        // then stays closed until all three are unmuted.
        for (const QString &id : onlineMembers(record)) {
            if (host.isAudioMuted(id) != closed) {
                same = false;
                break;
            }
        }
        if (same)
            record->micClosed = closed;
    }
    // Emitted for every stream type, although only audio touches the group.
    emit signal_studentDeviceStatusChanged(userId);
}

void SmallClassGroupManager::addStudentReward(const QString &userId, int count, int)
{
    // The count is a change, not a new total: 10 and a count of 2 give 12. A later group message
    // sets the total afresh from its own number.
    if (SmallClassGroup *record = groupOfUser(userId))
        record->totalNum += count;
    emit signal_studentRewardChanged(userId);
}
