#pragma once
// The speakers on stage as a main window keeps them: the users in the order they began to speak,
// each with the video tile at the same index. The classic and teacher windows own one each and
// give it their student monitor as the tiles; the role tables both windows decide by are here too.
#include "app/ContextRecords.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaly {

// The video tiles a speaker list drives: tile i always shows speaker i.
class SpeakerTiles
{
public:
    virtual ~SpeakerTiles() = default;
    // A tile appended at the end and bound to the user.
    virtual void addTile(const UserInfo &user) = 0;
    virtual void removeTile(std::size_t index) = 0;
    // The tile at the index shows the user's new record (his role decides video or sound).
    virtual void bindTile(std::size_t index, const UserInfo &user) = 0;
};

namespace speakroles {
// 1, 129, 250.
bool isPlain(int role);
// 2, 132, 133: speaks with sound, video or his screen.
bool isLinked(int role);
// 2 and 130 to 133: speaks or asks to.
bool isActive(int role);
// The own user runs the class: a teacher in room state 2 or the assistant in room state 5. Only
// he answers applications and keeps the stage within its maximum.
bool runsClass(int ownRole, int roomState);
// The role a speak choice (2029) asks for: 1, 9 -> 133; 2, 4, 7 -> 132; 3, 6, 10 -> 1;
// 5, 8 -> 2; any other code keeps the current role.
int roleForSpeakChoice(int code, int currentRole);
} // namespace speakroles

// What a role change means for the stage, decided by the old and new role.
enum class RoleChange {
    Applied,    // 130
    Granted,    // 131
    Linked,     // 2, 132 or 133 after 131
    VideoOn,    // 132 after 2
    VideoOff,   // 2 after 132
    Unexpected, // 2, 132 or 133 after any other role: taken as Linked, logged
    Ended,      // plain role after 130, 131 or a linked role
    Promoted,   // teacher role after a student-like one
    Demoted,    // plain role after a teacher role
    Other,
};
RoleChange classifyRoleChange(int oldRole, int newRole);

class MainWndSpeakers
{
public:
    static constexpr int DefaultMaximum = 5;

    struct Added
    {
        bool appended = false;           // false: he was on stage already, his record replaced
        std::optional<UserInfo> dropped; // the oldest speaker taken off a full stage
    };

    // The tiles are borrowed and may come later (the monitor is made on first need): speakers
    // already on stage get their tiles then. Null detaches them.
    void setTiles(SpeakerTiles *tiles);

    // A speaker already on stage gets his new record. Otherwise, with `keepMaximum` (the own
    // user runs the class) a full stage first drops its oldest speaker, whom the caller sends
    // back to role 1; then the user is appended.
    Added add(const UserInfo &user, bool keepMaximum);
    // False when he was not on stage.
    bool remove(std::uint32_t userId);
    // His new record and tile; false when he is not on stage.
    bool update(const UserInfo &user);

    std::optional<UserInfo> find(std::uint32_t userId) const;
    bool contains(std::uint32_t userId) const { return find(userId).has_value(); }
    // A copy taken under the lock, in stage order.
    std::vector<UserInfo> list() const;
    std::size_t count() const;
    bool empty() const { return count() == 0; }

    int maximum() const { return m_maximum; }
    // From "MaxSpeakerNumCombo"; a value below 1 is kept out.
    void setMaximum(int maximum);

    // Every walk of the list and its tiles together holds this (the windows post to the tiles
    // while walking).
    std::recursive_mutex &lock() const { return m_lock; }

private:
    int indexOf(std::uint32_t userId) const;

    mutable std::recursive_mutex m_lock;
    std::vector<UserInfo> m_speakers;
    SpeakerTiles *m_tiles = nullptr;
    int m_maximum = DefaultMaximum;
};

} // namespace tessaly
