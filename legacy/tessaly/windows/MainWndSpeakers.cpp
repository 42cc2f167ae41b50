/*
 * Sorts roles and role changes into cases by fixed tables, and keeps the stage as a vector whose
 * index is also the tile index. Under the lock, add, remove and update change the vector and then
 * repeat the change on the tiles, if attached, so both stay aligned. Queries return copies, which
 * stay valid after the lock is released.
 */
#include "MainWndSpeakers.h"

namespace tessaly {

namespace speakroles {

bool isPlain(int role)
{
    return role == 1 || role == 129 || role == 250;
}

bool isLinked(int role)
{
    return role == 2 || role == 132 || role == 133;
}

bool isActive(int role)
{
    return role == 2 || (role >= 130 && role <= 133);
}

bool runsClass(int ownRole, int roomState)
{
    return (isTeacherRole(ownRole) && roomState == 2) || (ownRole == 5 && roomState == 5);
}

// For example, code 5 turns role 1 into 2, while an unknown code such as 11 gives role 1 back, so
// the caller sees no change.
int roleForSpeakChoice(int code, int currentRole)
{
    switch (code) {
    case 1:
    case 9:
        return 133;
    case 2:
    case 4:
    case 7:
        return 132;
    case 3:
    case 6:
    case 10:
        return 1;
    case 5:
    case 8:
        return 2;
    default:
        return currentRole;
    }
}

} // namespace speakroles

// The new role is tested first, so the order of the tests matters: 130 and 131 are settled
// whatever the old role was. Among the linked roles the old one decides: 131 to 132 is Linked, 2
// to 132 VideoOn, 133 to 132 Unexpected.
RoleChange classifyRoleChange(int oldRole, int newRole)
{
    using namespace speakroles;
    if (newRole == 130)
        return RoleChange::Applied;
    if (newRole == 131)
        return RoleChange::Granted;
    if (isLinked(newRole)) {
        if (oldRole == 131)
            return RoleChange::Linked;
        if (newRole == 132 && oldRole == 2)
            return RoleChange::VideoOn;
        if (newRole == 2 && oldRole == 132)
            return RoleChange::VideoOff;
        // 133 after 2 or 132 and a repeat of the same role are not a way the floor is given.
        return RoleChange::Unexpected;
    }
    if (isPlain(newRole) && (oldRole == 130 || oldRole == 131 || isLinked(oldRole)))
        return RoleChange::Ended;
    if (isTeacherRole(newRole) && isStudentRole(oldRole))
        return RoleChange::Promoted;
    if (isPlain(newRole) && isTeacherRole(oldRole))
        return RoleChange::Demoted;
    return RoleChange::Other;
}

void MainWndSpeakers::setTiles(SpeakerTiles *tiles)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_tiles = tiles;
    if (m_tiles) {
        // Tiles are appended in stage order, so the indexes match only if the new target arrives
        // without tiles of its own.
        for (const UserInfo &speaker : m_speakers)
            m_tiles->addTile(speaker);
    }
}

MainWndSpeakers::Added MainWndSpeakers::add(const UserInfo &user, bool keepMaximum)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Added result;
    const int index = indexOf(user.userId);
    if (index >= 0) {
        // Only the role is news; the rest of the stored record stays, as `update` replaces it all.
        UserInfo &stored = m_speakers[std::size_t(index)];
        stored.role = user.role;
        if (m_tiles)
            m_tiles->bindTile(std::size_t(index), stored);
        return result;
    }
    // At most one speaker is dropped per call. With a maximum of 5 and 5 on stage, the first goes
    // and the newcomer makes it 5 again; a stage of 7 stays at 7.
    if (keepMaximum && !m_speakers.empty() && int(m_speakers.size()) >= m_maximum) {
        result.dropped = m_speakers.front();
        m_speakers.erase(m_speakers.begin());
        if (m_tiles)
            m_tiles->removeTile(0);
    }
    m_speakers.push_back(user);
    if (m_tiles)
        m_tiles->addTile(user);
    result.appended = true;
    return result;
}

bool MainWndSpeakers::remove(std::uint32_t userId)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int index = indexOf(userId);
    if (index < 0)
        return false;
    m_speakers.erase(m_speakers.begin() + index);
    // Later speakers move down one index in the vector, and removing the same tile index moves
    // their tiles with them.
    if (m_tiles)
        m_tiles->removeTile(std::size_t(index));
    return true;
}

bool MainWndSpeakers::update(const UserInfo &user)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int index = indexOf(user.userId);
    if (index < 0)
        return false;
    m_speakers[std::size_t(index)] = user;
    if (m_tiles)
        m_tiles->bindTile(std::size_t(index), user);
    return true;
}

std::optional<UserInfo> MainWndSpeakers::find(std::uint32_t userId) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int index = indexOf(userId);
    if (index < 0)
        return std::nullopt;
    return m_speakers[std::size_t(index)];
}

std::vector<UserInfo> MainWndSpeakers::list() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_speakers;
}

std::size_t MainWndSpeakers::count() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_speakers.size();
}

void MainWndSpeakers::setMaximum(int maximum)
{
    // Lowering the maximum takes nobody off stage; it counts from the next add with `keepMaximum`.
    if (maximum >= 1)
        m_maximum = maximum;
}

// Takes no lock itself: the caller must hold m_lock, and the index is good only while he does.
int MainWndSpeakers::indexOf(std::uint32_t userId) const
{
    for (std::size_t i = 0; i < m_speakers.size(); ++i) {
        if (m_speakers[i].userId == userId)
            return int(i);
    }
    return -1;
}

} // namespace tessaly
