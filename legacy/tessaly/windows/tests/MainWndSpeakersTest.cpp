// The speakers on stage: order, a full stage, tiles kept at the speakers' indexes, and the role
// tables the windows decide by.
#include "windows/MainWndSpeakers.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaly;

namespace {

// screenName and state1 keep their defaults, which the repeat-add test relies on to tell the
// stored record from a later one.
UserInfo user(std::uint32_t id, int role)
{
    UserInfo u;
    u.userId = id;
    u.role = std::uint8_t(role);
    return u;
}

// Keeps the tiles as "id:role" in tile order, so any drift from the speaker list shows.
class RecordingTiles : public SpeakerTiles
{
public:
    void addTile(const UserInfo &u) override { tiles.push_back(text(u)); }
    void removeTile(std::size_t index) override
    {
        // A fatal assertion returns from the method at once, so a bad index is reported without
        // touching the vector.
        ASSERT_LT(index, tiles.size());
        tiles.erase(tiles.begin() + long(index));
    }
    void bindTile(std::size_t index, const UserInfo &u) override
    {
        ASSERT_LT(index, tiles.size());
        tiles[index] = text(u);
    }
    // Static so that texts() can format the speaker list the same way, which lets tiles and
    // speakers be compared directly.
    static std::string text(const UserInfo &u) { return std::to_string(u.userId) + ":" + std::to_string(u.role); }

    std::vector<std::string> tiles;
};

std::vector<std::string> texts(const std::vector<UserInfo> &users)
{
    std::vector<std::string> out;
    for (const UserInfo &u : users)
        out.push_back(RecordingTiles::text(u));
    return out;
}

} // namespace

TEST(MainWndSpeakers, FullStageDropsTheOldestOnlyForWhoeverRunsTheClass)
{
    MainWndSpeakers speakers;
    RecordingTiles tiles;
    speakers.setTiles(&tiles);
    // Five is the maximum before any setMaximum call, so these adds just fill the stage and drop
    // nobody.
    for (std::uint32_t id = 1; id <= 5; ++id)
        EXPECT_TRUE(speakers.add(user(id, 132), true).appended);

    // The list is in order of arrival: the front speaker, 1, makes room and 6 goes to the end. The
    // tiles have to take the same two steps.
    MainWndSpeakers::Added sixth = speakers.add(user(6, 2), true);
    EXPECT_TRUE(sixth.appended);
    ASSERT_TRUE(sixth.dropped.has_value());
    EXPECT_EQ(sixth.dropped->userId, 1u);
    EXPECT_EQ(texts(speakers.list()), (std::vector<std::string>{"2:132", "3:132", "4:132", "5:132", "6:2"}));
    EXPECT_EQ(tiles.tiles, texts(speakers.list()));

    // Another client follows the roles it is told and never drops anyone itself.
    MainWndSpeakers::Added seventh = speakers.add(user(7, 132), false);
    EXPECT_FALSE(seventh.dropped.has_value());
    // With false as second argument the stage grows past its maximum of five.
    EXPECT_EQ(speakers.count(), 6u);

    // A lower maximum from the combo: the next add by the runner drops one; nonsense is ignored.
    speakers.setMaximum(0);
    EXPECT_EQ(speakers.maximum(), 5);
    // Lowering the maximum removes nobody by itself: speaker 2, at the front of 2 to 7, is still
    // there for the next add to drop.
    speakers.setMaximum(2);
    EXPECT_EQ(speakers.add(user(8, 132), true).dropped->userId, 2u);
    EXPECT_EQ(tiles.tiles, texts(speakers.list()));
}

TEST(MainWndSpeakers, RepeatAddUpdateAndRemoveKeepTilesAtTheSpeakersIndexes)
{
    MainWndSpeakers speakers;
    // Adding works with no tiles set; setTiles below replays the list in order.
    speakers.add(user(1, 132), true);
    speakers.add(user(2, 2), true);
    // The monitor is made after the first speakers: they get their tiles then.
    RecordingTiles tiles;
    speakers.setTiles(&tiles);
    EXPECT_EQ(tiles.tiles, (std::vector<std::string>{"1:132", "2:2"}));
    speakers.add(user(3, 133), true);

    // A speaker added again keeps his place and his record, with his new role.
    UserInfo renamed = user(1, 2);
    // Name and state1 differ from the stored record on purpose, so that anything copied besides
    // the role would show.
    renamed.screenName = L"other";
    renamed.state1 = 7;
    MainWndSpeakers::Added again = speakers.add(renamed, true);
    EXPECT_FALSE(again.appended);
    EXPECT_FALSE(again.dropped.has_value());
    EXPECT_TRUE(speakers.find(1)->screenName.IsEmpty());
    // The 1 is the default from the first add; the 7 offered later must not replace it.
    EXPECT_EQ(speakers.find(1)->state1, 1);
    EXPECT_TRUE(speakers.update(user(2, 132)));
    // Updating someone who is not on stage returns false and adds no tile, as the three tiles
    // below confirm.
    EXPECT_FALSE(speakers.update(user(9, 132)));
    EXPECT_EQ(tiles.tiles, (std::vector<std::string>{"1:2", "2:132", "3:133"}));

    // Speaker 3 moves from index 1 + 1 to 1 here, and his tile has to move with him, since tiles
    // are addressed by index alone.
    EXPECT_TRUE(speakers.remove(2));
    EXPECT_FALSE(speakers.remove(2));
    EXPECT_EQ(tiles.tiles, (std::vector<std::string>{"1:2", "3:133"}));
    EXPECT_EQ(tiles.tiles, texts(speakers.list()));
    EXPECT_EQ(speakers.find(3)->role, 133);
    EXPECT_FALSE(speakers.contains(2));

    // Null detaches the tiles: removing 1 afterwards shortens the speaker list to one while the
    // recorder keeps its two entries.
    speakers.setTiles(nullptr);
    speakers.remove(1);
    EXPECT_EQ(tiles.tiles.size(), 2u); // detached tiles are left alone
    EXPECT_EQ(speakers.count(), 1u);
}

TEST(MainWndSpeakers, RoleChangesAreClassifiedByOldAndNewRole)
{
    struct Case
    {
        int oldRole;
        int newRole;
        RoleChange change;
    };
    // The result depends on the pair, not on the new role alone. Going to 132 is Linked from 131,
    // VideoOn from 2 and Unexpected from 1; going to 1 is Ended from 130, Demoted from 3 and Other
    // from 5. Staying on the same role is Other for 1 but Unexpected for 2.
    const Case cases[] = {
        {1, 130, RoleChange::Applied},     {130, 131, RoleChange::Granted},   {1, 131, RoleChange::Granted},
        {131, 2, RoleChange::Linked},      {131, 132, RoleChange::Linked},    {131, 133, RoleChange::Linked},
        {2, 132, RoleChange::VideoOn},     {132, 2, RoleChange::VideoOff},    {1, 132, RoleChange::Unexpected},
        {132, 133, RoleChange::Unexpected}, {2, 2, RoleChange::Unexpected},    {130, 1, RoleChange::Ended},
        {131, 129, RoleChange::Ended},     {133, 250, RoleChange::Ended},     {2, 1, RoleChange::Ended},
        {1, 3, RoleChange::Promoted},      {133, 128, RoleChange::Promoted},  {3, 1, RoleChange::Demoted},
        {128, 250, RoleChange::Demoted},   {1, 1, RoleChange::Other},         {5, 1, RoleChange::Other},
        {3, 128, RoleChange::Other},       {5, 3, RoleChange::Other},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyRoleChange(c.oldRole, c.newRole), c.change) << c.oldRole << " -> " << c.newRole;
}

TEST(MainWndSpeakers, SpeakChoiceCodesAndWhoRunsTheClass)
{
    // Each pair is a choice code and the role it gives. Codes 0 and 11 lie outside 1 to 10 and
    // return the role passed in, 131.
    const int expected[][2] = {{1, 133}, {9, 133}, {2, 132}, {4, 132}, {7, 132}, {3, 1},
                               {6, 1},   {10, 1},  {5, 2},   {8, 2},   {0, 131}, {11, 131}};
    for (const auto &e : expected)
        EXPECT_EQ(speakroles::roleForSpeakChoice(e[0], 131), e[1]) << "code " << e[0];

    // Both arguments decide: 3 and 128 run the class when the second is 2, and 5 does when it is
    // 5. Crossing them, as in (3, 5) or (5, 2), gives false.
    EXPECT_TRUE(speakroles::runsClass(3, 2));
    EXPECT_TRUE(speakroles::runsClass(128, 2));
    EXPECT_TRUE(speakroles::runsClass(5, 5));
    EXPECT_FALSE(speakroles::runsClass(3, 5));
    EXPECT_FALSE(speakroles::runsClass(5, 2));
    EXPECT_FALSE(speakroles::runsClass(1, 2));
    EXPECT_TRUE(speakroles::isActive(130));
    EXPECT_FALSE(speakroles::isActive(1));
    EXPECT_TRUE(isStudentRole(250));
    EXPECT_FALSE(isStudentRole(5));
}
