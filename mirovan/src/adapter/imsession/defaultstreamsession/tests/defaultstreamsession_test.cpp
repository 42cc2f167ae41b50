// The stream session's sends: each operation's message, route and target, the memento it keeps,
// the guards and the send permission.
#include "adapter/imsession/streamsession/tests/StreamSessionFixture.h"

#include "tests/LogCapture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// Replaces the clock behind the quality window with a plain number, so a test can step over thirty
// seconds without waiting.
class ClockedSession : public DefaultStreamSession
{
public:
    // In seconds, like nowSecs(); it stands still until a test adds to it.
    qint64 now = 1000;

protected:
    qint64 nowSecs() const override { return now; }
};

// Runs the tests on a session with a settable clock in place of the one the base fixture holds.
// The recorded messages stay in signalling->sent, where a test reads route, target and text.
class StreamSend : public StreamSessionFixture
{
protected:
    // Borrowed view of the object that session owns, kept only to reach the clock; it is valid as
    // long as session is not replaced again.
    ClockedSession *clocked = nullptr;

    void SetUp() override
    {
        StreamSessionFixture::SetUp();
        auto replacement = std::make_unique<ClockedSession>();
        // The raw pointer has to be taken before the move, because replacement is null afterwards.
        clocked = replacement.get();
        session = std::move(replacement);
        // Code that looks the session up through the static instance must meet the same object the
        // tests call, so the replacement is registered too.
        StreamSession::setInstance(session.get());
    }

    // Parses the recorded texts in sending order, so index i here matches signalling->sent[i].
    QList<QJsonObject> sentObjects() const
    {
        QList<QJsonObject> objects;
        for (const SentMessage &sent : signalling->sent)
            objects << object(sent.message);
        return objects;
    }
};

// One row of the table below: a call on the session and the single message it must produce.
struct SendCase
{
    const char *name;
    std::function<void(StreamSession &)> call;
    QString route;
    QString target;
    // Compared as a whole object: a missing or extra key fails, key order does not matter, and the
    // text "3" differs from the number 3.
    QJsonObject message;
};

// The rows run on one session and build on each other. addStream stores u1 before repushStream,
// changeStream and the device status use it, addPlayerStream does the same for p1, and
// removeStream comes last because it takes u1 away. Moving changeStream before addStream would
// make it send an addStream message instead.
TEST_F(StreamSend, EachOperationSendsItsMessage)
{
    enter();
    enterRoom();
    // Seen in the addStream row as newScreenShare "1"; the large class and player rows expect no
    // such key.
    context()->setNewScreenShare(true);
    // The quotes in the name check the escaping: pasted raw into the message they would end the
    // string early and the text would no longer parse.
    const QString own = "My \"Name\"";
    // Value types differ between messages and are part of what is checked. Video is 1, audio 2 and
    // both together 3, sent as text in addStream but as a number in authorizeStream and
    // requestStreamGeometry. The version is the number 1 in some messages, the text "1.0" in
    // others, and absent from changeStream, removeStream and bmirror.
    const QList<SendCase> cases = {
        {"addStream", [](StreamSession &s) { s.addStream("u1", StreamTypeVideoAudio, 2); }, "user", "",
         {{"api", "addStream"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "me"}, {"streamUrl", "u1"},
          {"streamType", "3"}, {"playMode", "2"}, {"actorType", "teacher"}, {"actorName", own},
          {"streamService", context()->getStreamService()}, {"newScreenShare", "1"}, {"version", 1}}},
        {"addLargeClassStream", [](StreamSession &s) { s.addLargeClassStream("u2", "scr", "tea", "h5"); }, "user", "",
         {{"api", "addStream"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "me"}, {"streamUrl", "u2"},
          {"streamType", "7"}, {"playMode", "1"}, {"actorType", "teacher"}, {"actorName", own},
          {"screenStreamUrl", "scr"}, {"teacherStreamUrl", "tea"}, {"h5MixStreamUrl", "h5"}, {"version", 1}}},
        {"repushStream", [](StreamSession &s) { s.repushStream("u1"); }, "user", "",
         {{"api", "repushStream"}, {"streamUrl", "u1"}, {"version", 1}}},
        {"changeStream", [](StreamSession &s) { s.changeStream("u1", StreamTypeAudio, 4); }, "user", "",
         {{"api", "changeStream"}, {"streamUrl", "u1"}, {"streamType", "2"}, {"playMode", "4"}}},
        {"addPlayerStream",
         [](StreamSession &s) { s.addPlayerStream("p1", StreamTypeVideo, 1, "s1", "Li \"x\"", "student"); }, "user",
         "",
         {{"api", "addStream"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "s1"}, {"streamUrl", "p1"},
          {"streamType", "1"}, {"playMode", "1"}, {"actorType", "student"}, {"actorName", "Li \"x\""}, {"version", 1}}},
        {"changePlayerStream",
         [](StreamSession &s) { s.changePlayerStream("p1", StreamTypeAudio, 3, "s1", "Li", "student", false); },
         "user", "", {{"api", "changeStream"}, {"streamUrl", "p1"}, {"streamType", "2"}, {"playMode", "3"}}},
        {"authorizeStream", [](StreamSession &s) { s.authorizeStream("s1", StreamTypeVideo, true, "t9"); }, "user",
         "t9", {{"api", "authorizeStream"}, {"actorId", "s1"}, {"streamType", 1}, {"prompt", 1}, {"version", "1.0"}}},
        {"authorizeStream to the actor", [](StreamSession &s) { s.authorizeStream("s1", StreamTypeAudio, false, ""); },
         "user", "s1",
         {{"api", "authorizeStream"}, {"actorId", "s1"}, {"streamType", 2}, {"prompt", 0}, {"version", "1.0"}}},
        {"updateStreamDeviceStatus",
         [](StreamSession &s) { s.updateStreamDeviceStatus("u1", StreamTypeVideo, StreamDeviceStatusError); }, "user",
         "",
         {{"api", "updateStreamDeviceStatus"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "me"},
          {"streamUrl", "u1"}, {"streamType", "1"}, {"status", "4"}, {"version", 1}}},
        {"updatePlayerStreamDeviceStatus",
         [](StreamSession &s) {
             // Shares its api name with the own device status above; only the actor tells them
             // apart, here s1 instead of me. It relies on p1 having been announced by the
             // addPlayerStream row.
             s.updatePlayerStreamDeviceStatus("s1", "p1", StreamTypeAudio, StreamDeviceStatusMuted);
         },
         "user", "",
         {{"api", "updateStreamDeviceStatus"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "s1"},
          {"streamUrl", "p1"}, {"streamType", "2"}, {"status", "2"}, {"version", 1}}},
        {"requestStreamGeometry",
         [](StreamSession &s) { s.requestStreamGeometry("s1", StreamTypeVideoAudio, "p1", "t1"); }, "user", "t1",
         {{"api", "requestStreamGeometry"}, {"actorId", "s1"}, {"streamType", 3}, {"streamUrl", "p1"},
          {"from", "me"}, {"version", "1.0"}}},
        {"sendVolumeIndication", [](StreamSession &s) { s.sendVolumeIndication("me", 6, "s1"); }, "netquality", "s1",
         {{"api", "volumeIndication"}, {"actorId", "me"}, {"volume", 6}, {"version", "1.0"}}},
        {"sendVideoAspectRatio", [](StreamSession &s) { s.sendVideoAspectRatio("u1", 640, 360); }, "user", "",
         {{"api", "videoApsectRatio"}, {"streamId", "u1"}, {"width", 640}, {"height", 360}, {"version", "1.0"}}},
        {"enableTalk", [](StreamSession &s) { s.enableTalk(true, "s1"); }, "user", "s1",
         {{"api", "enableTalk"}, {"enabled", 1}, {"version", "1.0"}}},
        {"rejectTalk", [](StreamSession &s) { s.rejectTalk("busy \"now\""); }, "user", "",
         {{"api", "rejectTalk"}, {"reason", "busy \"now\""}, {"actorId", "me"}, {"actorName", own},
          {"version", "1.0"}}},
        {"pingStreamTalker", [](StreamSession &s) { s.pingStreamTalker("s1"); }, "streamtalker", "s1",
         {{"api", "pingStreamTalker"}, {"actorId", "s1"}, {"version", "1.0"}}},
        {"streamTalkerAck", [](StreamSession &s) { s.streamTalkerAck("me", false); }, "streamtalker", "",
         {{"api", "streamTalkerAck"}, {"actorId", "me"}, {"talking", 0}, {"version", "1.0"}}},
        {"notifyChangeStreamService", [](StreamSession &s) { s.notifyChangeStreamService("zego", "t1"); }, "user",
         "t1", {{"api", "notifyChangeStreamService"}, {"serviceName", "zego"}, {"fromActorId", "me"}, {"version", "1.0"}}},
        {"notifyChangeStreamServiceAck", [](StreamSession &s) { s.notifyChangeStreamServiceAck("km", "a1"); }, "user",
         "a1",
         {{"api", "notifyChangeStreamServiceAck"}, {"serviceName", "km"}, {"fromActorId", "me"}, {"version", "1.0"}}},
        {"sendDeviceCheckCommand",
         [](StreamSession &s) { s.sendDeviceCheckCommand(R"({"cmd": "refreshDevices"})", "s1"); }, "user", "s1",
         {{"api", "checkDevices"}, {"command", QJsonObject{{"cmd", "refreshDevices"}}}, {"actorId", "me"},
          {"actorType", "teacher"}, {"version", "1.0"}}},
        {"sendDeviceCheckCommand with a text value",
         [](StreamSession &s) { s.sendDeviceCheckCommand(R"("refreshDevices")", "s1"); }, "user", "s1",
         {{"api", "checkDevices"}, {"command", "refreshDevices"}, {"actorId", "me"}, {"actorType", "teacher"},
          {"version", "1.0"}}},
        {"sendInteractiveCommand", [](StreamSession &s) { s.sendInteractiveCommand("play", "d1", "text", 12, 3); },
         "user", "",
         {{"api", "onlineRead"},
          {"command", QJsonObject{{"cmd", "play"}, {"id", "d1"},
                                  {"args", QJsonObject{{"content", "text"}, {"time", "12"}, {"begin", 3}}}}},
          {"version", "1.0"}}},
        {"sendMirrorCommand", [](StreamSession &s) { s.sendMirrorCommand(true); }, "user", "",
         {{"api", "bmirror"}, {"value", 1}}},
        {"removeStream", [](StreamSession &s) { s.removeStream("u1"); }, "user", "",
         {{"api", "removeStream"}, {"streamUrl", "u1"}}},
    };
    for (const SendCase &c : cases) {
        // Only the recorded messages are dropped between rows; the memento keeps its streams,
        // which later rows need.
        signalling->sent.clear();
        c.call(*session);
        // Must be an ASSERT, since the next lines read sent[0]. It also catches an operation that
        // sends twice, and c.name tells which row failed.
        ASSERT_EQ(signalling->sent.size(), 1) << c.name;
        EXPECT_EQ(signalling->sent[0].route, c.route) << c.name;
        EXPECT_EQ(signalling->sent[0].target, c.target) << c.name;
        EXPECT_EQ(object(signalling->sent[0].message), c.message) << c.name;
    }
}

// Mutes carry extra msg_ fields besides their own content, with the muted actor as receiver. The
// index runs on across the two groups: the audio mute takes 1 and the video mute 2, although their
// group keys differ.
TEST_F(StreamSend, MutesCarryTheEnvelopeAndGoBothWays)
{
    enter();
    enterRoom();
    session->muteAudio("s1", true, false);
    session->muteRemoteVideo("s1", true);
    ASSERT_EQ(signalling->sent.size(), 2);
    EXPECT_EQ(signalling->sent[0].route, "both");
    EXPECT_EQ(signalling->sent[0].target, "s1");
    EXPECT_EQ(sentObjects()[0],
              QJsonObject({{"api", "muteAudio"}, {"actorId", "s1"}, {"version", "1.0"}, {"muted", 1}, {"forAll", 0},
                           {"msg_index", 1}, {"msg_group_key", "muteAudio"}, {"msg_uuid", "uuid-1"},
                           {"msg_sender", "me"}, {"msg_receiver", "s1"}}));
    EXPECT_EQ(sentObjects()[1],
              QJsonObject({{"api", "muteVideo"}, {"actorId", "s1"}, {"version", "1.0"}, {"muted", 1},
                           {"msg_index", 2}, {"msg_group_key", "muteVideo"}, {"msg_uuid", "uuid-2"},
                           {"msg_sender", "me"}, {"msg_receiver", "s1"}}));

    // Opened after the first video mute, so the line found below can only come from the repeated
    // one.
    LogCapture log;
    session->muteRemoteVideo("s1", true); // the same state is sent again
    EXPECT_EQ(signalling->sent.size(), 3);
    EXPECT_TRUE(log.contains("video cache s1"));
    // Without an actor neither mute is sent, not even the audio mute with forAll set, so the count
    // stays at 3.
    session->muteAudio("", true, true);
    session->muteRemoteVideo("", true);
    EXPECT_EQ(signalling->sent.size(), 3);
}

TEST_F(StreamSend, WithoutPermissionTheMementoChangesAndNothingGoesOut)
{
    // The class is entered but the stream room is not, so the session is open while the send
    // permission has not been granted.
    enter();
    session->addStream("u1", StreamTypeVideo, 1);
    // Reaches the memento only because the addStream before it was stored although it was not
    // sent; in this kind of class the state of an unknown stream is dropped.
    session->updateStreamDeviceStatus("u1", StreamTypeVideo, StreamDeviceStatusNoDevice);
    session->muteRemoteVideo("s1", true);
    session->authorizeStream("s1", StreamTypeVideo, true, "");
    EXPECT_TRUE(signalling->sent.isEmpty());
    EXPECT_TRUE(streamSessionMemento->mLocalStreams.contains("u1"));
    // The key starts with an underscore because the actor part is empty for the own devices; u1 is
    // the URL and 1 the video type.
    EXPECT_TRUE(streamSessionMemento->mDeviceStatusMsgs.contains("_u1_1"));
    EXPECT_TRUE(streamSessionMemento->mVideoMutedActors.value("s1"));

    session->sendMirrorCommand(false); // needs no permission
    EXPECT_EQ(signalling->sent.size(), 1);
}

// A mute dropped for want of the permission is stamped all the same, as the text is built in any case.
TEST_F(StreamSend, AMuteDroppedWithoutPermissionStillTakesItsPlaceInTheGroup)
{
    enter();
    // These two take indexes 1 and 2 although neither leaves the session.
    session->muteAudio("s1", true, false);
    session->muteRemoteVideo("s1", true);
    EXPECT_TRUE(signalling->sent.isEmpty());
    enterRoom();
    session->muteAudio("s1", false, false);
    session->muteRemoteVideo("s1", false);
    ASSERT_EQ(signalling->sent.size(), 2);
    // The counter is shared by both kinds of mute and is not restarted by entering the room, so
    // the first mute that goes out carries 3 and the next 4.
    EXPECT_EQ(sentObjects()[0].value("msg_index").toInt(), 3);
    EXPECT_EQ(sentObjects()[1].value("msg_index").toInt(), 4);
}

TEST_F(StreamSend, AClosedSessionDoesNothingAtAll)
{
    enter();
    enterRoom();
    // Closed only after the room was entered, so the permission had already been granted. Unlike a
    // missing permission, a closed session stops the call before the memento changes, which the
    // empty maps below show.
    signalling->open = false;
    session->addStream("u1", StreamTypeVideo, 1);
    session->addPlayerStream("p1", StreamTypeVideo, 1, "s1", "Li", "student");
    session->muteRemoteVideo("s1", true);
    EXPECT_TRUE(signalling->sent.isEmpty());
    EXPECT_TRUE(streamSessionMemento->mLocalStreams.isEmpty());
    EXPECT_TRUE(streamSessionMemento->mVideoMutedActors.isEmpty());
}

// The two ways of adding treat a known URL differently: addStream leaves the stored message alone
// and sends nothing, while addLargeClassStream overwrites it and sends each time.
TEST_F(StreamSend, AddTwiceSendsOnceAndTheLargeClassStreamReplaces)
{
    enter();
    enterRoom();
    session->addStream("u1", StreamTypeVideo, 1);
    const QString first = streamSessionMemento->mLocalStreams.value("u1");
    // Type and mode differ from the first call on purpose: the URL alone decides that the stream
    // is known, and the new values are ignored. changeStream is the way to alter them.
    session->addStream("u1", StreamTypeAudio, 2);
    EXPECT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(streamSessionMemento->mLocalStreams.value("u1"), first);
    session->addLargeClassStream("u1", "a", "b", "c");
    session->addLargeClassStream("u1", "a", "b", "d");
    // One message from the first addStream, none from the second, and one from each large class
    // call.
    EXPECT_EQ(signalling->sent.size(), 3);
    EXPECT_EQ(object(streamSessionMemento->mLocalStreams.value("u1")).value("h5MixStreamUrl"), "d");
}

TEST_F(StreamSend, ChangingAnUnknownStreamAnnouncesIt)
{
    enter();
    enterRoom();
    session->changeStream("u1", StreamTypeVideoAudio, 2);
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(sentObjects()[0].value("api"), "addStream");
    EXPECT_EQ(sentObjects()[0].value("streamType"), "3");
    // The stored text is the very text that was sent, not a second message built from the same
    // values.
    EXPECT_EQ(signalling->sent[0].message, streamSessionMemento->mLocalStreams.value("u1"));

    // Now that u1 is known, the change rewrites the stored message, so the memento holds type "2"
    // where it held "3".
    session->changeStream("u1", StreamTypeAudio, 5);
    EXPECT_EQ(object(streamSessionMemento->mLocalStreams.value("u1")).value("streamType"), "2");
    // The message rewritten by a change has no streamService key, unlike the one addStream sends.
    EXPECT_FALSE(object(streamSessionMemento->mLocalStreams.value("u1")).contains("streamService"));
}

// Covers the three outcomes: an unknown stream with the flag set is announced and stored, an
// unknown one without it is only sent as a change, and a known one is sent as a change and updated
// in the memento.
TEST_F(StreamSend, PlayerStreamChangesFollowAddWhenMissing)
{
    enter();
    enterRoom();
    session->changePlayerStream("p1", StreamTypeVideo, 1, "s1", "Li", "student", true);
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(sentObjects()[0].value("api"), "addStream");
    session->changePlayerStream("p2", StreamTypeVideo, 1, "s2", "Wu", "student", false);
    EXPECT_EQ(sentObjects()[1].value("api"), "changeStream");
    // The change for p2 went out all the same; only the memento stays without it, so the session
    // still does not count p2 as a stream it holds.
    EXPECT_FALSE(streamSessionMemento->mLocalStreams.contains("p2"));
    session->changePlayerStream("p1", StreamTypeAudio, 2, "s1", "Li", "student", true);
    EXPECT_EQ(sentObjects()[2].value("api"), "changeStream");
    EXPECT_EQ(object(streamSessionMemento->mLocalStreams.value("p1")).value("streamType"), "2");
}

// A state is kept only while it differs from normal, and only for a stream the memento knows. The
// stored states therefore list just the devices that need mention.
TEST_F(StreamSend, DeviceStatesAreKeptForJoinersUnlessNormal)
{
    enter();
    enterRoom();
    session->updateStreamDeviceStatus("u0", StreamTypeVideo, StreamDeviceStatusNoDevice); // never announced
    EXPECT_TRUE(signalling->sent.isEmpty());
    session->addStream("u1", StreamTypeVideoAudio, 1);
    session->updateStreamDeviceStatus("u1", StreamTypeVideo, StreamDeviceStatusNoDevice);
    session->updateStreamDeviceStatus("u1", StreamTypeAudio, StreamDeviceStatusMuted);
    // Normal erases the entry "_u1_2" that the muted state left, yet is sent like the others so
    // that listeners learn of the change.
    session->updateStreamDeviceStatus("u1", StreamTypeAudio, StreamDeviceStatusNormal);
    EXPECT_EQ(streamSessionMemento->mDeviceStatusMsgs.keys(), QStringList{"_u1_1"});
    // The stream p9 was not announced either, so the player variant drops its state just as the
    // own one did for u0.
    session->updatePlayerStreamDeviceStatus("s1", "p9", StreamTypeVideo, StreamDeviceStatusMuted);
    // One addStream and the three states of u1; the calls for u0 and p9 add nothing.
    EXPECT_EQ(signalling->sent.size(), 4);

    // Removing a stream takes its device states along, which empties the map because "_u1_1" was
    // the last entry.
    session->removeStream("u1");
    EXPECT_TRUE(streamSessionMemento->mDeviceStatusMsgs.isEmpty());
    EXPECT_EQ(sentObjects().last(), QJsonObject({{"api", "removeStream"}, {"streamUrl", "u1"}}));
    // The URL is unknown by now, so the second removal sends nothing and the count stays at the 5
    // reached by the first.
    session->removeStream("u1");
    EXPECT_EQ(signalling->sent.size(), 5);
}

TEST_F(StreamSend, ALargeClassKeepsStatesOfUnannouncedStreams)
{
    // The category makes the difference: in a large class the state of a stream that was not
    // announced is both sent and stored, where the test before this one expects it to be dropped.
    enter("largeClass");
    enterRoom();
    session->updateStreamDeviceStatus("u0", StreamTypeVideo, StreamDeviceStatusNoDevice);
    EXPECT_EQ(signalling->sent.size(), 1);
    EXPECT_TRUE(streamSessionMemento->mDeviceStatusMsgs.contains("_u0_1"));
}

TEST_F(StreamSend, RemovingTheMementoSendsNothing)
{
    enter();
    enterRoom();
    session->addStream("u1", StreamTypeVideo, 1);
    session->updateStreamDeviceStatus("u1", StreamTypeVideo, StreamDeviceStatusMuted);
    // Dropped after the setup, so that a message found below could only come from the removal
    // under test.
    signalling->sent.clear();
    // Clears the same two maps as removeStream, the stream and its device states, but tells
    // nobody.
    session->removeStreamSessionMemoment("u1");
    EXPECT_TRUE(signalling->sent.isEmpty());
    EXPECT_TRUE(streamSessionMemento->mLocalStreams.isEmpty());
    EXPECT_TRUE(streamSessionMemento->mDeviceStatusMsgs.isEmpty());
}

TEST_F(StreamSend, QualityGoesOutOncePerThirtySecondWindow)
{
    // The role decides who gets the report: a student's goes to the teacher and the assistants one
    // by one, a teacher's goes out once with an empty target.
    enter("1vs1", "student", "s1");
    enterRoom();
    // Quality is reported only for a stream the session holds, so u1 has to be added first.
    session->addStream("u1", StreamTypeVideo, 1);
    signalling->sent.clear();
    const QString qos = R"({"upFps": 15, "upBitrate": 300})";
    session->updateStreamQuality("u1", 2, qos);
    ASSERT_EQ(signalling->sent.size(), 2); // the teacher, then each assistant
    EXPECT_EQ(signalling->sent[0].target, "t1");
    EXPECT_EQ(signalling->sent[1].target, "a1");
    EXPECT_EQ(signalling->sent[0].route, "netquality");
    // The quality number travels as text, while the qos text is parsed and nested as an object
    // instead of being passed on as a string.
    EXPECT_EQ(sentObjects()[0], QJsonObject({{"api", "updateStreamQuality"}, {"streamUrl", "u1"}, {"quality", "2"},
                                             {"qos", QJsonObject{{"upFps", 15}, {"upBitrate", 300}}},
                                             {"version", 1}}));
    // The window began at 1000 with the first report; at 1010 it is still open and the report is
    // held back.
    clocked->now += 10;
    session->updateStreamQuality("u1", 2, qos);
    EXPECT_EQ(signalling->sent.size(), 2);
    clocked->now += 21; // 31 s after the window began: it closes without sending
    session->updateStreamQuality("u1", 2, qos);
    EXPECT_EQ(signalling->sent.size(), 2);
    // At 1032 no window is open, so this report starts the next one and goes out to both targets,
    // taking the count from 2 to 4. Reports that come seldom thus lose the one that closes a
    // window.
    clocked->now += 1;
    session->updateStreamQuality("u1", 2, qos);
    EXPECT_EQ(signalling->sent.size(), 4);
    session->updateStreamQuality("u9", 2, qos); // not an own stream
    EXPECT_EQ(signalling->sent.size(), 4);
}

// One window for the whole session, not one per stream; entering the room again opens a new one.
TEST_F(StreamSend, TheQualityWindowIsTheSessionsAndEnteringReopensIt)
{
    enter();
    enterRoom();
    session->addStream("u1", StreamTypeVideo, 1);
    // A second own stream, so that its report below is held back by the shared window and not for
    // being unknown.
    session->addStream("u2", StreamTypeImage, 1);
    signalling->sent.clear();
    const QString qos = R"({"upFps": 15})";
    session->updateStreamQuality("u1", 1, qos);
    session->updateStreamQuality("u2", 1, qos);
    // Only the report for u1 went out; it opened the window that then swallowed the one for u2.
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(signalling->sent[0].target, QString()); // a teacher reports to everybody

    // Five seconds are well inside the thirty, so time alone cannot explain the report that
    // follows; entering the room again must have opened a new window.
    clocked->now += 5;
    session->leaveStreamRoom("r1");
    enterRoom();
    // Also shows that leaving the room keeps the own streams: u2 was not added again and is still
    // accepted.
    session->updateStreamQuality("u2", 1, qos);
    ASSERT_EQ(signalling->sent.size(), 2);
    EXPECT_EQ(object(signalling->sent[1].message).value("streamUrl"), "u2");
}

TEST_F(StreamSend, CommandsThatAreNoJsonAreRefused)
{
    enter();
    enterRoom();
    // The stream must be known, otherwise the quality call below would be dropped for that reason
    // and not for its text.
    session->addStream("u1", StreamTypeVideo, 1);
    signalling->sent.clear();
    LogCapture log;
    // Pasted after a "command" key this text would still yield a valid message, but with an
    // actorId of its own. The command therefore has to parse by itself before it is put into a
    // message.
    session->sendDeviceCheckCommand(R"({"cmd": "x"}, "actorId": "t1")", "s1");
    // Put between array brackets this parses as two elements, so a check that wraps the text must
    // also count the values. A single bare value, such as the quoted text in the table above, is
    // accepted.
    session->sendDeviceCheckCommand(R"({"cmd": "x"}, "t1")", "s1"); // two values, not one
    // A bare word without quotes is no JSON value, so the report is refused as a whole and not
    // sent without its qos.
    session->updateStreamQuality("u1", 1, "upFps");
    EXPECT_TRUE(signalling->sent.isEmpty());
    EXPECT_TRUE(log.contains("[ERROR] DefaultStreamSession::sendDeviceCheckCommand"));
    EXPECT_TRUE(log.contains("[ERROR] DefaultStreamSession::updateStreamQuality"));
}

// Commands and names come from outside: every line that carries one is cut and escaped, one line
// whatever it holds, whether the text was refused or sent.
TEST_F(StreamSend, OutsideTextsAreLoggedCutOnOneLine)
{
    enter();
    enterRoom();
    session->addStream("u1", StreamTypeVideo, 1);
    signalling->sent.clear();
    // Broken in three ways at once: the object is not closed, the line break checks the escaping,
    // and the 20000 letters check the cutting.
    const QString broken = QString("{\"cmd\": \"x\"\n") + QString(20000, 'y');
    LogCapture log;
    session->sendDeviceCheckCommand(broken, "s1");
    session->updateStreamQuality("u1", 1, broken);
    // Unlike the two calls before it, this one takes the content as plain text, so it is sent even
    // though it is no JSON.
    session->sendInteractiveCommand("start", "d1", broken, 1, 0);
    const QStringList lines = log.messagesWith("DefaultStreamSession::");
    // One line from each of the three calls; an unescaped line break would show up in the control
    // character check below.
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines) {
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.left(80).toStdString();
        EXPECT_LT(line.size(), broken.size()) << line.left(80).toStdString();
    }
    // Cutting applies to the log alone: the two refused texts send nothing, and the third arrives
    // with its line break and full length.
    ASSERT_EQ(signalling->sent.size(), 1); // the long content itself goes out whole
    EXPECT_EQ(object(signalling->sent[0].message).value("command").toObject().value("args").toObject().value("content"),
              broken);
}

TEST_F(StreamSend, ResetWithdrawsEveryOwnStreamAndEmptiesTheMemento)
{
    enter("largeClass");
    enterRoom();
    // With several streams, a loop that skips entries while the map shrinks under it would leave
    // some of them announced.
    for (const char *url : {"u1", "u2", "u3"})
        session->addStream(url, StreamTypeVideo, 1);
    // A remote stream, learnt from a received message. Reset has to forget it but must not
    // withdraw it, as only the own streams get a removeStream message.
    session->processReceivedMessage(R"({"api":"addStream","streamUrl":"r1","actorId":"s1"})", "s1");
    session->muteRemoteVideo("s1", true);
    signalling->sent.clear();
    // Attached after the setup, so it holds only the signals that reset itself emits.
    SignalLog log(session.get());
    session->reset();
    QStringList removed;
    for (const QJsonObject &sent : sentObjects()) {
        EXPECT_EQ(sent.value("api"), "removeStream");
        removed << sent.value("streamUrl").toString();
    }
    // Sorted because the order of the withdrawals is left open; only the set of URLs counts.
    removed.sort();
    EXPECT_EQ(removed, QStringList({"u1", "u2", "u3"}));
    EXPECT_TRUE(streamSessionMemento->mLocalStreams.isEmpty() && streamSessionMemento->mRemoteStreams.isEmpty() &&
                streamSessionMemento->mVideoMutedActors.isEmpty());
    // The withdrawals were recorded although the permission is gone now, so it has to be given up
    // after they are sent.
    EXPECT_FALSE(session->isSendEnabled());
    EXPECT_FALSE(session->isInStreamRoom());
    EXPECT_TRUE(session->streamRoomId().isEmpty());
    // The room is left silently: the loss of the permission is signalled, but no signal_leaveRoom
    // is expected.
    EXPECT_EQ(log.entries(), QStringList{"signal_enableSendStream(false)"});
}

TEST_F(StreamSend, EnteringTakesThePermissionFromTheClassroomSession)
{
    enter();
    // Entering alone grants nothing; the answer of the classroom session decides, and here it
    // refuses.
    signalling->canSend = false;
    SignalLog log(session.get());
    session->enterStreamRoom("r1");
    // Already in r1, so entering r2 is ignored: there is no second join signal, and the leave
    // signal below still names r1. To change rooms the first has to be left.
    session->enterStreamRoom("r2");
    EXPECT_FALSE(session->isSendEnabled());
    EXPECT_EQ(log.entries(), QStringList{"signal_joinRoom(r1)"});
    session->leaveStreamRoom("r1");
    // The second leave finds the session outside a room and emits nothing.
    session->leaveStreamRoom("r1");
    EXPECT_EQ(log.entries(), QStringList({"signal_joinRoom(r1)", "signal_leaveRoom(r1)"}));

    log.clear();
    signalling->canSend = true;
    session->enterStreamRoom("r3");
    // The join signal comes before the permission signal. The latter appears only because the
    // permission turned from false to true; with canSend false the first entry gave the join
    // alone.
    EXPECT_EQ(log.entries(), QStringList({"signal_joinRoom(r3)", "signal_enableSendStream(true)"}));
}

} // namespace
