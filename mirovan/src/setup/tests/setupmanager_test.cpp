// The video options: a teacher's change applies only when the loopback business server has
// confirmed it, the class teacher's options are taken at the channel login (failures and text
// that is no JSON change nothing), a student's deferred login fetches once more, and the camera
// rotation toggles.
#include "setup/SetupManager.h"

#include "adapter/business/tests/BusinessFixture.h"
#include "controller/classcontroller/ClassController.h"
#include "model/serialization/StateLocalSaver.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace businesstest;

namespace {

const QString kGet = "/client/get/teacher/config";
const QString kSet = "/client/set/teacher/config";

class SetupManagerTest : public BusinessFixture
{
protected:
    SetupManager *setup() const { return SetupManager::instance(); }

    void beginAs(const QString &role, const QString &id)
    {
        begin(role, id, {{"id", "c1"}, {"category", "1vs1"}, {"teacher_id", "t1"}, {"institutionId", 7}});
        startLocalStore();
    }

    // Asks for the teacher's options and waits for the answer to be handled.
    void fetch()
    {
        QSignalSpy answered(business, &BusinessService::signal_getTeacherSetting);
        setup()->slot_streamConnected();
        ASSERT_TRUE(waitFor(answered));
    }
};

} // namespace

TEST_F(SetupManagerTest, ATeachersChangeAppliesOnlyWhenTheServerConfirmsIt)
{
    beginAs("teacher", "t1");
    QSignalSpy mirrorUi(setup(), &SetupManager::signals_updateMirrorUI);
    setup()->setMirror(true);
    EXPECT_TRUE(setup()->isMirrorPending());
    EXPECT_FALSE(setup()->isMirrorOn());
    ASSERT_TRUE(waitFor(mirrorUi));
    EXPECT_TRUE(mirrorUi.at(0).at(0).toBool());
    EXPECT_TRUE(setup()->isMirrorOn());
    EXPECT_FALSE(setup()->isMirrorPending());
    ASSERT_EQ(server.requests(kSet).size(), 1);
    EXPECT_EQ(server.requests(kSet).first().field("config_key"), "mirror");
    EXPECT_EQ(server.requests(kSet).first().field("config_value"), "true");

    // A refused change puts the switch back and leaves the option.
    for (Fault fault : {Fault::Error500, Fault::NonJson}) {
        server.setFault(kSet, fault, 1);
        mirrorUi.clear();
        setup()->setMirror(false);
        ASSERT_TRUE(waitFor(mirrorUi));
        EXPECT_TRUE(mirrorUi.at(0).at(0).toBool());
        EXPECT_TRUE(setup()->isMirrorOn());
        EXPECT_FALSE(setup()->isMirrorPending());
    }

    QSignalSpy rewardUi(setup(), &SetupManager::signals_updateAutoRewardUI);
    setup()->setAutoReward(false);
    ASSERT_TRUE(waitFor(rewardUi));
    EXPECT_FALSE(context()->getClassController()->isAutoRewardOn());
    EXPECT_EQ(StateLocalSaver::getDataBindUser("setup_autoreward_on"), "false");
}

TEST_F(SetupManagerTest, TheTeachersServerOptionsReplaceTheLocalOnesAtTheLogin)
{
    beginAs("teacher", "t1");
    server.setReply(kGet, R"({"code":1,"data":{"mirror":"true","studentmirror":"true","beauty":"true","autoreward":"true"}})", 1);
    QSignalSpy mirrorUi(setup(), &SetupManager::signals_updateMirrorUI);
    QSignalSpy studentUi(setup(), &SetupManager::signals_updateMirrorStudentUI);
    fetch();
    EXPECT_EQ(mirrorUi.size(), 1);
    EXPECT_EQ(studentUi.size(), 1);
    EXPECT_TRUE(setup()->isMirrorOn());
    EXPECT_TRUE(setup()->isStudentMirrorOn());
    EXPECT_FALSE(setup()->isBeautyOn());  // never taken from the server
    EXPECT_TRUE(context()->getClassController()->isAutoRewardOn());
    ASSERT_EQ(server.requests(kGet).size(), 1);
    EXPECT_EQ(server.requests(kGet).first().field("teacher_id"), "t1");
    EXPECT_EQ(server.requests(kGet).first().field("institution_id"), "7");

    // Answers that lost an option, or are no JSON at all, turn nothing off.
    const QList<QByteArray> broken = {R"({"code":1,"data":{"mirror":"false"}})", R"({"code":1})", "not json"};
    for (const QByteArray &reply : broken) {
        server.setReply(kGet, reply, 1);
        fetch();
        EXPECT_TRUE(setup()->isStudentMirrorOn()) << reply.constData();
    }
    EXPECT_FALSE(setup()->isMirrorOn());  // the one option the first answer named
    server.setFault(kGet, Fault::Reset, 1);
    fetch();
    EXPECT_TRUE(setup()->isStudentMirrorOn());
}

TEST_F(SetupManagerTest, AStudentsLoginDuringAFetchFetchesOnceMore)
{
    beginAs("student", "s1");
    server.setReply(kGet, R"({"code":1,"data":{"studentmirror":"true","mirror":"true"}})");
    server.setFault(kGet, Fault::Delay, 1, 300);
    QSignalSpy answered(business, &BusinessService::signal_getTeacherSetting);
    setup()->slot_streamConnected();
    setup()->slot_streamConnected();  // while the first is out
    setup()->slot_streamConnected();
    ASSERT_TRUE(waitFor(answered, 2));
    // A deferred login fetches when the timer its answer starts fires; a third fetch would be
    // asked for then.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_TRUE(qortest::waitUntil([&] { return dispatcher->registeredTimers(setup()).isEmpty(); }, 5000));
    ASSERT_TRUE(repliesHandled());
    EXPECT_EQ(server.requestCount(kGet), 2);
    EXPECT_TRUE(setup()->isStudentMirrorOn());
    EXPECT_FALSE(setup()->isMirrorOn());  // a student takes the students' mirror only
    EXPECT_EQ(context()->getConfigValue("videomirrormode"), "1");
}

TEST_F(SetupManagerTest, TwoStudentAnswersInARowLeaveNoTimerRunning)
{
    beginAs("student", "s1");
    // The class board's own fetch and the login's can both be answered before the 1 ms timer fires.
    setup()->slot_getTeacherSetting(R"({"code":1,"data":{}})");
    setup()->slot_getTeacherSetting(R"({"code":1,"data":{}})");
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    EXPECT_TRUE(qortest::waitUntil([&] { return dispatcher->registeredTimers(setup()).isEmpty(); }, 5000));
}

TEST_F(SetupManagerTest, RotationTogglesBetweenUprightAndTurned)
{
    beginAs("teacher", "t1");
    struct Case
    {
        const char *stored;
        int next;
    };
    for (const Case &c : QList<Case>{{"0", 2}, {"2", 0}, {"1", 0}, {"3", 0}, {"", 2}}) {
        StateLocalSaver::saveDataBindUser("setup_camera_rotation_cam1", c.stored, true);
        setup()->rotateCamera("cam1");
        EXPECT_EQ(setup()->cameraRotation("cam1"), c.next) << c.stored;
    }
    QSignalSpy render(setup(), &SetupManager::signals_updateRenderMode);
    setup()->setLocalRenderMode(3);
    EXPECT_EQ(setup()->localRenderMode(), 3);
    EXPECT_EQ(render.size(), 1);
}

TEST_F(SetupManagerTest, AutoRewardFollowsTheClassControllerNotTheStoredText)
{
    beginAs("teacher", "t1");
    ClassController *controller = context()->getClassController();
    for (bool on : {false, true}) {
        controller->setAutoRewardOn(on);
        StateLocalSaver::saveDataBindUser("setup_autoreward_on", on ? "false" : "true", true);
        EXPECT_EQ(setup()->isAutoRewardOn(), on);
    }
}
