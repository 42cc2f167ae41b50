#pragma once
// The members of the class as a main window keeps them: the users present (the own user among
// them) and the signed-up users who are not, each in member order. The classic and teacher
// windows own one each; the member controls are rebuilt from shownList(). It also answers who
// may change the room or another user.
#include "app/ContextRecords.h"

#include <cstdint>
#include <vector>

namespace tessaly {

struct PresenceRecord;

class MainWndMembers
{
public:
    // 4 -> 1, 128 -> 2, 129 -> 3, 3 -> 4, 5 -> 5, 2 -> 6, 133 .. 130 -> 7 .. 10, 1 -> 11,
    // 250 -> 12; any other role ranks as its own value.
    static int roleRank(int role);
    // Role rank first, then the screen name without regard to case.
    static bool before(const UserInfo &a, const UserInfo &b);

    // A member list reply: every user (and the own user) is present and no longer absent.
    void addPresent(const std::vector<UserInfo> &users, const UserInfo &self);
    // 805: true when the user was not listed as present (he is now). An already present user is
    // left as he is; his listed record comes back in `listed`.
    bool userCame(const UserInfo &user, UserInfo *listed = nullptr);
    // 810: the member's new record, present from now on (an absent user moves over). His former
    // role comes back, 0 when he was not present.
    int changeRole(const UserInfo &user);
    // 806: false when he was not present; otherwise he moves to the absent users.
    bool userLeft(std::uint32_t userId, UserInfo *left = nullptr);
    // The sign-up list: its users are absent unless present; marks the list loaded.
    void setSignUpList(const std::vector<UserInfo> &users);
    bool signUpLoaded() const { return m_signUpLoaded; }
    // Sets or clears flag bits of the user's record, present or absent.
    void setUserFlags(std::uint32_t userId, std::uint8_t mask, bool on);

    const std::vector<UserInfo> &present() const { return m_present; }
    const std::vector<UserInfo> &absent() const { return m_absent; }
    // Present users followed by absent ones.
    std::vector<UserInfo> shownList() const;
    // The first present user with the id, or null.
    const UserInfo *find(std::uint32_t userId) const;
    // Shown users whose user name or screen name holds the text, in lower case; the text is
    // trimmed first and a blank one finds nobody.
    std::vector<UserInfo> search(const CString &text) const;

    // A command that changes the room or another user is taken from the server (sender 0) or a
    // present member listed as teacher (3, 128) or assistant (5).
    bool mayCommand(std::uint32_t sender) const;
    // A tab caption with its count in parentheses: "Members(N)" or "Members(N/M)" once the
    // sign-up list is loaded; a caption without "(" and a later ")" comes back unchanged, and
    // `counted` (when given) tells which of the two it was.
    CString countCaption(const CString &caption, int rows, bool *counted = nullptr) const;

private:
    std::vector<UserInfo> m_present;
    std::vector<UserInfo> m_absent;
    bool m_signUpLoaded = false;
};

} // namespace tessaly
