// Stream messages through the real classroom session: what the stream session sends reaches
// the channel on the session's routes with its identity, and received stream messages reach
// the stream session with their sender.
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/ImSessionToolBase.h"
#include "adapter/imsession/defaultstreamsession/DefaultStreamSession.h"
#include "adapter/imsession/streamsession/StreamSessionMemento.h"
#include "adapter/imsession/tests/SessionFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using sessiontest::object;

// Notes the api of every message the classroom session hands on, and what the session had
// announced by then.
class RecordingStreamSession : public DefaultStreamSession
{
public:
    void processReceivedMessage(const QString &message, const QJsonObject &record, const QString &senderId) override
    {
        handed << record.value(QStringLiteral("api")).toString() + "/" + QString::number(announced);
        DefaultStreamSession::processReceivedMessage(message, record, senderId);
    }

    QStringList handed;
    int announced = 0;
};

class ClassroomRoute : public sessiontest::SessionFixture
{
protected:
    std::unique_ptr<RecordingStreamSession> streams;

    void SetUp() override
    {
        SessionFixture::SetUp();
        streamSessionMemento->clear();
        streams = std::make_unique<RecordingStreamSession>();
        StreamSession::setInstance(streams.get());
    }

    void TearDown() override
    {
        streams.reset();
        streamSessionMemento->clear();
        SessionFixture::TearDown();
    }

    void receive(const QString &message, const QString &sender)
    {
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
};

TEST_F(ClassroomRoute, OwnStreamsAndMutesGoOutWithTheSessionsIdentity)
{
    joinClass("teacher", "t1");
    streams->enterStreamRoom("r1");
    ASSERT_TRUE(streams->isSendEnabled());
    sent.clear();
    streams->addStream("u1", StreamTypeVideoAudio, 1);
    streams->muteAudio("s1", true, false);
    streams->removeStream("u1");
    ASSERT_EQ(sentApis(), QStringList({"addStream", "muteAudio", "removeStream"}));
    const QJsonObject add = object(sent[0].message);
    EXPECT_EQ(add.value("actorId"), "t1");
    EXPECT_EQ(add.value("actorName"), "Name t1");
    EXPECT_EQ(add.value("actorType"), "teacher");
    EXPECT_EQ(add.value("appId"), "app1");
    EXPECT_EQ(sent[0].target, "");
    const QJsonObject mute = object(sent[1].message);
    EXPECT_EQ(sent[1].target, "s1");
    EXPECT_EQ(mute.value("msg_sender"), "t1");
    EXPECT_EQ(mute.value("msg_receiver"), "s1");
    EXPECT_EQ(mute.value("msg_group_key"), "muteAudio");
}

// The teacher's mutes last until the class's teacher joins again, not whoever calls himself one.
TEST_F(ClassroomRoute, OnlyTheClassTeachersJoinLiftsTheMutes)
{
    joinClass("student", "s1");
    streamSessionMemento->mAudioMuted = streamSessionMemento->mAudioMutedForAll =
        streamSessionMemento->mVideoMuted = true;
    receive(R"({"api":"join","actorId":"s2","actorType":"teacher","actorName":"S"})", "s2");
    EXPECT_TRUE(streamSessionMemento->mAudioMuted && streamSessionMemento->mAudioMutedForAll &&
                streamSessionMemento->mVideoMuted);
    receive(R"({"api":"join","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
    EXPECT_FALSE(streamSessionMemento->mAudioMuted || streamSessionMemento->mAudioMutedForAll ||
                 streamSessionMemento->mVideoMuted);
}

// The kept device states answer the member who asks for them; a request naming nobody is
// answered to nobody, not to the whole class.
TEST_F(ClassroomRoute, DeviceStatesGoOnlyToTheMemberAskingForThem)
{
    struct Case
    {
        const char *name;
        const char *command;
        const char *sender;
        const char *target; // where the state goes, or null for nowhere
    };
    const Case cases[] = {
        {"the sender", R"({"cmd":"sync"})", "s2", "s2"},
        {"the body's from", R"({"cmd":"sync","from":"s3"})", "", "s3"},
        {"the body's userid", R"({"cmd":"sync","userid":"s4"})", "", "s4"},
        {"nobody", R"({"cmd":"sync"})", "", nullptr},
        {"empty ids", R"({"cmd":"sync","from":"","userid":""})", "", nullptr},
    };
    joinClass("teacher", "t1");
    session->classStarted(true);
    streams->enterStreamRoom("r1");
    const QString state = R"({"api":"updateStreamDeviceStatus","streamUrl":"u1","status":"3"})";
    streamSessionMemento->mDeviceStatusMsgs.insert("_u1_1", state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        receive(QStringLiteral(R"({"api":"reqsyncstate","command":%1,"version":"1.0"})").arg(c.command), c.sender);
        QStringList targets;
        for (const sessiontest::Sent &item : sent)
            if (item.message == state)
                targets << item.target;
        EXPECT_EQ(targets, c.target ? QStringList{c.target} : QStringList()) << targets.join(",").toStdString();
    }
}

TEST_F(ClassroomRoute, ReceivedStreamMessagesCarryTheirSender)
{
    joinClass("student", "s1");
    QSignalSpy added(streams.get(), &StreamSession::signal_streamAdded);
    QSignalSpy removed(streams.get(), &StreamSession::signal_streamRemoved);
    QSignalSpy talk(streams.get(), &StreamSession::signal_enableTalk);
    receive(R"({"api":"addStream","streamUrl":"t1_3","actorId":"t1","actorName":"T"})", "t1");
    receive(R"({"api":"enableTalk","enabled":1})", "s2");
    receive(R"({"api":"enableTalk","enabled":1})", "t1");
    receive(R"({"api":"removeStream","streamUrl":"t1_3"})", "t1");
    EXPECT_TRUE(qortest::waitUntil([&] { return removed.size() == 1; }, 10000));
    EXPECT_EQ(added.size(), 1);
    ASSERT_EQ(talk.size(), 1);
    EXPECT_TRUE(talk.at(0).at(0).toBool());
}

// A member who joins gets our streams again, marked when his client was reset; a member who
// leaves takes his streams with him.
TEST_F(ClassroomRoute, JoinersGetOurStreamsAndLeaversTakeTheirs)
{
    joinClass("teacher", "t1");
    streams->enterStreamRoom("r1");
    streams->addStream("u1", StreamTypeVideoAudio, 1);
    const struct
    {
        const char *joiner;
        const char *join;
        bool marked;
    } cases[] = {{"s2", R"({"api":"join","actorId":"s2","actorType":"student","for":"reset"})", true},
                 {"s3", R"({"api":"join","actorId":"s3","actorType":"student","for":"rejoin"})", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.joiner);
        sent.clear();
        receive(QString::fromUtf8(c.join), QString::fromUtf8(c.joiner));
        ASSERT_EQ(sentApis(), QStringList({"joinAck", "addStream"}));
        EXPECT_EQ(sent[1].target, c.joiner);
        const QJsonObject add = object(sent[1].message);
        EXPECT_EQ(add.value("streamUrl"), "u1");
        EXPECT_EQ(add.value("for") == QJsonValue("reset"), c.marked);
    }

    receive(R"({"api":"addStream","streamUrl":"s2_1","actorId":"s2"})", "s2");
    receive(R"({"api":"addStream","streamUrl":"s3_1","actorId":"s3"})", "s3");
    ASSERT_EQ(streamSessionMemento->mRemoteStreams.size(), 2);
    receive(R"({"api":"leave","actorId":"s2","actorType":"student"})", "s2");
    EXPECT_EQ(streamSessionMemento->mRemoteStreams.keys(), QStringList {"s3_1"});
}

// Whatever the classroom session made of a message, the stream session gets it afterwards; a
// message the session ignores reaches it neither.
TEST_F(ClassroomRoute, EveryTakenMessageReachesTheStreamSessionAfterTheClassroomSession)
{
    joinClass("student", "s1");
    ImSessionNoteBoard notes;
    const auto announce = [this] { ++streams->announced; };
    // Context of the connections: they end with this test, not with the session.
    QObject witness;
    QObject::connect(session, &ImSession::signal_onSetSlideVisible, &witness, announce);
    QObject::connect(session, &ImSession::signal_onRecievedUnKnownCmd, &witness, announce);
    QObject::connect(session, &ImSession::signal_userJoined, &witness, announce);
    const struct
    {
        const char *message;
        const char *sender;
        bool noteBoardRegistered;
        const char *handed; // empty: not handed on
    } cases[] = {
        {R"({"api":"setSlideVisible","visible":1})", "t1", false, "setSlideVisible/1"},
        {R"({"api":"join","actorId":"s2","actorType":"student"})", "s2", false, "join/1"},
        {R"({"api":"noteBoard","x":1})", "t1", false, "noteBoard/1"},
        {R"({"api":"noteBoard","x":1})", "t1", true, "noteBoard/0"},
        {R"({"api":"addStream","streamUrl":"t1_1","actorId":"t1"})", "t1", false, "addStream/1"},
        {"not json", "t1", false, "/1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        streams->handed.clear();
        streams->announced = 0;
        if (c.noteBoardRegistered)
            session->registerToolSession(&notes);
        receive(QString::fromUtf8(c.message), QString::fromUtf8(c.sender));
        session->unregisterToolSession(&notes);
        EXPECT_EQ(streams->handed, QStringList {QString::fromUtf8(c.handed)});
    }

    // Once receiving has stopped, the stream session hears nothing either.
    streams->handed.clear();
    session->stopReceiving();
    receive(R"({"api":"addStream","streamUrl":"t1_2","actorId":"t1"})", "t1");
    EXPECT_TRUE(streams->handed.isEmpty());
}

} // namespace
