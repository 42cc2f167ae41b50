// The members record: member order, moves between present and absent users, search, the tab
// count and who may command the room.
#include "windows/MainWndMembers.h"

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// The cast keeps only the low eight bits of the role, so a role passed here has to stay within 0
// to 255. userName is empty unless given; the search test is the one that fills it.
UserInfo user(std::uint32_t id, int role, const wchar_t *screenName, const wchar_t *userName = L"")
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    u.screenName = screenName;
    u.userName = userName;
    return u;
}

// Reduces a list to its ids in list order, so one comparison checks both who is in it and how it
// is sorted.
std::vector<std::uint32_t> ids(const std::vector<UserInfo> &users)
{
    std::vector<std::uint32_t> out;
    for (const UserInfo &u : users)
        out.push_back(u.userId);
    return out;
}

} // namespace

TEST(MainWndMembers, MemberOrderIsRoleRankThenNameWithoutCase)
{
    MainWndMembers members;
    const UserInfo self = user(9, 1, L"zed");
    // User 9 is missing from the reply and comes in through the second argument. He still gets his
    // sorted place: role 1 like Alice and bob, and zed follows both by name.
    members.addPresent({user(1, 1, L"bob"), user(2, 1, L"Alice"), user(3, 20, L"odd role"), user(4, 250, L"guest"),
                        user(5, 4, L"zz head"), user(6, 3, L"teacher"), user(7, 5, L"aide"), user(8, 133, L"screen")},
                       self);
    // 4 first; 3 (rank 4) before 5; 133 (rank 7) before 1 (rank 11); 250 (12) before role 20.
    EXPECT_EQ(ids(members.present()), (std::vector<std::uint32_t>{5, 6, 7, 8, 2, 1, 9, 4, 3}));
}

TEST(MainWndMembers, RoleRanks)
{
    // The rank does not follow the role's number: 250 gives 12, while 20 gives 20 and so sorts
    // behind it.
    const struct { int role; int rank; } cases[] = {{4, 1},   {128, 2}, {129, 3}, {3, 4},  {5, 5},    {2, 6}, {133, 7},
                                                    {132, 8}, {131, 9}, {130, 10}, {1, 11}, {250, 12}, {20, 20}};
    for (const auto &c : cases)
        EXPECT_EQ(MainWndMembers::roleRank(c.role), c.rank) << c.role;
}

TEST(MainWndMembers, AReplyWithoutTheOwnUserStillListsHimAndPresenceMovesUsers)
{
    MainWndMembers members;
    const UserInfo self = user(1, 3, L"me");
    // The sign-up list comes first here; of its two users, 2 is then reported present, so 3 alone
    // stays absent.
    members.setSignUpList({user(2, 1, L"b"), user(3, 1, L"c")});
    members.addPresent({user(2, 1, L"b")}, self);
    EXPECT_EQ(ids(members.present()), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(ids(members.absent()), (std::vector<std::uint32_t>{3}));

    // Filled by the refused call with the record already held, hence role 1 and not the 2 just
    // offered.
    UserInfo listed;
    EXPECT_TRUE(members.userCame(user(3, 1, L"c")));
    EXPECT_FALSE(members.userCame(user(3, 2, L"c"), &listed)) << "already present";
    EXPECT_EQ(listed.role, 1) << "the listed record stays as it was";
    EXPECT_TRUE(members.absent().empty());

    // Leaving moves 2 to the absent part, which shownList puts after the present one: 1, 3, then
    // 2. On his return he sorts by name again, b before c.
    EXPECT_TRUE(members.userLeft(2));
    EXPECT_FALSE(members.userLeft(2)) << "not present any more";
    EXPECT_FALSE(members.userLeft(77));
    EXPECT_EQ(ids(members.shownList()), (std::vector<std::uint32_t>{1, 3, 2}));
    EXPECT_TRUE(members.userCame(user(2, 1, L"b"))) << "back from the absent part";
    EXPECT_EQ(ids(members.shownList()), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(MainWndMembers, SearchMatchesEitherNameInLowerCase)
{
    MainWndMembers members;
    members.addPresent({user(2, 1, L"alice", L"a1"), user(3, 1, L"Sal", L"s1"), user(4, 1, L"Bob", L"ALfred")},
                       user(1, 3, L"me"));
    // The query is trimmed and lowered to "al". It is found inside Sal and in Bob's user name
    // ALfred, and the hits keep member order: alice, Bob, Sal.
    EXPECT_EQ(ids(members.search(L" AL ")), (std::vector<std::uint32_t>{2, 4, 3}));
    // A query of blanks alone finds nobody, not everybody.
    EXPECT_TRUE(members.search(L"   ").empty());
    EXPECT_TRUE(members.search(L"zzz").empty());
}

TEST(MainWndMembers, TabCaptionCount)
{
    MainWndMembers members;
    std::vector<UserInfo> present;
    for (std::uint32_t i = 2; i <= 5; ++i)
        present.push_back(user(i, 1, L"p"));
    members.addPresent(present, user(1, 3, L"me"));
    // Ids 2 to 5 and the own user make five. With nobody absent, no total is shown; the three
    // sign-ups below turn it into 5/8.
    EXPECT_EQ(members.countCaption(L"Members(0)", 8), CString(L"Members(5)"));
    members.setSignUpList({user(6, 1, L"a"), user(7, 1, L"b"), user(8, 1, L"c")});
    EXPECT_EQ(members.countCaption(L"Members(0)", 8), CString(L"Members(5/8)"));
    // A caption without an opening parenthesis, without a closing one, or with the two reversed
    // comes back unchanged.
    EXPECT_EQ(members.countCaption(L"Members 0)", 8), CString(L"Members 0)"));
    EXPECT_EQ(members.countCaption(L"Members(0", 8), CString(L"Members(0"));
    EXPECT_EQ(members.countCaption(L")Members(", 8), CString(L")Members("));
}

TEST(MainWndMembers, OnlyTheServerTeachersAndAssistantsMayCommand)
{
    MainWndMembers members;
    members.addPresent({user(3, 3, L"t"), user(128, 128, L"t2"), user(5, 5, L"a"), user(4, 4, L"head")},
                       user(1, 1, L"me"));
    members.setSignUpList({user(30, 3, L"absent teacher")});
    // Sender 0 is the server and needs no member record. Role 4 is refused although it sorts first
    // among members, and 30 is refused despite his teacher role because he is only signed up, not
    // present.
    const struct { std::uint32_t sender; bool ok; } cases[] = {{0, true},  {3, true},  {128, true}, {5, true},
                                                               {4, false}, {1, false}, {30, false}, {999, false}};
    for (const auto &c : cases)
        EXPECT_EQ(members.mayCommand(c.sender), c.ok) << c.sender;
}
