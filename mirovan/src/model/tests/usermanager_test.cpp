// The member table, the state table and the student roster.
#include "model/UserManager.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/User.h"
#include "model/UserState.h"

#include "TestSupport.h"
#include "tests/LogCapture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// Records that left a table go away when the event loop would delete them.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class UserTable : public ::testing::Test
{
protected:
    UserManager *manager = UserManager::instance();

    void SetUp() override
    {
        manager->clear();
        manager->setStudents({}, 0);
        runDeferredDeletes();
    }
    void TearDown() override { SetUp(); }

    static QVariantMap student(const QString &id, int order)
    {
        return {{"id", id}, {"name", "n" + id}, {"order_id", order}};
    }
};

TEST_F(UserTable, AddingAKnownIdMergesIntoTheHeldRecord)
{
    User *first = manager->addUser(R"({"id":"u1","name":"A","type":"student","mobile":"111","avatar":"a1"})");
    User *second = manager->addUser(R"({"id":"u1","name":"B","type":"teacher","mobile":"222","avatar":"a2"})");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->getName(), "B");
    EXPECT_EQ(second->getType(), "teacher");
    EXPECT_EQ(second->getAvatar(), "a2");
    EXPECT_EQ(second->getMobile(), "111");
    EXPECT_EQ(manager->getUserIds(), QStringList{"u1"});
    EXPECT_EQ(manager->getUserById("u1"), first);
    EXPECT_EQ(manager->getUserById("nobody"), nullptr);
}

TEST_F(UserTable, EveryMemberHasAState)
{
    manager->addUser(R"({"id":"u1","type":"student"})");
    manager->addOrUpdateUser("u2", "B", "student", "", "");
    UserState *state = manager->getOrCreateUserState("u1");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getId(), "u1");
    EXPECT_EQ(manager->getOrCreateUserState("u1"), state);
    EXPECT_EQ(manager->getOrCreateUserState("u2")->getStarCount(), 0);
    // A state may exist without a member.
    EXPECT_EQ(manager->getOrCreateUserState("x")->getId(), "x");
    EXPECT_EQ(manager->getUserById("x"), nullptr);
}

TEST_F(UserTable, AddOrUpdateKeepsTheMobileOfAHeldRecord)
{
    manager->addOrUpdateUser("u1", "A", "student", "111", "a1");
    User *user = manager->addOrUpdateUser("u1", "B", "assistant", "222", "a2");
    EXPECT_EQ(user->getName(), "B");
    EXPECT_EQ(user->getType(), "assistant");
    EXPECT_EQ(user->getAvatar(), "a2");
    EXPECT_EQ(user->getMobile(), "111");
    // The record's type is what the member says of himself: no assistant's rights.
    EXPECT_TRUE(manager->getAssistantIds().isEmpty());
}

TEST_F(UserTable, AssistantsAreThoseTheServerNamesListedOnce)
{
    manager->addUser(R"({"id":"a1","type":"assistant"})");
    EXPECT_TRUE(manager->getAssistantIds().isEmpty());
    manager->noteServerMember("a1", "assistant", true);
    manager->noteServerMember("a1", "3", true);
    manager->noteServerMember("s1", "student", true);
    manager->noteServerMember("", "3", true);
    EXPECT_EQ(manager->getAssistantIds(), QStringList{"a1"});
    manager->noteServerMember("a1", "3", false);
    EXPECT_TRUE(manager->getAssistantIds().isEmpty());
    // A member who leaves the table is no assistant any more.
    manager->noteServerMember("a1", "assistant", true);
    manager->removeUser("a1");
    EXPECT_TRUE(manager->getAssistantIds().isEmpty());
    // The current user's role is the business service's.
    manager->setCurrentUserInfo("me", "Me", "assistant", "", "", "", "", "");
    EXPECT_EQ(manager->getAssistantIds(), QStringList{"me"});
    manager->clearExceptCurrentUser();
    EXPECT_EQ(manager->getAssistantIds(), QStringList{"me"});
}

TEST_F(UserTable, CurrentUserFromFieldsAndClear)
{
    User *user = manager->setCurrentUserInfo("s5", "Sam", "student", "", "", "", "", "x");
    EXPECT_EQ(manager->getCurrentUser(), user);
    EXPECT_EQ(user->getClientType(), "windows");
    EXPECT_EQ(user->getExtra(), "x");
    EXPECT_EQ(manager->getCurrentUserState(), manager->getOrCreateUserState("s5"));
    manager->setStudents({student("r1", 0)}, 0);
    manager->clear();
    EXPECT_EQ(manager->getCurrentUser(), nullptr);
    EXPECT_EQ(manager->getCurrentUserState(), nullptr);
    EXPECT_TRUE(manager->getUserIds().isEmpty());
    EXPECT_EQ(manager->getStudentIds(), QStringList{"r1"});
}

TEST_F(UserTable, TheCurrentUserIsNeverRemoved)
{
    User *current = manager->setCurrentUser(R"({"id":"me","type":"teacher"})");
    UserState *own = manager->getCurrentUserState();
    manager->removeUser("me");
    EXPECT_EQ(manager->getCurrentUser(), current);
    EXPECT_EQ(manager->getUserById("me"), current);
    EXPECT_EQ(manager->getCurrentUserState(), own);

    manager->addUser(R"({"id":"s1","type":"student"})");
    manager->noteServerMember("a1", "assistant", true);
    manager->getOrCreateUserState("ghost");
    manager->clearExceptCurrentUser();
    EXPECT_EQ(manager->getUserIds(), QStringList{"me"});
    EXPECT_EQ(manager->getCurrentUserState(), own);
    EXPECT_TRUE(manager->getAssistantIds().isEmpty());
    // Only the current user's state is left: a new lookup of another id makes a fresh one.
    EXPECT_EQ(manager->getOrCreateUserState("ghost")->getStarCount(), 0);
}

TEST_F(UserTable, ClearExceptCurrentUserWithoutCurrentUserEmptiesBothTables)
{
    manager->addUser(R"({"id":"s1","type":"student"})");
    QPointer<UserState> state = manager->getOrCreateUserState("s1");
    manager->clearExceptCurrentUser();
    EXPECT_TRUE(manager->getUserIds().isEmpty());
    runDeferredDeletes();
    EXPECT_TRUE(state.isNull());
}

TEST_F(UserTable, StatesOfUnknownIdsSurviveRemoveUser)
{
    QPointer<UserState> state = manager->getOrCreateUserState("x");
    manager->removeUser("x");
    runDeferredDeletes();
    ASSERT_FALSE(state.isNull());
    EXPECT_EQ(manager->getOrCreateUserState("x"), state.data());
}

// A record that a view still holds stays readable for the rest of the call that removed it,
// and its guarded pointer turns null once it is gone.
TEST_F(UserTable, RemovedRecordsAreNotDeletedUnderTheirViews)
{
    manager->addUser(R"({"id":"s1","type":"student"})");
    QPointer<User> seatUser = manager->getUserById("s1");
    QPointer<UserState> seatState = manager->getOrCreateUserState("s1");
    QSignalSpy authorized(seatState.data(), &UserState::signal_userAuthorized);

    manager->removeUser("s1");
    EXPECT_EQ(manager->getUserById("s1"), nullptr);
    ASSERT_FALSE(seatUser.isNull());
    EXPECT_EQ(seatUser->getId(), "s1");
    ASSERT_FALSE(seatState.isNull());
    // The state is announced as unauthorised when it leaves, once.
    ASSERT_EQ(authorized.count(), 1);
    EXPECT_EQ(authorized.at(0).at(1).toBool(), false);

    runDeferredDeletes();
    EXPECT_TRUE(seatUser.isNull());
    EXPECT_TRUE(seatState.isNull());
    EXPECT_EQ(authorized.count(), 1);
}

TEST_F(UserTable, ReplacedRosterRecordsAreNotDeletedUnderTheirViews)
{
    manager->setStudents({student("a", 0), student("b", 0)}, 0);
    QPointer<User> seatA = manager->getStudent("a");
    const QList<User *> shown = manager->getUsers();

    manager->setStudents({student("c", 0)}, 0);
    EXPECT_EQ(manager->getStudentIds(), QStringList{"c"});
    ASSERT_FALSE(seatA.isNull());
    EXPECT_EQ(seatA->getName(), "na");
    EXPECT_EQ(shown.at(1)->getId(), "b");

    QPointer<User> oldC = manager->getStudent("c");
    manager->addStudent("c", "renamed", "", "");
    EXPECT_NE(manager->getStudent("c"), oldC.data());
    EXPECT_EQ(manager->getStudent("c")->getName(), "renamed");
    ASSERT_FALSE(oldC.isNull());

    runDeferredDeletes();
    EXPECT_TRUE(seatA.isNull());
    EXPECT_TRUE(oldC.isNull());
    EXPECT_EQ(manager->getStudent("c")->getName(), "renamed");
}

TEST_F(UserTable, RosterOrder)
{
    const QVariantList list = {student("a", 3), student("b", 1), student("c", 2), student("d", 1)};
    manager->setStudents(list, 1);
    EXPECT_EQ(manager->getStudentIds(), QStringList({"b", "d", "c", "a"}));
    manager->setStudents(list, 0);
    EXPECT_EQ(manager->getStudentIds(), QStringList({"a", "b", "c", "d"}));
    ASSERT_NE(manager->getStudent("c"), nullptr);
    EXPECT_EQ(manager->getStudent("c")->getType(), "student");
    EXPECT_EQ(manager->getStudent("c")->getOrder(), 2);
    EXPECT_EQ(manager->getStudent("zz"), nullptr);
}

TEST_F(UserTable, AnEntryWithoutIdEndsTheRoster)
{
    manager->setStudents({student("a", 0), QVariantMap{{"name", "no id"}}, student("c", 0)}, 0);
    EXPECT_EQ(manager->getStudentIds(), QStringList{"a"});
}

TEST_F(UserTable, RosterCountsSeedTheStarCounts)
{
    // A known state takes the count only once its star count is known.
    UserState *known = manager->getOrCreateUserState("b");
    QVariantMap withCount = student("a", 0);
    withCount.insert("count", 7);
    QVariantMap heldCount = student("b", 0);
    heldCount.insert("count", 4);
    manager->setStudents({withCount, heldCount}, 0);
    EXPECT_EQ(manager->getOrCreateUserState("a")->getStarCount(), 7);
    EXPECT_EQ(known->getStarCount(), 0);

    known->setStarCountKnown(true);
    manager->setStudents({heldCount}, 0);
    EXPECT_EQ(known->getStarCount(), 4);
}

TEST_F(UserTable, AddStudent)
{
    manager->addStudent("a", "Ann", "pic", "555");
    manager->addStudent("b", "Bob", "", "");
    // An empty name keeps the held record; a name replaces it at the end.
    User *held = manager->getStudent("a");
    manager->addStudent("a", "", "", "");
    EXPECT_EQ(manager->getStudent("a"), held);
    manager->addStudent("a", "Anna", "", "");
    EXPECT_EQ(manager->getStudentIds(), QStringList({"b", "a"}));
    EXPECT_EQ(manager->getStudent("a")->getName(), "Anna");
    EXPECT_EQ(manager->getStudent("a")->getType(), "student");
}

TEST_F(UserTable, StateQueries)
{
    manager->addUser(R"({"id":"s1","type":"student"})");
    manager->addUser(R"({"id":"s2","type":"student"})");
    manager->addUser(R"({"id":"t1","type":"teacher"})");
    manager->getOrCreateUserState("loose")->setOnline(true); // no member record: not counted

    EXPECT_FALSE(manager->isAnyHandUp());
    manager->getOrCreateUserState("t1")->setHandUp(true);
    EXPECT_TRUE(manager->isAnyHandUp());

    manager->getOrCreateUserState("s1")->setOnline(true);
    manager->getOrCreateUserState("t1")->setOnline(true);
    EXPECT_EQ(manager->getOnlineStudentIds(), QStringList{"s1"});

    UserState *s2 = manager->getOrCreateUserState("s2");
    s2->setJoined(true);
    manager->getOrCreateUserState("s1")->setAuthorized(true, false, false);
    EXPECT_EQ(manager->getJoinedStudentIds(), QStringList{"s2"});
    EXPECT_EQ(manager->countAuthorizedStudents(), 0);
    s2->setAuthorized(true, false, false);
    EXPECT_EQ(manager->countAuthorizedStudents(), 1);

    manager->resetUserState("s2");
    EXPECT_FALSE(s2->isJoined());
    EXPECT_FALSE(s2->isAuthorized());
}

TEST_F(UserTable, OnlineMemberData)
{
    manager->setOnlineMemberData("[1,2]");
    EXPECT_EQ(manager->getOnlineMemberData(), "[1,2]");
}

TEST_F(UserTable, UserStatesFromTheSignallingSessionArrive)
{
    DefaultImSession::createInstance();
    manager->connectImSession();
    manager->connectImSession();
    QList<const UserState *> updated;
    QObject receiver;
    QObject::connect(manager, &UserManager::signal_userStateUpdated, &receiver,
                     [&updated](const UserState *state) { updated.append(state); });
    LogCapture log;
    emit DefaultImSession::instance()->signal_onReceivedUserState("u1", R"({"cmd":"handup","result":1})", "u1");
    EXPECT_EQ(log.text().count(R"(UserManager::onUserStatesUpdated:userId=u1, states={"cmd":"handup","result":1})"),
              1);
    ASSERT_EQ(updated.count(), 1);
    const UserState *state = manager->getOrCreateUserState("u1");
    EXPECT_EQ(updated.at(0), state);
    EXPECT_TRUE(state->isHandUp());
}

// The profile is read once per process; no other test of this program writes one.
TEST_F(UserTable, TestCopiesOfStudentsFromTheProfile)
{
    QTemporaryDir app;
    ASSERT_TRUE(app.isValid());
    ASSERT_TRUE(qortest::writeFile(app.filePath("profile.ini"),
                                   R"({"default":{"test":{"copystream":["42"],"copystreamnumber":2}}})"));
    const QByteArray appDir = qgetenv("QOR_APP_DIR");
    qputenv("QOR_APP_DIR", app.path().toUtf8());

    manager->setStudents({student("7", 5), QVariantMap{{"id", "42"}, {"name", "Ann"}, {"avatar", "pic"}}}, 0);
    EXPECT_EQ(manager->getStudentIds(), QStringList({"7", "142", "242", "42"}));
    const QStringList names = {"n7", "1Ann_test", "2Ann_test", "Ann"};
    const QList<User *> roster = manager->getUsers();
    for (int i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(roster.at(i)->getName(), names.at(i));
        EXPECT_EQ(roster.at(i)->getOrder(), i + 1);
    }
    EXPECT_EQ(roster.at(1)->getAvatar(), "pic");
    EXPECT_EQ(roster.at(1)->getType(), "student");
    qputenv("QOR_APP_DIR", appDir);
}

} // namespace
