// Received stream messages: what each "api" emits, who may command this client, the memento
// of remote streams, test copies and the re-sends to members who join.
#include "StreamSessionFixture.h"

#include "mirovan/ReportBeacons.h"
#include "mirovan/StubStreamContext.h"
#include "tests/LogCapture.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// The tests hand JSON texts with a sender id to processReceivedMessage and compare two results:
// the signals a SignalLog recorded and the texts left in streamSessionMemento. The later ones go
// the other way: they store own streams, device states and mutes, then read from signalling->sent
// what a joining member or a new send permission makes the session send. Each test calls enter()
// before it touches the session. A SignalLog or LogCapture is built after the set-up steps whose
// output would disturb the comparison, and signalling->sent is cleared for the same reason.
class StreamReceive : public StreamSessionFixture
{
};

// The stream most tests share: url u1, owned by s1. The signals are expected to carry this very
// text, so parsing the message and writing it anew, with keys in another order, would fail the
// comparisons. Its streamType is a text, whereas changeStream brings a number.
const QString kAdd = R"({"api":"addStream","streamUrl":"u1","actorId":"s1","actorName":"Li","streamType":"3"})";

// One message, the id the channel reports as its sender, and the complete list of log entries it
// must produce. An empty list means that the message is dropped without a signal.
struct ReceiveCase
{
    const char *name;
    QString sender;
    QString message;
    // Qt defines the plain word signals as a macro, so a member of that name would not compile
    // with Qt's keywords on; hence the underscore.
    QStringList signals_;
};

TEST_F(StreamReceive, EachApiEmitsItsSignalFromAllowedSenders)
{
    enter();
    // The rows use t1 as the teacher, a1 as an assistant and the s ids as students; "me" is this
    // client, so a mute that names s1 emits nothing here. Rights differ by api: a1 may mute audio
    // and video or change the service, but bmirror is obeyed from t1 and refused from a1. Optional
    // fields have defaults: muteAudio without forAll arrives as false.
    const QList<ReceiveCase> cases = {
        {"add", "s1", kAdd, {"signal_streamAdded(" + kAdd + ")"}},
        {"add by the teacher for a student", "t1", kAdd, {"signal_streamAdded(" + kAdd + ")"}},
        {"add for another member", "s2", kAdd, {}},
        {"add without sender", "", kAdd, {}},
        {"add without url", "s1", R"({"api":"addStream","actorId":"s1"})", {}},
        {"remove unknown", "s1", R"({"api":"removeStream","streamUrl":"u9"})", {}},
        {"change unknown", "s1", R"({"api":"changeStream","streamUrl":"u9","streamType":1,"playMode":2})", {}},
        {"device status", "s1", R"({"api":"updateStreamDeviceStatus","streamUrl":"u1","status":"3"})",
         {R"(signal_streamDeviceStatusUpdated({"api":"updateStreamDeviceStatus","streamUrl":"u1","status":"3"},s1))"}},
        {"mute audio", "t1", R"({"api":"muteAudio","actorId":"me","muted":1})",
         {"signal_audioMuted(me,true,false)"}},
        {"mute audio for all", "a1", R"({"api":"muteAudio","actorId":"me","muted":0,"forAll":1})",
         {"signal_audioMuted(me,false,true)"}},
        {"mute audio of another", "t1", R"({"api":"muteAudio","actorId":"s1","muted":1})", {}},
        {"mute audio from a student", "s1", R"({"api":"muteAudio","actorId":"me","muted":1})", {}},
        {"mute audio without sender", "", R"({"api":"muteAudio","actorId":"me","muted":1})", {}},
        {"mute video", "a1", R"({"api":"muteVideo","actorId":"me","muted":1})", {"signal_videoMuted(me,true)"}},
        {"mute video from a student", "s1", R"({"api":"muteVideo","actorId":"me","muted":1})", {}},
        {"geometry", "s1", R"({"api":"requestStreamGeometry","actorId":"s1","streamType":3,"streamUrl":"u1","from":"t1"})",
         {"signal_requestStreamGeometry(s1,3,u1,t1)"}},
        {"authorize", "t1", R"({"api":"authorizeStream","actorId":"s1","streamType":1,"prompt":1})",
         {"signal_streamAuthorized(s1,1,true)"}},
        {"authorize from a student", "s1", R"({"api":"authorizeStream","actorId":"s1","streamType":1,"prompt":1})", {}},
        {"volume", "t1", R"({"api":"volumeIndication","actorId":"t1","volume":5})",
         {"signal_actorVolumeIndication(t1,5)"}},
        {"enable talk", "t1", R"({"api":"enableTalk","enabled":1})", {"signal_enableTalk(true)"}},
        {"enable talk from a student", "s1", R"({"api":"enableTalk","enabled":1})", {}},
        {"reject talk", "s1", R"({"api":"rejectTalk","reason":"busy","actorId":"s1","actorName":"Li"})",
         {"signal_rejectTalk(s1,Li,busy)"}},
        {"ping", "t1", R"({"api":"pingStreamTalker","actorId":"s1"})", {"signal_pingStreamTalker(s1)"}},
        {"talker ack", "s1", R"({"api":"streamTalkerAck","actorId":"s1","talking":1})",
         {"signal_streamTalkerAck(s1,true)"}},
        // A student answers for himself only.
        {"reject talk for another", "s2", R"({"api":"rejectTalk","reason":"busy","actorId":"s1","actorName":"Li"})", {}},
        {"reject talk without sender", "", R"({"api":"rejectTalk","reason":"busy","actorId":"s1","actorName":"Li"})",
         {}},
        {"talker ack for another", "s2", R"({"api":"streamTalkerAck","actorId":"s1","talking":0})", {}},
        {"repush", "t1", R"({"api":"repushStream","streamUrl":"u1"})", {"signal_streamRepushed(u1)"}},
        {"repush from a student", "s1", R"({"api":"repushStream","streamUrl":"u1"})", {}},
        {"change service", "a1", R"({"api":"notifyChangeStreamService","serviceName":"zego","fromActorId":"a1"})",
         {"signal_notifyChangeStreamService(zego,a1)"}},
        {"change service from a student", "s1",
         R"({"api":"notifyChangeStreamService","serviceName":"zego","fromActorId":"s1"})", {}},
        {"change service ack", "t1",
         R"({"api":"notifyChangeStreamServiceAck","serviceName":"zego","fromActorId":"t1"})",
         {"signal_notifyChangeStreamServiceAck(zego,t1)"}},
        {"check devices", "t1", R"({"api":"checkDevices","command":"refresh","actorId":"t1","actorType":"teacher"})",
         {"signal_deviceCheckCommand(refresh,t1,teacher)"}},
        // Answers come from the checked member; the sender and its role are the channel's, never the body's.
        {"check devices from a student", "s1",
         R"({"api":"checkDevices","command":"refresh","actorId":"t1","actorType":"teacher"})",
         {"signal_deviceCheckCommand(refresh,s1,student)"}},
        {"check devices without sender", "", R"({"api":"checkDevices","command":"refresh","actorId":"t1"})", {}},
        {"float stream", "t1", R"({"api":"floatstream","command":{"seats":"s1"}})",
         {R"(signal_floatstream({"api":"floatstream","command":{"seats":"s1"}},t1))"}},
        {"mirror on", "t1", R"({"api":"bmirror","value":1})", {"signal_mirrorCommand(true)"}},
        {"mirror off", "t1", R"({"api":"bmirror","value":0})", {"signal_mirrorCommand(false)"}},
        {"mirror from a student", "s1", R"({"api":"bmirror","value":1})", {}},
        {"mirror from an assistant", "a1", R"({"api":"bmirror","value":1})", {}},
        {"unknown api", "t1", R"({"api":"videoApsectRatio","streamId":"u1"})", {}},
        {"no json", "t1", "not json", {}},
    };
    for (const ReceiveCase &c : cases) {
        // Each row needs an empty memento. The first row leaves u1 stored, and the second row's
        // add of the same url would then come out as signal_streamResumed instead of
        // signal_streamAdded.
        streamSessionMemento->clear();
        // A log per row, so that the comparison below sees this row's signals and none from
        // earlier rows.
        SignalLog log(session.get());
        session->processReceivedMessage(c.message, c.sender);
        EXPECT_EQ(log.entries(), c.signals_) << c.name;
    }
}

// The table above shows that such a command emits nothing; here the trace it leaves is checked,
// because a silent drop would be hard to tell from a lost message. The line has to name both the
// api and the sender.
TEST_F(StreamReceive, ACommandFromAStudentIsLoggedAndDropped)
{
    enter();
    LogCapture log;
    session->processReceivedMessage(R"({"api":"enableTalk","enabled":1})", "s1");
    EXPECT_TRUE(log.contains("[ERROR] StreamSession::processReceivedMessage: \"enableTalk\" from \"s1\""));
}

// The command of checkDevices may be a plain text, such as "refresh" in the table, or an object as
// here. The signal has a string parameter for both, so an object must be written out as JSON
// instead of arriving as an empty text.
TEST_F(StreamReceive, DeviceCheckCommandObjectArrivesAsItsJsonText)
{
    enter();
    QString command;
    QObject::connect(session.get(), &StreamSession::signal_deviceCheckCommand,
                     [&](const QString &text, const QString &, const QString &) { command = text; });
    session->processReceivedMessage(R"({"api":"checkDevices","command":{"cmd":"refreshDevices"},"actorId":"t1"})", "t1");
    // Parsed before comparing, so spacing in the produced text does not matter.
    EXPECT_EQ(object(command), QJsonObject({{"cmd", "refreshDevices"}}));
}

// No addStream comes first, so within this test the url alone links the stream to s1: the id
// stands inside app_s1_1. The same report is refused from s2 and taken from s1.
TEST_F(StreamReceive, AStreamsQualityIsTakenOnlyFromItsPublisher)
{
    enter();
    // getStreamQos is static and has no context argument, so a context is made current before the
    // first report comes in.
    StubStreamContext context;
    context.makeCurrent();
    const QString report = R"({"api":"updateStreamQuality","streamUrl":"rtmp://h/live/app_s1_1","quality":3,)"
                           R"("qos":{"upFps":15}})";
    LogCapture log;
    session->processReceivedMessage(report, "s2");
    // The refused report has to be the first one. After the report from s1 a quality text would be
    // there, and an empty result could no longer be expected.
    EXPECT_EQ(StreamContext::getStreamQos("rtmp://h/live/app_s1_1"), QString());
    EXPECT_TRUE(log.contains(R"([ERROR] StreamSession::receiveStreamQuality: "s2" is not the publisher of )"));
    session->processReceivedMessage(report, "s1");
    // What is kept is the qos object of the message, not the whole report: {"upFps":15} without
    // streamUrl and quality.
    EXPECT_EQ(object(StreamContext::getStreamQos("rtmp://h/live/app_s1_1")), QJsonObject({{"upFps", 15}}));
}

// The url decides between added and resumed: the first add of u1 stores it, the second finds it
// stored. Four messages give three signals, since the second remove finds nothing left to
// withdraw.
TEST_F(StreamReceive, ASecondAddResumesAndRemoveWithdraws)
{
    enter();
    SignalLog log(session.get());
    session->processReceivedMessage(kAdd, "s1");
    const QString again = R"({"api":"addStream","streamUrl":"u1","actorId":"s1","actorName":"Li","streamType":"1"})";
    session->processReceivedMessage(again, "s1");
    // The second add replaces the stored text as a whole. Its streamType "1" is what later readers
    // of the memento get, not the "3" of the first add.
    EXPECT_EQ(streamSessionMemento->mRemoteStreams.value("u1"), again);
    const QString remove = R"({"api":"removeStream","streamUrl":"u1"})";
    session->processReceivedMessage(remove, "s1");
    session->processReceivedMessage(remove, "s1");
    EXPECT_EQ(log.entries(), QStringList({"signal_streamAdded(" + kAdd + ")", "signal_streamResumed(" + again + ")",
                                          "signal_streamRemoved(" + remove + ")"}));
    EXPECT_TRUE(streamSessionMemento->mRemoteStreams.isEmpty());
}

// Once a url is stored, its owner matters more than what a new message claims. The add from s2
// names s2 as actor, which would be fine for an unused url, but t1_1 already belongs to t1.
TEST_F(StreamReceive, OnlyItsOwnerOrTheTeacherReplacesChangesOrWithdrawsAStream)
{
    enter();
    const QString teachers = R"({"api":"addStream","streamUrl":"t1_1","actorId":"t1","actorName":"T"})";
    session->processReceivedMessage(teachers, "t1");
    // Built after the teacher's own add, whose signal would otherwise keep the list from being
    // empty.
    SignalLog log(session.get());
    LogCapture logged;
    // A missing sender id is treated like a stranger's: all three messages must be dropped for
    // both values.
    for (const QString &sender : {QStringLiteral("s2"), QString()}) {
        session->processReceivedMessage(R"({"api":"addStream","streamUrl":"t1_1","actorId":"s2"})", sender);
        session->processReceivedMessage(R"({"api":"changeStream","streamUrl":"t1_1","streamType":1,"playMode":2})",
                                        sender);
        session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"t1_1"})", sender);
    }
    EXPECT_TRUE(log.entries().isEmpty());
    // Neither the foreign add nor the change may leave a mark, so the teacher's text must still be
    // there character for character.
    EXPECT_EQ(streamSessionMemento->mRemoteStreams.value("t1_1"), teachers);
    EXPECT_TRUE(logged.contains(R"("removeStream" of stream t1_1 of "t1" from "s2" dropped)"));

    // A student's own stream: the student and the teacher may withdraw it.
    session->processReceivedMessage(kAdd, "s1");
    const QString remove = R"({"api":"removeStream","streamUrl":"u1"})";
    session->processReceivedMessage(remove, "s1");
    // a1 is not the owner of t1_1, yet the withdrawal is accepted: the assistant counts with the
    // teacher for this check. With u1 withdrawn by its owner just before, the memento ends up
    // empty.
    session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"t1_1"})", "a1");
    EXPECT_TRUE(streamSessionMemento->mRemoteStreams.isEmpty());
}

// Adds, changes and withdrawals are reported under their stream URL, also for URLs nobody
// announced; an add without URL is not.
TEST_F(StreamReceive, StreamAnnouncementsAreReportedWithTheirUrl)
{
    enter();
    ReportBeacons beacons;
    session->processReceivedMessage(kAdd, "s1");
    session->processReceivedMessage(R"({"api":"addStream","actorId":"s1"})", "s1");
    session->processReceivedMessage(R"({"api":"changeStream","streamUrl":"u1","streamType":1,"playMode":2})", "s1");
    session->processReceivedMessage(R"({"api":"changeStream","streamUrl":"u9","streamType":1,"playMode":2})", "s1");
    session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"u1"})", "s1");
    session->processReceivedMessage(R"({"api":"removeStream","streamUrl":"u9"})", "s1");
    // The expected reports in sending order. Six messages went in; the add without url has no row.
    // The rows for u9 show that reporting does not depend on a signal, as the table of the first
    // test lists the same change and remove of u9 without one.
    const struct
    {
        const char *event;
        const char *url;
    } expected[] = {{"addstream", "u1"}, {"changestream", "u1"}, {"changestream", "u9"},
                    {"removestream", "u1"}, {"removestream", "u9"}};
    const QList<qortest::Beacon> reported = beacons.with("opt", "msg_recv");
    // An assertion that ends the test, because the loop reads the entries 0 to 4 and at() must not
    // be called beyond the end of the list.
    ASSERT_EQ(reported.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reported.at(i).value("subopt"), expected[i].event);
        EXPECT_EQ(reported.at(i).value("data"), expected[i].url);
        // The extra value is compared after percent decoding, which gives "streamUrl-u1" for the
        // first row; subopt and data are compared as they arrive.
        EXPECT_EQ(QUrl::fromPercentEncoding(reported.at(i).value("extra").toUtf8()),
                  QStringLiteral("streamUrl-") + expected[i].url);
    }
}

// The message brings the numbers 1 and 2, but the stored announcement holds "1" and "2", the same
// form in which addStream carries streamType. The signal passes the change text on untouched,
// while the stored text is merged: fields the change does not mention, such as actorName, stay.
TEST_F(StreamReceive, ChangeOfARemoteStreamStoresTypeAndModeAsTexts)
{
    enter();
    session->processReceivedMessage(kAdd, "s1");
    SignalLog log(session.get());
    const QString change = R"({"api":"changeStream","streamUrl":"u1","streamType":1,"playMode":2})";
    session->processReceivedMessage(change, "s1");
    EXPECT_EQ(log.entries(), QStringList{"signal_streamChanged(" + change + ")"});
    const QJsonObject stored = object(streamSessionMemento->mRemoteStreams.value("u1"));
    EXPECT_EQ(stored.value("streamType"), QJsonValue("1"));
    EXPECT_EQ(stored.value("playMode"), QJsonValue("2"));
    EXPECT_EQ(stored.value("actorName"), QJsonValue("Li"));
}

// Here the client is s1 itself and the stream lies in mLocalStreams, not in mRemoteStreams. A
// change of it is a command to this client, so it needs a sender with the right to command;
// another student gets neither a signal nor an altered text.
TEST_F(StreamReceive, ChangeOfAnOwnStreamIsObeyedOnlyFromTheTeacher)
{
    enter("1vs1", "student", "s1");
    enterRoom();
    session->addStream("own", StreamTypeVideoAudio, 1);
    // Kept to prove that the refused change leaves the stored announcement as it was.
    const QString before = streamSessionMemento->mLocalStreams.value("own");
    const QString change = R"({"api":"changeStream","streamUrl":"own","streamType":2,"playMode":5})";

    SignalLog log(session.get());
    session->processReceivedMessage(change, "s2");
    EXPECT_EQ(streamSessionMemento->mLocalStreams.value("own"), before);
    EXPECT_TRUE(log.entries().isEmpty());

    session->processReceivedMessage(change, "t1");
    EXPECT_EQ(log.entries(), QStringList{"signal_streamChanged(" + change + ")"});
    const QJsonObject rebuilt = object(streamSessionMemento->mLocalStreams.value("own"));
    // The whole announcement is built again, with "2" and "5" in place of the old type and mode.
    // The quotes inside the actor's name must be escaped on the way: a bare quote would make the
    // text unparsable and the comparison fail.
    EXPECT_EQ(rebuilt, QJsonObject({{"api", "addStream"}, {"appId", "app1"}, {"roomId", "r1"}, {"actorId", "s1"},
                                    {"streamUrl", "own"}, {"streamType", "2"}, {"playMode", "5"},
                                    {"actorType", "student"}, {"actorName", "My \"Name\""}, {"version", 1}}));
}

// One add of actor 7 yields three signals: the real one and two copies. A copy puts its number in
// front of the id, the url and the name: 7 becomes 17, 7_1 becomes 17_1 and Li becomes 1Li_test,
// then the same with 2.
TEST_F(StreamReceive, TestCopiesOfAListedActorAreShownButNotStored)
{
    enter();
    const QString add = R"({"api":"addStream","streamUrl":"7_1","actorId":"7","actorName":"Li"})";
    SignalLog log(session.get());
    session->processReceivedMessage(add, "7");
    session->processReceivedMessage(add, "7"); // never resumed
    const QString first = R"({"api":"addStream","streamUrl":"17_1","actorId":"17","actorName":"1Li_test"})";
    const QString second = R"({"api":"addStream","streamUrl":"27_1","actorId":"27","actorName":"2Li_test"})";
    const QStringList once = {"signal_streamAdded(" + add + ")", "signal_streamAdded(" + first + ")",
                              "signal_streamAdded(" + second + ")"};
    // The whole group of three appears twice in the same order. For another actor the second add
    // would have been a resume, as in ASecondAddResumesAndRemoveWithdraws.
    EXPECT_EQ(log.entries(), once + once);
    // The copies exist in signals only; the memento keeps the real url.
    EXPECT_EQ(streamSessionMemento->mRemoteStreams.keys(), QStringList{"7_1"});
}

// The client is s1, the actor named in both mutes. The muteAudio text with forAll sets two flags
// at once and muteVideo sets the third.
TEST_F(StreamReceive, MutesAreRememberedUntilATeacherJoins)
{
    enter("1vs1", "student", "s1");
    session->processReceivedMessage(R"({"api":"muteAudio","actorId":"s1","muted":1,"forAll":1})", "t1");
    session->processReceivedMessage(R"({"api":"muteVideo","actorId":"s1","muted":1})", "t1");
    EXPECT_TRUE(streamSessionMemento->mAudioMuted && streamSessionMemento->mAudioMutedForAll &&
                streamSessionMemento->mVideoMuted);
    // The role in the second argument decides. The student's call has to come first, because after
    // the teacher's call the flags are down and nothing could be seen of it.
    session->resetTeacherTalkState("s2", "student");
    EXPECT_TRUE(streamSessionMemento->mAudioMuted);
    session->resetTeacherTalkState("t1", "teacher");
    EXPECT_FALSE(streamSessionMemento->mAudioMuted || streamSessionMemento->mAudioMutedForAll ||
                 streamSessionMemento->mVideoMuted);
}

// Messages that arrive while receiving is off are dropped, not queued, and they do not reach the
// memento either.
TEST_F(StreamReceive, NothingIsHandledWhileReceivingIsOff)
{
    enter();
    session->setReceiveEnabled(false);
    SignalLog log(session.get());
    session->processReceivedMessage(kAdd, "s1");
    session->processReceivedMessage(R"({"api":"enableTalk","enabled":1})", "t1");
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_TRUE(streamSessionMemento->mRemoteStreams.isEmpty());
    session->setReceiveEnabled(true);
    session->processReceivedMessage(kAdd, "s1");
    // Exactly one entry: had the earlier add and enableTalk been held back and delivered now, the
    // log would be longer.
    EXPECT_EQ(log.entries().size(), 1);
}

TEST_F(StreamReceive, ALeavingUserTakesOnlyHisStreams)
{
    enter();
    session->processReceivedMessage(kAdd, "s1");
    session->processReceivedMessage(R"({"api":"addStream","streamUrl":"u2","actorId":"s1","actorName":"Li"})", "s1");
    // The id s10 begins with s1. Comparing owners by prefix instead of by the whole id would take
    // u3 away together with the streams of s1.
    session->processReceivedMessage(R"({"api":"addStream","streamUrl":"u3","actorId":"s10"})", "s10");
    session->removeUserStreams("s1");
    EXPECT_EQ(streamSessionMemento->mRemoteStreams.keys(), QStringList{"u3"});
}

// A joiner has missed everything sent before, so he gets, in this order, the own stream's
// announcement, its device state and, if his video was muted, that mute. All of it is addressed to
// him by the "user" route and not to the whole class.
TEST_F(StreamReceive, AJoinerGetsOwnStreamsStatesAndHisVideoMute)
{
    enter();
    enterRoom();
    session->addStream("own", StreamTypeVideoAudio, 1);
    session->updateStreamDeviceStatus("own", StreamTypeVideo, StreamDeviceStatusNoDevice);
    session->muteRemoteVideo("s1", true);
    session->muteRemoteVideo("s2", false);
    // The calls above may send messages themselves; the counts below are about the re-send alone.
    signalling->sent.clear();

    session->resendStreams("s1", true);
    ASSERT_EQ(signalling->sent.size(), 3);
    for (const SentMessage &sent : signalling->sent) {
        EXPECT_EQ(sent.route, "user");
        EXPECT_EQ(sent.target, "s1");
    }
    // With true as second argument the announcement goes out with an added "for":"reset". The
    // stored text stays without it, which is why the expectation is built from the stored text
    // plus this field.
    QJsonObject add = object(streamSessionMemento->mLocalStreams.value("own"));
    add.insert("for", "reset");
    EXPECT_EQ(object(signalling->sent[0].message), add);
    // The key of a device state is made of the url and the stream type: _own_1 for the video state
    // of "own", _own_2 for its audio state in the tests below.
    EXPECT_EQ(signalling->sent[1].message, streamSessionMemento->mDeviceStatusMsgs.value("_own_1"));
    EXPECT_EQ(object(signalling->sent[2].message),
              QJsonObject({{"api", "muteVideo"}, {"actorId", "s1"}, {"muted", 1}, {"version", "1.0"}}));

    signalling->sent.clear();
    // With false the stored text goes out unchanged. There is no third message, as the video of s2
    // was set to not muted.
    session->resendStreams("s2", false);
    EXPECT_EQ(signalling->messages(), QStringList({streamSessionMemento->mLocalStreams.value("own"),
                                                   streamSessionMemento->mDeviceStatusMsgs.value("_own_1")}));
}

// resendStreamStates sends the states without the announcements; with no own stream and no device
// state stored, the mute is the one message left. The text id "1024" becomes the JSON number 1024.
TEST_F(StreamReceive, AJoinersRepeatedVideoMuteNamesANumericIdAsANumber)
{
    enter();
    enterRoom();
    session->muteRemoteVideo("1024", true);
    signalling->sent.clear();

    session->resendStreamStates("1024");
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(object(signalling->sent[0].message),
              QJsonObject({{"api", "muteVideo"}, {"actorId", 1024}, {"muted", 1}, {"version", "1.0"}}));

    // Ids a number would not carry unchanged stay texts.
    for (const QString id : {"s}1", "12345678901234567890", "007"}) {
        SCOPED_TRACE(id.toStdString());
        session->muteRemoteVideo(id, true);
        signalling->sent.clear();
        session->resendStreamStates(id);
        // The ids of the earlier rounds are still muted, so one message also shows that the
        // re-send is limited to the id asked for.
        ASSERT_EQ(signalling->sent.size(), 1);
        EXPECT_EQ(object(signalling->sent[0].message),
                  QJsonObject({{"api", "muteVideo"}, {"actorId", id}, {"muted", 1}, {"version", "1.0"}}));
    }
}

// Calls with the value already set have no effect: four calls of onEnableSend give three signals,
// and the second true repeats no text. Withdrawing sends removeStream to the others but leaves the
// memento as it is, so permission given again can announce the same stream.
TEST_F(StreamReceive, SendPermissionWithdrawsAndAnnouncesOwnStreams)
{
    enter();
    session->addStream("own", StreamTypeVideoAudio, 1); // not in the room: stored only
    session->updateStreamDeviceStatus("own", StreamTypeAudio, StreamDeviceStatusMuted);
    EXPECT_TRUE(signalling->sent.isEmpty());
    SignalLog log(session.get());

    session->onEnableSend(true);
    session->onEnableSend(true);
    EXPECT_EQ(signalling->messages(), QStringList({streamSessionMemento->mLocalStreams.value("own"),
                                                   streamSessionMemento->mDeviceStatusMsgs.value("_own_2")}));
    signalling->sent.clear();
    session->onEnableSend(false);
    ASSERT_EQ(signalling->sent.size(), 1);
    // A withdrawal names just the url; no separate message takes back the device state.
    EXPECT_EQ(object(signalling->sent[0].message), QJsonObject({{"api", "removeStream"}, {"streamUrl", "own"}}));
    EXPECT_TRUE(streamSessionMemento->mLocalStreams.contains("own"));

    // The kept texts are announced again once sending is allowed anew.
    signalling->sent.clear();
    session->onEnableSend(true);
    EXPECT_EQ(signalling->messages(), QStringList({streamSessionMemento->mLocalStreams.value("own"),
                                                   streamSessionMemento->mDeviceStatusMsgs.value("_own_2")}));
    EXPECT_EQ(log.entries(), QStringList({"signal_enableSendStream(true)", "signal_enableSendStream(false)",
                                          "signal_enableSendStream(true)"}));
}

// An announced text carries names from outside: its log line is cut, the message goes out whole.
TEST_F(StreamReceive, AnnouncedTextsAreLoggedCut)
{
    enter();
    // Set before addStream, because onEnableSend sends the text that was stored then. With 20000
    // characters of name alone the full announcement is longer than that, so a log line below
    // 20000 must have been cut.
    signalling->info.actorName = QString(20000, 'n');
    session->addStream("own", StreamTypeVideoAudio, 1);
    session->updateStreamDeviceStatus("own", StreamTypeAudio, StreamDeviceStatusMuted);
    LogCapture log;
    session->onEnableSend(true);
    const QStringList lines = log.messagesWith("StreamSession::onEnableSend");
    // One line for the announcement and one for the device state.
    ASSERT_EQ(lines.size(), 2);
    for (const QString &line : lines)
        EXPECT_LT(line.size(), 20000) << line.left(80).toStdString();
    ASSERT_EQ(signalling->sent.size(), 2);
    // The stored text is looked for as a whole among the sent ones, so a cut made for the log must
    // not touch the message.
    EXPECT_TRUE(signalling->messages().contains(streamSessionMemento->mLocalStreams.value("own")));
}

// The test sets the teacher's id in the signalling stub, and the announcement must carry it as its
// target. One message is expected, since no device state was stored for the stream.
TEST_F(StreamReceive, StreamMessagesGoOnlyToTheTeacherWhereTheClassSaysSo)
{
    enter("largeClass", "student", "s1");
    signalling->teacherTarget = "t1";
    session->addStream("own", StreamTypeVideoAudio, 1);
    session->onEnableSend(true);
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(signalling->sent[0].target, "t1");
}

} // namespace
