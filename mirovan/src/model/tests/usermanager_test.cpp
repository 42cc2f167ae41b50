// The member table and the student roster.
#include "model/UserManager.h"

#include "adapter/imsession/DefaultImSession.h"
#include "model/User.h"

#include "tests/LogCapture.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

class UserTable : public ::testing::Test
{
protected:
    UserManager *manager = UserManager::instance();

    void SetUp() override
    {
        manager->clear();
        manager->setStudents({}, 0);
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
}

TEST_F(UserTable, AssistantsAreListedOnce)
{
    manager->addUser(R"({"id":"a1","type":"assistant"})");
    manager->addOrUpdateUser("a1", "A", "assistant", "", "");
    manager->addUser(R"({"id":"s1","type":"student"})");
    EXPECT_EQ(manager->getAssistantIds(), QStringList{"a1"});
}

TEST_F(UserTable, CurrentUserFromFieldsAndClear)
{
    User *user = manager->setCurrentUserInfo("s5", "Sam", "student", "", "", "", "", "x");
    EXPECT_EQ(manager->getCurrentUser(), user);
    EXPECT_EQ(user->getClientType(), "windows");
    EXPECT_EQ(user->getExtra(), "x");
    manager->setStudents({student("r1", 0)}, 0);
    manager->clear();
    EXPECT_EQ(manager->getCurrentUser(), nullptr);
    EXPECT_TRUE(manager->getUserIds().isEmpty());
    EXPECT_EQ(manager->getStudentIds(), QStringList{"r1"});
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
}

TEST_F(UserTable, AnEntryWithoutIdEndsTheRoster)
{
    manager->setStudents({student("a", 0), QVariantMap{{"name", "no id"}}, student("c", 0)}, 0);
    EXPECT_EQ(manager->getStudentIds(), QStringList{"a"});
}

TEST_F(UserTable, UserStatesFromTheSignallingSessionArrive)
{
    DefaultImSession::createInstance();
    manager->connectImSession();
    manager->connectImSession();
    LogCapture log;
    emit DefaultImSession::instance()->signal_onReceivedUserState("u1", "{\"hand\":1}");
    EXPECT_EQ(log.text().count("UserManager::onUserStatesUpdated:userId=u1, states={\"hand\":1}"), 1);
}

} // namespace
