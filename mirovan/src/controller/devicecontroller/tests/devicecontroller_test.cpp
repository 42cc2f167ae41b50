// The device controller: lists in display order, choices and their memory, device events and
// errors in and out of the media room, the device-test need, the used kinds by role and mode.
#include "DeviceFixture.h"

#include "mirovan/ReportBeacons.h"

#include "controller/classcontroller/ClassController.h"
#include "model/ClassEntry.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// Helpers for making a controller and turning recorded signals into strings that compare in one
// step. The class controller already owns a device controller that hears the same media signals,
// so a controller from make() is a second listener; tests that count reports or log lines use the
// class's own instead.
class DeviceControllerTest : public DeviceFixture
{
protected:
    // Set the remembered ids before calling this: they are already in place when the controller is
    // built, ahead of any refresh.
    std::unique_ptr<DeviceController> make()
    {
        return std::make_unique<DeviceController>();
    }

    // Gives one string per emission with the arguments joined by commas, so "2,mic-1,3" reads as
    // device type, device id, working state.
    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList all;
        for (const QList<QVariant> &call : spy) {
            QStringList args;
            // Types with an id from QMetaType::User up are read straight from their storage as an
            // int, so a signal carrying a custom type that is not an int-sized enum must not be
            // passed through here.
            for (const QVariant &arg : call) // the device enums are ints
                args << (arg.userType() >= QMetaType::User ? QString::number(*static_cast<const int *>(arg.constData()))
                                                            : arg.toString());
            all << args.join(",");
        }
        return all;
    }

    // The statuses the local user announced, as "type:status".
    QStringList announced(const QSignalSpy &spy) const
    {
        // Only arguments 1 and 2 are used, the stream type and the status: "1:4" is the camera at
        // status 4, "2:1" the microphone at status 1.
        QStringList all;
        for (const QList<QVariant> &call : spy)
            all << QString("%1:%2").arg(call.at(1).value<StreamType>()).arg(int(call.at(2).value<StreamDeviceStatus>()));
        return all;
    }

    // Registers the local camera stream with the session, then empties the sent list so that later
    // counts hold only what the test itself causes.
    void ownStreamKnown()
    {
        session->addStream(context()->getClassController()->getCameraStreamId(), StreamTypeVideoAudio, 1);
        signalling->sent.clear();
    }
};

} // namespace

// The stored "cam-a" comes back as "@device:pnp:cam-a" before any refresh, while the microphone id
// is taken as it stands.
TEST_F(DeviceControllerTest, RemembersChoicesAndPrefixesTheCameraId)
{
    join();
    context()->setRuntimeValue("lastCameraId", "cam-a");
    context()->setRuntimeValue("lastMicId", "mic-1");
    auto controller = make();
    EXPECT_EQ(controller->currentCameraId(), "@device:pnp:cam-a");
    EXPECT_EQ(controller->currentMicrophoneId(), "mic-1");

    context()->setRuntimeValue("lastCameraId", "");
    auto bare = make();
    EXPECT_EQ(bare->currentCameraId(), "@device:pnp:");
    bare->refreshDevices();
    // The bare prefix names no camera: the first camera in display order is taken and remembered.
    EXPECT_EQ(bare->currentCameraId(), "@device:pnp:cam-a");
    // The id is written back with its prefix, so a stored value may come in either form. The
    // refresh test below starts from a prefixed one, which must not get a second prefix or the
    // camera would not be found.
    EXPECT_EQ(context()->getRuntimeValue("lastCameraId"), "@device:pnp:cam-a");
    EXPECT_TRUE(bare->isDevicesRefreshed());
}

// The fake keeps its devices in a QHash, which promises no order, so the expected B, C, A has to
// come from the controller.
TEST_F(DeviceControllerTest, DisplayOrderSortsAndPutsVirtualDevicesLast)
{
    join();
    context()->updateVirtualDeviceNames(1, {"virtual"});
    devices.cameras = {{"A", "My Virtual Cam"}, {"C", "Cam C"}, {"B", "Cam B"}};
    auto controller = make();
    controller->refreshDevices();
    EXPECT_EQ(controller->cameraIds(), QStringList({"B", "C", "A"}));
    // An unknown id yields an empty name in its own place, so the names stay aligned with the ids
    // that were asked for.
    EXPECT_EQ(controller->cameraNames({"C", "X", "A"}), QStringList({"Cam C", "", "My Virtual Cam"}));
    // A single device is given as it is.
    devices.cameras = {{"A", "My Virtual Cam"}};
    // The refresh replaces the whole list, and a virtual camera is still listed and chosen when
    // nothing else is there.
    controller->refreshDevices();
    EXPECT_EQ(controller->cameraIds(), QStringList({"A"}));
    EXPECT_EQ(controller->currentCameraId(), "A");
}

// The remembered cam-b is listed, so two refreshes keep it and emit no camera signal, yet both
// repeat the speaker and the statuses of camera and microphone.
TEST_F(DeviceControllerTest, RefreshAnnouncesTheSpeakerAlwaysAndTheCameraOnlyOnAChange)
{
    join();
    context()->setRuntimeValue("lastCameraId", "@device:pnp:cam-b");
    auto controller = make();
    QSignalSpy speaker(controller.get(), &DeviceController::signal_speakerChanged);
    QSignalSpy camera(controller.get(), &DeviceController::signal_cameraChanged);
    QSignalSpy status(controller.get(), &DeviceController::signal_streamDeviceStatusUpdated);
    controller->refreshDevices();
    controller->refreshDevices();
    EXPECT_EQ(texts(speaker), QStringList({"spk-1", "spk-1"}));
    EXPECT_TRUE(camera.isEmpty());
    EXPECT_EQ(announced(status), QStringList({"1:1", "2:1", "1:1", "2:1"}));

    // Now the current camera is missing from the list, so the next refresh falls back to cam-a and
    // announces that once.
    devices.cameras.remove("@device:pnp:cam-b");
    controller->refreshDevices();
    EXPECT_EQ(texts(camera), QStringList({"@device:pnp:cam-a"}));
}

TEST_F(DeviceControllerTest, ChoosingAwayFromAFailedCameraAnnouncesItAsAvailable)
{
    join();
    auto controller = make();
    controller->refreshDevices();
    controller->setStreamRoomEntered(true);
    controller->setTestResult("@device:pnp:cam-a", 1);
    // Code 2 is a camera error and is held against the current camera; the text is free-form and
    // does not select the device.
    emit StreamContextSignal::instance()->signal_deviceError(2, "failed to open camera");
    ASSERT_TRUE(controller->isCurrentCameraFailed());
    QSignalSpy state(controller.get(), &DeviceController::signal_deviceStateChanged);
    QSignalSpy camera(controller.get(), &DeviceController::signal_cameraChanged);
    // Because the camera being left has failed, the new one is announced as a device state,
    // "1,cam-b id,1", in place of signal_cameraChanged.
    controller->setCurrentCamera("@device:pnp:cam-b");
    EXPECT_EQ(texts(state), QStringList({"1,@device:pnp:cam-b,1"}));
    EXPECT_TRUE(camera.isEmpty());
    EXPECT_EQ(controller->testResult("@device:pnp:cam-a"), 0);  // switching away drops the result
    // cam-b has not failed, so leaving it takes the ordinary path and signal_cameraChanged is
    // emitted.
    controller->setCurrentCamera("@device:pnp:cam-a");
    EXPECT_EQ(texts(camera), QStringList({"@device:pnp:cam-a"}));
}

TEST_F(DeviceControllerTest, PickCameraPassesOverCamerasThatFailedToOpen)
{
    join();
    devices.cameras = {{"A", "A"}, {"B", "B"}, {"C", "C"}};
    // This id matches no listed camera, so the refresh has to choose and takes A, the first in
    // display order.
    context()->setRuntimeValue("lastCameraId", "@device:pnp:none");
    auto controller = make();
    controller->refreshDevices();
    ASSERT_EQ(controller->currentCameraId(), "A");
    controller->setStreamRoomEntered(true);
    // A fails while current; its removal makes the controller pick again.
    emit StreamContextSignal::instance()->signal_deviceError(2, "A");
    // Switching away does not wipe A's failure; it still counts when the controller picks again
    // below.
    controller->setCurrentCamera("B");
    emit StreamContextSignal::instance()->signal_deviceError(2, "B");
    // The fake's list has to change before the event is emitted, because the controller looks at
    // the devices while handling it.
    devices.cameras.remove("B");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "B",
                                                               StreamDeviceWorkingStateRemoved);
    // With B gone, A and C remain. A comes first in display order but failed to open, so C is
    // taken.
    EXPECT_EQ(controller->currentCameraId(), "C");
}

// The error itself is still passed on, but with no camera id to name there is no state change. The
// status reads 3, not the 4 that a failure of a present camera announces.
TEST_F(DeviceControllerTest, AnErrorWithoutACurrentCameraMarksNothingInError)
{
    join();
    devices.cameras.clear();
    auto controller = make();
    controller->refreshDevices();
    ASSERT_EQ(controller->currentCameraId(), "");
    QSignalSpy errors(controller.get(), &DeviceController::signal_deviceError);
    QSignalSpy state(controller.get(), &DeviceController::signal_deviceStateChanged);
    emit StreamContextSignal::instance()->signal_deviceError(2, "no camera");
    EXPECT_EQ(texts(errors), QStringList({"2,no camera"}));
    EXPECT_TRUE(state.isEmpty());
    EXPECT_EQ(controller->cameraStatus(), 3);
}

TEST_F(DeviceControllerTest, DeviceEventsUseTheRoomSignalsOnlyInsideTheMediaRoom)
{
    join();
    // Must run before the events: it makes the local stream known and clears earlier messages, so
    // the single status message counted below belongs to the microphone event.
    ownStreamKnown();
    auto controller = make();
    controller->setClassRoomEntered(true);
    controller->refreshDevices();
    QSignalSpy inRoom(controller.get(), &DeviceController::signal_deviceStateChanged);
    QSignalSpy outside(controller.get(), &DeviceController::signal_outClassDeviceStateChanged);
    QSignalSpy outsideStatus(controller.get(), &DeviceController::signal_outClassStreamDeviceStatusUpdated);

    // Being in the class room is not enough: until the media room is entered, the event goes to
    // the two outClass signals and nothing is sent to the other members.
    devices.microphones.insert("mic-2", "Microphone 2");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeMicrophone, "mic-2",
                                                               StreamDeviceWorkingStateAdded);
    EXPECT_EQ(texts(outside), QStringList({"2,mic-2,1"}));
    EXPECT_EQ(announced(outsideStatus), QStringList({"2:1"}));
    EXPECT_TRUE(sentApi("updateStreamDeviceStatus").isEmpty());

    controller->setStreamRoomEntered(true);
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeMicrophone, "mic-1",
                                                               StreamDeviceWorkingStateDisabled);
    // State and status are separate scales: a disabled microphone is working state 3 in the
    // signal, but status 4 in the message and in microphoneStatus().
    EXPECT_EQ(texts(inRoom), QStringList({"2,mic-1,3"}));
    ASSERT_EQ(sentApi("updateStreamDeviceStatus").size(), 1);
    EXPECT_EQ(sentApi("updateStreamDeviceStatus").first().value("status").toString(), "4");
    EXPECT_EQ(controller->microphoneStatus(), 4);

    // Events about unknown devices change nothing and announce nothing.
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-9",
                                                               StreamDeviceWorkingStateRemoved);
    // The one entry is still the mic-1 event from above.
    EXPECT_EQ(inRoom.size(), 1);
}

TEST_F(DeviceControllerTest, CameraEventsReplaceAFailedOrVanishedCurrentCamera)
{
    join();
    auto controller = make();
    controller->refreshDevices();
    controller->setStreamRoomEntered(true);
    ASSERT_EQ(controller->currentCameraId(), "@device:pnp:cam-a");
    emit StreamContextSignal::instance()->signal_deviceError(2, "failed to open camera");
    QSignalSpy state(controller.get(), &DeviceController::signal_deviceStateChanged);

    // A camera plugged in while the current one fails takes its place.
    devices.cameras.insert("@device:pnp:cam-c", "Camera C");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "@device:pnp:cam-c",
                                                               StreamDeviceWorkingStateAdded);
    // cam-a would come first in display order, but the newly added camera wins because the current
    // one has failed.
    EXPECT_EQ(controller->currentCameraId(), "@device:pnp:cam-c");
    EXPECT_FALSE(controller->isCurrentCameraFailed());

    // A failing camera that is still listed is kept in error; one that has gone counts as removed,
    // and the current one is replaced by a camera that has not failed to open.
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "@device:pnp:cam-b",
                                                               StreamDeviceWorkingStateDisabled);
    devices.cameras.remove("@device:pnp:cam-c");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeCamera, "@device:pnp:cam-c",
                                                               StreamDeviceWorkingStateNotPresent);
    // The last number is the state the controller settled on: 1 for the added cam-c, 3 for the
    // disabled cam-b that is still listed, and 2 for cam-c, whose "not present" event counts as a
    // removal once the list lacks it.
    EXPECT_EQ(texts(state),
              QStringList({"1,@device:pnp:cam-c,1", "1,@device:pnp:cam-b,3", "1,@device:pnp:cam-c,2"}));
    // cam-a failed to open and is passed over. cam-b was only disabled by an event, which does not
    // count as failing to open, so it is taken although its last state was an error.
    EXPECT_EQ(controller->currentCameraId(), "@device:pnp:cam-b");
    EXPECT_EQ(controller->cameraIds(), QStringList({"@device:pnp:cam-a", "@device:pnp:cam-b"}));
}

TEST_F(DeviceControllerTest, EveryDeviceEventIsReportedAsADeviceChange)
{
    join();
    // The class's own controller only: a second one would report every event once more.
    DeviceController *controller = context()->getClassController()->getDeviceController();
    ASSERT_NE(controller, nullptr);
    // The refresh fills in the current devices, whose names the reports carry.
    controller->refreshDevices();
    const struct
    {
        StreamDeviceType type;
        const char *id;
        StreamDeviceWorkingState state;
        const char *name; // the current device of that kind
        // The state the controller arrived at, as text, compared with new_state; it can differ
        // from the state in the event, which goes out as fore_state.
        const char *result;
    } events[] = {
        {StreamDeviceTypeMicrophone, "mic-1", StreamDeviceWorkingStateDisabled, "Microphone 1", "3"},
        // Unknown devices change nothing, yet the event is reported with the result 0.
        {StreamDeviceTypeSpeaker, "spk-9", StreamDeviceWorkingStateRemoved, "Speaker 1", "0"},
        {StreamDeviceTypeAll, "", StreamDeviceWorkingStateGeneral, "", "5"},
    };
    for (const auto &event : events) {
        // A new recorder for each event keeps the expected count at exactly one.
        ReportBeacons beacons;
        emit StreamContextSignal::instance()->signal_deviceChanged(event.type, event.id, event.state);
        const QList<qortest::Beacon> reported = beacons.with("subopt", "device_changed");
        ASSERT_EQ(reported.size(), 1) << event.id;
        const qortest::Beacon &beacon = reported.first();
        EXPECT_EQ(beacon.value("module"), "media");
        EXPECT_EQ(beacon.value("code"), "1004");
        EXPECT_EQ(beacon.value("device_type"), QString::number(event.type));
        // The name travels percent-encoded, so it is decoded first. It belongs to the current
        // device, not to the one in the event: removing the unknown spk-9 reports "Speaker 1".
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("device_name").toUtf8()), event.name);
        EXPECT_EQ(beacon.value("fore_state"), QString::number(event.state));
        EXPECT_EQ(beacon.value("new_state"), event.result);
    }
}

TEST_F(DeviceControllerTest, ADeviceSetChangeFallsBackInDisplayOrderWithoutRememberingTheSpeaker)
{
    join();
    // Five microphones in a hash with no defined order: after mic-q goes, mic-a is expected
    // because it is first in display order, not first in the hash.
    devices.microphones = {{"mic-z", "Z"}, {"mic-c", "C"}, {"mic-a", "A"}, {"mic-q", "Q"}, {"mic-m", "M"}};
    context()->setRuntimeValue("lastMicId", "mic-q");
    context()->setRuntimeValue("lastSpeakerId", "spk-2");
    auto controller = make();
    controller->refreshDevices();
    ASSERT_EQ(controller->currentSpeakerId(), "spk-2");
    devices.microphones.remove("mic-q");
    devices.speakers.remove("spk-2");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeAll, "", StreamDeviceWorkingStateGeneral);
    EXPECT_EQ(controller->currentMicrophoneId(), "mic-a");
    EXPECT_EQ(controller->currentSpeakerId(), "spk-1");
    // The fallback to spk-1 leaves the stored choice at spk-2, so a controller made later still
    // starts from the speaker chosen before.
    EXPECT_EQ(context()->getRuntimeValue("lastSpeakerId"), "spk-2");

    // A speaker removed by its own event is chosen and remembered.
    devices.speakers.insert("spk-3", "Speaker 3");
    controller->refreshDevices();
    // spk-1 is the current speaker here, and spk-3 is the only one left to choose.
    devices.speakers.remove("spk-1");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeSpeaker, "spk-1",
                                                               StreamDeviceWorkingStateRemoved);
    EXPECT_EQ(controller->currentSpeakerId(), "spk-3");
    EXPECT_EQ(context()->getRuntimeValue("lastSpeakerId"), "spk-3");
}

// A test is needed until the devices are marked as checked, and again after a device error; the
// skip mark overrides both.
TEST_F(DeviceControllerTest, DeviceTestNeedFollowsCheckErrorsAndTheSkipMark)
{
    join();
    auto controller = make();
    controller->refreshDevices();
    EXPECT_TRUE(controller->isDeviceTestNeeded());
    controller->setDevicesChecked(true);
    EXPECT_FALSE(controller->isDeviceTestNeeded());
    // Code 3 is a microphone error. It brings the need back although the devices stay marked as
    // checked.
    emit StreamContextSignal::instance()->signal_deviceError(3, "mic");
    EXPECT_TRUE(controller->isDeviceTestNeeded());
    controller->setDeviceTestSkipped(true);
    EXPECT_FALSE(controller->isDeviceTestNeeded());
    // Leaving the class room clears the skip mark and the errors.
    controller->setClassRoomEntered(false);
    // This holds only if the errors go together with the skip mark: with the mark alone cleared,
    // the microphone error would ask for a test again.
    EXPECT_FALSE(controller->isDeviceTestNeeded());
    controller->setTestResult("x", 1);
    // Taking back the check also drops the stored test results, so "x" goes from 1 to 0.
    controller->setDevicesChecked(false);
    EXPECT_EQ(controller->testResult("x"), 0);
}

// Role, category and co-hosting are fixed on entering a class, so join() is not used; each case
// signs in and enters afresh.
TEST_F(DeviceControllerTest, UsedKindsFollowRoleModeAndVoiceWatch)
{
    struct Case
    {
        const char *type;
        const char *category;
        bool voiceWatch;
        QStringList used;
        // Passed to the class as needLianMai; the default 0 means no co-hosting.
        int lianMai = 0;
        // Goes into the configuration as text, "true" or "false", and matters in the large-class
        // rows with co-hosting.
        const char *backupMix = "";
    };
    // In the first rows, a student in a large class only listens, while one in 1vsN uses all three
    // kinds. Voice watch gives an assistant the microphone in 1vs1 but not in 1vsN.
    const QList<Case> cases = {
        {"teacher", "largeClass", false, {"camera", "microphone", "speaker"}},
        {"student", "largeClass", false, {"speaker"}},
        {"student", "1vsN", false, {"camera", "microphone", "speaker"}},
        {"assistant", "1vs1", false, {"speaker"}},
        {"assistant", "1vs1", true, {"microphone", "speaker"}},
        {"assistant", "1vsN", true, {"speaker"}},
        // A large class with co-hosting: students always take part; other members only while no
        // backup mix stream carries the class.
        {"student", "largeClass", false, {"camera", "microphone", "speaker"}, 1, "true"},
        {"patrol", "largeClass", false, {"speaker"}, 1, "true"},
        {"patrol", "largeClass", false, {"camera", "microphone", "speaker"}, 1, "false"},
        {"assistant", "largeClass", false, {"speaker"}, 1, "false"},
    };
    for (const Case &c : cases) {
        fresh(); // a user cannot change inside a class
        service->largeClassLines = R"({"new_pull_list":[],"lineKey":"L"})";
        signIn(c.type, "me");
        // The configuration is set after signing in and before entering the class, so it is in
        // place by the time the controller is made.
        context()->setConfigValue("backupMixStream", c.backupMix);
        enterClass({{"id", "c1"}, {"category", c.category}, {"teacher_id", "t1"}, {"needLianMai", c.lianMai}});
        auto controller = make();
        // Voice watch is set on the finished controller, so the used kinds must not be fixed at
        // construction.
        controller->setVoiceWatch(c.voiceWatch);
        EXPECT_EQ(controller->usedDeviceTypes(), c.used)
            << c.type << " " << c.category << " co-hosting " << c.lianMai << " backup " << c.backupMix;
    }
}

TEST_F(DeviceControllerTest, SystemMutesGoThroughTheMediaContextAndComeBackAsSignals)
{
    join();
    auto controller = make();
    controller->refreshDevices();
    controller->setCurrentSpeaker("spk-2");
    // Drops the calls made by the refresh and the speaker choice, leaving only those of the two
    // methods under test.
    devices.calls.clear();
    controller->restoreAudioDevices();
    controller->muteCurrentSpeaker();
    // Restoring selects the current speaker first and then lifts the microphone, speaker and
    // application mutes, in that order. The last entry comes from muteCurrentSpeaker().
    EXPECT_EQ(devices.calls,
              QStringList({"speaker spk-2", "micMute 0", "speakerMute 0", "appMute 0", "speakerMute 1"}));
    // The fake's mute setters only record the call, so the flag is set by hand. Reading true after
    // "appMute 0" shows that the controller asks the media context and does not rely on what it
    // last set.
    devices.applicationMuted = true;
    EXPECT_TRUE(controller->isAppAudioMuted());
    QSignalSpy speaker(controller.get(), &DeviceController::signal_speakerMuteChanged);
    emit StreamContextSignal::instance()->signal_speakerMuteChanged(true);
    EXPECT_EQ(texts(speaker), QStringList({"true"}));
}

TEST_F(DeviceControllerTest, TheMicrophoneStatusGoesToTheSecondStreamOnlyWhenTheClassUsesIt)
{
    join("teacher", "me", "largeClass");
    auto controller = make();
    controller->refreshDevices();
    controller->setClassRoomEntered(true);
    ClassController *classController = context()->getClassController();
    // Lists the target stream of each status message in sending order; a message sent twice would
    // show up twice.
    const auto streams = [this] {
        QStringList urls;
        for (const QJsonObject &message : sentApi("updateStreamDeviceStatus"))
            urls << message.value("streamUrl").toString();
        return urls;
    };

    // Earlier steps may have sent statuses of their own, so the list is emptied right before each
    // call that is measured.
    signalling->sent.clear();
    controller->sendMicrophoneStatus();
    EXPECT_EQ(streams(), QStringList({classController->getStreamId1()}));

    // The mark is set after the controller was made and still takes effect, so it has to be read
    // when sending. One call then produces two messages, for stream 1 and then stream 4.
    classController->setUsesSecondStream(true);
    signalling->sent.clear();
    controller->sendMicrophoneStatus();
    EXPECT_EQ(streams(), QStringList({classController->getStreamId1(), classController->getStreamId4()}));
}

// The failure is recorded in all three cases, but announced only when devices are tested on
// joining or the media room has been entered.
TEST_F(DeviceControllerTest, ACameraFailureIsAnnouncedWhereTheDevicesAreTestedAndARecheckClearsIt)
{
    join();
    struct Case
    {
        bool testsOnJoin;
        bool inMediaRoom;
        bool announced;
    };
    for (const Case &c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, true}}) {
        devices.devicesOnJoin = c.testsOnJoin;
        // Each round's controller is destroyed at the end of the round, so neither its failure
        // mark nor its signal connections reach the next one.
        auto controller = make();
        controller->refreshDevices();
        controller->setClassRoomEntered(true);
        controller->setStreamRoomEntered(c.inMediaRoom);
        const QString camera = controller->currentCameraId();
        QSignalSpy state(controller.get(), &DeviceController::signal_deviceStateChanged);
        QSignalSpy status(controller.get(), &DeviceController::signal_streamDeviceStatusUpdated);
        emit StreamContextSignal::instance()->signal_deviceError(2, "camera failed");
        EXPECT_TRUE(controller->isCurrentCameraFailed());
        EXPECT_EQ(texts(state), c.announced ? QStringList({"1," + camera + ",4"}) : QStringList())
            << c.testsOnJoin << c.inMediaRoom;
        EXPECT_EQ(announced(status), c.announced ? QStringList({"1:4"}) : QStringList());

        // Emptied so that the checks below see only what recheckDevices() emits.
        state.clear();
        status.clear();
        controller->recheckDevices();
        EXPECT_FALSE(controller->isCurrentCameraFailed());
        EXPECT_EQ(controller->currentCameraId(), camera);
        // The recheck first reports the camera as available, then sends "0,,5", which names no
        // single device. Both go out in every round, even where the failure itself was not
        // announced.
        EXPECT_EQ(texts(state), QStringList({"1," + camera + ",1", "0,,5"}));
        // The refresh comes first and still sees the failure; the statuses sent after it are clear.
        EXPECT_EQ(announced(status), QStringList({"1:4", "2:1", "1:1", "2:1"}));
    }
}

TEST_F(DeviceControllerTest, DeviceTextsFromTheSystemAreLoggedEscapedOnOneLine)
{
    join();
    // The class's own controller only: a second one would log every error once more.
    DeviceController *controller = context()->getClassController()->getDeviceController();
    // No listed microphone has this id, so the refresh reports it as gone and moves to mic-1; the
    // line break inside it must not split the log entry.
    controller->setCurrentMicrophoneId("mic\ngone");
    LogCapture log;
    controller->refreshDevices();
    emit StreamContextSignal::instance()->signal_deviceError(3, "capture\r\nfailed");
    // In the raw string, \r\n is four visible characters, a backslash and a letter twice, whereas
    // the emitted error text held the two control characters.
    EXPECT_EQ(log.messagesWith("DeviceController::onDeviceError"),
              QStringList({R"(DeviceController::onDeviceError: errorCode=3, errorString=capture\r\nfailed)"}));
    EXPECT_EQ(log.messagesWith("the remembered microphone"),
              QStringList({R"(DeviceController::refreshDevices: the remembered microphone "mic\ngone" is gone, using "mic-1")"}));
}
