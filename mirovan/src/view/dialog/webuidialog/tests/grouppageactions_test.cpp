// The classroom actions the web dialogs offer their pages: a device switch goes only the asked
// way, only on a teacher's client and only for a present student; the group answers.
#include "view/dialog/webuidialog/GroupPageActions.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/StreamTypes.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "plugins/GroupManager.h"
#include "tests/ContextFixture.h"

#include "TestSupport.h"

#include <QSignalSpy>

namespace {

// Fixture in which join() decides whose client the test runs as. Student s1 is the target of the
// device and reward calls, so a test calls join() before it sets devices or acts on them.
class GroupPageActionsTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
    }
    void TearDown() override
    {
        // The group manager is a shared instance that outlives the test, so it is reset here,
        // before the context goes.
        GroupManager::instance()->reset();
        ContextFixture::TearDown();
    }

    // Signs in the given user, enters class c1 of teacher t1, then adds s1 and marks the student
    // online, since a device switch needs a present student.
    void join(const QString &type, const QString &id)
    {
        signIn(type, id);
        enterClass({{"id", "c1"}, {"institutionId", 7}, {"category", "1vsN"}, {"teacher_id", "t1"}});
        UserManager::instance()->addUser(contexttest::userJson(QStringLiteral("s1"), QStringLiteral("student")));
        UserManager::instance()->getOrCreateUserState(QStringLiteral("s1"))->setOnline(true);
    }

    DeviceController *devices() { return context()->getClassController()->getDeviceController(); }
};

TEST_F(GroupPageActionsTest, ADeviceSwitchGoesOnlyTheAskedWay)
{
    join(QStringLiteral("teacher"), QStringLiteral("t1"));
    struct Case
    {
        bool camera;
        StreamDeviceStatus status; // as the student reports it
        bool muted;                // the class's mute of the student
        bool open;                 // what the page asks
        bool mutedAfter;
    };
    // The rows where muted equals mutedAfter matter as much as the switching ones: asking for the
    // state a device already has must change nothing.
    const Case cases[] = {
        {false, StreamDeviceStatusMuted, true, true, false},   // opened
        {false, StreamDeviceStatusNormal, false, false, true}, // closed
        {false, StreamDeviceStatusNormal, false, true, false}, // already open
        {false, StreamDeviceStatusMuted, true, false, true},   // already closed
        {false, StreamDeviceStatusError, false, true, false},  // a failed device: a toggle would close
        {true, StreamDeviceStatusMuted, true, true, false},
        {true, StreamDeviceStatusNormal, false, false, true},
        {true, StreamDeviceStatusNoDevice, false, true, false},
    };
    // The page's question follows the status, which a switch of the class updates.
    const auto answer = [](const Case &c) { return c.mutedAfter != c.muted ? c.mutedAfter : c.status != StreamDeviceStatusNormal; };
    const QString s1 = QStringLiteral("s1");
    for (const Case &c : cases) {
        // The row number for failure messages. The subtraction holds because c is a reference into
        // the array; a copy would give a meaningless index.
        const int index = int(&c - cases);
        if (c.camera) {
            // The mute goes first: a switch by the class updates the reported status, so the
            // reverse order could overwrite the row's status.
            devices()->muteVideo(c.muted, s1, false);
            devices()->setRemoteDeviceStatus(s1, StreamTypeVideo, c.status);
            EXPECT_TRUE(grouppage::camera("Test", s1, c.open)) << index;
            EXPECT_EQ(devices()->isVideoMuted(s1), c.mutedAfter) << index;
            // In row 5 the mute changes from true to false, so the answer is false. In row 7 it
            // stays false, but a missing device is not normal, so the page is told true.
            EXPECT_EQ(grouppage::isVideoMuted(s1), answer(c)) << index;
        } else {
            devices()->updateAudioMuteState(s1, c.muted);
            devices()->setRemoteDeviceStatus(s1, StreamTypeAudio, c.status);
            // True comes back in the unchanged rows as well, so only the mute state read next
            // shows what happened.
            EXPECT_TRUE(grouppage::mic("Test", s1, c.open)) << index;
            EXPECT_EQ(devices()->isAudioMuted(s1), c.mutedAfter) << index;
            EXPECT_EQ(grouppage::isAudioMuted(s1), answer(c)) << index;
        }
    }
}

TEST_F(GroupPageActionsTest, AStudentsClientChangesNobodysDevicesSeatsOrRewards)
{
    join(QStringLiteral("student"), QStringLiteral("s2"));
    // Starts unmuted, so that a mute which got through would show.
    devices()->updateAudioMuteState(QStringLiteral("s1"), false);
    qortest::LogCapture log;
    // A refused call still answers true; the unchanged mute and the log line tell the refusal.
    EXPECT_TRUE(grouppage::mic("Test", QStringLiteral("s1"), false));
    EXPECT_FALSE(devices()->isAudioMuted(QStringLiteral("s1")));
    QSignalSpy seat(GroupManager::instance(), &GroupManager::signal_updateSeat);
    EXPECT_TRUE(grouppage::updateSeat("Test", QStringLiteral("g1"), true));
    EXPECT_TRUE(grouppage::reward("Test", QStringLiteral("s1"), 1, false));
    EXPECT_EQ(seat.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Test: refused on this client: mic")));
    EXPECT_TRUE(log.contains(QStringLiteral("Test: refused on this client: reward")));
    // No reward state is read here, so the absence of this line stands for the reward not having
    // been carried out.
    EXPECT_FALSE(log.contains(QStringLiteral("ControlDevice::reward")));
}

} // namespace
