// Ordering and de-duplication of messages that travel over both carriers: the stamp senders
// put on them and the filter that hands each on once, never after a newer one.
#include "adapter/imsession/ChannelWithBypassAgent.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/ImMessageBase.h"

#include "FakeSideChannel.h"
#include "SessionFixture.h"
#include "tests/LogCapture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Calls the agent's slots by name and watches signal_receiveStreamMsg, so the filter tests need no
// live carrier. An envelope goes from stamped() through arrive() into the slot, and
// acceptedUuids() reads back in order what came out. The agent is one shared instance that
// outlives a test, so SetUp resets it before the spy is made and TearDown detaches it before the
// base fixture goes. The last test runs the whole way instead: commands sent by the document
// session come back over signalling and a fake side channel, and are counted at the session.
class ChannelWithBypassAgentTest : public SessionFixture
{
protected:
    ChannelWithBypassAgent *agent = ChannelWithBypassAgent::instance();
    std::unique_ptr<QSignalSpy> accepted;

    void SetUp() override
    {
        SessionFixture::SetUp();
        signIn(QStringLiteral("student"), QStringLiteral("s1"));
        // Indices and uuids remembered from an earlier test would make this test's messages look
        // old or repeated, since the tests reuse senders, groups and ids.
        agent->reset();
        accepted = std::make_unique<QSignalSpy>(agent, &ChannelWithBypassAgent::signal_receiveStreamMsg);
    }

    void TearDown() override
    {
        agent->detach();
        SessionFixture::TearDown();
    }

    // Written by hand, so that incomplete envelopes can be written too.
    static QString stamped(const QString &sender, const QString &group, int index, const QString &uuid,
                           const QString &receiver = QStringLiteral("all"))
    {
        const QJsonObject message {{"api", "onlineDoc"}, {"msg_sender", sender}, {"msg_group_key", group},
                                   {"msg_index", index}, {"msg_uuid", uuid},     {"msg_receiver", receiver}};
        return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }

    void arrive(const QString &text)
    {
        // With the agent in the calling thread, invokeMethod runs the slot directly, so the spy
        // can be read as soon as arrive() returns. No sender is given here, as from a carrier that
        // does not name one.
        QMetaObject::invokeMethod(agent, "slot_recvStreamFromChannel", Q_ARG(QString, text));
    }

    QStringList acceptedUuids() const
    {
        // A text without a msg_uuid adds an empty string, so a plain message that slipped in would
        // show in the comparison.
        QStringList uuids;
        for (const QList<QVariant> &args : *accepted)
            uuids << object(args.at(0).toString()).value("msg_uuid").toString();
        return uuids;
    }
};

TEST_F(ChannelWithBypassAgentTest, PlainMessagesPassUnfilteredEvenForOthers)
{
    // None of the five holds both msg_uuid and msg_group_key as keys of its top-level object: one
    // names a receiver, one has a single key, one is no JSON, one has the names inside a value and
    // one has them nested in "command".
    for (const char *text : {R"({"api":"x","msg_receiver":"other"})", R"({"api":"x","msg_uuid":"u"})", "not json",
                             R"({"api":"chat","text":"msg_uuid and msg_group_key"})",
                             R"({"api":"x","command":{"msg_uuid":"u","msg_group_key":"g"}})"})
        arrive(text);
    EXPECT_EQ(accepted->count(), 5);
}

// Both key names in a text that is not JSON: an envelope that cannot be read, not a plain message.
TEST_F(ChannelWithBypassAgentTest, AnUnreadableTextNamingBothKeysIsDroppedAsIncomplete)
{
    LogCapture log;
    arrive(QStringLiteral("msg_uuid=u;msg_group_key=g;"));
    EXPECT_EQ(accepted->count(), 0);
    EXPECT_TRUE(log.contains("zego-channel:recvStream:empty param:"));
}

// A class board that is replaced while in class attaches the agent again without detaching it.
TEST_F(ChannelWithBypassAgentTest, AttachingAgainHandsEachTextOnOnce)
{
    joinClass("student", "s1");
    ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals();
    ASSERT_NE(channel, nullptr);
    // Both texts below are plain, so the uuid filter cannot hide a doubled connection: if a second
    // attach connected again, the count would rise above 2.
    agent->attach();
    agent->attach();
    emit channel->streamComming(R"({"api":"x"})", QStringLiteral("t1"));
    emit StreamContextSignal::instance()->signal_recv_message(R"({"api":"y"})");
    QCoreApplication::processEvents(); // both texts reach the agent queued
    EXPECT_EQ(accepted->count(), 2);
}

struct ArrivalCase
{
    const char *name;
    // The receiver may be left out; the loop then puts in "all".
    QList<QStringList> arrivals; // sender, group, index, uuid, receiver
    QStringList accepted; // uuids
    // Part of a log line the row must cause; an empty text leaves the log unchecked.
    const char *log;
};

TEST_F(ChannelWithBypassAgentTest, StampedMessagesAreAcceptedOnceAndInOrder)
{
    // The last index is kept per sender and group, and a message must exceed it. In "0, 2, 1" the
    // 1 is below the 2 and is dropped. In "restart at 0" the 0 after 7 makes the agent forget the
    // 7, so 1 and 2 pass again. A 0 after a 0 is no restart, and -3 after -3 is refused by the
    // same comparison.
    const ArrivalCase cases[] = {
        // A sender's first 0 finds no index to forget; the table is logged all the same.
        {"copy over the other carrier",
         {{"t1", "g", "0", "a"}, {"t1", "g", "0", "a"}},
         {"a"},
         "zego-channel:resetRecvUserIndexWithKey:"},
        {"0, 2, 1",
         {{"t1", "g", "0", "a"}, {"t1", "g", "2", "c"}, {"t1", "g", "1", "b"}},
         {"a", "c"},
         "zego-channel:recvStream:disorder msg:"},
        {"receivers",
         {{"t1", "g", "0", "a", "all"}, {"t1", "g", "1", "b", "s1"}, {"t1", "g", "2", "c", "s2"}},
         {"a", "b"},
         ""},
        {"groups apart", {{"t1", "g", "3", "a"}, {"t1", "h", "1", "b"}, {"t2", "g", "1", "c"}}, {"a", "b", "c"}, ""},
        {"restart at 0",
         {{"t1", "g", "7", "a"}, {"t1", "g", "0", "b"}, {"t1", "g", "1", "c"}, {"t1", "g", "2", "d"}},
         {"a", "b", "c", "d"},
         "zego-channel:recvStream:resetRecvUserIndexWithKey:"},
        {"a second 0", {{"t1", "g", "0", "a"}, {"t1", "g", "0", "b"}}, {"a"}, "disorder msg"},
        {"a repeated negative index", {{"t1", "g", "-3", "a"}, {"t1", "g", "-3", "b"}}, {"a"}, "disorder msg"},
        {"incomplete", {{"", "g", "0", "a"}, {"t1", "", "0", "b"}}, {}, "zego-channel:recvStream:empty param:"},
    };
    for (const ArrivalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the sender t1, the group g and the uuid a, so without the reset a row would
        // be judged by what the row before it left behind.
        agent->reset();
        accepted->clear();
        LogCapture log;
        for (const QStringList &a : c.arrivals)
            arrive(stamped(a.at(0), a.at(1), a.at(2).toInt(), a.at(3), a.value(4, QStringLiteral("all"))));
        EXPECT_EQ(acceptedUuids(), c.accepted);
        if (*c.log)
            EXPECT_TRUE(log.contains(c.log));
    }
}

// A carrier that names the sender: it goes with the message, and an envelope that claims
// another sender is dropped.
TEST_F(ChannelWithBypassAgentTest, TheSenderTheCarrierNamesTravelsAndMustMatchTheEnvelope)
{
    QMetaObject::invokeMethod(agent, "slot_recvStreamFromChannel", Q_ARG(QString, R"({"api":"userState"})"),
                              Q_ARG(QString, "t1"));
    // This envelope claims t1 while the carrier names s2. It must be refused before its index is
    // recorded: the next message has the same sender, group and index 0, and would otherwise be
    // dropped as a second 0.
    QMetaObject::invokeMethod(agent, "slot_recvStreamFromChannel", Q_ARG(QString, stamped("t1", "g", 0, "a")),
                              Q_ARG(QString, "s2"));
    arrive(stamped("t1", "g", 0, "b"));
    ASSERT_EQ(accepted->count(), 2);
    EXPECT_EQ(accepted->at(0).at(1).toString(), "t1");
    EXPECT_EQ(acceptedUuids().last(), "b");
    EXPECT_EQ(accepted->at(1).at(1).toString(), "t1"); // the envelope's sender
}

TEST_F(ChannelWithBypassAgentTest, AJoinOrLeaveForgetsTheSendersIndices)
{
    arrive(stamped("t1", "g", 9, "a"));
    arrive(stamped("t1", "g", 5, "b"));
    EXPECT_EQ(acceptedUuids(), QStringList {"a"});
    QMetaObject::invokeMethod(agent, "slot_userLeave", Q_ARG(QString, R"({"api":"leave","actorId":"t1"})"));
    QMetaObject::invokeMethod(agent, "slot_userJoin", Q_ARG(QString, R"({"api":"join","actorId":"t1"})"));
    // The index 5 that was refused after 9 now passes, which shows the 9 is gone. The new uuid
    // keeps the check for repeated ids out of the result.
    arrive(stamped("t1", "g", 5, "c"));
    EXPECT_EQ(acceptedUuids(), (QStringList {"a", "c"}));
}

TEST_F(ChannelWithBypassAgentTest, RecentIdsAreRememberedAcrossTheSwitchOfSets)
{
    // Each message has a group of its own, so its index 0 is the first there and the order check
    // lets it through. That leaves the uuid as the one thing that can get a message dropped.
    for (int i = 0; i < 3001; ++i)
        arrive(stamped("t1", QStringLiteral("g%1").arg(i), 0, QStringLiteral("u%1").arg(i)));
    EXPECT_EQ(accepted->count(), 3001);
    arrive(stamped("t1", "other", 0, "u5")); // still in the first set
    EXPECT_EQ(accepted->count(), 3001);
    for (int i = 3001; i < 6003; ++i) // fills the second set and switches back, emptying the first
        arrive(stamped("t1", QStringLiteral("g%1").arg(i), 0, QStringLiteral("u%1").arg(i)));
    // The second loop adds 3002 messages to the 3001, which makes 6003. With the first set
    // emptied, u5 counts as new and brings the total to 6004.
    arrive(stamped("t1", "again", 0, "u5"));
    EXPECT_EQ(accepted->count(), 6004);
}

TEST_F(ChannelWithBypassAgentTest, StampsCountPerGroupWithOneUuidCounter)
{
    ImMessageBase first, second, other, none;
    // An empty target is written into the envelope as the receiver "all".
    agent->stampMessage(&first, "onlineDoc", QString());
    agent->stampMessage(&second, "onlineDoc", "s2");
    agent->stampMessage(&other, "gather", "s3");
    // Without a group key the message is left unstamped: no envelope field reaches its JSON, so a
    // receiver takes it for a plain message.
    agent->stampMessage(&none, QString(), "s3");
    // A null message must be tolerated; the call has only to return.
    agent->stampMessage(nullptr, "onlineDoc", "s3");
    EXPECT_EQ(first.msg_index, 0);
    EXPECT_EQ(second.msg_index, 1);
    EXPECT_EQ(other.msg_index, 0);
    EXPECT_EQ(first.msg_receiver, "all");
    EXPECT_EQ(second.msg_receiver, "s2");
    EXPECT_EQ(first.msg_sender, "s1");
    EXPECT_TRUE(first.msg_uuid.startsWith("s1_"));
    EXPECT_TRUE(first.msg_uuid.endsWith("_0"));
    // The uuid counter runs on across groups: first got 0, second 1 and other 2, although the
    // index of other starts at 0 in its own group.
    EXPECT_TRUE(other.msg_uuid.endsWith("_2"));
    EXPECT_FALSE(none.isEnvelopeComplete());
    EXPECT_FALSE(none.toJsonStr().contains("msg_"));
}

struct TargetCase
{
    const char *category;
    const char *userType;
    const char *smallClassMode;
    const char *target;
};

TEST_F(ChannelWithBypassAgentTest, TheSessionsDefaultTargetFollowsTheClassMode)
{
    // Only a student gets the teacher t1 as target, and only in a large class or a small class in
    // "partial" mode. The other rows give an empty target.
    const TargetCase cases[] = {
        {"largeClass", "student", "", "t1"},        {"largeClass", "teacher", "", ""},
        {"smallClass", "student", "partial", "t1"}, {"smallClass", "student", "super", ""},
        {"smallClass", "teacher", "partial", ""},   {"1vsN", "student", "partial", ""},
    };
    for (const TargetCase &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.userType + " " + c.smallClassMode);
        context()->clearCurentClass(); // the user changes only outside a class
        signIn(c.userType, QStringLiteral("me"));
        enterClass({{"id", "c1"}, {"category", c.category}, {"teacher_id", "t1"}});
        context()->setConfigValue("smallClassMode", c.smallClassMode);
        EXPECT_EQ(DefaultImSession::smallClassTarget(), c.target);
    }
}

// Every floating seat command of the teacher goes over both carriers; whatever the side
// channel does to its copies, the session sees each command once and never an older one
// after a newer one.
TEST_F(ChannelWithBypassAgentTest, BothCarriersDeliverEachCommandOnceInOrder)
{
    struct Plan
    {
        const char *name;
        // Counted from 0 in sending order, whereas requestIDs count from 1: a 1 here loses the
        // command with requestID 2.
        QList<int> channelDrops; // commands the signalling copy loses
        std::function<SideDelivery(int)> side;
        QList<int> expected; // requestIDs seen
    };
    // In "lost copy overtaken" signalling loses requestID 2, whose side copy is held back by 200.
    // By then 3 and 4 have arrived over signalling, so 2 is older than the last index and is
    // dropped, which leaves 1, 3, 4. The side copies held back by 300 are repeats.
    const Plan plans[] = {
        {"side copies late",
         {},
         [](int) {
             return SideDelivery {30, false, false};
         },
         {1, 2, 3, 4}},
        {"side copies twice",
         {},
         [](int) {
             return SideDelivery {0, false, true};
         },
         {1, 2, 3, 4}},
        {"signalling loses the last",
         {3},
         [](int) {
             return SideDelivery {0, false, false};
         },
         {1, 2, 3, 4}},
        {"lost copy overtaken",
         {1},
         [](int i) {
             return SideDelivery {i == 1 ? 200 : 300, false, false};
         },
         {1, 3, 4}},
    };
    for (const Plan &plan : plans) {
        SCOPED_TRACE(plan.name);
        // Every row expects requestIDs from 1, so each must begin with the session state made
        // anew.
        fresh();
        joinClass("teacher", "t1");
        FakeSideChannel side;
        side.plan = plan.side;
        ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals();
        ASSERT_NE(channel, nullptr);
        int sentIndex = 0;
        // Plays the signalling carrier: what the session sends comes straight back as from t1. The
        // index also advances for a lost command, so it stays in step with the plan.
        session->setSendObserver([&](const QString &message, const QString &) {
            if (!plan.channelDrops.contains(sentIndex++))
                emit channel->streamComming(message, QStringLiteral("t1"));
        });
        agent->attach();
        QList<int> seen;
        // As the context of the connection it ends the connection with this round, before the
        // lambda's reference to seen goes stale.
        QObject receiver;
        QObject::connect(session, &ImSession::signal_onRecivedOnlineDocCmd, &receiver,
                         [&seen](const QString &command) { seen << object(command).value("requestID").toInt(); });

        DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance();
        docs->sendFloatPreviewLayoutMode(1, "s1;s2", QString());
        docs->sendChangePreviewToFloat("s1", 1, "false", QString());
        docs->sendFloatPreviewGeometryChanged("s1", 1, 10, 20, 160, 120, 800, 600, 1, QString());
        docs->sendChangeFloatToPreview("s1", 1, "true", QString());
        ASSERT_TRUE(qortest::waitUntil([&] { return side.pending == 0; }, 20000));
        QCoreApplication::processEvents(); // the agent takes the last copies queued
        EXPECT_EQ(seen, plan.expected);
        // Lets go of the side channel while it still exists, as it is destroyed at the end of the
        // round.
        agent->detach();
    }
}

} // namespace
