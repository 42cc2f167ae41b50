/*
 * Keeps an ordered list of groups plus an index naming the one on stage, and turns changes to
 * either into signals. A user has to be filed with addUser before his stream can be recorded,
 * because addStream finds the group through the stream's owner. Changes to members, streams or the
 * stage end in refresh, which repairs the index, asks for a move when the stage group has no
 * stream but another group has, and otherwise marks the seat and announces the name. updateStream
 * is the exception: it edits a stored stream without a refresh.
 */
#include "plugins/GroupManager.h"

#include "logtext/LoggedMessage.h"
#include "model/User.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>

GroupManager::~GroupManager()
{
    for (const LargeGroupPtr &group : qAsConst(m_groups)) {
        group->members.clear();
        group->streams.clear();
    }
    m_groups.clear();
}

// Moves or files the user first and refreshes once at the end, so listeners never see him between
// two groups. An empty group id or a null user changes nothing and announces nothing.
void GroupManager::addUser(const QString &groupId, const QString &groupName, User *user)
{
    if (groupId.isEmpty() || !user)
        return;
    const QString userId = user->getId();
    qDebug().noquote() << "GroupManager::addUser groupId=" + loggedMessage(groupId)
                       << "groupName=" + loggedMessage(groupName) << "userId=" + loggedMessage(userId)
                       << "userName=" + loggedMessage(user->getName());
    // Held in two groups, a user's streams would stay filed under the old one while the new one
    // counts him as its member on stage; the move takes him out of the old group.
    for (const LargeGroupPtr &held : QList<LargeGroupPtr>(m_groups)) {
        // The loop walks a copy of the list, because dropMember may take the emptied group out of
        // m_groups in the middle of it.
        if (held->groupId != groupId && held->members.contains(userId))
            dropMember(held, userId);
    }
    // Looked up after the move, since the move may have removed groups and shifted the list.
    LargeGroup *group = findGroup(groupId);
    if (!group) {
        auto created = LargeGroupPtr::create();
        created->groupId = groupId;
        created->groupName = groupName;
        m_groups.append(created);
        group = created.data();
    }
    if (!group->members.contains(userId))
        group->members.insert(userId, user);
    refresh();
}

// Does not refresh; both callers do so once they are done. They pass a pointer held by their own
// copy of the list, so the group stays alive after it has left m_groups.
void GroupManager::dropMember(const LargeGroupPtr &group, const QString &userId)
{
    group->members.remove(userId);
    // His stream goes with him: left behind it would keep the group counted as one with streams.
    group->streams.remove(userId);
    if (!group->members.isEmpty())
        return;
    const int index = m_groups.indexOf(group);
    if (index < 0)
        return;
    // With groups A, B, C and C on stage (index 2), removing A leaves B, C and the index drops to
    // 1, still C. If the stage group itself goes, the index stays and means the group after it;
    // past the end, refresh sets it to 0.
    m_groups.removeAt(index);
    // A group gone before the stage group would otherwise move the stage to the following one.
    if (index < m_currentIndex)
        --m_currentIndex;
}

void GroupManager::removeUser(const QString &userId)
{
    qDebug().noquote() << "GroupManager::removeUser userId=" + loggedMessage(userId);
    // groupOfUser gives a raw pointer while dropMember needs the shared one, so the loop finds the
    // list entry holding the same object. An unknown user drops nothing, yet the refresh below
    // still runs.
    if (LargeGroup *group = groupOfUser(userId)) {
        for (const LargeGroupPtr &held : QList<LargeGroupPtr>(m_groups)) {
            if (held.data() == group)
                dropMember(held, userId);
        }
    }
    refresh();
}

void GroupManager::reset()
{
    qDebug() << "GroupManager::reset";
    m_currentIndex = 0;
    for (const LargeGroupPtr &group : qAsConst(m_groups)) {
        group->members.clear();
        group->streams.clear();
    }
    m_groups.clear();
    // With the list empty, refresh skips the rotation test and also hides the next button.
    refresh();
}

QList<User *> GroupManager::getStudents(const QString &groupId) const
{
    QList<User *> students;
    // Members are guarded pointers that turn null when a user object is deleted elsewhere; such
    // entries are passed over, so the result can be shorter than the member map.
    if (const LargeGroup *group = findGroup(groupId)) {
        for (const QPointer<User> &user : group->members) {
            if (user)
                students.append(user.data());
        }
    }
    return students;
}

LargeGroup *GroupManager::findGroup(const QString &groupId) const
{
    if (groupId.isEmpty())
        return nullptr;
    for (const LargeGroupPtr &group : m_groups) {
        if (group->groupId == groupId)
            return group.data();
    }
    return nullptr;
}

LargeGroup *GroupManager::groupOfUser(const QString &userId) const
{
    if (userId.isEmpty())
        return nullptr;
    for (const LargeGroupPtr &group : m_groups) {
        if (group->members.contains(userId))
            return group.data();
    }
    return nullptr;
}

// Streams are filed by owner id, so finding one by its address means scanning the streams of each
// group until one matches.
LargeGroup *GroupManager::groupOfStream(const QString &streamUrl) const
{
    if (streamUrl.isEmpty())
        return nullptr;
    for (const LargeGroupPtr &group : m_groups) {
        for (const GroupStreamPtr &stream : group->streams) {
            if (stream && stream->streamUrl == streamUrl)
                return group.data();
        }
    }
    return nullptr;
}

bool GroupManager::isInCurrentGroup(const QString &userId) const
{
    // The cast to uint covers both bounds in one comparison: an index of -1 becomes a huge number
    // and fails just like one past the end.
    if (m_groups.isEmpty() || uint(m_currentIndex) >= uint(m_groups.size()))
        return false;
    return m_groups.at(m_currentIndex)->members.contains(userId);
}

// An owner has one slot in his group, so a second stream of the same actor replaces the first. The
// time is stamped on the caller's own object, which the registry then shares.
void GroupManager::addStream(const GroupStreamPtr &stream)
{
    if (!stream || stream->actorId.isEmpty())
        return;
    LargeGroup *group = groupOfUser(stream->actorId);
    if (!group)
        return;
    stream->addedTime = uint(QDateTime::currentSecsSinceEpoch());
    group->streams.insert(stream->actorId, stream);
    // The first stream of a group off stage can move the stage: if the stage group has none,
    // refresh now asks for the next group.
    refresh();
}

void GroupManager::removeStream(const QString &streamUrl)
{
    LargeGroup *group = groupOfStream(streamUrl);
    if (!group)
        return;
    for (auto it = group->streams.begin(); it != group->streams.end(); ++it) {
        if (it.value() && it.value()->streamUrl == streamUrl) {
            // Erasing invalidates the iterator, so the loop has to end here.
            group->streams.erase(it);
            break;
        }
    }
    refresh();
}

// Writes into the stored object rather than swapping it, so other holders of the same pointer see
// the new values. addedTime is left alone, which keeps the stream's place in currentGroupStreams.
// Without a stored stream of that owner nothing happens.
void GroupManager::updateStream(const GroupStreamPtr &stream)
{
    if (!stream || stream->actorId.isEmpty())
        return;
    LargeGroup *group = groupOfUser(stream->actorId);
    if (!group)
        return;
    const GroupStreamPtr held = group->streams.value(stream->actorId);
    if (!held)
        return;
    held->streamUrl = stream->streamUrl;
    held->streamType = stream->streamType;
    held->playMode = stream->playMode;
}

bool GroupManager::currentGroupStreams(QList<GroupStreamPtr> &streams) const
{
    if (m_groups.isEmpty() || uint(m_currentIndex) >= uint(m_groups.size()))
        return false;
    // The caller's list may already hold entries; sorting from this position leaves them untouched
    // in front.
    const int first = streams.size();
    for (const GroupStreamPtr &stream : m_groups.at(m_currentIndex)->streams)
        streams.append(stream);
    // The times are whole seconds, so ties are likely; the stable sort then keeps the map's order,
    // which is by owner id.
    std::stable_sort(streams.begin() + first, streams.end(),
                     [](const GroupStreamPtr &a, const GroupStreamPtr &b) { return a->addedTime < b->addedTime; });
    return true;
}

// With three groups and index 2, an empty id gives 3, which wraps to 0. Naming a group that has no
// streams while another has some does not settle there, because refresh then asks for the next
// group.
void GroupManager::moveToGroup(const QString &groupId)
{
    if (groupId.isEmpty()) {
        ++m_currentIndex;
        if (uint(m_currentIndex) >= uint(m_groups.size()))
            m_currentIndex = 0;
    } else {
        for (int i = 0; i < m_groups.size(); ++i) {
            if (m_groups.at(i)->groupId == groupId) {
                m_currentIndex = i;
                break;
            }
        }
    }
    refresh();
}

// May run inside itself: a receiver of signal_onNextGroup that calls moveToGroup brings control
// back here with the next index.
void GroupManager::refresh()
{
    QString name;
    bool nextVisible = false;
    if (uint(m_currentIndex) >= uint(m_groups.size()))
        m_currentIndex = 0;
    if (!m_groups.isEmpty()) {
        const LargeGroupPtr stage = m_groups.at(m_currentIndex);
        const bool anyStreams = std::any_of(m_groups.cbegin(), m_groups.cend(),
                                            [](const LargeGroupPtr &group) { return !group->streams.isEmpty(); });
        // If groups A and B have no streams and C has one, a stage on A is asked onward to B and
        // from there to C, where the test fails and the announcements follow. Without anyStreams,
        // a class with no streams at all would rotate without end.
        if (stage->streams.isEmpty() && anyStreams) {
            // Returns right after the signal, since a nested refresh has already announced the new
            // stage group; going on would announce the old name over it.
            emit signal_onNextGroup();
            return;
        }
        nextVisible = m_groups.size() > 1;
        name = stage->groupName;
    }
    // Seats are set before the two signals, so a receiver that reads onSeat finds it matching the
    // announced name.
    updateGroupSeat();
    emit signal_onUpdateGroupName(name);
    emit signal_updateNextGroupVisible(nextVisible);
}

void GroupManager::updateGroupSeat()
{
    for (int i = 0; i < m_groups.size(); ++i) {
        LargeGroup *group = m_groups.at(i).data();
        // Written for each group, not just the new one, so the group that left the stage loses its
        // mark.
        group->onSeat = i == m_currentIndex;
        if (group->onSeat)
            qDebug().noquote() << "groupId=" + loggedMessage(group->groupId) + " on_seat=true";
    }
}
