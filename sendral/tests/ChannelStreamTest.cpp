// Acknowledged "stream" messages between channels on the signalling peer: acknowledgement,
// keeping, resending, the back-log watch, repeats, and the cache replay after a rejoin, with the
// peer's faults (withheld and failed acks, duplicates, dropped sockets, a restart).
#include "ChannelFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace sendraltest;

namespace {

// The system clock moved on by the test.
class TestClock
{
public:
    // The returned function holds its own share of the offset, so it stays valid if the channel
    // outlives this object, and a later advance() still reaches it.
    sendral::ChannelImp::Clock clock() const
    {
        auto offset = offset_;
        return [offset] { return sendral::ChannelImp::systemClock() + offset->load(); };
    }
    // The clock counts microseconds: 8000001 is eight seconds and one step more. The system time
    // underneath keeps running, so tests can rely on a least age but not on an exact one. The
    // offset is atomic because the channel may read its clock on another thread.
    void advance(int64_t microseconds) { *offset_ += microseconds; }

private:
    std::shared_ptr<std::atomic<int64_t>> offset_ = std::make_shared<std::atomic<int64_t>>(0);
};

// The system clock, counting its readings: a channel that sends nothing reads it once for every
// "stream" event it receives, before it hands the message on.
class ReadingClock
{
public:
    // The reading is counted under the mutex, so a waiting test cannot miss one between checking
    // the count and going to sleep. The notification follows after the lock is released, which
    // lets the woken thread take the mutex at once.
    sendral::ChannelImp::Clock clock() const
    {
        auto state = state_;
        return [state] {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                ++state->readings;
            }
            state->changed.notify_all();
            return sendral::ChannelImp::systemClock();
        };
    }
    // Returns false when the time runs out. The count starts with the clock's creation, not with
    // this call, so n is a total.
    bool waitForReadings(int n, int timeoutMs = 10000) const
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                        [&] { return state_->readings >= n; });
    }

private:
    // The mutex, the condition and the count sit behind one shared pointer because the function
    // given to the channel needs them for as long as it lives, and a mutex cannot be copied along.
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int readings = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Both ends are included: "m" from 1 to 3 gives m1, m2, m3. If from is greater than to, the list
// is empty.
std::vector<std::string> numbered(const std::string &prefix, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Qt gives an empty value for a missing key, so an event without data or uuid yields an empty text
// instead of a failure.
QString uuidOf(const QJsonObject &event)
{
    return event.value(QStringLiteral("data")).toObject().value(QStringLiteral("uuid")).toString();
}

} // namespace

class SendralChannelStream : public ChannelFixture
{
protected:
    // Sends the messages from the peer and waits until the peer has all their acks.
    void sendAcked(Peer &from, const std::vector<std::string> &messages)
    {
        for (const std::string &m : messages)
            from.send(m);
        // The state alone would prove little: it is 0 as well while up to 500 recent messages
        // wait, as the backlog test below shows. Hence the acknowledgement lines in the log are
        // counted too.
        ASSERT_TRUE(from.host.waitFor([&] { return from.channel->backlogState() == 0 && acks(from) >= messages.size(); }))
            << from.transcript();
    }
    // An acknowledgement brings no listener call, just a log line. Searching backwards from
    // position 0 matches the prefix at the very start of the line and nowhere else.
    static size_t acks(const Peer &p)
    {
        size_t n = 0;
        for (const Call &c : p.host.calls("log"))
            n += c.arg(1).rfind("cpp-recv send ack :", 0) == 0 ? 1 : 0;
        return n;
    }
    // Waits until the peer has received exactly the messages, in order.
    static void expectStreams(const Peer &p, const std::vector<std::string> &expected, int timeoutMs = 15000)
    {
        // The result of the wait is left aside on purpose: after a timeout the comparison fails
        // and shows what did arrive. Waiting for at least the expected number lets a surplus
        // message already received end the wait and show up as a difference.
        p.host.waitFor([&] { return p.host.streams().size() >= expected.size(); }, timeoutMs);
        EXPECT_EQ(p.host.streams(), expected) << p.transcript();
    }
};

TEST_F(SendralChannelStream, TwoChannelsExchangeAcknowledgedMessagesInOrder)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    const auto messages = numbered("m", 1, 50);
    sendAcked(*teacher, messages);
    expectStreams(*student, messages);
    EXPECT_TRUE(teacher->host.streams().empty());  // the sender does not get its own

    const auto sent = events(QStringLiteral("stream"), QStringLiteral("t1"));
    ASSERT_EQ(sent.size(), 50u);
    const QJsonObject first = sent[0].value(QStringLiteral("data")).toObject();
    // Numbering starts at 1 and the number opens the uuid: index 1, room r9, user t1 and role 1
    // give 1_r9_t1_1_. The part after that is not fixed by the test.
    EXPECT_EQ(first.value(QStringLiteral("index")).toInt(), 1);
    EXPECT_TRUE(first.value(QStringLiteral("uuid")).toString().startsWith(QStringLiteral("1_r9_t1_1_")));
    EXPECT_EQ(first.value(QStringLiteral("trace_id")).toString(), QStringLiteral("__1234567887654321"));
    EXPECT_TRUE(teacher->host.hasLog("cpp-send:{\"uuid\":\"1_r9_t1_1_"));
    // The line ends in the message's index, so 50 belongs to the last message sent.
    EXPECT_TRUE(teacher->host.hasLog("cpp-recv send ack :50"));

    student->channel->sendMessage("chat", "to the teacher", "t1", true, false);
    expectStreams(*teacher, {"to the teacher"});
}

// Frames of each length form of the websocket header (7, 16 and 64 bits), masked payloads of
// every length modulo four, and text beyond ASCII arrive as they were sent.
TEST_F(SendralChannelStream, MessagesOfEveryFrameLengthFormArriveIntact)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    // A length up to 125 fits the 7-bit form, up to 65535 the 16-bit form, and beyond that 64 bits
    // are used. The sizes below are those of the message alone; the JSON around it adds more than
    // 35 characters, so 65500 already needs the longest form. Divided by four, 3001, 65500, 70002
    // and 200003 leave 1, 0, 2 and 3. Each of these messages repeats a letter of its own, so
    // mixed-up frames would show.
    std::vector<std::string> messages;
    for (const size_t size : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(60), size_t(3001), size_t(65500),
                              size_t(70002), size_t(200003)})
        messages.push_back(std::string(size, char('a' + messages.size())));
    messages.push_back("\xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x98\x80 \"quoted\" \\ \n\t");
    sendAcked(*teacher, messages);
    expectStreams(*student, messages);
}

TEST_F(SendralChannelStream, TheSenderIsTheUserTheServerNamesNotTheOneTheBodyClaims)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    // The body names t1 in two places but is sent by s1. It is passed on unchanged, and the real
    // sender comes as a separate argument, so a host must take the sender from there and not from
    // the body.
    const std::string forged = R"({"userid":"t1","senderId":"t1","role":"1"})";
    student->send(forged, "userState");
    expectStreams(*teacher, {forged});
    EXPECT_EQ(teacher->host.senders(), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(teacher->host.calls("onReciveStream")[0].arg(0), "userState");

    teacher->channel->sendMessage("userState", "for s1", "s1", false, false);
    expectStreams(*student, {"for s1"});
    EXPECT_EQ(student->host.senders(), (std::vector<std::string>{"t1"}));
}

// Only the version the host names gets the extended call; every other configuration gets the
// plain onReciveStream, which any listener has.
TEST_F(SendralChannelStream, TheSenderReachesOnlyAListenerTheConfigurationNames)
{
    // An unknown number falls back to the plain call and leaves an error line, so the host still
    // gets its messages. The text "1" is not converted to the number 1 and counts as no version.
    const struct
    {
        const char *name;
        nlohmann::json value;  // null: the key is left out
        bool withSender;
        const char *log;
    } cases[] = {
        {"no key", nullptr, false, nullptr},
        {"version 0", 0, false, nullptr},
        {"the extended listener", kSenderListenerVersion, true, nullptr},
        {"the second version", kSenderListenerVersion2, true, nullptr},
        {"an unknown version", 3, false, "cpp-enterRoom-unknown-senderListener-3"},
        {"a text", "1", false, nullptr},
    };
    auto teacher = joinedPeer("t1", "1");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto student = makePeer("s1");
        nlohmann::json configJson = config("s1", "2");
        // The key is taken out first so that a null row tests a configuration without it, not one
        // that holds a null.
        configJson.erase("senderListener");
        if (!c.value.is_null())
            configJson["senderListener"] = c.value;
        ASSERT_TRUE(enter(*student, configJson));
        teacher->send(c.name);
        expectStreams(*student, {c.name});
        // The recorder files both forms of the call under onReciveStream, so the list of senders
        // is what tells them apart.
        EXPECT_EQ(student->host.senders(), c.withSender ? std::vector<std::string>{"t1"} : std::vector<std::string>{});
        if (c.log)
            EXPECT_TRUE(student->host.hasLog(c.log, "e"));
        student->channel->leaveRoom();
    }
}

TEST_F(SendralChannelStream, ATargetedMessageReachesItsTargetOnly)
{
    auto teacher = joinedPeer("t1", "1");
    auto s1 = joinedPeer("s1", "2");
    auto s2 = joinedPeer("s2", "2");
    teacher->channel->sendMessage("chat", "for s2", "s2", false, false);
    teacher->send("for all");
    expectStreams(*s2, {"for s2", "for all"});
    // "for all" was sent after the targeted message and ends the wait: had s1 been given "for s2",
    // it would stand before it in the list.
    expectStreams(*s1, {"for all"});
}

TEST_F(SendralChannelStream, AMessageBeforeTheFirstEnterRoomIsKeptUntilAResend)
{
    auto student = joinedPeer("s1", "2");
    auto early = makePeer("t1");
    early->send("before any configuration");  // no configuration yet: ids of empty texts
    ASSERT_TRUE(enter(*early, config("t1", "1")));
    // The history request follows the join, so once the server has it the join is done, and the
    // check below does not merely come too early.
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1, QStringLiteral("t1")));
    EXPECT_TRUE(events(QStringLiteral("stream"), QStringLiteral("t1")).empty());  // the first join sends nothing

    early->channel->resendPending();
    ASSERT_TRUE(waitForEvents(QStringLiteral("stream"), 1, QStringLiteral("t1")));
    const auto sent = events(QStringLiteral("stream"), QStringLiteral("t1"));
    // Index 1 is followed by empty room, user and role, which leaves four separators in a row. The
    // id is made when the host sends the message, so the configuration that came later does not
    // change it.
    EXPECT_TRUE(uuidOf(sent[0]).startsWith(QStringLiteral("1____"))) << uuidOf(sent[0]).toStdString();
    expectStreams(*student, {"before any configuration"});
    // "resend cache" marks a message kept without having been sent; "resend checklist", in a later
    // test, marks one that was sent and is still on the waiting list.
    EXPECT_TRUE(early->host.hasLog("cpp-resend cache:1,1____"));
}

TEST_F(SendralChannelStream, BacklogCountsWaitingMessagesAndTheirAge)
{
    TestClock clock;
    auto teacher = makePeer("t1", clock.clock());
    ASSERT_TRUE(enter(*teacher, config("t1", "1")));
    // Without a count the fault holds for all stream messages here, so no acknowledgement empties
    // the waiting list during the test.
    control({{"action", "withhold"}, {"event", "stream"}});
    for (int i = 0; i < 500; ++i)
        teacher->send("w");
    EXPECT_EQ(teacher->channel->backlogState(), 0);
    clock.advance(8000001);
    // Both limits are tried one step past their edge. 500 recent messages give 0; the same 500,
    // now older than eight seconds, give 1; the 501st gives 2, although the old ones still wait,
    // so the number outranks the age.
    EXPECT_EQ(teacher->channel->backlogState(), 1);
    teacher->send("w");
    EXPECT_EQ(teacher->channel->backlogState(), 2);
    teacher->channel->clearPending();
    EXPECT_EQ(teacher->channel->backlogState(), 0);
}

TEST_F(SendralChannelStream, AnAckBehindAnUnacknowledgedHeadWaitsAndBothAreResent)
{
    TestClock clock;
    auto teacher = makePeer("t1", clock.clock());
    ASSERT_TRUE(enter(*teacher, config("t1", "1")));
    auto student = joinedPeer("s1", "2");
    // Just the first acknowledgement is held back, so the second message is confirmed while the
    // one before it is not.
    control({{"action", "withhold"}, {"event", "stream"}, {"count", 1}});
    teacher->send("first");
    teacher->send("second");
    ASSERT_TRUE(teacher->host.waitForLog("cpp-recv send ack :2"));
    // Until the eight seconds are over the state would be 0 whether or not a message waits, so the
    // clock must move before the check says anything.
    clock.advance(9000000);
    EXPECT_EQ(teacher->channel->backlogState(), 1);  // the head waits still

    teacher->channel->resendPending();
    ASSERT_TRUE(teacher->host.waitForLog("cpp-recv send ack :1"));
    EXPECT_EQ(teacher->channel->backlogState(), 0);
    ASSERT_TRUE(teacher->host.waitForLog("cpp-recv send ack :2"));
    const auto sent = events(QStringLiteral("stream"), QStringLiteral("t1"));
    // The acknowledged second one behind the waiting head goes out again with it, in order.
    ASSERT_EQ(sent.size(), 4u);
    // The copies go out under their first uuids. A new uuid would make the student take them for
    // new messages and deliver them twice.
    EXPECT_EQ(uuidOf(sent[2]), uuidOf(sent[0]));
    EXPECT_EQ(uuidOf(sent[3]), uuidOf(sent[1]));
    EXPECT_TRUE(teacher->host.hasLog("cpp-resend checklist:1,"));
    EXPECT_TRUE(teacher->host.hasLog("cpp-resend checklist:2,"));
    expectStreams(*student, {"first", "second"});
    // The server relays the resent copies while it acknowledges them: the student may see them a moment later.
    EXPECT_TRUE(student->host.waitForLog("cpp-recv repeat msg:" + uuidOf(sent[0]).toStdString()));
    EXPECT_TRUE(student->host.waitForLog("cpp-recv repeat msg:" + uuidOf(sent[1]).toStdString()));
}

TEST_F(SendralChannelStream, AnAckWithAnErrorCodeLeavesTheMessageForTheNextResend)
{
    TestClock clock;
    auto teacher = makePeer("t1", clock.clock());
    ASSERT_TRUE(enter(*teacher, config("t1", "1")));
    auto student = joinedPeer("s1", "2");
    control({{"action", "ackError"}, {"event", "stream"}, {"code", 7}, {"count", 1}});
    teacher->send("refused once");
    ASSERT_TRUE(teacher->host.waitForLog("cpp-streamAck-error-1"));
    // A refused message stays on the waiting list as if no answer had come, and after eight
    // seconds it shows as state 1. The resend is then acknowledged and clears it.
    clock.advance(8000001);
    EXPECT_EQ(teacher->channel->backlogState(), 1);
    teacher->channel->resendPending();
    ASSERT_TRUE(teacher->host.waitForLog("cpp-recv send ack :1"));
    EXPECT_EQ(teacher->channel->backlogState(), 0);
    expectStreams(*student, {"refused once"});
}

TEST_F(SendralChannelStream, ADroppedSocketLosesNothingAndDeliversNothingTwice)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    sendAcked(*teacher, {"m1"});
    expectStreams(*student, {"m1"});

    control({{"action", "drop"}, {"userid", "s1"}});
    // The messages below must not go out before the drop is seen, or some could still reach the
    // student live.
    ASSERT_TRUE(student->host.waitForCount("disconnect", 1)) << student->transcript();
    const auto missed = numbered("m", 2, 6);
    // The acknowledgements come from the server, not from the student, so this completes while s1
    // is away.
    sendAcked(*teacher, missed);
    student->send("while away");  // kept, and sent after the rejoin

    // The first loginResponse came with the join, so the second marks the rejoin. The channel
    // waits 5000 ms before it reconnects, as the log line checked below shows, hence the longer
    // limit.
    ASSERT_TRUE(student->host.waitForCount("loginResponse", 2, 15000)) << student->transcript();
    const auto all = concat({"m1"}, missed);
    expectStreams(*student, all);
    sendAcked(*teacher, {"m7"});
    expectStreams(*student, concat(all, {"m7"}));
    expectStreams(*teacher, {"while away"});

    // History is asked for by the first join alone. The rejoin asks for the cache instead, so
    // there is one request of each kind.
    EXPECT_EQ(events(QStringLiteral("history_message"), QStringLiteral("s1")).size(), 1u);
    const auto cache = events(QStringLiteral("cache_message"), QStringLiteral("s1"));
    ASSERT_EQ(cache.size(), 1u);
    const auto sent = events(QStringLiteral("stream"), QStringLiteral("t1"));
    EXPECT_EQ(uuidOf(cache[0]), uuidOf(sent[0]));  // asked from the last one received
    // 1006 is the websocket code for a connection that ended without a close frame.
    EXPECT_TRUE(student->host.hasLog("cpp-channel close:2,close code:1006"));
    EXPECT_TRUE(student->host.hasLog("cpp-control disconnect"));
    EXPECT_TRUE(student->host.hasLog("cpp-ChannelImp::onSioClientReconnecting:nAttempts:0,delay:5000"));
    EXPECT_TRUE(student->host.hasLog("cpp-cache replay:recv cache msg:"));
    EXPECT_TRUE(student->host.hasLog("cpp-receive cache_message finish"));
    EXPECT_TRUE(student->host.hasLog("cpp-resend cache:1,"));
}

TEST_F(SendralChannelStream, WithoutAListenerARejoinAsksForTheCacheFromTheStart)
{
    auto teacher = joinedPeer("t1", "1");
    ReadingClock clock;
    // This is a bare channel, not a Peer with its recorder. Without a listener there are no calls
    // or log lines to wait for, so the clock's readings are the sign that a message has come in.
    sendral::ChannelImp student(clock.clock());
    student.enterRoom(config("s1", "2").dump().c_str());
    ASSERT_TRUE(waitForEvents(QStringLiteral("history_message"), 1, QStringLiteral("s1")));
    sendAcked(*teacher, {"m1", "m2"});
    // The second reading comes after the first message was handled whole.
    ASSERT_TRUE(clock.waitForReadings(2));

    control({{"action", "drop"}, {"userid", "s1"}});
    ASSERT_TRUE(waitForEvents(QStringLiteral("cache_message"), 1, QStringLiteral("s1"), 15000));
    // Nothing was delivered, so the request names no received message.
    EXPECT_EQ(uuidOf(events(QStringLiteral("cache_message"), QStringLiteral("s1")).front()).toStdString(), "");
}

TEST_F(SendralChannelStream, AServerRestartLosesNothingAndDeliversNothingTwice)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    sendAcked(*teacher, {"before"});
    expectStreams(*student, {"before"});

    // Both connections break at once, and both channels have to come back by themselves.
    control({{"action", "restart"}, {"downMs", 500}});
    ASSERT_TRUE(teacher->host.waitForCount("disconnect", 1));
    const auto during = numbered("during", 1, 3);
    for (const std::string &m : during)
        teacher->send(m);  // kept while the room is not joined
    ASSERT_TRUE(teacher->host.waitForCount("loginResponse", 2, 15000)) << teacher->transcript();
    // It is open which of the two rejoins first. The kept messages may therefore reach the student
    // live or through the cache replay, and the list has to come out the same either way.
    ASSERT_TRUE(student->host.waitForCount("loginResponse", 2, 15000)) << student->transcript();
    sendAcked(*teacher, {"after"});
    expectStreams(*student, concat(concat({"before"}, during), {"after"}));
    EXPECT_EQ(teacher->channel->backlogState(), 0);
}

TEST_F(SendralChannelStream, AResendAfterALostAckReachesTheOthersOnce)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    // The server relays the message but keeps its acknowledgement back, so the sender cannot tell
    // this from a message that was lost.
    control({{"action", "withhold"}, {"event", "stream"}, {"count", 1}});
    teacher->send("ack lost");
    expectStreams(*student, {"ack lost"});
    // No resendPending() is called here: the sender's own rejoin sends the unacknowledged message
    // again.
    control({{"action", "drop"}, {"userid", "t1"}});
    ASSERT_TRUE(teacher->host.waitForCount("loginResponse", 2, 15000)) << teacher->transcript();
    ASSERT_TRUE(teacher->host.waitForLog("cpp-recv send ack :1"));
    ASSERT_TRUE(waitForEvents(QStringLiteral("stream"), 2, QStringLiteral("t1")));
    // This line shows that the second copy did reach the student and was dropped there. Without
    // the wait, the single entry in the list could just mean that the copy is still on its way.
    ASSERT_TRUE(student->host.waitForLog("cpp-recv repeat msg:"));
    EXPECT_EQ(student->host.streams(), (std::vector<std::string>{"ack lost"}));
    EXPECT_EQ(teacher->channel->backlogState(), 0);
}

TEST_F(SendralChannelStream, ADuplicatedDeliveryIsDroppedByItsUuid)
{
    auto teacher = joinedPeer("t1", "1");
    auto student = joinedPeer("s1", "2");
    control({{"action", "duplicate"}, {"count", 1}});
    sendAcked(*teacher, {"once", "twice"});
    expectStreams(*student, {"once", "twice"});
    // One relayed message is doubled, the first, so the repeat carries the uuid of "once".
    const auto sent = events(QStringLiteral("stream"), QStringLiteral("t1"));
    EXPECT_TRUE(student->host.waitForLog("cpp-recv repeat msg:" + uuidOf(sent[0]).toStdString()));
}

// A student dropped while the teacher goes on; the rejoin's cache request is answered after the
// faults set up by the caller.
class SendralChannelCacheReplay : public SendralChannelStream
{
protected:
    // The order matters. m0 must be delivered first, so that the student has a last received
    // message to ask the cache from. c1 and c2 are sent after the disconnect is seen, so they
    // cannot arrive live. The student then still waits out its reconnect delay, which gives a test
    // the time to place its faults before the rejoin.
    void SetUp() override
    {
        SendralChannelStream::SetUp();
        teacher = joinedPeer("t1", "1");
        student = joinedPeer("s1", "2");
        sendAcked(*teacher, {"m0"});
        expectStreams(*student, {"m0"});
        control({{"action", "drop"}, {"userid", "s1"}});
        ASSERT_TRUE(student->host.waitForCount("disconnect", 1));
        sendAcked(*teacher, {"c1", "c2"});
    }

    std::unique_ptr<Peer> teacher;
    std::unique_ptr<Peer> student;
};

TEST_F(SendralChannelCacheReplay, LiveMessagesDuringTheReplayWaitBehindTheReplayedOnes)
{
    // The replayed messages arrive, but the answer that ends the replay comes 1.5 seconds later.
    // The live messages are sent into that gap.
    control({{"action", "delay"}, {"event", "cache_message"}, {"ms", 1500}, {"count", 1}});
    ASSERT_TRUE(student->host.waitForLog("cpp-cache replay:recv cache msg:", 15000)) << student->transcript();
    sendAcked(*teacher, {"l1", "l2"});
    // The live messages are held as well: handed on at once, l1 and l2 would stand before c1 and
    // c2, which are older.
    ASSERT_TRUE(student->host.waitForLog("cpp-cache replay:recv normal msg:"));
    EXPECT_EQ(student->host.streams(), (std::vector<std::string>{"m0"}));  // held meanwhile
    expectStreams(*student, {"m0", "c1", "c2", "l1", "l2"});
    EXPECT_EQ(student->host.senders(), std::vector<std::string>(5, "t1"));  // replayed ones too
}

TEST_F(SendralChannelCacheReplay, AFailedCacheAckStillDeliversWhatWasHeldInOrder)
{
    // With "process" the server carries out the request and still answers with an error, so c1 and
    // c2 are already held when the failure arrives. The failure has to end the hold as a success
    // does, or they and the messages after them would stay undelivered.
    control({{"action", "ackError"}, {"event", "cache_message"}, {"code", 5}, {"count", 1}, {"process", true}});
    ASSERT_TRUE(student->host.waitForLog("cpp-onCacheMessageAck-failed", 15000)) << student->transcript();
    sendAcked(*teacher, {"l1"});
    expectStreams(*student, {"m0", "c1", "c2", "l1"});
}

TEST_F(SendralChannelCacheReplay, AFailedRejoinDoesNotHoldLaterMessages)
{
    // The join takes effect at the server, so l1 is relayed to the student, while the channel
    // itself sees code 6.
    control({{"action", "ackError"}, {"event", "join_room"}, {"code", 6}, {"count", 1}, {"process", true}});
    ASSERT_TRUE(student->host.waitForLog("cpp-join room ack:{\"code\":6", 15000)) << student->transcript();
    sendAcked(*teacher, {"l1"});
    // c1 and c2 are missing because no cache was asked for. l1 must come through directly: without
    // a cache request there is no answer that could end a hold.
    expectStreams(*student, {"m0", "l1"});
    EXPECT_FALSE(student->host.hasLog("cpp-cache replay:"));
    // This is the one from the first join; a refused rejoin is not reported to the host as a
    // login.
    EXPECT_EQ(student->host.count("loginResponse"), 1u);
}

// A rejoin answer the channel cannot read brings no cache request: nothing may stay held.
struct UnreadableJoinAnswer
{
    const char *name;
    // Takes the place of the server's usual answer to the join. Null is the case in which the
    // acknowledgement brings no argument.
    QJsonValue reply;
    const char *log;
};

class SendralChannelUnreadableRejoin : public SendralChannelCacheReplay,
                                       public ::testing::WithParamInterface<UnreadableJoinAnswer>
{
};

TEST_P(SendralChannelUnreadableRejoin, DoesNotHoldLaterMessages)
{
    control({{"action", "ackError"}, {"event", "join_room"}, {"count", 1}, {"process", true},
             {"reply", GetParam().reply}});
    // The log line shows that the answer has been handled. If l1 were sent before the rejoin, it
    // would be missed like c1 and c2 instead of arriving live.
    ASSERT_TRUE(student->host.waitForLog(GetParam().log, 15000)) << student->transcript();
    sendAcked(*teacher, {"l1"});
    expectStreams(*student, {"m0", "l1"});
    EXPECT_FALSE(student->host.hasLog("cpp-cache replay:"));
}

// The last argument takes each case's name for the test's name, so the names must keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, SendralChannelUnreadableRejoin,
    ::testing::Values(UnreadableJoinAnswer{"NoArgument", QJsonValue::Null, "cpp-join-room-call-back-is-null"},
                      UnreadableJoinAnswer{"NotJson", QStringLiteral("x"), "cpp-onJoinRoomAck-parse-result-error-x"}),
    [](const ::testing::TestParamInfo<UnreadableJoinAnswer> &info) { return std::string(info.param.name); });

// The server pushes the events itself here, with no sending channel, so a test can give the
// student records that a channel would not write.
class SendralChannelReceive : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        student = joinedPeer("s1", "2");
    }
    // Pushes a "stream" event to the student, then a marker, and waits for the marker.
    void push(const QJsonValue &data)
    {
        control({{"action", "push"}, {"event", "stream"}, {"userid", "s1"}, {"data", data}});
        marker();
    }
    // The marker comes after the pushed event, so once it is seen that event has been handled.
    // Tests can then check at once, without a wait, also for calls and log lines that must not be
    // there.
    void marker()
    {
        const std::string text = "marker-" + std::to_string(++markers_);
        control({{"action", "push"}, {"event", "unusal"}, {"userid", "s1"}, {"data", QString::fromStdString(text)}});
        ASSERT_TRUE(student->host.waitFor([&] {
            const auto c = student->host.calls("onRecvUnusualNOtify");
            return !c.empty() && c.back().arg(0) == text;
        }));
    }
    // Builds the record as a text holding JSON, the usual form of a stream event's data. unixtime
    // is a text as well, since a number would be read as empty; index and cache are fixed because
    // these tests do not look at them.
    static QString record(const char *uuid, const char *mtype, const QString &message, const char *unixtime = "17")
    {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"uuid", uuid}, {"mtype", mtype}, {"message", message},
                                                           {"unixtime", unixtime}, {"index", 1}, {"cache", 0}})
                                     .toJson(QJsonDocument::Compact));
    }

    std::unique_ptr<Peer> student;
    int markers_ = 0;
};

TEST_F(SendralChannelReceive, AClassMessageBecomesAClassOperation)
{
    push(record("c1", "class", QStringLiteral(R"({"cmdtype":"start","roomId":"r9"})")));
    EXPECT_EQ(student->host.streams(), (std::vector<std::string>{R"({"cmdtype":"start","roomId":"r9"})"}));
    ASSERT_EQ(student->host.count("onDisplayClassOperate"), 1u);
    // "start" comes from the JSON inside the message, 17 from the unixtime of the record around
    // it. The operation is an addition: the message is also delivered as a stream, like any other.
    EXPECT_EQ(student->host.calls("onDisplayClassOperate")[0].args, (std::vector<std::string>{"start", "17"}));
    EXPECT_TRUE(student->host.hasLog("cpp-recv msg:"));
}

TEST_F(SendralChannelReceive, AClassMessageWithoutTimeOrContentGivesNoOperation)
{
    // The first record has a command but no time, the second a time but no readable content. Both
    // are still delivered as streams; the operation alone is withheld, with an error line for each
    // cause.
    push(record("c1", "class", QStringLiteral(R"({"cmdtype":"end"})"), ""));
    push(record("c2", "class", QStringLiteral("not json")));
    EXPECT_EQ(student->host.streams().size(), 2u);
    EXPECT_EQ(student->host.count("onDisplayClassOperate"), 0u);
    EXPECT_TRUE(student->host.hasLog("cpp-class-msg-without-unixtime", "e"));
    EXPECT_TRUE(student->host.hasLog("cpp-dealStreamMsg-parse-result-error-not json", "e"));
}

TEST_F(SendralChannelReceive, NoisyOrLargeMessagesAreDeliveredWithoutTheirLogLine)
{
    // The first message is left out of the log for the api it names, the second for its 10240
    // characters. The limit concerns the log line, not the delivery.
    push(record("n1", "chat", QStringLiteral(R"({"api":"updateStreamDeviceStatus"})")));
    push(record("n2", "chat", QString(10240, QLatin1Char('x'))));
    EXPECT_EQ(student->host.streams().size(), 2u);
    EXPECT_FALSE(student->host.hasLog("cpp-recv msg:"));
}

TEST_F(SendralChannelReceive, MalformedDataIsLoggedAndHandedOnOnce)
{
    // An unreadable text is handed on as a record with empty fields. Its empty uuid is remembered
    // like any other, which is why the next unreadable text counts as a repeat.
    push(QStringLiteral("not a record"));
    push(QStringLiteral("not a record either"));
    ASSERT_EQ(student->host.count("onReciveStream"), 1u);  // the second is a repeat of the empty uuid
    EXPECT_EQ(student->host.calls("onReciveStream")[0].args, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(student->host.senders(), (std::vector<std::string>{""}));
    EXPECT_TRUE(student->host.hasLog("cpp-onRecvStreamListerners-parse-result-error-not a record", "e"));
    EXPECT_TRUE(student->host.hasLog("cpp-recv repeat msg:", "i"));

    // A number is neither a text nor an object and is logged as if there were no message.
    push(35);
    EXPECT_TRUE(student->host.hasLog("cpp-onRecvStream-error-msg-is-null", "e"));
    // An object is accepted directly, without being wrapped in a text. It needs a uuid of its own,
    // as an empty one would be dropped as a repeat of the first push.
    push(QJsonObject{{"uuid", "o1"}, {"mtype", "chat"}, {"message", "as an object"}});
    EXPECT_EQ(student->host.streams().back(), "as an object");
}

// Whatever a member or the server sends, the log grows by a bounded amount and each of its lines
// stays one line: a text is cut and its control characters are written escaped.
TEST_F(SendralChannelReceive, AnyReceivedTextKeepsTheLogSmallAndItsLinesWhole)
{
    // That is 20971520 characters. The second row puts the 9 characters of its opening before
    // them, which gives the 20971529 named in its cut mark.
    const QString big(20 * 1024 * 1024, QLatin1Char('y'));
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b\nc");
    // The rows vary the length, which the log must cut, and the control characters, which it must
    // escape. Both are tried with readable records and with texts that are none, because the
    // latter are logged through the error line. The nested row has 100000 opening and 100000
    // closing brackets, hence the 200000 in its mark.
    const struct {
        const char *name;
        QJsonValue data;
        const char *logged; // a piece the log must hold, or empty
    } cases[] = {
        {"20 MB record", record("b1", "chat", big), ""},
        {"20 MB not a record", QStringLiteral("{\"uuid\":\"") + big, "[cut: 20971529 characters]"},
        {"not json", QStringLiteral("not json at all"), "parse-result-error-not json at all"},
        {"NUL and a line end", record("z1", "chat", nul), "a\\u0000b\\nc"},
        {"DEL and a tab", record("d1", "chat", QStringLiteral("a") + QChar(0x7f) + QStringLiteral("b\tc")), "a\\u007fb\\tc"},
        {"NUL not a record", QStringLiteral("x") + QChar(0) + QStringLiteral("\ny"), "error-x\\u0000\\ny"},
        {"deep nesting", QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')), "[cut: 200000 characters]"},
    };
    // Adds up the whole log so far, so what one push wrote is the difference between two sums.
    const auto logSize = [this] {
        size_t size = 0;
        for (const Call &c : student->host.calls("log"))
            size += c.arg(1).size();
        return size;
    };
    for (const auto &c : cases) {
        const size_t before = student->host.calls("log").size();
        const size_t bytesBefore = logSize();
        push(c.data);
        // The limit covers all lines written for one push, the marker's included: 64 KiB, even for
        // a text of 20 MiB.
        EXPECT_LT(logSize() - bytesBefore, size_t(64 * 1024)) << c.name;
        const std::vector<Call> lines = student->host.calls("log");
        // Goes over the new lines alone. The length 3 given with the searched characters keeps the
        // NUL among them; a plain literal would end before it.
        for (size_t i = before; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].arg(1).find_first_of(std::string("\n\r\0", 3)), std::string::npos) << c.name;
        if (*c.logged)
            EXPECT_TRUE(student->host.hasLog(c.logged)) << c.name << "\n" << student->transcript();
    }
}
