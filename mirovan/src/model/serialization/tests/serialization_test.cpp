// The persistence front end's worker thread and the local state saver's bound values.
#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"

#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace contexttest;

namespace {

// Two full rounds on the same instance show that uninit() and stopWorker() leave nothing behind
// that keeps init() from starting a worker again.
TEST(SerializationCenter, WorkerRunsFromInitUntilUninitAndCanStartAgain)
{
    serializationCenter *center = serializationCenter::instance();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own capture, so the second cannot pass on log lines of the first.
        LogCapture log;
        EXPECT_TRUE(center->init());
        EXPECT_TRUE(center->isRunning());
        EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("serializationCenter::onInnerInit"); }));
        center->uninit();
        // uninit() may return while the worker is still finishing, so the end is waited for before
        // the log is checked.
        EXPECT_TRUE(qortest::waitUntil([&] { return !center->isRunning(); }));
        EXPECT_TRUE(log.contains("serializationCenter::onInnerUninit"));
        center->stopWorker();
        center->uninit(); // without a worker: nothing to do
        center->stopWorker();
    }
}

TEST(SerializationCenter, RemembersWhetherTheUserIsATeacher)
{
    serializationCenter::instance()->setCurrentUserIsTeacher(true);
    EXPECT_TRUE(serializationCenter::instance()->isCurrentUserTeacher());
    serializationCenter::instance()->setCurrentUserIsTeacher(false);
    EXPECT_FALSE(serializationCenter::instance()->isCurrentUserTeacher());
}

// instance() gives null while no saver exists, so SetUp creates one explicitly. Sign-in and class
// entry are left to the tests, as their order is part of what is tested.
class StateSaver : public ContextFixture
{
protected:
    StateLocalSaver *saver = nullptr;
    void SetUp() override
    {
        ContextFixture::SetUp();
        saver = SafeSingletonEx<StateLocalSaver>::createInstance();
    }
};

TEST_F(StateSaver, CreatedOnceUntilDestroyed)
{
    // A second create hands back the existing saver instead of replacing it.
    EXPECT_EQ(SafeSingletonEx<StateLocalSaver>::createInstance(), saver);
    EXPECT_EQ(StateLocalSaver::instance(), saver);
    SafeSingletonEx<StateLocalSaver>::destroyInstance();
    EXPECT_EQ(StateLocalSaver::instance(), nullptr);
}

TEST_F(StateSaver, UserValuesBelongToTheSignedInUser)
{
    start();
    signIn(QStringLiteral("student"), QStringLiteral("u1"));
    saver->saveDataBindUser("setup_mirror_on", "true");
    EXPECT_EQ(saver->getDataBindUser("setup_mirror_on"), "true");
    // The user changes in the context only and the saver gets no call, so it has to look up the
    // current user for each access. The value of u1 is hidden from u2 and there again once u1
    // returns.
    context()->setCurrentUser(userJson("u2", "student"));
    EXPECT_EQ(saver->getDataBindUser("setup_mirror_on"), "");
    context()->setCurrentUser(userJson("u1", "student"));
    EXPECT_EQ(saver->getDataBindUser("setup_mirror_on"), "true");
}

TEST_F(StateSaver, ClassValuesBelongToTheBoundClass)
{
    start();
    signIn();
    enterClass({{"id", "c1"}, {"category", "1vs1"}, {"institutionId", 4}});
    // Takes over the ids of the class just entered, so it has to follow enterClass(). The numeric
    // institution id 4 is kept as the text "4".
    saver->initClassSaveData();
    EXPECT_EQ(saver->institutionId(), "4");
    EXPECT_EQ(saver->classId(), "c1");
    saver->saveDataBindCourse("key_mute_all_state", "true", 0);
    EXPECT_EQ(saver->getDataBindCourse("key_mute_all_state"), "true");

    context()->clearCurentClass();
    enterClass({{"id", "c2"}, {"category", "1vs1"}});
    saver->initClassSaveData();
    // The value saved under c1 must not show up once c2 is bound.
    EXPECT_EQ(saver->getDataBindCourse("key_mute_all_state"), "");
}

TEST_F(StateSaver, FollowsSignInsBetweenInitAndUninit)
{
    start();
    signIn(QStringLiteral("student"), QStringLiteral("u1"));
    LogCapture log;
    // u1 signed in before init(), so init() itself has to report the present user; later sign-ins
    // come through the signal.
    saver->init();
    EXPECT_TRUE(log.contains("StateLocalSaver::onUserLogin: u1"));
    emit NotificationCenter::instance()->signal_userLogin("u2");
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("StateLocalSaver::onUserLogin: u2"); }));
    saver->uninit();
    emit NotificationCenter::instance()->signal_userLogin("u3");
    // Gives a queued delivery the chance to run, so the missing u3 line shows that uninit() ended
    // the connection.
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains("u3"));
}

} // namespace
