// The remote device check on one client, in both roles: the checked side answers its assistant
// from the class's device controller and refuses what is not listed; the checking side mirrors
// the checked user; senders are the channel's, and a third member's commands and closes are
// dropped.
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/tests/DeviceFixture.h"
#include "utils/utility/Utility.h"

#include "tests/LogCapture.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// Encodes a text the way the check commands carry device ids and names, so the tests can build
// commands and expected answers.
QString b64(const QString &text)
{
    return base64EncodeText(text);
}

// Runs one client of the check on fake devices and recorded signalling. The tests play the other
// members: they feed commands in through receive() and read the answers from the record through
// commandsTo() and cmdsTo().
class RemoteCheckTest : public DeviceFixture
{
protected:
    RemoteDeviceCheckSession *check = nullptr;

    // Joins in the given role, starts the check session and lists the devices. The record of sent
    // messages is emptied last, so a test sees what its own commands cause and not the traffic of
    // joining.
    void joinAs(const QString &type, const QString &id)
    {
        join(type, id);
        RemoteDeviceCheckSession::createInstance();
        check = RemoteDeviceCheckSession::instance();
        emit StreamContextSignal::instance()->signal_initializeSuccessed();
        check->start();
        local()->refreshDevices();
        local()->setStreamRoomEntered(true);
        signalling->sent.clear();
    }

    // The check is stopped while the objects it works with still exist, so this comes before the
    // base's TearDown. The pointer is null when a test never got through joinAs.
    void TearDown() override
    {
        if (check)
            check->stop();
        DeviceFixture::TearDown();
    }

    DeviceController *local() const { return context()->getClassController()->getDeviceController(); }

    // One command from the member, handled once the event loop turns.
    void receive(const QString &sender, const QString &command)
    {
        // The body claims the type "teacher" for whoever sends, so a test in which a student is
        // refused also shows that the role is not taken from the body. The arg() call with two
        // arguments replaces both markers in one pass, so text inside the command is not searched
        // for markers again.
        session->processReceivedMessage(
            QString(R"({"api":"checkDevices","command":%1,"actorId":"%2","actorType":"teacher","version":"1.0"})")
                .arg(command, sender),
            sender);
        // Delivers the session's posted command event now, so a test can check the effect on its
        // next line without running an event loop.
        QCoreApplication::sendPostedEvents(check, RemoteDeviceCheckSession::kCommandArrivedEvent);
    }

    // The check commands sent to the member, in order.
    QList<QJsonObject> commandsTo(const QString &member) const
    {
        QList<QJsonObject> found;
        for (const streamtest::SentMessage &one : signalling->sent) {
            const QJsonObject message = streamtest::object(one.message);
            // The record also holds messages of other APIs and for other members. Both are left
            // out, and the order of sending is kept.
            if (message.value("api").toString() == "checkDevices" && one.target == member)
                found << message.value("command").toObject();
        }
        return found;
    }

    // The names alone let a test compare the whole sequence at once, so a command too many fails
    // it as well as a missing one.
    QStringList cmdsTo(const QString &member) const
    {
        QStringList names;
        for (const QJsonObject &command : commandsTo(member))
            names << command.value("cmd").toString();
        return names;
    }

    // Takes a request through to its acceptance, with the member and type that the request signal
    // carried, as a prompt would. A failing ASSERT ends this helper but not the test that called
    // it.
    void acceptFrom(const QString &assistant)
    {
        QSignalSpy asked(check, &RemoteDeviceCheckSession::signal_deviceCheckRequest);
        receive(assistant, R"({"cmd":"checkDevices"})");
        ASSERT_EQ(asked.size(), 1);
        check->acceptCheck(asked.at(0).at(0).toString(), asked.at(0).at(1).toString());
        ASSERT_NE(check->assistantController(), nullptr);
    }
};

} // namespace

TEST_F(RemoteCheckTest, TheCheckedClientAnswersWithItsDevicesInBase64)
{
    joinAs("student", "me");
    // The id and the name contain quotes, and the name a semicolon: characters with a meaning in
    // JSON text and in the joined lists. They must come back unchanged after decoding.
    devices.cameras = {{"@device:pnp:cam;\"1\"", "Cam \"one\";x"}};
    local()->refreshDevices();
    acceptFrom("a1");
    const QList<QJsonObject> sent = commandsTo("a1");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).value("cmd").toString(), "checkDevicesAck");
    EXPECT_EQ(sent.at(0).value("result").toInt(), 1);
    const QJsonArray described = sent.at(0).value("devices").toArray();
    // One entry for each kind, with the camera at index 0 and the speaker at index 2.
    ASSERT_EQ(described.size(), 3);
    const QJsonObject camera = described.at(0).toObject();
    EXPECT_EQ(camera.value("ids").toString(), b64("@device:pnp:cam;\"1\""));
    EXPECT_EQ(camera.value("names").toString(), b64("Cam \"one\";x"));
    EXPECT_EQ(camera.value("current").toString(), b64("@device:pnp:cam;\"1\""));
    EXPECT_EQ(camera.value("status").toInt(), 1);
    const QJsonObject speaker = described.at(2).toObject();
    EXPECT_EQ(speaker.value("type").toInt(), 3);
    // Each id is encoded by itself and the results are joined with ";". Base64 text never contains
    // that character, so the receiver can split the list first and decode the parts afterwards.
    EXPECT_EQ(speaker.value("ids").toString(), b64("spk-1") + ";" + b64("spk-2"));
    EXPECT_EQ(speaker.value("volume").toInt(), 40);
    EXPECT_EQ(speaker.value("muted").toInt(), 0);
}

TEST_F(RemoteCheckTest, OnlyATeacherOrAnAssistantMayAskAndABusyClientRefuses)
{
    joinAs("student", "me");
    QSignalSpy asked(check, &RemoteDeviceCheckSession::signal_deviceCheckRequest);
    receive("s2", R"({"cmd":"checkDevices"})");  // the body says "teacher"; the member table says student
    EXPECT_TRUE(asked.isEmpty());
    acceptFrom("a1");
    signalling->sent.clear();
    // A teacher may ask, but a1's check is already running, so the answer is a refusal.
    receive("t1", R"({"cmd":"checkDevices"})");
    ASSERT_EQ(commandsTo("t1").size(), 1);
    // Comparing the whole object also shows that a refusal carries no device list.
    EXPECT_EQ(commandsTo("t1").at(0), QJsonObject({{"cmd", "checkDevicesAck"}, {"result", 0}}));
}

TEST_F(RemoteCheckTest, TheAssistantsCommandsDriveTheLocalDevicesWithinBounds)
{
    joinAs("student", "me");
    acceptFrom("a1");
    AssistantDeviceCheckController *answering = check->assistantController();
    QSignalSpy camera(answering, &AssistantDeviceCheckController::signal_cameraChanged);
    QSignalSpy volume(answering, &AssistantDeviceCheckController::signal_speakerVolumeChanged);
    QSignalSpy type(answering, &AssistantDeviceCheckController::signal_checkTypeChanged);
    signalling->sent.clear();

    receive("a1", QString(R"({"cmd":"changeDevice","type":1,"id":"%1"})").arg(b64("@device:pnp:cam-b")));
    EXPECT_EQ(local()->currentCameraId(), "@device:pnp:cam-b");
    // An id the client does not list, or Base64 that decodes to none, changes nothing; the
    // answer names the device that stays current.
    receive("a1", QString(R"({"cmd":"changeDevice","type":1,"id":"%1"})").arg(b64("/dev/other")));
    receive("a1", R"({"cmd":"changeDevice","type":1,"id":"@@not base64@@"})");
    EXPECT_EQ(local()->currentCameraId(), "@device:pnp:cam-b");
    const QList<QJsonObject> acks = commandsTo("a1");
    // Each of the three requests gets its answer, the two without effect included, so the asking
    // side can always correct what it shows. The camera signal below is counted the same way:
    // three requests, three signals.
    ASSERT_EQ(acks.size(), 3);
    for (const QJsonObject &ack : acks) {
        EXPECT_EQ(ack.value("cmd").toString(), "changeDeviceAck");
        EXPECT_EQ(ack.value("id").toString(), b64("@device:pnp:cam-b"));
    }
    EXPECT_EQ(camera.size(), 3);

    LogCapture log;
    // Each command breaks one rule alone: 500 is out of range for the listed spk-1, and 30 is in
    // range but spk-9 is not listed. Either is enough for a refusal.
    receive("a1", QString(R"({"cmd":"changeSpeakerVolume","speakerId":"%1","volume":500})").arg(b64("spk-1")));
    receive("a1", QString(R"({"cmd":"changeSpeakerVolume","speakerId":"%1","volume":30})").arg(b64("spk-9")));
    EXPECT_TRUE(volume.isEmpty());
    EXPECT_TRUE(log.contains("changeSpeakerVolume refused"));
    // The volume arrives as the text "30" and is still read as the number 30; spk-2 is listed, so
    // the command is accepted.
    receive("a1", QString(R"({"cmd":"changeSpeakerVolume","speakerId":"%1","volume":"30"})").arg(b64("spk-2")));
    ASSERT_EQ(volume.size(), 1);
    EXPECT_EQ(volume.at(0).at(1).toInt(), 30);

    receive("a1", R"({"cmd":"changeType","type":2})");
    EXPECT_EQ(type.size(), 1);
    signalling->sent.clear();
    // Of the commands from here on two are answered: refreshDevices with devicesInfo and
    // retestDevice with deviceRefresh. The others must pass without an answer, and without keeping
    // a later command from being handled.
    receive("a1", R"({"cmd":"refreshDevices"})");
    receive("a1", R"({"cmd":"retestDevice","type":3})");
    // Placed in the message frame, this text makes the entire message invalid JSON, not just its
    // command.
    receive("a1", "not json");
    receive("a1", R"({"cmd":"noSuchCommand"})");
    receive("a1", QString(R"({"cmd":"changeDevice","type":7,"id":"%1"})").arg(b64("@device:pnp:cam-a")));
    EXPECT_TRUE(log.contains("changeDevice of an unknown device type 7"));
    EXPECT_EQ(cmdsTo("a1"), QStringList({"devicesInfo", "deviceRefresh"}));
    // The refreshed description is of the kind that was to be retested, type 3, the speaker.
    EXPECT_EQ(commandsTo("a1").at(1).value("device").toObject().value("type").toInt(), 3);
}

TEST_F(RemoteCheckTest, LocalChangesAreReportedToTheAssistant)
{
    joinAs("student", "me");
    acceptFrom("a1");
    signalling->sent.clear();
    devices.microphones.insert("mic-2", "Microphone 2");
    emit StreamContextSignal::instance()->signal_deviceChanged(StreamDeviceTypeMicrophone, "mic-2",
                                                               StreamDeviceWorkingStateAdded);
    local()->muteAudio(true, "", false, false);
    check->assistantController()->reportTestResult(2, 1);
    // Each local event gives exactly one command, in the order of the events: the plugged
    // microphone, the mute and the reported result.
    EXPECT_EQ(cmdsTo("a1"), QStringList({"deviceRefresh", "muted", "testResult"}));
    EXPECT_EQ(commandsTo("a1").at(1), QJsonObject({{"cmd", "muted"}, {"type", 2}, {"result", 1}}));
    // The call named only the kind 2 and the result 1. The id is filled in from the current
    // microphone, which is still mic-1 although mic-2 was plugged in.
    EXPECT_EQ(commandsTo("a1").at(2).value("id").toString(), b64("mic-1"));
}

TEST_F(RemoteCheckTest, RetestsSendTheFreshStateOfTheRetestedKind)
{
    joinAs("student", "me");
    acceptFrom("a1");
    AssistantDeviceCheckController *answering = check->assistantController();
    QSignalSpy retest(answering, &AssistantDeviceCheckController::signal_retestDevice);
    // The speaker object reports itself unmuted even while the system speaker is muted.
    devices.speakerMuted = true;
    signalling->sent.clear();
    // Type 0 means all kinds here: the signal carries StreamDeviceTypeAll, and the answer is the
    // full devicesInfo with three entries, not a deviceRefresh of one.
    receive("a1", R"({"cmd":"retestDevice","type":0})");
    // A retest started on the checked side goes out as two commands, first the announcement and
    // then the fresh description of that kind, here the speaker.
    answering->reportRetest(3);
    ASSERT_EQ(cmdsTo("a1"), QStringList({"devicesInfo", "retest", "deviceRefresh"}));
    ASSERT_EQ(retest.size(), 1);
    EXPECT_EQ(retest.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeAll);
    const QList<QJsonObject> sent = commandsTo("a1");
    EXPECT_EQ(sent.at(0).value("devices").toArray().size(), 3);
    // The default of -1 tells a missing field from a real 0; with a plain toInt() both would read
    // 0 and the check would pass without the field.
    EXPECT_EQ(sent.at(0).value("devices").toArray().at(2).toObject().value("muted").toInt(-1), 0);
    EXPECT_EQ(sent.at(1), QJsonObject({{"cmd", "retest"}, {"type", 3}}));
    const QJsonObject speaker = sent.at(2).value("device").toObject();
    EXPECT_EQ(sent.at(2).value("type").toInt(), 3);
    EXPECT_EQ(speaker.value("type").toInt(), 3);
    EXPECT_EQ(speaker.value("muted").toInt(-1), 0);
}

TEST_F(RemoteCheckTest, ChoosingTheCurrentCameraAgainIsStillAcknowledged)
{
    joinAs("student", "me");
    acceptFrom("a1");
    QSignalSpy camera(check->assistantController(), &AssistantDeviceCheckController::signal_cameraChanged);
    const QString current = local()->currentCameraId();
    signalling->sent.clear();
    // The choice changes nothing on this client, yet both the signal and the acknowledgement must
    // come, or the asking side would be left without a reply.
    receive("a1", QString(R"({"cmd":"changeDevice","type":1,"id":"%1"})").arg(b64(current)));
    ASSERT_EQ(camera.size(), 1);
    EXPECT_EQ(camera.at(0).at(0).toString(), current);
    EXPECT_EQ(commandsTo("a1"),
              QList<QJsonObject>({QJsonObject({{"cmd", "changeDeviceAck"}, {"type", 1}, {"id", b64(current)}})}));
}

// One case: the role to join with, the kinds the device test is set to use, and the type numbers
// expected in the description, where 1 is the camera, 2 the microphone and 3 the speaker.
struct UsedKinds {
    const char *role;
    QStringList testedKinds;
    QList<int> describedTypes;
};

// Joins the fixture with gtest's parameter interface, so a TEST_P body can use both joinAs and
// GetParam().
class DevicesArrayTest : public RemoteCheckTest, public ::testing::WithParamInterface<UsedKinds>
{
};

// Only the kinds this client uses are described, in the order camera, microphone, speaker.
TEST_P(DevicesArrayTest, DescribesOnlyTheUsedKinds)
{
    // Set before the join, because joinAs already refreshes the devices and must do so with these
    // kinds.
    devices.setKinds(GetParam().testedKinds);
    joinAs(GetParam().role, "me");
    // Created directly, without a request or a session behind it, as the test needs nothing but
    // the description.
    const AssistantDeviceCheckController answering("a1", "assistant");
    const QJsonDocument array = QJsonDocument::fromJson(answering.devicesArray().toUtf8());
    // Needed for the case without kinds: invalid text would also give an empty list of types, and
    // only this check tells it from a proper empty array.
    ASSERT_TRUE(array.isArray()) << answering.devicesArray().toStdString();
    QList<int> types;
    for (const QJsonValue &device : array.array())
        types << device.toObject().value("type").toInt();
    EXPECT_EQ(types, GetParam().describedTypes);
}

// With the same three kinds a student describes them all and an assistant only the speaker, so an
// assistant without a speaker describes nothing. The second case names the speaker first and still
// expects 2 before 3, so the order does not come from the configured list.
INSTANTIATE_TEST_SUITE_P(
    RemoteCheck, DevicesArrayTest,
    ::testing::Values(UsedKinds{"student", {"camera", "microphone", "speaker"}, {1, 2, 3}},
                      UsedKinds{"student", {"speaker", "microphone"}, {2, 3}},
                      UsedKinds{"assistant", {"camera", "microphone", "speaker"}, {3}},
                      UsedKinds{"assistant", {"camera", "microphone"}, {}}));

TEST_F(RemoteCheckTest, AThirdMembersCommandsAndClosesAreDropped)
{
    joinAs("student", "me");
    acceptFrom("a1");
    QSignalSpy closed(check, &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    signalling->sent.clear();
    // s2 is in the class but is not the member who checks this client. The three commands would
    // change the camera, end the check and lift a mute; none of them may have an effect.
    receive("s2", QString(R"({"cmd":"changeDevice","type":1,"id":"%1"})").arg(b64("@device:pnp:cam-b")));
    receive("s2", R"({"cmd":"closeCheckDevices"})");
    receive("s2", R"({"cmd":"unmute","type":2,"actorId":"me"})");
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_NE(check->assistantController(), nullptr);
    EXPECT_EQ(local()->currentCameraId(), "@device:pnp:cam-a");
    // The drop is silent: s2 gets no refusal, and a1 is not told of a change.
    EXPECT_TRUE(signalling->sent.isEmpty());

    // The same close from the checking member ends the check, which shows that the sender made the
    // difference above.
    receive("a1", R"({"cmd":"closeCheckDevices"})");
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(check->assistantController(), nullptr);
}

TEST_F(RemoteCheckTest, UnmuteIsObeyedFromAnAssistantOnly)
{
    joinAs("teacher", "me");
    // Marks s1 as muted first, so that an obeyed unmute has something to change.
    local()->updateAudioMuteState("s1", true);
    // The teacher's command leaves the flag set, and the same command from the assistant a1 clears
    // it; the two differ in nothing but the sender.
    receive("t1", R"({"cmd":"unmute","type":2,"actorId":"s1"})");
    EXPECT_TRUE(local()->isAudioMuted("s1"));
    receive("a1", R"({"cmd":"unmute","type":2,"actorId":"s1"})");
    EXPECT_FALSE(local()->isAudioMuted("s1"));
}

TEST_F(RemoteCheckTest, TheCheckingSideMirrorsTheCheckedUser)
{
    joinAs("assistant", "me");
    QSignalSpy accepted(check, &RemoteDeviceCheckSession::signal_deviceCheckAccept);
    ASSERT_TRUE(check->checkDevices("s1"));
    EXPECT_EQ(cmdsTo("s1"), QStringList({"checkDevices"}));
    // The description mixes uneven input: two camera ids with a single name, a status given as the
    // text "1", a microphone with empty lists, and an entry of type 9, which is no known kind.
    const QString devicesJson =
        QString(R"([{"type":1,"status":4,"muted":1,"ids":"%1;%2","names":"%3","current":"%2","testResult":2},)"
                R"({"type":2,"status":"1","muted":0,"ids":"","names":"","current":"","testResult":0},)"
                R"({"type":9}])")
            .arg(b64("cam-x"), b64("cam-y"), b64("X"));
    // s2 was not asked, so its acknowledgement creates no controller, although its content is the
    // same as the one from s1 that is accepted next.
    receive("s2", QString(R"({"cmd":"checkDevicesAck","result":1,"devices":%1})").arg(devicesJson));
    EXPECT_EQ(check->remoteController(), nullptr);
    receive("s1", QString(R"({"cmd":"checkDevicesAck","result":1,"devices":%1})").arg(devicesJson));
    ASSERT_EQ(accepted.size(), 1);
    RemoteDeviceController *remote = check->remoteController();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->cameraIds(), QStringList({"cam-x", "cam-y"}));
    EXPECT_EQ(remote->cameraName("cam-y"), "");  // a shorter name list gives an empty name
    EXPECT_EQ(remote->currentCameraId(), "cam-y");
    // The entry has one testResult and no id for it; the result 2 is kept under the entry's
    // current device, cam-y.
    EXPECT_EQ(remote->testResult("cam-y"), 2);
    EXPECT_EQ(remote->cameraStatus("s1"), 4);
    EXPECT_TRUE(remote->isVideoMuted(""));
    EXPECT_FALSE(remote->isAppAudioMuted());  // not the video flag
    // Splitting an empty text gives one empty part, so the list has a single empty id and is not
    // itself empty.
    EXPECT_EQ(remote->microphoneIds(), QStringList({""}));
    // The entry of type 9 is skipped and no speaker was described, which leaves two kinds.
    EXPECT_EQ(remote->usedDeviceTypes(), QStringList({"camera", "microphone"}));

    QSignalSpy cameraChanged(remote, &DeviceController::signal_cameraChanged);
    signalling->sent.clear();
    // cam-y is already the current camera, so this call sends nothing; the one command expected
    // below comes from the change to cam-x.
    remote->setCurrentCamera("cam-y");
    remote->setCurrentCamera("cam-x");
    ASSERT_EQ(commandsTo("s1").size(), 1);
    EXPECT_EQ(commandsTo("s1").at(0),
              QJsonObject({{"cmd", "changeDevice"}, {"type", 1}, {"id", b64("cam-x")}}));
    // An acknowledgement that names the requested cam-x confirms the choice and stays silent. The
    // next one names cam-y, so the checked side did not take the choice, and the signal reports
    // the camera that counts.
    receive("s1", QString(R"({"cmd":"changeDeviceAck","type":1,"id":"%1"})").arg(b64("cam-x")));
    EXPECT_TRUE(cameraChanged.isEmpty());
    receive("s1", QString(R"({"cmd":"changeDeviceAck","type":1,"id":"%1"})").arg(b64("cam-y")));
    EXPECT_EQ(cameraChanged.size(), 1);

    QSignalSpy results(remote, &RemoteDeviceController::signal_testResult);
    QSignalSpy audio(remote, &DeviceController::signal_audioMuted);
    receive("s1", QString(R"({"cmd":"testResult","type":1,"id":"%1","result":1})").arg(b64("cam-y")));
    // The same mute is reported twice and signalled once: a report that changes nothing is not
    // announced again.
    receive("s1", R"({"cmd":"muted","type":2,"result":1})");
    receive("s1", R"({"cmd":"muted","type":2,"result":1})");
    EXPECT_EQ(results.size(), 1);
    // The later result 1 replaces the 2 that came with the first description.
    EXPECT_EQ(remote->testResult("cam-y"), 1);
    EXPECT_EQ(audio.size(), 1);
    EXPECT_TRUE(remote->isAudioMuted(""));
    // Its own mutes and statuses never go out as this client's.
    EXPECT_TRUE(sentApi("updateStreamDeviceStatus").isEmpty());
}

// The checked user's later reports on the checking side: a refreshed description replaces its
// kind and is announced, for an unknown kind too, without making the kind known; a later device
// list without the speaker keeps the speaker known; a retest is passed on; the checked user's
// level follows the player of its stream while that player exists.
TEST_F(RemoteCheckTest, TheCheckedUsersLaterReportsReachTheCheckingSide)
{
    joinAs("assistant", "me");
    ASSERT_TRUE(check->checkDevices("s1"));
    // Only the speaker is described, so the camera and microphone reports that follow are about
    // kinds this side has not heard of yet.
    receive("s1", QString(R"({"cmd":"checkDevicesAck","result":1,"devices":[)"
                          R"({"type":3,"ids":"%1","names":"%2","current":"%1","volume":35,"testResult":1}]})")
                      .arg(b64("spk-z"), b64("Z")));
    RemoteDeviceController *remote = check->remoteController();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->usedDeviceTypes(), QStringList({"speaker"}));
    EXPECT_EQ(remote->speakerVolume(), 35);

    QSignalSpy states(remote, &DeviceController::signal_deviceStateChanged);
    QSignalSpy refreshed(remote, &RemoteDeviceController::signal_deviceRefresed);
    receive("s1", QString(R"({"cmd":"deviceRefresh","type":1,"device":)"
                          R"({"type":1,"status":1,"muted":0,"ids":"%1","names":"%2","current":"%1","testResult":2}})")
                      .arg(b64("cam-n"), b64("New")));
    // The description is empty and the type matches no list, so nothing can be stored; the lists
    // checked below must be those of the camera refresh before it.
    receive("s1", R"({"cmd":"deviceRefresh","type":7,"device":{}})");
    EXPECT_EQ(remote->cameraIds(), QStringList({"cam-n"}));
    EXPECT_EQ(remote->cameraName("cam-n"), "New");
    EXPECT_EQ(remote->currentCameraId(), "cam-n");
    EXPECT_EQ(remote->testResult("cam-n"), 2);
    EXPECT_EQ(remote->usedDeviceTypes(), QStringList({"speaker"}));
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeCamera);
    EXPECT_EQ(states.at(1).at(0).value<StreamDeviceType>(), StreamDeviceType(7));
    for (const QList<QVariant> &state : states) {
        EXPECT_EQ(state.at(1).toString(), "");
        EXPECT_EQ(state.at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateGeneral);
    }
    // A refresh of one kind is announced by the state signal alone; signal_deviceRefresed waits
    // for a full devicesInfo, which follows.
    EXPECT_TRUE(refreshed.isEmpty());

    receive("s1", R"({"cmd":"devicesInfo","devices":[{"type":2,"ids":"","names":"","current":""}]})");
    EXPECT_EQ(refreshed.size(), 1);
    // The kinds come in a fixed order, the microphone before the speaker, although the speaker was
    // known first.
    EXPECT_EQ(remote->usedDeviceTypes(), QStringList({"microphone", "speaker"}));

    QSignalSpy retest(remote, &RemoteDeviceController::signal_remoteRetest);
    receive("s1", R"({"cmd":"retest","type":2})");
    ASSERT_EQ(retest.size(), 1);
    EXPECT_EQ(retest.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeMicrophone);

    QSignalSpy level(remote, &RemoteDeviceController::signal_remoteVolumeChanged);
    // Emits one report of stream levels, a map from player object to level, on the same signal
    // object the controller listens to.
    const auto levels = [](QMap<QObject *, StreamVolumeLevel> map) {
        emit StreamContextSignal::instance()->signal_streamVolumedChanged(map);
    };
    // Held by a unique_ptr so that the player can be destroyed in the middle of the test while it
    // is still set on the controller.
    auto player = std::make_unique<QObject>();
    QObject other;
    levels({{player.get(), StreamVolumeLevel3}});  // no player chosen yet
    remote->setStreamPlayer(player.get());
    levels({{&other, StreamVolumeLevel2}});
    levels({{player.get(), StreamVolumeLevel3}, {&other, StreamVolumeLevel1}});
    // Of three reports one counts: the first came before a player was set, and the second does not
    // contain it. In the third the player's level 3 is passed on as 75, and the other player's
    // level 1 is ignored.
    ASSERT_EQ(level.size(), 1);
    EXPECT_EQ(level.at(0).at(0).toInt(), 75);
    player.reset();
    // The map has a null key. A controller that looked up its cleared player pointer without
    // testing it for null would find this entry and pass on a level for a player that no longer
    // exists.
    levels({{nullptr, StreamVolumeLevel4}});
    EXPECT_EQ(level.size(), 1);
}

TEST_F(RemoteCheckTest, ARecheckOfTheSameUserAfterItsCloseIsNotCancelled)
{
    joinAs("assistant", "me");
    QSignalSpy closed(check, &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    ASSERT_TRUE(check->checkDevices("s1"));
    // The device list is empty, but result 1 is still an acceptance and creates the controller.
    receive("s1", R"({"cmd":"checkDevicesAck","result":1,"devices":[]})");
    ASSERT_NE(check->remoteController(), nullptr);
    EXPECT_FALSE(check->checkDevices("s2"));  // busy with s1
    receive("s1", R"({"cmd":"closeCheckDevices"})");
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(check->remoteController(), nullptr);
    signalling->sent.clear();
    ASSERT_TRUE(check->checkDevices("s1"));
    // No closeCheckDevices goes out with the new request: s1 ended the first check itself, so
    // there is nothing left to cancel, and a late close could have ended the new check.
    EXPECT_EQ(cmdsTo("s1"), QStringList({"checkDevices"}));
    receive("s1", R"({"cmd":"checkDevicesAck","result":1,"devices":[]})");
    EXPECT_NE(check->remoteController(), nullptr);
}

TEST_F(RemoteCheckTest, ASecondRequestCancelsThePendingOneAndStopEndsTheCheck)
{
    joinAs("assistant", "me");
    ASSERT_TRUE(check->checkDevices("s1"));
    // While s1 has not answered, asking another member succeeds and s1 is sent a close. Once a
    // check has been accepted, such a call returns false.
    ASSERT_TRUE(check->checkDevices("s2"));
    EXPECT_EQ(cmdsTo("s1"), QStringList({"checkDevices", "closeCheckDevices"}));
    // This acceptance answers a request that was withdrawn, so it must not open a check; s2 is the
    // member being waited for.
    receive("s1", R"({"cmd":"checkDevicesAck","result":1,"devices":[]})");
    EXPECT_EQ(check->remoteController(), nullptr);
    QSignalSpy rejected(check, &RemoteDeviceCheckSession::signal_deviceCheckRejected);
    receive("s2", R"({"cmd":"checkDevicesAck","result":0})");
    EXPECT_EQ(rejected.size(), 1);

    // The rejection ended the request, so the same member can be asked again.
    ASSERT_TRUE(check->checkDevices("s2"));
    receive("s2", R"({"cmd":"checkDevicesAck","result":1,"devices":[]})");
    ASSERT_NE(check->remoteController(), nullptr);
    signalling->sent.clear();
    // Stopping tells the checked member and drops the controller. The acceptance received
    // afterwards must not bring a controller back.
    check->stop();
    EXPECT_EQ(cmdsTo("s2"), QStringList({"closeCheckDevices"}));
    EXPECT_EQ(check->remoteController(), nullptr);
    receive("s2", R"({"cmd":"checkDevicesAck","result":1,"devices":[]})");
    EXPECT_EQ(check->remoteController(), nullptr);
    // Leaves the session running, as joinAs did, so TearDown finds it in the usual state.
    check->start();
}

TEST_F(RemoteCheckTest, CommandsArrivingTogetherAreHandledInOrderLater)
{
    joinAs("student", "me");
    QSignalSpy asked(check, &RemoteDeviceCheckSession::signal_deviceCheckRequest);
    QSignalSpy closed(check, &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    // Handed to the session directly and not through receive(), which would deliver each command
    // at once; this way both are waiting when the events are sent.
    session->processReceivedMessage(R"({"api":"checkDevices","command":{"cmd":"checkDevices"}})", "a1");
    session->processReceivedMessage(R"({"api":"checkDevices","command":{"cmd":"closeCheckDevices"}})", "a1");
    EXPECT_TRUE(asked.isEmpty());  // never inside the session's own dispatch
    // One call handles both commands, the request first. In the opposite order the close would
    // find no request, and the prompt would stay open.
    QCoreApplication::sendPostedEvents(check, RemoteDeviceCheckSession::kCommandArrivedEvent);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(closed.size(), 1);  // the withdrawn request closes the prompt
}

// While the board asks about the teacher's request it ignores the assistant's; the teacher's
// withdrawal must still close the prompt, and once it is closed neither request is open.
TEST_F(RemoteCheckTest, AWithdrawnRequestClosesThePromptWhileAnotherRequestWaits)
{
    joinAs("student", "me");
    QSignalSpy asked(check, &RemoteDeviceCheckSession::signal_deviceCheckRequest);
    QSignalSpy closed(check, &RemoteDeviceCheckSession::signal_deviceCheckClosed);
    receive("t1", R"({"cmd":"checkDevices"})");
    receive("a1", R"({"cmd":"checkDevices"})");
    // Both requests raise the signal, even with the first still unanswered; which one to ask about
    // is left to whoever receives it.
    ASSERT_EQ(asked.size(), 2);
    receive("t1", R"({"cmd":"closeCheckDevices"})");
    ASSERT_EQ(closed.size(), 1);
    // The signal names the member whose request was withdrawn, t1, and not a1, who asked last.
    EXPECT_EQ(closed.at(0).at(0).toString(), "t1");
    // The waiting request of a1 was dropped together with the prompt, so its withdrawal finds
    // nothing open and the count stays at one.
    receive("a1", R"({"cmd":"closeCheckDevices"})");
    EXPECT_EQ(closed.size(), 1) << "the prompt is already closed";
}
