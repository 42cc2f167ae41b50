/*
 * Drives ControlDevice as a teacher or an assistant and checks what reaches the device controller,
 * the business service, the log and the report beacons. The fixture puts s1 and s2 online and
 * leaves s1 with both devices unmuted. The toggles flip whatever state they find, so the order of
 * calls within a test decides whether a switch mutes or unmutes. Reward tests put a RewardRecorder
 * in place of the business service and need the in-room flag for the call to get through.
 */
#include "SeatFixture.h"

#include "model/RunTimeState.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/WindowHost.h"
#include "view/previewframe/ControlDevice.h"

#include "mirovan/ReportBeacons.h"

#include "TestSupport.h"

#include <QUrl>

using namespace seattest;

namespace {

// The reward calls that reach the business service.
class RewardRecorder : public contexttest::ScriptedService
{
public:
    // One sendClassReward call. The recorder fills it by position, so the order of the fields must
    // match the braces in append().
    struct Call
    {
        QList<QString> targets;
        int count;
        bool all;
    };
    QList<Call> rewards;
    // Keeps the ids, the count and the flag as they arrive and answers true, so the caller sees a
    // reward that was accepted. The two leading strings are dropped.
    bool sendClassReward(const QString &, const QString &, const QList<QString> &targetIds, int count,
                         bool rewardAll) override
    {
        rewards.append({targetIds, count, rewardAll});
        return true;
    }
};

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
        // A known unmuted start makes the first toggle of s1 a mute, which the tests below count
        // on.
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
    // Muted beforehand, so the toggle asks for an unmute. Being dropped, it leaves the state as it
    // was.
    devices()->updateAudioMuteState("s1", true);
    control.toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    devices()->updateAudioMuteState("s1", false);
    ReportBeacons beacons;
    control.toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
    // Only the mute is reported (a failed beacon is handed on again): the dropped unmute came first.
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "toggle_mic_student").isEmpty(); }));
    // A beacon's btnname gives the direction: "on" for an unmute, "off" for a mute.
    EXPECT_TRUE(beacons.with("btnname", "on").isEmpty());
    EXPECT_EQ(beacons.with("subopt", "toggle_mic_student").first().value("btnname"), "off");
}

TEST_F(ControlDeviceTest, TheDialogsDecideWhoMayAskSoAnAssistantsRequestIsCarriedOut)
{
    enterAs("assistant");
    // Entering again under another role comes after SetUp, so the online flag and the unmuted
    // state are set once more to make the toggle below a mute.
    UserManager::instance()->getOrCreateUserState("s1")->setOnline(true);
    devices()->updateAudioMuteState("s1", false);
    ControlDevice().toggleMic("s1");
    EXPECT_TRUE(devices()->isAudioMuted("s1"));
}

TEST_F(ControlDeviceTest, ARefusedCameraSwitchShowsTheDeviceControllersTip)
{
    ToastRecorder host;
    // The student's client reported that the camera may not be switched from outside.
    devices()->setRemoteDeviceStatus("s1", StreamTypeVideo, static_cast<StreamDeviceStatus>(5));
    qortest::LogCapture log;
    ControlDevice().toggleCamera("s1");
    EXPECT_FALSE(devices()->isVideoMuted("s1"));
    // Comparing the whole list also proves that a single tip appeared.
    EXPECT_EQ(host.texts, QStringList{UISettings::instance()->getString("studentvideodenyclose")});
    EXPECT_TRUE(log.contains("--mute audio: id=s1,muted= true"));
}

TEST_F(ControlDeviceTest, EverySwitchAndRewardIsReportedWithItsStudentAndDirection)
{
    context()->replaceBusinessService(std::make_unique<RewardRecorder>());
    context()->getRunTimeState()->setInRoom(true);
    ReportBeacons beacons;
    ControlDevice control;
    control.toggleMic("s1");
    control.toggleMic("s1");
    control.toggleCamera("s1");
    control.reward("s1,s2", 1, false);
    struct Expected
    {
        // idKey names the beacon field that holds the student: the switches use studentid, the
        // reward uses student_id.
        const char *subopt, *code, *idKey, *id, *button, *message;
    };
    const Expected expected[] = {
        {"toggle_mic_student", "4", "studentid", "s1", "off", "toggleMic-close-student:s1"},
        {"toggle_mic_student", "4", "studentid", "s1", "on", "toggleMic-open-student:s1"},
        {"toggle_camera_student", "5", "studentid", "s1", "off", "toggleCamera-close-student:s1"},
        {"reward_single", "48", "student_id", "s1,s2", "", "teacher_click_reward_single:s1,s2"},
    };
    // The first of each report: a beacon the unreachable server refused is handed on again.
    auto reported = [&] {
        // Keeps one beacon for each distinct extra text, in order of first arrival. The two mic
        // toggles both survive because one text says close and the other open.
        QList<qortest::Beacon> found;
        QStringList seen;
        for (const qortest::Beacon &beacon : beacons.all()) {
            const QString subopt = beacon.value("subopt");
            if ((subopt.startsWith("toggle_") || subopt == "reward_single") && !seen.contains(beacon.value("extra"))) {
                seen << beacon.value("extra");
                found << beacon;
            }
        }
        return found;
    };
    ASSERT_TRUE(qortest::waitUntil([&] { return reported().size() == 4; }));
    const QList<qortest::Beacon> found = reported();
    for (int i = 0; i < 4; ++i) {
        const Expected &want = expected[i];
        const qortest::Beacon &beacon = found.at(i);
        EXPECT_EQ(beacon.value("opt"), "key_tip") << i;
        EXPECT_EQ(beacon.value("module"), "common") << i;
        EXPECT_EQ(beacon.value("subopt"), want.subopt) << i;
        EXPECT_EQ(beacon.value("code"), want.code) << i;
        EXPECT_EQ(beacon.value(want.idKey), want.id) << i;
        EXPECT_EQ(beacon.value("btnname"), want.button) << i;
        // The extra text travels percent-encoded, so it is decoded before the comparison.
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()), want.message) << i;
    }
}

TEST_F(ControlDeviceTest, ARewardHandsEveryIdOfTheTextAndTheCountOnUnchanged)
{
    // Not in the room: the reward object asks to wait (a tip, closed here), answers 5 and the
    // click is still reported.
    qortest::LogCapture log;
    answering([](ConfirmDialog *dialog) { dialog->reject(); }, [&] { ControlDevice().reward("s1,s2", 2, false); });
    EXPECT_TRUE(log.contains("--[ERROR] onClickClassRewardButton: 5"));

    auto recording = std::make_unique<RewardRecorder>();
    // The context takes over the service, so this plain pointer is kept to read the calls and is
    // good just as long as the context holds that service.
    RewardRecorder *business = recording.get();
    context()->replaceBusinessService(std::move(recording));
    context()->getRunTimeState()->setInRoom(true);
    // The split keeps the empty middle part, and neither x9, which this test never adds as a user,
    // nor the count of 150 is filtered out.
    ControlDevice().reward("s1,,x9", 150, true);
    ASSERT_EQ(business->rewards.size(), 1);
    EXPECT_EQ(business->rewards.first().targets, (QList<QString>{"s1", "", "x9"}));
    EXPECT_EQ(business->rewards.first().count, 150);
    EXPECT_TRUE(business->rewards.first().all);
}

} // namespace
