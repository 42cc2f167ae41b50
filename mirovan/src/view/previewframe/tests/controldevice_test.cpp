#include "SeatFixture.h"

#include "model/UserState.h"
#include "view/previewframe/ControlDevice.h"

using namespace seattest;

namespace {

class ControlDeviceTest : public SeatFixture
{
protected:
    void SetUp() override
    {
        SeatFixture::SetUp();
        enterAs("teacher");
        UserManager::instance()->addOrUpdateUser("s2", "Sue", "student", QString(), QString());
        for (const char *id : {"s1", "s2"})
            UserManager::instance()->getOrCreateUserState(id)->setOnline(true);
        devices()->updateAudioMuteState("s1", false);
        devices()->muteVideo(false, "s1", false);
    }
};

TEST_F(ControlDeviceTest, TheTeachersClientSwitchesAPresentStudentsDevices)
{
    ControlDevice control;
    qortest::LogCapture log;
    control.toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    control.toggleCamera("s1");
    EXPECT_TRUE(devices()->isVideoMuted("s1"));
    control.toggleMic("s1");
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
    EXPECT_TRUE(log.contains("--mute audio: id=s1,muted= true"));
}

TEST_F(ControlDeviceTest, AnUnmuteDuringAShareWithComputerSoundIsDroppedButMutingIsNot)
{
    ControlDevice control;
    context()->getClassController()->setScreenSharing(true);
    context()->getClassController()->setMixSpeaker(true);
    devices()->updateAudioMuteState("s1", true);
    control.toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    devices()->updateAudioMuteState("s1", false);
    control.toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
}

TEST_F(ControlDeviceTest, OtherClientsAbsentUsersAndTeachersAreRefused)
{
    ControlDevice control;
    qortest::LogCapture log;
    control.toggleMic("t1"); // a teacher, not a student
    control.toggleMic("nobody");
    UserManager::instance()->getOrCreateUserState("s2")->setOnline(false);
    control.toggleCamera("s2"); // a student who left
    EXPECT_FALSE(devices()->isAudioMuted("t1"));
    EXPECT_FALSE(devices()->isVideoMuted("s2"));
    EXPECT_TRUE(log.contains("ControlDevice: refused, not a student in the class: nobody"));

    enterAs("student");
    UserManager::instance()->getOrCreateUserState("s1")->setOnline(true);
    devices()->updateAudioMuteState("s1", false);
    control.toggleMic("s1");
    EXPECT_FALSE(devices()->isAudioMuted("s1"));
    EXPECT_TRUE(log.contains("ControlDevice: refused, this client is not the teacher's"));
}

TEST_F(ControlDeviceTest, ARewardNeedsABoundedCountAndPresentStudents)
{
    ControlDevice control;
    qortest::LogCapture log;
    control.reward("s1,s2", 0, false);
    control.reward("s1,s2", ControlDevice::kMaxRewardCount + 1, false);
    EXPECT_EQ(log.messages().filter("count out of").size(), 2);
    control.reward(",,nobody", 1, false);
    EXPECT_TRUE(log.contains("ControlDevice::reward: refused, students: 0"));
    // Two present students are sent on; the channel is not connected here, so the reward
    // object asks to wait (a tip, closed here), answers 5 and the click is still reported.
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { control.reward("s1,,s2", 2, false); });
    EXPECT_TRUE(log.contains("--[ERROR] onClickClassRewardButton: 5"));
}

} // namespace
