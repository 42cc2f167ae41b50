// The gather-mode messages: what is sent, what is read from a received command, who may send
// one, and the gather settings of a teacher's class.
#include "view/timer/tests/ClassToolFixture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "view/gather/GatherCloudParam.h"
#include "view/gather/GatherImSession.h"

#include <QSignalSpy>
#include <limits>
#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// A test may hand text straight to gather.dealRecvMessage, which needs no registration, or
// register gather with the session and use receive(), where the sender decides.
class GatherMessagesTest : public ClassToolFixture
{
protected:
    GatherImSession gather;

    void TearDown() override
    {
        // gather is a member and is destroyed only after TearDown, so the session has to drop its
        // pointer first. This also runs after tests that never registered gather, so unregistering
        // an unknown session must do no harm.
        session->unregisterToolSession(&gather);
        ClassToolFixture::TearDown();
    }
    void receive(const QString &message, const QString &sender)
    {
        // Raising the signal by name is checked only at run time: with a wrong name or argument
        // type invokeMethod returns false, which is ignored here, and the test would then wait in
        // vain.
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
};

QString gatherText(const QString &command)
{
    // The command is pasted in as raw JSON, so it must be a complete object. actorId stays t1
    // whoever sends the text, which leaves the second argument of receive() as the only difference
    // between a real and a forged message.
    return QStringLiteral(R"({"api":"gatherMode","actorId":"t1","version":"1.0","command":%1})").arg(command);
}

TEST_F(GatherMessagesTest, ReceivedCommandsAreReadByTheirRules)
{
    joinAs("student", "s1");
    QSignalSpy open(&gather, &GatherImSession::signal_recvGaterhOpen);
    QSignalSpy close(&gather, &GatherImSession::signal_recvGatherClose);
    QSignalSpy mp3(&gather, &GatherImSession::signal_recvOpenMp3);
    QSignalSpy pause(&gather, &GatherImSession::signal_recvPauseMp3);

    gather.dealRecvMessage(gatherText(R"({"cmd":"start","needAck":0,"extra":5})"), "t1");
    gather.dealRecvMessage(gatherText(R"({"cmd":"end","needAck":0})"), "t1");
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(close.count(), 1);

    // The signal carries the pause flag, the opposite of play: a missing play and the text "0"
    // both pause, while 1 and 1.7 both play.
    const QPair<const char *, bool> pauses[] = {{R"({"cmd":"mp3control"})", true},
                                                 {R"({"cmd":"mp3control","play":1})", false},
                                                 {R"({"cmd":"mp3control","play":"0"})", true},
                                                 {R"({"cmd":"mp3control","play":1.7})", false}};
    for (const auto &c : pauses) {
        // Clearing the spy makes the count of 1 and first() belong to this case alone.
        pause.clear();
        gather.dealRecvMessage(gatherText(c.first), "t1");
        ASSERT_EQ(pause.count(), 1) << c.first;
        EXPECT_EQ(pause.first().first().toBool(), c.second) << c.first;
    }

    // The number is the second signal argument. The text "1" reads as 1, but the boolean true, a
    // missing value and the text "x" read as 0. A number outside the int range stops at the
    // nearest limit, so 1e10 gives 2147483647; a plain cast of such a double would be undefined in
    // C++.
    const QPair<const char *, int> opens[] = {
        {R"({"cmd":"openmp3","url":"http://media.example/a.mp3","ispause":"1"})", 1},
        {R"({"cmd":"openmp3","url":"http://media.example/a.mp3","ispause":true})", 0},
        {R"({"cmd":"openmp3","url":"https://media.example/a.mp3"})", 0},
        {R"({"cmd":"openmp3","url":"http://media.example/a.mp3","ispause":"x"})", 0},
        {R"({"cmd":"openmp3","url":"http://media.example/a.mp3","ispause":1e10})", std::numeric_limits<int>::max()},
        {R"({"cmd":"openmp3","url":"http://media.example/a.mp3","ispause":-1e10})", std::numeric_limits<int>::min()}};
    for (const auto &c : opens) {
        mp3.clear();
        gather.dealRecvMessage(gatherText(c.first), "t1");
        ASSERT_EQ(mp3.count(), 1) << c.first;
        EXPECT_EQ(mp3.first().at(1).toInt(), c.second) << c.first;
    }

    qortest::LogCapture log;
    // An unknown cmd and a missing cmd are both refused, and the log entry holds the whole message
    // text.
    for (const char *bad : {R"({"cmd":"dance"})", R"({"needAck":0})"}) {
        gather.dealRecvMessage(gatherText(bad), "t1");
        EXPECT_TRUE(log.contains("error:GatherImSession::dealRecvMessage:parse failed" + gatherText(bad))) << bad;
    }
    gather.dealRecvMessage(R"({"api":"gatherMode","version":"1.0"})", "t1");
    gather.dealRecvMessage("not json", "t1");
    // The 2 is the one start and one end from the top of the test, so none of the malformed
    // messages raised either signal.
    EXPECT_EQ(open.count() + close.count(), 2);
}

TEST_F(GatherMessagesTest, MusicComesOnlyFromAWebAddressWithAHost)
{
    joinAs("student", "s1");
    QSignalSpy mp3(&gather, &GatherImSession::signal_recvOpenMp3);
    // The third address has the right scheme but an empty host; the others have another scheme or
    // none.
    for (const char *url : {"file:///etc/passwd", "ftp://media.example/a.mp3", "http:///a.mp3", "javascript:alert(1)",
                            "/home/user/a.mp3", ""}) {
        gather.dealRecvMessage(gatherText(QStringLiteral(R"({"cmd":"openmp3","url":"%1"})").arg(url)), "t1");
        EXPECT_EQ(mp3.count(), 0) << url;
    }
    EXPECT_TRUE(GatherImSession::isMusicAddress("HTTPS://Media.example:8080/x.mp3?a=1"));
}

TEST_F(GatherMessagesTest, AStudentsForgedStartChangesNothing)
{
    joinAs("student", "s1");
    session->registerToolSession(&gather);
    QSignalSpy open(&gather, &GatherImSession::signal_recvGaterhOpen);
    QSignalSpy close(&gather, &GatherImSession::signal_recvGatherClose);
    // Ann is a known user of the class, so her message is refused for her role and not because the
    // sender is unknown.
    UserManager::instance()->addOrUpdateUser("a1", "Ann Assistant", "assistant", QString(), QString());
    receive(gatherText(R"({"cmd":"start","needAck":0})"), "s2");
    receive(gatherText(R"({"cmd":"start","needAck":0})"), "");
    receive(gatherText(R"({"cmd":"start","needAck":0})"), "a1");
    // A count of zero alone could mean that the forged messages are still on their way. The
    // teacher's end is sent after them, so once it has arrived they have been handled too.
    receive(gatherText(R"({"cmd":"end","needAck":0})"), "t1"); // the marker
    ASSERT_TRUE(qortest::waitUntil([&] { return close.count() == 1; }));
    EXPECT_EQ(open.count(), 0);
    // The text is the same as in the refused messages, which shows that the sender alone made the
    // difference.
    receive(gatherText(R"({"cmd":"start","needAck":0})"), "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return open.count() == 1; }));
}

TEST_F(GatherMessagesTest, JoinsAndStateRequestsReachTheManagerSignals)
{
    joinAs("teacher", "t1");
    session->registerToolSession(&gather);
    QSignalSpy joined(&gather, &GatherImSession::signal_recvStudentJoin);
    QSignalSpy requested(&gather, &GatherImSession::signal_recvStudentSyncStateReq);
    QSignalSpy close(&gather, &GatherImSession::signal_recvGatherClose);
    receive(R"({"api":"join","actorId":"s2","actorType":"student","actorName":"Sue"})", "s2");
    // The command names s9 while the channel reports s2 as the sender; the signal must carry s2,
    // so a user can't ask in another's name.
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync","from":"s9"},"version":"1.0"})", "s2");
    receive(R"({"api":"joinAck","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return joined.count() == 1 && requested.count() == 1; }));
    EXPECT_EQ(joined.first().first().toString(), "s2");
    EXPECT_EQ(requested.first().first().toString(), "s2") << "the request is the sender's";
    // No gather end was sent, so this close signal comes from the class messages above.
    EXPECT_TRUE(qortest::waitUntil([&] { return close.count() == 1; }));
}

TEST_F(GatherMessagesTest, SentMessagesCarryTheGatherEnvelope)
{
    joinAs("teacher", "t1");
    gather.sendGatherStart(QString());
    gather.sendOpenMp3("http://media.example/a.mp3", 1, "s1");
    gather.sendMp3Pause(QString());
    gather.sendMp3Play(QString());
    gather.sendGatherEnd("s2");
    // The commands keep the order of sending, so index 0 is the start and index 4 the end.
    ASSERT_EQ(commands("gatherMode").size(), 5);
    const QJsonObject first = sent.first().message;
    // An empty target is sent as "all"; a user id, as for the song below, goes into the receiver
    // field unchanged.
    EXPECT_EQ(first.value("msg_receiver").toString(), "all");
    EXPECT_EQ(first.value("msg_group_key").toString(), "gather");
    EXPECT_EQ(first.value("msg_sender").toString(), "t1");
    EXPECT_EQ(first.value("actorId").toString(), "t1");
    EXPECT_EQ(first.value("version").toString(), "1.0");
    EXPECT_EQ(first.value("command").toObject(), QJsonObject({{"cmd", "start"}, {"needAck", 0}}));
    // Comparing whole objects also fails on an extra or missing key, which checks of single values
    // would let through.
    EXPECT_EQ(commands("gatherMode").at(1),
              QJsonObject({{"cmd", "openmp3"}, {"needAck", 0}, {"url", "http://media.example/a.mp3"}, {"ispause", 1}}));
    EXPECT_EQ(targets("gatherMode").at(1), "s1");
    EXPECT_EQ(sent.at(1).message.value("msg_receiver").toString(), "s1");
    // Pausing is sent as play 0 and resuming as play 1, which matches how the receiving side reads
    // them.
    EXPECT_EQ(commands("gatherMode").at(2).value("play").toInt(), 0);
    EXPECT_EQ(commands("gatherMode").at(3).value("play").toInt(), 1);
    EXPECT_EQ(commands("gatherMode").at(4).value("cmd").toString(), "end");
}

TEST_F(GatherMessagesTest, TheSettingsAreATeachersOnly)
{
    // Only two parts split by "*" are accepted. "320x180" and "1*2*3" fall back to 160 by 90,
    // whereas "*180" does have two parts, and its empty first one reads as 0.
    const QPair<const char *, QSize> resolutions[] = {
        {"320*180", {320, 180}}, {"320x180", {160, 90}}, {"1*2*3", {160, 90}}, {"*180", {0, 180}}};
    for (const auto &c : resolutions) {
        joinAs("teacher", "t1");
        // The second name is a number and is turned into the text "2". The index is the position
        // in the list, so that entry gets 1.
        setConfig("origiCloudParamStr", R"({"gatherMusicList":[{"name":"One","url":"http://m/1.mp3"},{"name":2,"url":"http://m/2.mp3"}]})");
        setConfig("gatherCaptureBitrate", "120000");
        // Text that is no number gives 0 here, not the default of 10 that an unloaded object
        // reports.
        setConfig("gatherCaptureFps", "x");
        setConfig("gatherEncodedResolution", c.first);
        GatherCloudParam param;
        param.initParams();
        EXPECT_TRUE(param.isLoaded());
        EXPECT_EQ(param.encodedResolution(), c.second) << c.first;
        EXPECT_EQ(param.captureBitrate(), 120000);
        EXPECT_EQ(param.captureFps(), 0);
        ASSERT_EQ(param.musicList().size(), 2);
        EXPECT_EQ(param.musicList().at(1).index, 1);
        EXPECT_EQ(param.musicList().at(1).name, "2");
        // reset() empties the song list but leaves the bitrate as it was read.
        param.reset();
        EXPECT_TRUE(param.musicList().isEmpty());
        EXPECT_EQ(param.captureBitrate(), 120000);
    }

    joinAs("teacher", "t1");
    // A settings text without gatherMusicList gives an empty list and does not stop the other
    // values from being read.
    setConfig("origiCloudParamStr", R"({"other":1})");
    setConfig("gatherCaptureFps", "15");
    GatherCloudParam noList;
    noList.initParams();
    EXPECT_TRUE(noList.musicList().isEmpty());
    EXPECT_EQ(noList.captureFps(), 15);

    joinAs("student", "s1");
    GatherCloudParam student;
    // For a student initParams() loads nothing, so the getters return their defaults.
    student.initParams();
    EXPECT_FALSE(student.isLoaded());
    EXPECT_EQ(student.captureBitrate(), 80000);
    EXPECT_EQ(student.captureFps(), 10);
    EXPECT_EQ(student.encodedResolution(), QSize(160, 90));
}

} // namespace
