// The large group class registry: members and streams by group, the stage and its rotation.
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "plugins/GroupManager.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Files users and streams into groups and reads the outcome back from the registry, the emitted
// signals and the log. The manager is a singleton that outlives a test, so the fixture resets it
// on both sides; the users live in the separate UserManager, which the fixture leaves alone. A
// test first registers a user through user(), then files it with addUser, and only then adds its
// stream, because a stream is recorded only for an owner who is in a group. The stage is the one
// group marked onSeat, and most checks follow how it moves as groups come, go or gain streams.
class GroupManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { groups()->reset(); }
    void TearDown() override { groups()->reset(); }
    static GroupManager *groups() { return GroupManager::instance(); }

    static User *user(const QString &id)
    {
        return UserManager::instance()->addOrUpdateUser(id, QStringLiteral("Name ") + id, QStringLiteral("student"),
                                                        QString(), QString());
    }
    static GroupStreamPtr stream(const QString &owner, const QString &url)
    {
        auto s = GroupStreamPtr::create();
        s->actorId = owner;
        s->streamUrl = url;
        return s;
    }
    // Finds the stage by the onSeat flag and not by the index, which appears only in the fallback
    // text so that a failed comparison shows where it stood. Only g1, g2 and g3 are searched, so a
    // test that uses this helper must keep to those ids.
    static QString stageName()
    {
        const int index = groups()->currentIndex();
        for (const char *id : {"g1", "g2", "g3"}) {
            const LargeGroup *group = groups()->findGroup(QString::fromLatin1(id));
            if (group && group->onSeat)
                return group->groupName;
        }
        return QStringLiteral("none at %1").arg(index);
    }
};

TEST_F(GroupManagerTest, NextButtonShowsWithMoreThanOneGroupAndResetHidesIt)
{
    // Both spies are attached before the first addUser because last() needs at least one recorded
    // emission.
    QSignalSpy visible(groups(), &GroupManager::signal_updateNextGroupVisible);
    QSignalSpy name(groups(), &GroupManager::signal_onUpdateGroupName);
    groups()->addUser("g1", "Team1", user("a"));
    EXPECT_FALSE(visible.last().at(0).toBool());
    EXPECT_EQ(name.last().at(0).toString(), "Team1");
    groups()->addUser("g2", "Team2", user("b"));
    EXPECT_TRUE(visible.last().at(0).toBool());
    groups()->reset();
    EXPECT_FALSE(visible.last().at(0).toBool());
    EXPECT_EQ(name.last().at(0).toString(), QString());
    EXPECT_EQ(groups()->groupCount(), 0);
}

TEST_F(GroupManagerTest, MembersAreHeldOnceInIdOrderAndTheFirstNameStays)
{
    // b is filed before a, so the order a, b read back below cannot be the order of arrival. The
    // second call also brings another group name, which must not replace Team1, and the third
    // repeats b, which must not make a third member.
    groups()->addUser("g1", "Team1", user("b"));
    groups()->addUser("g1", "Other", user("a"));
    groups()->addUser("g1", "Team1", user("b"));
    const QList<User *> members = groups()->getStudents("g1");
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(0)->getId(), "a");
    EXPECT_EQ(members.at(1)->getId(), "b");
    EXPECT_EQ(groups()->findGroup("g1")->groupName, "Team1");
    EXPECT_TRUE(groups()->getStudents("nope").isEmpty());
    EXPECT_TRUE(groups()->getStudents(QString()).isEmpty());
    // An empty group id and a null user are both ignored: c is known to UserManager but ends up in
    // no group.
    groups()->addUser(QString(), "x", user("c"));
    groups()->addUser("g1", "x", nullptr);
    EXPECT_EQ(groups()->groupOfUser("c"), nullptr);
}

TEST_F(GroupManagerTest, AUserFiledIntoAnotherGroupLeavesThePreviousOne)
{
    groups()->addUser("g1", "Team1", user("a"));
    groups()->addUser("g1", "Team1", user("b"));
    groups()->addUser("g2", "Team2", user("a"));
    // The comparison is by pointer: both lookups must return the same group object.
    EXPECT_EQ(groups()->groupOfUser("a"), groups()->findGroup("g2"));
    EXPECT_EQ(groups()->getStudents("g1").size(), 1);
    // The last member moving away takes the emptied group with him.
    groups()->addUser("g2", "Team2", user("b"));
    EXPECT_EQ(groups()->findGroup("g1"), nullptr);
    EXPECT_EQ(groups()->groupCount(), 1);
}

// Group ids, names and user names come from the join messages: each stays on its own log line.
TEST_F(GroupManagerTest, NamesFromTheJoinMessagesCannotBreakTheLogLines)
{
    const QString groupId = QStringLiteral("g1\nforged: id");
    const QString groupName = QStringLiteral("Team\nforged: name");
    User *member = UserManager::instance()->addOrUpdateUser(QStringLiteral("a"), QStringLiteral("A\r\nforged: user"),
                                                            QStringLiteral("student"), QString(), QString());
    // The capture starts after the user is registered, so only the lines that come from addUser
    // are judged.
    LogCapture log;
    groups()->addUser(groupId, groupName, member);
    qortest::expectOneLineEach(log, {QStringLiteral("GroupManager::addUser")},
                               QStringLiteral("userName=") + loggedMessage(member->getName()));
    // The first group filed takes the stage at once, which is why its line says on_seat=true.
    qortest::expectOneLineEach(log, {QStringLiteral(" on_seat=true")}, QStringLiteral("on_seat=true"));
    EXPECT_TRUE(log.contains(QStringLiteral("groupId=") + loggedMessage(groupId) + QStringLiteral(" on_seat=true")));
    EXPECT_TRUE(log.contains(QStringLiteral("groupName=") + loggedMessage(groupName)));
}

TEST_F(GroupManagerTest, RemovingAGroupBeforeTheStageKeepsTheStageOnItsGroup)
{
    groups()->addUser("g1", "Team1", user("a"));
    groups()->addUser("g2", "Team2", user("b"));
    groups()->addUser("g3", "Team3", user("c"));
    groups()->moveToGroup("g2");
    EXPECT_EQ(stageName(), "Team2");
    // a is the only member of g1, so the group goes with him and the later groups move up one
    // place. A stage kept by position alone would now be on Team3; it has to follow g2.
    groups()->removeUser("a");
    EXPECT_EQ(groups()->findGroup("g1"), nullptr);
    EXPECT_EQ(stageName(), "Team2");
    EXPECT_TRUE(groups()->isInCurrentGroup("b"));
    // The stage group itself going leaves the stage on the group that follows.
    groups()->removeUser("b");
    EXPECT_EQ(stageName(), "Team3");
}

TEST_F(GroupManagerTest, StreamsOfOutsidersAreNotRecordedAndUpdatesCopyTheAddress)
{
    groups()->addUser("g1", "Team1", user("a"));
    // Three streams that must be dropped: an owner in no group, an empty owner and a null pointer.
    groups()->addStream(stream("zz", "u-zz"));
    groups()->addStream(stream(QString(), "u-empty"));
    groups()->addStream(GroupStreamPtr());
    EXPECT_EQ(groups()->groupOfStream("u-zz"), nullptr);
    groups()->addStream(stream("a", "u-a1"));
    groups()->addStream(stream("a", "u-a2")); // one stream a member
    QList<GroupStreamPtr> current;
    ASSERT_TRUE(groups()->currentGroupStreams(current));
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.at(0)->streamUrl, "u-a2");
    GroupStreamPtr update = stream("a", "u-a3");
    update->streamType = 3;
    // The address differs from the recorded one, so the record is found by its owner. The new
    // values are copied into the existing record: the list fetched earlier shares that object and
    // shows u-a3 without being fetched again.
    groups()->updateStream(update);
    EXPECT_EQ(current.at(0)->streamUrl, "u-a3");
    EXPECT_EQ(current.at(0)->streamType, 3);
    groups()->removeStream("u-a3");
    EXPECT_EQ(groups()->groupOfStream("u-a3"), nullptr);
}

TEST_F(GroupManagerTest, TheStagePassesOverGroupsWithoutStreams)
{
    // Answered as the teacher board does: the stage moves on.
    QObject board;
    // An empty id means the next group. The handler calls back into the manager while the signal
    // is still being emitted, so the manager has to bear that. The local board object is the
    // connection's context, so the connection to the singleton ends with the test.
    QObject::connect(groups(), &GroupManager::signal_onNextGroup, &board, [] { groups()->moveToGroup(QString()); });
    groups()->addUser("g1", "Team1", user("a"));
    groups()->addUser("g2", "Team2", user("b"));
    groups()->addUser("g3", "Team3", user("c"));
    // No group has streams: the stage stays and is announced.
    EXPECT_EQ(stageName(), "Team1");
    // Attached only after the three groups are filed, so it counts just the moves that the new
    // stream sets off.
    QSignalSpy next(groups(), &GroupManager::signal_onNextGroup);
    groups()->addStream(stream("c", "u-c"));
    // Team1 has no stream, so the first signal moves the stage to Team2; that has none either, so
    // the second moves it to Team3, where u-c ends the search.
    EXPECT_EQ(next.count(), 2);
    EXPECT_EQ(stageName(), "Team3");
    // Past the last group the stage wraps to the first, then passes on to the one with streams.
    groups()->addStream(stream("a", "u-a"));
    groups()->moveToGroup(QString());
    EXPECT_EQ(stageName(), "Team1");
    // Unlike an empty id, an id that matches no group leaves the stage where it is.
    groups()->moveToGroup("unknown");
    EXPECT_EQ(stageName(), "Team1");
}

TEST_F(GroupManagerTest, StageGroupStreamsComeOldestFirst)
{
    groups()->addUser("g1", "Team1", user("a"));
    groups()->addUser("g1", "Team1", user("b"));
    groups()->addStream(stream("b", "u-b"));
    groups()->addStream(stream("a", "u-a"));
    // The times are set by hand so that the expected order rests on known values. Streams are
    // keyed by owner and held by shared pointer, so the write reaches the manager's own record. b
    // is the older one although a comes first by id, so sorting by id would fail here.
    groups()->findGroup("g1")->streams.value("b")->addedTime = 100;
    groups()->findGroup("g1")->streams.value("a")->addedTime = 200;
    QList<GroupStreamPtr> current;
    ASSERT_TRUE(groups()->currentGroupStreams(current));
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current.at(0)->actorId, "b");
    groups()->reset();
    current.clear();
    // With no groups left there is no stage group, which is reported by the false return and not
    // merely by an empty list.
    EXPECT_FALSE(groups()->currentGroupStreams(current));
    EXPECT_FALSE(groups()->isInCurrentGroup("a"));
}

} // namespace
