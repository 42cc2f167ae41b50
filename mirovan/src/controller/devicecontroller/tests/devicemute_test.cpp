// Mutes of the local user and of remote users, the remote records and their statuses, incoming
// mute and status messages, the saved teacher view and the prompt-sound player.
#include "DeviceFixture.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicestatesaver/DeviceStateSaver.h"
#include "model/serialization/StateLocalSaver.h"

#include "mirovan/ReportBeacons.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace devicetest;

namespace {

// Each case builds its own controller, by joinWith for a user in a class or by hand for a client
// nobody has signed in to. Commands are checked through what the signalling double recorded, so a
// case that needs a clean count clears signalling->sent right before its own calls.
class DeviceMuteTest : public DeviceFixture
{
protected:
    // Stays null until a case creates it, and must be gone before the base fixture is torn down.
    std::unique_ptr<DeviceController> controller;

    // Puts the user "me" into a class with the given role and a camera stream, then enters both
    // rooms. Recorded messages are cleared after the join and before the controller exists, so the
    // join itself never counts in a case, while anything the controller sends from its
    // construction on does.
    void joinWith(const QString &type = "teacher", const QString &category = "1vsN")
    {
        join(type, "me", category);
        session->addStream(context()->getClassController()->getCameraStreamId(), StreamTypeVideoAudio, 1);
        signalling->sent.clear();
        controller = std::make_unique<DeviceController>();
        controller->refreshDevices();
        controller->setClassRoomEntered(true);
        controller->setStreamRoomEntered(true);
    }

    void TearDown() override
    {
        // The controller goes first because it was built on the session and context that the base
        // fixture set up.
        controller.reset();
        DeviceFixture::TearDown();
    }

    // The "muteAudio" commands sent, as "target:muted:forAll".
    QStringList audioCommands() const
    {
        // An unforced mute of s1 reads "s1:1:0", an unmute "s1:0:0", and a mute of s1 as part of
        // muting everyone "s1:1:1". The list keeps the sending order, so comparing it whole checks
        // both order and count.
        QStringList all;
        for (const QJsonObject &m : sentApi("muteAudio"))
            all << QString("%1:%2:%3").arg(m.value("actorId").toString()).arg(m.value("muted").toInt())
                       .arg(m.value("forAll").toInt());
        return all;
    }
};

} // namespace

// An empty id and the own id "me" address the same user. The unmute is applied and announced as
// status 1, the mute as status 2, and each call gives one signal. The fourth argument is the
// for-all mark, read back by isAudioMutedForAll.
TEST_F(DeviceMuteTest, OwnAudioMuteAlwaysAppliesAndAnnouncesTheStatus)
{
    joinWith();
    QSignalSpy muted(controller.get(), &DeviceController::signal_audioMuted);
    controller->muteAudio(false, "", false, false);
    controller->muteAudio(true, "me", false, true);
    EXPECT_EQ(muted.size(), 2);
    const QList<QJsonObject> statuses = sentApi("updateStreamDeviceStatus");
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses.at(0).value("status").toString(), "1");
    EXPECT_EQ(statuses.at(1).value("status").toString(), "2");
    EXPECT_TRUE(controller->isAudioMuted(""));
    EXPECT_TRUE(controller->isAudioMutedForAll("me"));
    EXPECT_FALSE(controller->isMicrophoneOn());
}

// Four calls leave two commands: the first mutes s1, the second repeats a known state, the third
// differs only in its for-all mark, and the fourth unmutes. A repeated mute must stay silent, or
// the student would receive the same command again and again.
TEST_F(DeviceMuteTest, ATeacherSendsARemoteMuteOnlyWhenItChangesTheKnownState)
{
    joinWith();
    controller->muteAudio(true, "s1", false, false);
    controller->muteAudio(true, "s1", false, false);
    controller->muteAudio(true, "s1", false, true);  // forAll alone does not count
    controller->muteAudio(false, "s1", false, false);
    EXPECT_EQ(audioCommands(), QStringList({"s1:1:0", "s1:0:0"}));
    EXPECT_EQ(controller->microphoneStatus("s1"), 1);
}

// Reporting and sending are separate: four calls give four reports but only two commands. The
// repeated mute of s1 changes nothing, and muting "me" needs no command to another client, yet
// both still count as clicks.
TEST_F(DeviceMuteTest, EveryAudioMuteIsReportedAsAClickOnTheUsersMicrophone)
{
    joinWith();
    struct Case
    {
        bool muted;
        const char *id;
        const char *button;
        const char *description;
    };
    const Case cases[] = {
        {true, "s1", "off", "toggleMic-close-student:s1"},
        {true, "s1", "off", "toggleMic-close-student:s1"}, // nothing to send, still reported
        {false, "s1", "on", "toggleMic-open-student:s1"},
        {false, "me", "on", "toggleMic-open-student:me"},  // the own microphone too
    };
    for (const Case &c : cases) {
        // Created inside the loop so that it holds the reports of this case alone; the size check
        // below relies on that.
        ReportBeacons beacons;
        controller->muteAudio(c.muted, c.id, false, false);
        const QList<qortest::Beacon> reported = beacons.with("subopt", "toggle_mic_student");
        ASSERT_EQ(reported.size(), 1) << c.description;
        EXPECT_EQ(reported.first().value("module"), "common");
        EXPECT_EQ(reported.first().value("code"), "4");
        EXPECT_EQ(reported.first().value("studentid"), c.id);
        EXPECT_EQ(reported.first().value("btnname"), c.button);
        EXPECT_EQ(QUrl::fromPercentEncoding(reported.first().value("extra").toUtf8()), c.description);
    }
    EXPECT_EQ(audioCommands(), QStringList({"s1:1:0", "s1:0:0"}));
}

// updateAudioMuteState records a state that was decided elsewhere. It announces a change through
// signal_streamDeviceStatusUpdated, but must neither emit signal_audioMuted nor send a message,
// unlike muteAudio.
TEST_F(DeviceMuteTest, AMicrophoneStateFromADocumentCommandChangesTheViewOnlyAndSendsNothing)
{
    joinWith();
    // Starts the own microphone as unmuted, so that the first case below is a real change from
    // status 1 to 2. This call announces a status itself, which is why the recorded messages are
    // cleared after it.
    controller->muteAudio(false, "me", false, true);
    signalling->sent.clear();
    QSignalSpy updated(controller.get(), &DeviceController::signal_streamDeviceStatusUpdated);
    QSignalSpy applied(controller.get(), &DeviceController::signal_audioMuted);
    struct Case
    {
        const char *id;
        bool muted;
        int announced; // status announced, -1 for none
    };
    const Case cases[] = {
        {"me", true, 2},
        {"s1", true, 2},
        {"s1", true, -1}, // unchanged
        {"s1", false, 1},
    };
    for (const Case &c : cases) {
        updated.clear();
        controller->updateAudioMuteState(c.id, c.muted);
        EXPECT_EQ(controller->isAudioMuted(c.id), c.muted) << c.id;
        EXPECT_FALSE(controller->isAudioMutedForAll(c.id)) << c.id;
        // With no signal expected, the spy is empty and reading its first entry further down would
        // be out of range.
        if (c.announced < 0) {
            EXPECT_TRUE(updated.isEmpty()) << c.id;
            continue;
        }
        ASSERT_EQ(updated.size(), 1) << c.id;
        EXPECT_EQ(updated.first().at(0).toString(), c.id);
        EXPECT_EQ(updated.first().at(1).value<StreamType>(), StreamTypeAudio);
        EXPECT_EQ(int(updated.first().at(2).value<StreamDeviceStatus>()), c.announced) << c.id;
    }
    // These two are checked once after the loop because they gather over all cases: one stray
    // signal or message from any of them fails the test.
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(signalling->sent.isEmpty());
}

// Statuses 5 and 6 make muteVideo return false and send nothing, whatever its third argument is.
// For s2, which has no such status, both calls return true but only the first sends a command, as
// the second finds the camera already at status 2.
TEST_F(DeviceMuteTest, RemoteVideoOfAStudentWithoutPermissionOrInBackgroundIsRefused)
{
    joinWith();
    struct Case
    {
        int status;
        bool muted;
        const char *toast;
    };
    for (const Case &c : QList<Case>{{5, true, "studentvideodenyclose"}, {6, false, "studentvideobackground"}}) {
        // The status arrives as a message from s1 about s1, the same way a real one would. The
        // sender matters: a student's message about somebody else is dropped, and the refusal
        // would then not be tested.
        session->processReceivedMessage(
            QString(R"({"api":"updateStreamDeviceStatus","actorId":"s1","streamType":"1","status":"%1"})").arg(c.status),
            "s1");
        EXPECT_FALSE(controller->muteVideo(c.muted, "s1", false)) << c.status;
        EXPECT_FALSE(controller->muteVideo(c.muted, "s1", true)) << c.status;
    }
    EXPECT_TRUE(sentApi("muteVideo").isEmpty());
    EXPECT_TRUE(controller->muteVideo(true, "s2", false));
    EXPECT_TRUE(controller->muteVideo(true, "s2", false));
    ASSERT_EQ(sentApi("muteVideo").size(), 1);
    EXPECT_EQ(sentApi("muteVideo").first().value("actorId").toString(), "s2");
    EXPECT_EQ(controller->cameraStatus("s2"), 2);
}

// Numbers are accepted both as texts and as plain numbers, as the first two messages show. Four
// messages give three signals, because the one from s2 about s1 is dropped before it can change
// the record or be announced.
TEST_F(DeviceMuteTest, StatusMessagesUpdateTheSendersRecordOnly)
{
    joinWith();
    QSignalSpy updated(controller.get(), &DeviceController::signal_streamDeviceStatusUpdated);
    // Stream type 3 has the audio bit: only the audio status changes.
    session->processReceivedMessage(R"({"api":"updateStreamDeviceStatus","actorId":"s1","streamType":"3","status":"4"})",
                                    "s1");
    EXPECT_EQ(controller->microphoneStatus("s1"), 4);
    EXPECT_EQ(controller->cameraStatus("s1"), 1);
    session->processReceivedMessage(R"({"api":"updateStreamDeviceStatus","actorId":"s1","streamType":2,"status":2})",
                                    "s1");
    EXPECT_TRUE(controller->isAudioMuted("s1"));
    // Another student's word about s1 is dropped; the teacher may announce a player's status.
    LogCapture log;
    session->processReceivedMessage(R"({"api":"updateStreamDeviceStatus","actorId":"s1","streamType":2,"status":1})",
                                    "s2");
    EXPECT_TRUE(controller->isAudioMuted("s1"));
    EXPECT_TRUE(log.contains("DeviceController::onStreamDeviceStatusUpdated: the status of \"s1\" from \"s2\" dropped"));
    session->processReceivedMessage(R"({"api":"updateStreamDeviceStatus","actorId":"s1","streamType":2,"status":1})",
                                    "t1");
    EXPECT_FALSE(controller->isAudioMuted("s1"));
    EXPECT_EQ(updated.size(), 3);
}

// Muting everyone has two effects that differ for absent members: commands go out only to those
// who have joined, while the record of an absent one is marked as well, so that the teacher's view
// is right for everybody.
TEST_F(DeviceMuteTest, MuteAllSkipsMembersNotJoinedButMarksTheirRecords)
{
    joinWith();
    // Gives s2 a record that says unmuted, so the later check for muted proves that muteAllAudio
    // changed it.
    controller->updateAudioMuteState("s2", false);
    UserManager::instance()->getOrCreateUserState("s2")->setJoined(false);
    controller->muteAllAudio(true);
    EXPECT_TRUE(audioCommands().contains("s1:1:1"));
    EXPECT_TRUE(audioCommands().contains("a1:1:1"));
    // QStringList::contains compares whole entries, so the list is joined to find s2 in a command
    // with any flags.
    EXPECT_FALSE(audioCommands().join(" ").contains("s2"));
    EXPECT_TRUE(controller->isMuteForAll());
    EXPECT_TRUE(controller->isAudioMuted("s2"));
    EXPECT_TRUE(controller->isAudioMutedForAll("s2"));
    EXPECT_TRUE(controller->isEveryoneElseMuted());
    EXPECT_FALSE(controller->isNobodyElseMuted());
}

// No message or call ever names s9, so there is no record of it and the answer has to come from
// the class. The same question gives false in an ordinary small class and true once the mode is
// "super"; video is not affected.
TEST_F(DeviceMuteTest, UnknownUsersAreMutedWhenAllAreOrInASuperSmallClass)
{
    joinWith("teacher", "smallClass");
    EXPECT_FALSE(controller->isAudioMuted("s9"));
    context()->setConfigValue("smallClassMode", "super");
    context()->updateSmallClassMode();
    EXPECT_TRUE(controller->isAudioMuted("s9"));
    EXPECT_FALSE(controller->isVideoMuted("s9"));
}

// syncMuteAudioStateToStudent sends later, from the event loop, but with the state it saw when
// called. If it read the record only while sending, both commands would say s1:0:0 and the mute in
// between would be lost.
TEST_F(DeviceMuteTest, SyncsSendTheStateCapturedAtEachCallInOrder)
{
    joinWith();
    controller->updateAudioMuteState("s1", true);
    controller->syncMuteAudioStateToStudent("s1");
    controller->updateAudioMuteState("s1", false);
    controller->syncMuteAudioStateToStudent("s1");
    EXPECT_TRUE(audioCommands().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(audioCommands(), QStringList({"s1:1:0", "s1:0:0"}));
}

// The repeated mute finds the state already set and gives no second signal, so three messages
// produce one audio and one video signal. Reading with an empty id gives the own user's state,
// here with the for-all mark taken from the message.
TEST_F(DeviceMuteTest, IncomingMutesApplyToTheOwnUserOnly)
{
    joinWith("student");
    QSignalSpy audio(controller.get(), &DeviceController::signal_audioMuted);
    QSignalSpy video(controller.get(), &DeviceController::signal_videoMuted);
    session->processReceivedMessage(R"({"api":"muteAudio","actorId":"me","muted":1,"forAll":1})", "t1");
    session->processReceivedMessage(R"({"api":"muteAudio","actorId":"me","muted":1,"forAll":1})", "t1");
    session->processReceivedMessage(R"({"api":"muteVideo","actorId":"me","muted":1})", "a1");
    EXPECT_EQ(audio.size(), 1);
    EXPECT_EQ(video.size(), 1);
    EXPECT_TRUE(controller->isAudioMutedForAll(""));
    EXPECT_EQ(controller->cameraStatus(), 2);
}

// The controller is made without joinWith, so there is no current user. An empty id then stands
// for nobody and must not create a state, muteAllAudio must not raise the class-wide flag, and
// even a mute of s1 goes out neither as a command nor as a report.
TEST_F(DeviceMuteTest, WithoutASignedInUserCommandsNamingNobodyAndMuteAllChangeNothing)
{
    controller = std::make_unique<DeviceController>();
    QSignalSpy audio(controller.get(), &DeviceController::signal_audioMuted);
    QSignalSpy video(controller.get(), &DeviceController::signal_videoMuted);
    controller->onAudioMuted("", true, true);
    controller->onVideoMuted("", true);
    controller->muteAllAudio(true);
    ReportBeacons beacons;
    controller->muteAudio(true, "s1", false, false);
    EXPECT_TRUE(beacons.with("subopt", "toggle_mic_student").isEmpty()) << "no click without a user";
    EXPECT_TRUE(audio.isEmpty());
    EXPECT_TRUE(video.isEmpty());
    EXPECT_FALSE(controller->isAudioMuted(""));
    EXPECT_FALSE(controller->isVideoMuted(""));
    EXPECT_FALSE(controller->isMuteForAll());
    EXPECT_TRUE(signalling->sent.isEmpty());
}

// Muting everyone off after s1 was muted and then muting s2 leaves s2 as the one muted student.
// The saved text holds every remote record, not just the muted ones, and leaves out the own user.
TEST_F(DeviceMuteTest, TheTeachersViewOfTheStudentsSurvivesARestart)
{
    joinWith();
    startLocalStore();
    controller->muteAudio(true, "s1", false, false);
    controller->muteAllAudio(false);
    controller->muteAudio(true, "s2", false, false);
    const QString saved = StateLocalSaver::getDataBindCourse("key_device_state");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(streamtest::object(saved).value("data").toArray().size(), 4);  // s1, s2, a1, t1

    // Leaving the classroom drops the remote records, so whatever is found after entering again
    // can only come from the saved text.
    controller->setClassRoomEntered(false);
    EXPECT_EQ(controller->userDevice("s2"), nullptr);
    controller->setClassRoomEntered(true);
    ASSERT_NE(controller->userDevice("s2"), nullptr);
    EXPECT_TRUE(controller->isAudioMuted("s2"));
    EXPECT_FALSE(controller->isAudioMuted("s1"));
    EXPECT_TRUE(controller->userDevice("s2")->audioStateUnknown);
    EXPECT_TRUE(controller->userDevice("s2")->videoStateUnknown);
    // The restored state counts as unknown: the next mute is always sent.
    signalling->sent.clear();
    controller->muteAudio(true, "s2", false, false);
    // Without the unknown mark this list would be empty, because s2 is already recorded as muted
    // and a mute that changes nothing is not sent.
    EXPECT_EQ(audioCommands(), QStringList({"s2:1:0"}));
}

// Restoring deletes the present records before it parses the text, so an unreadable text must
// leave an empty map, not the old records. Broken JSON and an object without a "data" array end
// the same way.
TEST_F(DeviceMuteTest, UnreadableSavedStateLeavesNoRecords)
{
    joinWith();
    startLocalStore();
    controller->muteAudio(true, "s1", false, false);
    QHash<QString, UserDevice *> records;
    for (const QString &bad : {QString("not json"), QString(R"({"other":[]})")}) {
        // The map owns this record: recoverDataFromDB deletes it along with clearing the map, so
        // it must not be freed here again.
        records.insert("s9", new UserDevice);
        StateLocalSaver::saveDataBindCourse("key_device_state", bad, false);
        LogCapture log;
        DeviceStateSaver::recoverDataFromDB(records);
        EXPECT_TRUE(records.isEmpty()) << bad.toStdString();
        EXPECT_TRUE(log.contains("recover audio_status data from db")) << bad.toStdString();
    }
    qDeleteAll(records);
}

// The first half checks what is written, the second what is read back. On restoring, three
// elements give two records: the second s5 replaces and frees the first, and the empty element
// becomes a record under an empty id.
TEST_F(DeviceMuteTest, SavedElementsCarryTheAudioStateAndRestoreWithoutSideEffects)
{
    joinWith();
    startLocalStore();
    controller->muteAudio(true, "s1", false, false);
    controller->muteAllAudio(true);
    QJsonObject s1;
    // The elements come from a QHash, whose order is not fixed, so s1 is looked up by its id and
    // not by position.
    for (const QJsonValue &element : streamtest::object(StateLocalSaver::getDataBindCourse("key_device_state"))
                                         .value("data")
                                         .toArray()) {
        if (element.toObject().value("user_id").toString() == "s1")
            s1 = element.toObject();
    }
    EXPECT_EQ(s1, QJsonObject({{"user_id", "s1"}, {"is_mute_audio", true}, {"is_mute_forall", true},
                               {"audio_status", 2}}));

    // A later element of the same user wins; missing keys read as empty, 0 or false, and the
    // restored flags do not move the status.
    StateLocalSaver::saveDataBindCourse(
        "key_device_state",
        R"({"data":[{"user_id":"s5","is_mute_audio":true,"audio_status":2},)"
        R"({"user_id":"s5","is_mute_audio":true,"audio_status":1},{}]})",
        false);
    QHash<QString, UserDevice *> records;
    DeviceStateSaver::recoverDataFromDB(records);
    ASSERT_EQ(records.size(), 2);
    const UserDevice *s5 = records.value("s5");
    ASSERT_NE(s5, nullptr);
    // Status 1 beside a set mute flag is kept just as it was saved; restoring the flag must not
    // turn the status into 2.
    EXPECT_EQ(s5->audioStatus, 1);
    EXPECT_TRUE(s5->audioMuted);
    EXPECT_FALSE(s5->audioMutedForAll);
    const UserDevice *blank = records.value("");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->audioStatus, 0);
    EXPECT_FALSE(blank->audioMuted);
    // Nothing about video is saved, so these are the values a new UserDevice starts with.
    EXPECT_EQ(blank->videoStatus, 1);
    EXPECT_FALSE(blank->videoMuted);
    qDeleteAll(records);
}

// Each field goes through a QVariant conversion, so "2" reads as 2, while "true" and 1 both read
// as true. An element that is no object converts to an empty map and still gives a record, under
// an empty id with zero and false values.
TEST_F(DeviceMuteTest, RestoredFieldsAreReadAsTheClientsJsonReaderConvertsThem)
{
    joinWith();
    startLocalStore();
    struct Case
    {
        const char *element;
        const char *id;
        int status;
        bool muted;
        bool forAll;
    };
    const Case cases[] = {
        {R"({"user_id":"s1","audio_status":4,"is_mute_audio":false,"is_mute_forall":true})", "s1", 4, false, true},
        // A numeric id keeps its digits; a status and flags written as texts or numbers still count.
        {R"({"user_id":12345,"audio_status":"2","is_mute_audio":"true","is_mute_forall":1})", "12345", 2, true, true},
        {R"("not an object")", "", 0, false, false},
    };
    for (const Case &c : cases) {
        StateLocalSaver::saveDataBindCourse("key_device_state", QString(R"({"data":[%1]})").arg(c.element), false);
        QHash<QString, UserDevice *> records;
        DeviceStateSaver::recoverDataFromDB(records);
        ASSERT_EQ(records.keys(), QStringList({c.id})) << c.element;
        const UserDevice *record = records.value(c.id);
        EXPECT_EQ(record->audioStatus, c.status) << c.element;
        EXPECT_EQ(record->audioMuted, c.muted) << c.element;
        EXPECT_EQ(record->audioMutedForAll, c.forAll) << c.element;
        EXPECT_TRUE(record->audioStateUnknown) << c.element;
        qDeleteAll(records);
    }
}

// Only the log line is shortened: it shows the first 1024 characters and then the length of the
// whole text, not of the part left out. The record must still come back under its full id of 20000
// characters.
TEST_F(DeviceMuteTest, ALargeSavedStateIsLoggedCutAndRestoredWhole)
{
    joinWith();
    startLocalStore();
    const QString longId(20000, QLatin1Char('x'));
    const QString saved = QString(R"({"data":[{"user_id":"%1","audio_status":2,"is_mute_audio":true}]})").arg(longId);
    StateLocalSaver::saveDataBindCourse("key_device_state", saved, false);
    QHash<QString, UserDevice *> records;
    LogCapture log;
    DeviceStateSaver::recoverDataFromDB(records);
    EXPECT_EQ(log.messagesWith("recover audio_status data from db"),
              QStringList("recover audio_status data from db " + saved.left(1024) +
                          QString("... [cut: %1 characters]").arg(saved.size())));
    ASSERT_EQ(records.keys(), QStringList({longId}));
    EXPECT_TRUE(records.value(longId)->audioMuted);
    qDeleteAll(records);
}

// The role is checked on both ways, so a student's change writes nothing and a saved text is
// ignored.
TEST_F(DeviceMuteTest, AStudentNeitherSavesNorRestores)
{
    joinWith("student");
    startLocalStore();
    controller->updateAudioMuteState("s2", true);
    EXPECT_EQ(StateLocalSaver::getDataBindCourse("key_device_state"), "");
    // Written straight to the store so that there is something to restore; otherwise the missing
    // record would only show that the store was empty.
    StateLocalSaver::saveDataBindCourse("key_device_state",
                                        R"({"data":[{"user_id":"s5","is_mute_audio":true,"audio_status":2}]})", false);
    controller->setClassRoomEntered(true);
    EXPECT_EQ(controller->userDevice("s5"), nullptr);
}

// The second try with the missing file, and the one after a successful play, show that the result
// depends on the file asked for and not on an earlier call.
TEST_F(DeviceMuteTest, PromptSoundPlaysOnlyFilesThatExist)
{
    joinWith();
    const QString missing = appFile("missing.wav");
    LogCapture log;
    EXPECT_FALSE(controller->playNormalAudio(missing));
    EXPECT_FALSE(controller->playNormalAudio(missing));
    EXPECT_TRUE(log.contains("cannot find audio file,play failed! path:" + missing));
    // 64 zero bytes are no valid sound, so the true result below rests on the file being there,
    // not on its content.
    writeAppFile("prompt.wav", QByteArray(64, '\0'));
    EXPECT_TRUE(controller->playNormalAudio(appFile("prompt.wav")));
    EXPECT_FALSE(controller->playNormalAudio(missing));
}
