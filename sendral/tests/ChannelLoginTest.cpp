// Connection, login and room join against the signalling peer.
#include "ChannelFixture.h"
#include "LoopbackPort.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace sendraltest;

namespace {

// A missing key and a value that is no string both come back as an empty string, so a test that a
// key is absent has to use contains instead.
QString dataText(const QJsonObject &event, const char *key)
{
    return event.value(QStringLiteral("data")).toObject().value(QLatin1String(key)).toString();
}

} // namespace

class SendralChannelLogin : public ChannelFixture
{
};

// Follows one complete first join from both sides: the order of the calls at the host, then the
// contents of the authenticate and join_room events at the server, and last what the log may show
// of them.
TEST_F(SendralChannelLogin, FirstJoinAuthenticatesJoinsAndReadsTheHistory)
{
    auto peer = makePeer("u1");
    nlohmann::json c = config("u1", "2");
    c["room"]["groupId"] = "g1";
    c["room"]["groupName"] = "Group one";
    c["user"]["code"] = "the-code";
    ASSERT_TRUE(enter(*peer, c));

    const std::vector<std::string> expected{"onStartConnect", "onConnectSucess", "loginResponse", "onMemberChanged"};
    // enter returns at loginResponse, and onMemberChanged comes after it, so it needs a wait of
    // its own before the sequence is read.
    ASSERT_TRUE(peer->host.waitForCount("onMemberChanged", 1));
    const std::vector<std::string> sequence = peer->host.sequence();
    ASSERT_GE(sequence.size(), 4u);
    // Only the first four calls are compared, since more may follow; the size check above keeps
    // the iterator range valid. Log lines are not part of the sequence.
    EXPECT_EQ(std::vector<std::string>(sequence.begin(), sequence.begin() + 4), expected);
    EXPECT_EQ(peer->host.calls("onMemberChanged").front().arg(0), "1");

    // The history is asked for after the join, so once this event is there the authenticate and
    // join_room events can be read without waiting.
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1));
    const auto auth = events(QStringLiteral("authenticate"));
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(dataText(auth[0], "token"), QStringLiteral("token-u1"));
    EXPECT_EQ(dataText(auth[0], "code"), QStringLiteral("the-code"));
    EXPECT_EQ(dataText(auth[0], "instid"), QStringLiteral("i7"));
    EXPECT_EQ(dataText(auth[0], "room"), QStringLiteral("r9"));
    EXPECT_EQ(dataText(auth[0], "trace_id"), QStringLiteral("__1234567887654321"));

    const auto join = events(QStringLiteral("join_room"));
    ASSERT_EQ(join.size(), 1u);
    const QJsonObject j = join[0].value(QStringLiteral("data")).toObject();
    // The group is sent qualified by its room: room "r9" and group "g1" become "r9_g1".
    EXPECT_EQ(j.value(QStringLiteral("groupId")).toString(), QStringLiteral("r9_g1"));
    EXPECT_EQ(j.value(QStringLiteral("groupName")).toString(), QStringLiteral("Group one"));
    EXPECT_EQ(j.value(QStringLiteral("role")).toString(), QStringLiteral("2"));
    EXPECT_EQ(j.value(QStringLiteral("device")).toInt(), 1);
    EXPECT_EQ(j.value(QStringLiteral("avatar")).toString(), QString());

    // The log carries neither credential.
    EXPECT_TRUE(peer->host.hasLog("cpp-sendAuthenMsg:{\"instid\":\"i7\""));
    // The line logged for the authentication is required above, so these two checks cannot pass
    // merely because nothing was logged.
    EXPECT_FALSE(peer->host.hasLog("token-u1"));
    EXPECT_FALSE(peer->host.hasLog("the-code"));
    EXPECT_TRUE(peer->host.hasLog("cpp-onSioClientSocketOpen:/control", "i"));
    EXPECT_TRUE(peer->host.hasLog("cpp-authorize sucess,start join", "i"));
}

// Without a user the authentication is still sent, but token and code are left out altogether and
// not sent as empty strings. An empty group stays empty: the join must not carry "r9_".
TEST_F(SendralChannelLogin, ARoomWithoutGroupSendsAnEmptyGroupIdAndNoUserNoCredentials)
{
    auto peer = makePeer("u1");
    nlohmann::json c = config("u1", "2");
    c.erase("user");
    ASSERT_TRUE(enter(*peer, c));
    const auto auth = events(QStringLiteral("authenticate"));
    ASSERT_EQ(auth.size(), 1u);
    const QJsonObject a = auth[0].value(QStringLiteral("data")).toObject();
    EXPECT_FALSE(a.contains(QStringLiteral("token")));
    EXPECT_FALSE(a.contains(QStringLiteral("code")));
    EXPECT_EQ(a.value(QStringLiteral("userid")).toString(), QString());
    const auto join = events(QStringLiteral("join_room"));
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(dataText(join[0], "groupId"), QString());
}

TEST_F(SendralChannelLogin, WithoutAnyListenerTheChannelStillJoins)
{
    sendral::ChannelImp channel;
    channel.enterRoom(config("quiet", "2").dump().c_str());
    // There is no host to wait on here, so the server's record of events and its count of members
    // online stand in for the callbacks.
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1));
    EXPECT_EQ(server->state().value(QStringLiteral("rooms")).toObject().value(QStringLiteral("r9")).toObject()
                  .value(QStringLiteral("online")).toInt(),
              1);
}

// The server is told to refuse before the channel enters. enter is not used, as it would wait its
// full timeout for a loginResponse that must not come.
TEST_F(SendralChannelLogin, RefusedAuthenticationReportsReasonTwo)
{
    control({{"action", "refuseAuth"}});
    auto peer = makePeer("u1");
    peer->channel->enterRoom(config("u1", "2").dump().c_str());
    ASSERT_TRUE(peer->host.waitForCount("loginFailed", 1));
    EXPECT_EQ(peer->host.calls("loginFailed").front().arg(0), "2");
    EXPECT_EQ(peer->host.count("loginResponse"), 0u);
}

TEST_F(SendralChannelLogin, BadEnterRoomArgumentsAreLoggedAndConnectNothing)
{
    auto peer = makePeer("u1");
    peer->channel->enterRoom(nullptr);
    peer->channel->enterRoom("");
    peer->channel->enterRoom("{not json");
    EXPECT_TRUE(peer->host.hasLog("cpp-enterRoom-param-is-null", "e"));
    // Three bad calls give three log lines in all, one each. This has to be read before leaveRoom
    // and reconnect below add lines of their own. Nothing here waits, so the lines must be written
    // before each call returns.
    EXPECT_EQ(peer->host.calls("log").size(), 3u);
    EXPECT_TRUE(peer->host.hasLog("cpp-enterRoom-parse-json-error", "e"));
    EXPECT_EQ(peer->host.count("onStartConnect"), 0u);
    peer->channel->leaveRoom();
    EXPECT_TRUE(peer->host.hasLog("cpp-leaveRoom but not init yet", "i"));
    peer->channel->reconnect("http://127.0.0.1:1");
    EXPECT_TRUE(peer->host.hasLog("cpp-reconnect by master", "i"));
    EXPECT_TRUE(peer->host.hasLog("cpp-reconnect-but-not-call-enterRoom-yet", "e"));
    EXPECT_EQ(peer->channel->backlogState(), 0);
}

// makePeer has already set the host. If null replaced it, enter would hear no loginResponse and
// time out.
TEST_F(SendralChannelLogin, ANullListenerKeepsTheOneSetBefore)
{
    auto peer = makePeer("u1");
    peer->channel->setListener(nullptr);
    peer->channel->setRoomListener(nullptr);
    ASSERT_TRUE(enter(*peer, config("u1", "2")));
    EXPECT_TRUE(peer->host.waitForCount("onMemberChanged", 1));
}

namespace {

QJsonObject historyEntry(const char *message, const char *mtype, double unixtime)
{
    return QJsonObject{{"message", message}, {"mtype", mtype}, {"role", 1}, {"userid", "t1"}, {"uuid", "h"},
                       {"unixtime", unixtime}};
}

// Three entries that each test one thing: a class start with a sender, a chat message that is not
// JSON, and a class end without a userid. The times 1.5, 2 and 3.25 all differ, so each reported
// call can be traced to its entry.
QJsonArray sampleHistory()
{
    QJsonObject anonymous = historyEntry(R"({"cmdtype":"end"})", "class", 3.25);
    anonymous.remove(QStringLiteral("userid"));
    return QJsonArray{historyEntry(R"({"cmdtype":"start"})", "class", 1.5), historyEntry("not json", "chat", 2),
                      anonymous};
}

} // namespace

TEST_F(SendralChannelLogin, TeacherLearnsFromTheHistoryWhetherTheClassStartedAndEnded)
{
    // Set before the join, because the channel reads the history as part of its first join.
    control({{"action", "history"}, {"room", "r9"}, {"list", sampleHistory()}});
    auto teacher = joinedPeer("t1", "1");
    ASSERT_TRUE(teacher->host.waitForCount("onKeyMessageSent", 2));
    const auto keys = teacher->host.calls("onKeyMessageSent");
    EXPECT_EQ(keys[0].args, (std::vector<std::string>{"startClass", "true"}));
    EXPECT_EQ(keys[1].args, (std::vector<std::string>{"endClass", "true"}));
    const auto ops = teacher->host.calls("onDisplayClassOperate");
    // Each entry is reported here, the chat one too: "not json" yields no cmdtype, so its
    // operation is empty. The times arrive as text with six decimals, 1.5 as "1.500000". The
    // teacher gets the entries in this form only, with no stream replayed.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].args, (std::vector<std::string>{"start", "1.500000"}));
    EXPECT_EQ(ops[1].args, (std::vector<std::string>{"", "2.000000"}));
    EXPECT_EQ(ops[2].args, (std::vector<std::string>{"end", "3.250000"}));
    EXPECT_TRUE(teacher->host.streams().empty());
    EXPECT_TRUE(teacher->host.hasLog("cpp-get history_message success"));
}

TEST_F(SendralChannelLogin, StudentGetsTheClassEntriesReplayedFromLastToFirst)
{
    control({{"action", "history"}, {"room", "r9"}, {"list", sampleHistory()}});
    auto student = joinedPeer("s1", "2");
    ASSERT_TRUE(student->host.waitForCount("onReciveStream", 2));
    // The history is start, chat, end; the replay goes backwards and leaves the chat entry out, so
    // end comes first and start second. The senders follow the same order: empty for the end
    // entry, whose userid was removed, then "t1".
    EXPECT_EQ(student->host.streams(), (std::vector<std::string>{R"({"cmdtype":"end"})", R"({"cmdtype":"start"})"}));
    EXPECT_EQ(student->host.senders(), (std::vector<std::string>{"", "t1"}));  // the entry's, when it has one
    EXPECT_EQ(student->host.count("onKeyMessageSent"), 0u);
    EXPECT_EQ(student->host.count("onDisplayClassOperate"), 3u);
}

// With no history set, both key messages are still sent, carrying "false". A teacher's host can
// therefore count on two answers after a history that was read successfully.
TEST_F(SendralChannelLogin, WithoutTheClassEntriesTheTeacherHearsFalse)
{
    auto teacher = joinedPeer("t1", "1");
    ASSERT_TRUE(teacher->host.waitForCount("onKeyMessageSent", 2));
    EXPECT_EQ(teacher->host.calls("onKeyMessageSent")[0].arg(1), "false");
    EXPECT_EQ(teacher->host.calls("onKeyMessageSent")[1].arg(1), "false");
}

// The join itself stands, as joinedPeer needs its loginResponse. No key message is sent, so a
// history that could not be read is not mistaken for a class that has not started, which is
// reported as "false".
TEST_F(SendralChannelLogin, AFailedHistoryIsOnlyLogged)
{
    control({{"action", "ackError"}, {"event", "history_message"}, {"code", 9}, {"count", 1}});
    auto teacher = joinedPeer("t1", "1");
    ASSERT_TRUE(teacher->host.waitForLog("cpp-history message call back failed"));
    EXPECT_EQ(teacher->host.count("onKeyMessageSent"), 0u);
}

TEST_F(SendralChannelLogin, AnUnreachableServerEndsInLoginFailedThreeAfterTwoAttempts)
{
    auto peer = makePeer("u1");
    nlohmann::json c = config("u1", "2");
    c["address"] = "http://127.0.0.1:" + std::to_string(qortest::closedPort());
    peer->channel->enterRoom(c.dump().c_str());
    // The two logged delays, 3000 and 4500 ms, add up to 7.5 seconds before the failure can be
    // reported, so a wait shorter than that would fail. The attempts are numbered from 0.
    ASSERT_TRUE(peer->host.waitForCount("loginFailed", 1, 20000));
    EXPECT_EQ(peer->host.calls("loginFailed").front().arg(0), "3");
    EXPECT_TRUE(peer->host.hasLog("cpp-ChannelImp::onSioClientReconnecting:nAttempts:0,delay:3000"));
    EXPECT_TRUE(peer->host.hasLog("cpp-ChannelImp::onSioClientReconnecting:nAttempts:1,delay:4500"));
    EXPECT_TRUE(peer->host.hasLog("cpp-ChannelImp::onSioClientReconnecting", "i"));
    EXPECT_TRUE(peer->host.hasLog("cpp-Client-failed", "e"));
    EXPECT_EQ(peer->host.count("onConnectSucess"), 0u);
}

TEST_F(SendralChannelLogin, ReconnectByTheHostRejoinsWithoutHistoryAndAsksForTheCache)
{
    auto peer = joinedPeer("u1", "2");
    // The first join's history request must have arrived before the reconnect; otherwise the count
    // of one below could not tell the two joins apart.
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1));
    // Null keeps the address in use. The rejoin authenticates again, making two authenticate
    // events, but it asks for cache_message in place of history_message and does not repeat
    // onStartConnect.
    peer->channel->reconnect(nullptr);
    ASSERT_TRUE(peer->host.waitForCount("loginResponse", 2)) << peer->transcript();
    ASSERT_TRUE(waitForEvents(QStringLiteral("cache_message"), 1));
    EXPECT_EQ(events(QStringLiteral("history_message")).size(), 1u);
    EXPECT_EQ(events(QStringLiteral("authenticate")).size(), 2u);
    EXPECT_EQ(peer->host.count("onStartConnect"), 1u);
    EXPECT_TRUE(peer->host.hasLog("cpp-request cache message uuid:"));
}

TEST_F(SendralChannelLogin, ReconnectToANewAddressUsesIt)
{
    auto peer = joinedPeer("u1", "2");
    // Names the running server's port through localhost, so that the login at the new address can
    // succeed. The second loginResponse is counted on top of the one from joinedPeer.
    const std::string address = "http://localhost:" + std::to_string(server->port());
    peer->channel->reconnect(address.c_str());
    ASSERT_TRUE(peer->host.waitForCount("loginResponse", 2));
}

TEST_F(SendralChannelLogin, ASecondEnterRoomStartsAfreshWithTheNewUserOnly)
{
    auto peer = joinedPeer("u1", "2");
    // With the answers to "stream" withheld, both messages stay pending in the channel. The wait
    // below makes sure the server has received them before its state is reset, so they cannot turn
    // up in the later counts.
    control({{"action", "withhold"}, {"event", "stream"}});
    peer->send("pending-1");
    peer->send("pending-2");
    ASSERT_TRUE(waitForEvents(QStringLiteral("stream"), 2));
    control({{"action", "reset"}});

    nlohmann::json second = config("u2", "2");
    // The second user has no token, so a token in the new authentication could only be left over
    // from u1.
    second["user"].erase("token");
    ASSERT_TRUE(enter(*peer, second));
    EXPECT_TRUE(peer->host.hasLog("cpp-enterRoom-already-init-reset-first", "i"));
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1));  // a first join again
    const auto auth = events(QStringLiteral("authenticate"));
    ASSERT_EQ(auth.size(), 1u);
    const QJsonObject a = auth[0].value(QStringLiteral("data")).toObject();
    EXPECT_FALSE(a.contains(QStringLiteral("token")));  // nothing of u1 survives
    EXPECT_EQ(a.value(QStringLiteral("userid")).toString(), QStringLiteral("u2"));

    // Called before the fresh message on purpose: anything still pending would go out as well, and
    // the count of one stream below would fail. The index is 1 again, so the numbering restarted
    // too, and the uuid names u2.
    peer->channel->resendPending();  // the earlier messages were dropped
    peer->send("fresh");
    ASSERT_TRUE(waitForEvents(QStringLiteral("stream"), 1));
    const auto streams = events(QStringLiteral("stream"));
    ASSERT_EQ(streams.size(), 1u);
    const QJsonObject s = streams[0].value(QStringLiteral("data")).toObject();
    EXPECT_EQ(s.value(QStringLiteral("message")).toString(), QStringLiteral("fresh"));
    EXPECT_EQ(s.value(QStringLiteral("index")).toInt(), 1);
    EXPECT_TRUE(s.value(QStringLiteral("uuid")).toString().startsWith(QStringLiteral("1_r9_u2_2_")));
}

// The server ends an established session. The host hears the same reason "3" as for a server that
// cannot be reached, though no attempt to connect has failed here.
TEST_F(SendralChannelLogin, ANamespaceClosedByTheServerReportsLoginFailedThree)
{
    auto peer = joinedPeer("u1", "2");
    control({{"action", "disconnect"}, {"userid", "u1"}});
    ASSERT_TRUE(peer->host.waitForCount("loginFailed", 1));
    EXPECT_EQ(peer->host.calls("loginFailed").front().arg(0), "3");
    EXPECT_TRUE(peer->host.hasLog("cpp-onSioClientSocketClose:/control", "i"));
    EXPECT_TRUE(peer->host.hasLog("cpp-onSioClientSocketClose-loginFailed", "e"));
}

TEST_F(SendralChannelLogin, LeaveRoomLeavesClosesAndResets)
{
    // The second member joins first and stays, so that somebody is in the room to hear the logout.
    auto other = joinedPeer("u2", "2");
    auto peer = joinedPeer("u1", "2");
    peer->channel->leaveRoom();
    ASSERT_TRUE(waitForEvents(QStringLiteral("leave_oom"), 1, QStringLiteral("u1")));
    EXPECT_TRUE(peer->host.hasLog("cpp-SioClose", "i"));
    // The predicate may call the recorder's locking methods, since waitFor runs it without holding
    // the mutex. It searches all state changes, because u1's own login may have been reported to
    // u2 before the logout.
    ASSERT_TRUE(other->host.waitFor([&] {
        for (const Call &c : other->host.calls("onRecvMemberStateChange"))
            if (c.arg(0).find("\"logout\"") != std::string::npos)
                return true;
        return false;
    })) << other->transcript();
    // Closed without a report of its own, and idle again.
    EXPECT_EQ(peer->host.count("loginFailed"), 0u);
    peer->channel->leaveRoom();
    EXPECT_TRUE(peer->host.hasLog("cpp-leaveRoom but not init yet"));
}

// The host leaves while the channel is reading the join's answer, as its own thread may do between
// the answer's arrival and its handling: the answer joins nothing and is not reported.
TEST_F(SendralChannelLogin, AJoinAnswerReadAfterLeaveRoomLeavesTheChannelIdle)
{
    // Calls leaveRoom from inside the channel's own log callback, which puts it exactly between
    // the arrival of the join's answer and its handling. The channel must therefore allow being
    // called again while it logs.
    struct LeavingHost : ChannelRecorder
    {
        sendral::ChannelImp *channel = nullptr;
        void onRecordLog(const char *level, const char *text) override
        {
            ChannelRecorder::onRecordLog(level, text);
            // Matches at the start of the text only, colon included. The later line "cpp-join room
            // ack after leaveRoom, dropped" has no colon there and does not trigger a second
            // leaveRoom.
            if (std::string(text).rfind("cpp-join room ack:", 0) == 0)
                channel->leaveRoom();
        }
    };
    // Declared before the channel and so destroyed after it, which keeps the borrowed host alive
    // while the channel closes. Its pointer to the channel must be set before enterRoom, since the
    // log callback uses it.
    LeavingHost host;
    sendral::ChannelImp channel;
    host.channel = &channel;
    channel.setListener(&host);
    channel.setRoomListener(&host);
    channel.enterRoom(config("u1", "2").dump().c_str());
    // Waiting for this line shows that the answer was read and dropped; only then do the zero
    // counts below mean anything.
    ASSERT_TRUE(host.waitForLog("cpp-join room ack after leaveRoom, dropped"));
    EXPECT_TRUE(host.hasLog("cpp-SioClose", "i"));
    EXPECT_EQ(host.count("loginResponse"), 0u);
    EXPECT_EQ(host.count("onMemberChanged"), 0u);
    channel.leaveRoom();
    EXPECT_TRUE(host.hasLog("cpp-leaveRoom but not init yet"));
}

class SendralChannelHeartbeat : public ChannelFixture
{
protected:
    // Replaces the base SetUp without calling it, as that would start a server with the default
    // options. The short interval and timeout let a silent server be noticed within about 600 ms.
    void SetUp() override
    {
        qortest::SignallingServer::Options options;
        options.pingIntervalMs = 300;
        options.pingTimeoutMs = 300;
        startServer(options);
    }
};

TEST_F(SendralChannelHeartbeat, ASilentServerIsDroppedAndTheRoomRejoined)
{
    auto peer = joinedPeer("u1", "2");
    // The connection stays open but the server goes quiet towards u1, so only the missing
    // heartbeat can reveal it. The channel then has to log the timeout, report "disconnect" and
    // rejoin by itself. The longer wait for the second loginResponse leaves room for the delay
    // before reconnecting.
    control({{"action", "mute"}, {"userid", "u1"}});
    ASSERT_TRUE(peer->host.waitForLog("cpp-sio-heartbeat-timeout", 5000)) << peer->transcript();
    ASSERT_TRUE(peer->host.waitForCount("disconnect", 1));
    ASSERT_TRUE(peer->host.waitForCount("loginResponse", 2, 15000)) << peer->transcript();
    // Asking for the cache marks this as a rejoin; a first join asks for the history.
    ASSERT_TRUE(waitForEvents(QStringLiteral("cache_message"), 1));
}
