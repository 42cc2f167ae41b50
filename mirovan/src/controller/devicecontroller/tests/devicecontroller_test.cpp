// Mute flags by user: the own user under an empty or the own id, known remote users, and the
// class-wide answer for the others.
#include "controller/devicecontroller/DeviceController.h"

#include "tests/ContextFixture.h"

#include <gtest/gtest.h>

namespace {

class DeviceControllerTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn("student", "s1");
    }
    DeviceController devices;
};

} // namespace

TEST_F(DeviceControllerTest, OwnAndRemoteFlags)
{
    devices.setAudioMuted("", true);
    devices.setVideoMuted("s1", true);
    EXPECT_TRUE(devices.isAudioMuted("s1"));
    EXPECT_TRUE(devices.isAudioMuted(""));
    EXPECT_TRUE(devices.isVideoMuted(""));
    devices.setAudioMuted("s2", false);
    devices.setVideoMuted("s2", true);
    EXPECT_FALSE(devices.isAudioMuted("s2"));
    EXPECT_TRUE(devices.isVideoMuted("s2"));
    EXPECT_FALSE(devices.isVideoMuted("s3"));
}

TEST_F(DeviceControllerTest, UnknownUsersFollowTheClassWideAnswer)
{
    EXPECT_FALSE(devices.isAudioMuted("s3"));
    devices.setMuteForAll(true);
    EXPECT_TRUE(devices.isAudioMuted("s3"));
    devices.setAudioMuted("s2", false);
    EXPECT_FALSE(devices.isAudioMuted("s2")); // a known flag wins
    devices.setMuteForAll(false);
    enterClass({{"id", "c1"}, {"category", "smallClass"}, {"teacher_id", "t1"}, {"institutionId", 7}});
    context()->setConfigValue("smallClassMode", "super");
    context()->updateSmallClassMode();
    EXPECT_TRUE(devices.isAudioMuted("s3"));
}
