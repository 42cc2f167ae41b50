// Who sent a received classroom message: the sender the signalling library names travels from
// the carrier through the channel manager, the dual-carrier agent and the classroom session to
// the user states, which grant rights only to the teacher or an assistant, whatever the body
// claims.
#include "ChannelTestSupport.h"

#include "model/UserState.h"

#include <QSignalSpy>

namespace {

using qortest::waitUntil;

class ReceivedSenderTest : public channeltest::ReceivingFixture
{
protected:
    // A "stream" message as the library hands it on, with the sender the server named.
    void receive(const QString &message, const QString &sender)
    {
        const QByteArray m = message.toUtf8();
        const QByteArray s = sender.toUtf8();
        fake->fromNetworkThread(
            [&](MsgChannelNotifyFrom *n, OnlineMembersNotify *) { n->onReciveStreamFrom("stream", m, s); });
    }
};

TEST_F(ReceivedSenderTest, AnAuthorisationCountsOnlyFromTheTeacherOrAnAssistantTheServerNames)
{
    UserState *own = UserManager::instance()->getOrCreateUserState("s1");
    ASSERT_NE(own, nullptr);
    QSignalSpy states(session, &ImSession::signal_onReceivedUserState);
    // Every body claims to come from the teacher; only the named sender counts.
    const QString grant = R"({"api":"userState","actorId":"s1","senderId":"t1","userid":"t1",)"
                          R"("states":{"cmd":"authorize","result":1,"needAck":0}})";
    const QString sync = R"({"api":"userState","actorId":"s1","msg_sender":"t1",)"
                         R"("states":{"cmd":"sync","handup":0,"authorize":1}})";
    const struct
    {
        const char *name;
        QString message;
        QString sender;
        bool applied;
    } cases[] = {
        {"teacher grants", grant, "t1", true},
        {"assistant grants", grant, "a1", true},
        {"student grants", grant, "s2", false},
        {"the student itself", grant, "s1", false},
        {"sender not named", grant, "", false},
        {"teacher syncs", sync, "t1", true},
        {"student syncs", sync, "s2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        own->applyStates(R"({"cmd":"authorize","result":0})", "t1");
        ASSERT_FALSE(own->isAuthorized());
        const int before = states.count();
        receive(c.message, c.sender);
        ASSERT_TRUE(waitUntil([&] { return states.count() == before + 1; }));
        EXPECT_EQ(states.last().at(0).toString(), "s1");
        EXPECT_EQ(states.last().at(2).toString(), c.sender);
        EXPECT_EQ(own->isAuthorized(), c.applied);
    }
}

} // namespace
