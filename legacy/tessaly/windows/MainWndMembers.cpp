/*
 * Keeps two vectors, one of present and one of absent users, and moves a user between them so that
 * he stands in one at a time. Users are found by a linear search for their id. A method that adds
 * a record sorts the list it went into before returning, so shownList, search and the member
 * controls can read without sorting. Erasing needs no sort, as it leaves the order of the rest
 * alone.
 */
#include "MainWndMembers.h"

#include <algorithm>

namespace tessaly {

namespace {

// A template, so that a const list gives find() a const iterator, while the other callers get one
// they can erase or write through.
template <typename List>
auto findById(List &list, std::uint32_t userId)
{
    return std::find_if(list.begin(), list.end(), [userId](const UserInfo &u) { return u.userId == userId; });
}

bool removeFirst(std::vector<UserInfo> &list, std::uint32_t userId)
{
    auto it = findById(list, userId);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

void sortMembers(std::vector<UserInfo> &list)
{
    // Stable, so users with the same rank and the same name keep their relative order from one
    // sort to the next and do not swap rows.
    std::stable_sort(list.begin(), list.end(), &MainWndMembers::before);
}

// Takes its own copy because MakeLower works in place; the listed names stay as they are.
CString lowered(CString text)
{
    text.MakeLower();
    return text;
}

} // namespace

int MainWndMembers::roleRank(int role)
{
    switch (role) {
    case 4: return 1;
    case 128: return 2;
    case 129: return 3;
    case 3: return 4;
    case 5: return 5;
    case 2: return 6;
    case 133: return 7;
    case 132: return 8;
    case 131: return 9;
    case 130: return 10;
    case 1: return 11;
    case 250: return 12;
    // An unlisted role can tie with a listed one: role 6 ranks 6, just as role 2 does, and role 0
    // comes ahead of role 4.
    default: return role;
    }
}

// Compares ranks, not role numbers: role 5 (rank 5) stands before role 2 (rank 6). Equal users
// must give false both ways, as std::stable_sort needs a strict order.
bool MainWndMembers::before(const UserInfo &a, const UserInfo &b)
{
    const int ra = roleRank(a.role);
    const int rb = roleRank(b.role);
    if (ra != rb)
        return ra < rb;
    return a.screenName.CompareNoCase(b.screenName) < 0;
}

void MainWndMembers::addPresent(const std::vector<UserInfo> &users, const UserInfo &self)
{
    for (const UserInfo &user : users) {
        removeFirst(m_absent, user.userId);
        // Someone present already keeps his old record, and a repeated id in the reply counts
        // once. The own user comes last, so a record for him in the reply wins over `self`.
        if (findById(m_present, user.userId) == m_present.end())
            m_present.push_back(user);
    }
    removeFirst(m_absent, self.userId);
    if (findById(m_present, self.userId) == m_present.end())
        m_present.push_back(self);
    sortMembers(m_present);
    sortMembers(m_absent);
}

bool MainWndMembers::userCame(const UserInfo &user, UserInfo *listed)
{
    auto it = findById(m_present, user.userId);
    if (it != m_present.end()) {
        if (listed)
            *listed = *it;
        return false;
    }
    removeFirst(m_absent, user.userId);
    m_present.push_back(user);
    sortMembers(m_present);
    return true;
}

// The role is part of the sort key, so the old record is erased and the new one appended and
// sorted in, rather than edited in place.
int MainWndMembers::changeRole(const UserInfo &user)
{
    auto it = findById(m_present, user.userId);
    int oldRole = 0;
    UserInfo changed = user;
    // A record sent without names keeps the listed ones.
    auto keepNames = [&changed](const UserInfo &listed) {
        // Names are kept only when both are empty. A record with just a screen name is taken as
        // sent, and its empty user name replaces the listed one.
        if (changed.userName.IsEmpty() && changed.screenName.IsEmpty()) {
            changed.userName = listed.userName;
            changed.screenName = listed.screenName;
        }
    };
    if (it != m_present.end()) {
        oldRole = it->role;
        keepNames(*it);
        m_present.erase(it);
    } else {
        auto absent = findById(m_absent, user.userId);
        if (absent != m_absent.end()) {
            // The names must be read before the erase, which invalidates the iterator. The old
            // role stays 0 here, whatever role the absent record held.
            keepNames(*absent);
            m_absent.erase(absent);
        }
    }
    m_present.push_back(changed);
    sortMembers(m_present);
    return oldRole;
}

bool MainWndMembers::userLeft(std::uint32_t userId, UserInfo *left)
{
    auto it = findById(m_present, userId);
    if (it == m_present.end())
        return false;
    // A copy, because the erase below ends the life of the listed record. He keeps his last role
    // and is sorted by it among the absent.
    const UserInfo user = *it;
    m_present.erase(it);
    m_absent.push_back(user);
    sortMembers(m_absent);
    if (left)
        *left = user;
    return true;
}

// Only adds: users listed already are not refreshed, and absent users whom a later list leaves out
// stay.
void MainWndMembers::setSignUpList(const std::vector<UserInfo> &users)
{
    // One who left before the list came is absent already: he is not listed twice.
    for (const UserInfo &user : users)
        if (findById(m_present, user.userId) == m_present.end() && findById(m_absent, user.userId) == m_absent.end())
            m_absent.push_back(user);
    sortMembers(m_absent);
    m_signUpLoaded = true;
}

void MainWndMembers::setUserFlags(std::uint32_t userId, std::uint8_t mask, bool on)
{
    for (std::vector<UserInfo> *list : {&m_present, &m_absent}) {
        auto it = findById(*list, userId);
        if (it == list->end())
            continue;
        // The mask may hold several bits. Clearing with mask 0x02 keeps the bits in 0xFD; the cast
        // brings the promoted complement back to 8 bits. Flags play no part in the order, so no
        // sort follows.
        if (on)
            it->flags |= mask;
        else
            it->flags &= std::uint8_t(~mask);
    }
}

std::vector<UserInfo> MainWndMembers::shownList() const
{
    std::vector<UserInfo> out = m_present;
    out.insert(out.end(), m_absent.begin(), m_absent.end());
    return out;
}

// The pointer leads into m_present and holds only until the next call that adds, erases or sorts
// there; copy the record to keep it longer.
const UserInfo *MainWndMembers::find(std::uint32_t userId) const
{
    auto it = findById(m_present, userId);
    return it == m_present.end() ? nullptr : &*it;
}

std::vector<UserInfo> MainWndMembers::search(const CString &text) const
{
    CString needle = text;
    needle.Trim();
    std::vector<UserInfo> out;
    if (needle.IsEmpty())
        return out;
    needle.MakeLower();
    for (const UserInfo &user : shownList())
        if (lowered(user.userName).Find(needle) >= 0 || lowered(user.screenName).Find(needle) >= 0)
            out.push_back(user);
    return out;
}

bool MainWndMembers::mayCommand(std::uint32_t sender) const
{
    if (sender == 0)
        return true;
    const UserInfo *user = find(sender);
    return user && (isTeacherRole(user->role) || user->role == 5);
}

CString MainWndMembers::countCaption(const CString &caption, int rows, bool *counted) const
{
    const int open = caption.Find(L'(');
    const int close = open < 0 ? -1 : caption.Find(L')', open);
    if (counted)
        *counted = open >= 0 && close >= 0;
    if (open < 0 || close < 0)
        return caption;
    // Only the text between the parentheses is replaced. With 12 present and 40 rows, "Members(3)"
    // becomes "Members(12/40)", or "Members(12)" before the list is loaded. The parentheses
    // remain, so the result can be passed in again for the next count.
    CString text;
    if (m_signUpLoaded)
        text.Format(L"%s%d/%d%s", caption.Left(open + 1).GetString(), int(m_present.size()), rows,
                    caption.Mid(close).GetString());
    else
        text.Format(L"%s%d%s", caption.Left(open + 1).GetString(), int(m_present.size()), caption.Mid(close).GetString());
    return text;
}

} // namespace tessaly
