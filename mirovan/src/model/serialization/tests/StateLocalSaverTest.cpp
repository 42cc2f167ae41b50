// The key/value saver of the current user and class over the local store, and the class
// load chain at class entry.
#include "StoreFixture.h"

#include "model/serialization/StateLocalSaver.h"
#include "model/serialization/serializationCenter.h"

#include "adapter/imsession/NotificationCenter.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

using namespace contexttest;

namespace {

class Saver : public ContextFixture
{
protected:
    uint now = storetest::kNow;

    void SetUp() override
    {
        ContextFixture::SetUp();
        zSqliteManager::setClock([this] { return now; });
        serializationCenter::instance()->setCurrentUserIsTeacher(true);
        start();
    }
    void TearDown() override
    {
        ContextFixture::TearDown();
        zSqliteManager::setClock({});
    }

    void enterTeacherClass(const QJsonObject &classObject = {{"id", "c1"}, {"institutionId", 7}, {"status", 2}})
    {
        signIn("teacher", "t1");
        enterClass(classObject);
    }
    // Runs the class load chain; true when it reported back.
    bool loadClass()
    {
        StateLocalSaver *saver = StateLocalSaver::instance();
        bool finished = false;
        QObject receiver;
        QObject::connect(saver, &StateLocalSaver::signal_classSaveDataReadFinished, &receiver,
                         [&finished] { finished = true; });
        saver->initClassSaveData();
        return qortest::waitUntil([&] { return finished; });
    }
    void restartStore()
    {
        stopLocalStore();
        startLocalStore();
    }
};

TEST_F(Saver, UserValuesWaitForTheUserLoad)
{
    enterTeacherClass();
    LogCapture log;
    SafeSingletonEx<StateLocalSaver>::createInstance();
    StateLocalSaver::saveDataBindUser("setup_mirror_on", "true", true);
    EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_mirror_on"), "");
    EXPECT_TRUE(log.contains("error:saveDataBindUser but userdata not init yet:setup_mirror_on"));
    EXPECT_TRUE(log.contains("error:getDataBindUser but userdata not init yet:setup_mirror_on"));
    startLocalStore();
    StateLocalSaver::saveDataBindUser("setup_mirror_on", "true", true);
    EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_mirror_on"), "true");

    emit NotificationCenter::instance()->signal_userLogOut();
    EXPECT_TRUE(qortest::waitUntil([] { return !StateLocalSaver::isUserDataReady(); }));
    emit NotificationCenter::instance()->signal_userLogin("t1");
    waitForUserValues();
    EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_mirror_on"), "true");
}

TEST_F(Saver, ClassValuesAndDocumentsComeBackThroughTheLoadChain)
{
    enterTeacherClass();
    startLocalStore();
    ASSERT_TRUE(loadClass());
    serializationCenter::instance()->setClassIdentity("7", "c1");
    StateLocalSaver::saveDataBindCourse("key_mute_all_state", "true", false);
    StateLocalSaver::saveDataBindUser("setup_autoreward_on", "false", true);
    serializationCenter::instance()->setWhiteBoardStartIndex(4);
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_mute_all_state"), "true");

    restartStore();
    serializationCenter::instance()->resetDocInfo();
    ASSERT_TRUE(loadClass());
    EXPECT_EQ(StateLocalSaver::instance()->institutionId(), "7");
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_mute_all_state"), "true");
    EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_autoreward_on"), "false");
    serializationCenter::instance()->setClassIdentity("7", "c1");
    EXPECT_EQ(serializationCenter::instance()->whiteboardStartIndex(), 4);
}

TEST_F(Saver, WithoutACurrentClassTheChainNeverFinishesAndClassValuesAreRefused)
{
    signIn("teacher", "t1");
    startLocalStore();
    LogCapture log;
    int finished = 0;
    QObject::connect(StateLocalSaver::instance(), &StateLocalSaver::signal_classSaveDataReadFinished,
                     StateLocalSaver::instance(), [&finished] { ++finished; });
    StateLocalSaver::instance()->initClassSaveData();
    StateLocalSaver::saveDataBindCourse("redPacketId", "9", false);
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketId"), "");
    EXPECT_TRUE(log.contains("initClassSaveData:initClassSaveData:curclass is null"));
    EXPECT_TRUE(log.contains("error:saveDataBindCourse but classentry is null"));
    EXPECT_TRUE(log.contains("saveDataBindCourse-but-user-is-null-redPacketId"));
    EXPECT_TRUE(log.contains("error:getDataBindCourse but classentry is null:redPacketId"));

    // The class entered afterwards finishes once: the first call queued nothing.
    enterClass({{"id", "c1"}, {"institutionId", 7}});
    ASSERT_TRUE(loadClass());
    EXPECT_EQ(finished, 1);
}

TEST_F(Saver, ClassValuesAreKeyedByTheClassUniqueId)
{
    struct Case
    {
        QJsonObject classObject;
        const char *mainKey;
    };
    const Case cases[] = {
        {{{"id", "c1"}, {"institutionId", 7}}, "c1_7_RandomRollCallLastStudentID"},
        {{{"id", "c2"}, {"institutionId", 0}}, "c2_RandomRollCallLastStudentID"},
        {{{"id", "c3"}, {"institutionId", 7}, {"lessonType", 2}}, "c3_RandomRollCallLastStudentID"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.mainKey);
        enterTeacherClass(item.classObject);
        startLocalStore();
        StateLocalSaver::saveDataBindCourse("RandomRollCallLastStudentID", "s5", false);
        stopLocalStore();
        EXPECT_EQ(storetest::StoreFixture::query("commonserializetion.data",
                                                 "SELECT c_class_mainkey FROM t_common_class_ex"),
                  QVariantList({item.mainKey}));
        fresh();
        start();
    }
}

TEST_F(Saver, AnEmptyValueIsCachedButLeavesTheStoredOne)
{
    enterTeacherClass();
    startLocalStore();
    LogCapture log;
    StateLocalSaver::saveDataBindCourse("studentseatorder", "[1,2]", false);
    StateLocalSaver::saveDataBindCourse("studentseatorder", "", false);
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("studentseatorder"), "");
    restartStore();
    ASSERT_TRUE(loadClass());
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("studentseatorder"), "[1,2]");
    EXPECT_TRUE(log.contains("setCommonDataForClass fail,param is invalid,key=studentseatorder,value="));
}

TEST_F(Saver, ClassValuesExpireADayAfterTheirLastWriteAndUserValuesStay)
{
    enterTeacherClass();
    startLocalStore();
    StateLocalSaver::saveDataBindCourse("redPacketBeginTime", "2026-12-19 08:00:00", false);
    StateLocalSaver::saveDataBindUser("setup_local_render_mode", "1", true);
    for (uint later : {storetest::kDay, storetest::kDay + 1}) {
        SCOPED_TRACE(later);
        stopLocalStore(); // the writes are done before the clock moves
        now = storetest::kNow + later;
        startLocalStore();
        ASSERT_TRUE(loadClass());
        EXPECT_EQ(StateLocalSaver::getDataBindCourse("redPacketBeginTime").isEmpty(), later > storetest::kDay);
        EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_local_render_mode"), "1");
    }
}

} // namespace
