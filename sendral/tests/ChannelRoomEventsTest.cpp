// Room events pushed by the server and the member queries, each reaching its listener call.
#include "ChannelFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace sendraltest;

namespace {

// Drives room events through the test server and checks what the channel hands its host. The
// control call makes the server push an event to a user; the channel turns it into listener calls
// or log lines, which the peer's recorder stores. They arrive on the network thread, so tests wait
// on the recorder before they compare. Where a call must not come, the fixture's pushed() closes
// the event with a marker. Other tests send requests between peers and read the server's event
// list. hasState serves the waits and compares whole JSON texts, so member order matters.
bool hasState(const Peer &p, const std::string &json)
{
    for (const Call &c : p.host.calls("onRecvMemberStateChange"))
        if (c.arg(0) == json)
            return true;
    return false;
}

} // namespace

// A test must set teacher, joined as t1, before it calls pushed(), which dereferences the pointer
// and addresses its events to that user id.
class SendralChannelRoomEvents : public ChannelFixture
{
protected:
    // Pushes the event with its data (or none) to the teacher, then a marker, and returns the
    // calls in between.
    std::vector<Call> pushed(const QString &event, const QJsonValue *data)
    {
        // The recorder appends its calls, so everything from this index on is new. Calls still
        // arriving from the join would be counted in as well, so a test that compares the full
        // list must let the join settle first.
        const size_t before = teacher->host.calls().size();
        QJsonObject action{{"action", "push"}, {"event", event}, {"userid", "t1"}};
        // A null pointer leaves the key out altogether, which is not the same as sending a JSON
        // null.
        if (data)
            action.insert(QStringLiteral("data"), *data);
        control(action);
        // The number makes each marker's text new, so one from an earlier push cannot end the
        // wait.
        const std::string text = "marker-" + std::to_string(++markers_);
        // The marker follows the event to the same user, so once it arrives the event has been
        // handled. That makes it possible to check that an event brought no call, without waiting
        // for a fixed time.
        control({{"action", "push"}, {"event", "unusal"}, {"userid", "t1"}, {"data", QString::fromStdString(text)}});
        EXPECT_TRUE(teacher->host.waitFor([&] {
            const auto c = teacher->host.calls("onRecvUnusualNOtify");
            return !c.empty() && c.back().arg(0) == text;
        }));
        auto all = teacher->host.calls();
        std::vector<Call> between(all.begin() + long(before), all.end());
        // Log lines may have been recorded after the marker's call, so the tail is cut back to the
        // marker before the marker itself is removed. Log lines written before it stay in the
        // result, and the caller has to sort them out.
        while (!between.empty() && between.back().name != "onRecvUnusualNOtify")
            between.pop_back();
        if (!between.empty())
            between.pop_back();  // the marker
        return between;
    }

    std::unique_ptr<Peer> teacher;
    int markers_ = 0;
};

TEST_F(SendralChannelRoomEvents, MembersComingLeavingAndGoingOffline)
{
    // The teacher has to be in the room first, otherwise it would not be told of s1 coming in.
    teacher = joinedPeer("t1", "1");
    auto s1 = joinedPeer("s1", "2");
    ASSERT_TRUE(teacher->host.waitFor([&] {
        return hasState(*teacher, R"({"online":"login","username":"name-s1","userid":"s1","role":"student","avatar":"","device":1})");
    })) << teacher->transcript();
    s1->channel->leaveRoom();
    ASSERT_TRUE(teacher->host.waitFor([&] { return hasState(*teacher, R"({"online":"logout","userid":"s1","role":"student"})"); }));

    auto s2 = joinedPeer("s2", "2");
    s2.reset();  // gone without leaving
    ASSERT_TRUE(teacher->host.waitFor([&] { return hasState(*teacher, R"({"online":"offline","userid":"s2","role":"student"})"); }));
    // Each state change is followed by the count, within one handler.
    ASSERT_TRUE(teacher->host.waitForCount("onMemberChanged", 5));
    std::vector<std::string> counts;
    for (const Call &c : teacher->host.calls("onMemberChanged"))
        counts.push_back(c.arg(0));
    // The teacher's own join gives 1, s1 makes it 2, its leaving 1, s2 again 2 and its loss 1. The
    // wait for the fifth count is needed because the state call comes before its count: seeing
    // "offline" does not mean that the last number is in.
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "1", "2", "1"}));
}

TEST_F(SendralChannelRoomEvents, EveryServerPushReachesItsListenerCall)
{
    teacher = joinedPeer("t1", "1");
    // Until both calls are in, they could fall into the first case's list and spoil its
    // comparison.
    ASSERT_TRUE(teacher->host.waitForCount("onKeyMessageSent", 2));  // the history read after the join
    // One push and what must come of it. An empty expected list demands that no listener call
    // comes. The log text is compared with a whole line, not searched for inside it.
    struct Case
    {
        const char *event;
        const char *data;  // JSON of the data; null: no data at all
        std::vector<Call> expected;
        const char *log;  // a log line expected instead, or null
    };
    // Objects are handed on as compact JSON, texts as they stand. pong takes a number or a text,
    // skips leading spaces and stops at the first character after the digits, so "  -12ms" gives
    // -12; "abc" and 99999999999, which is beyond 32 bits, give no call. A count of 0 is passed on
    // for leave_oom but not for join_room or offline. An unreadable netstate is logged and still
    // reaches the listener with empty texts. Where an event without data stands twice, the rows
    // look for two lines of the same push.
    const Case cases[] = {
        {"online_counts", R"({"onlinecounts":7})", {{"onMemberChanged", {"7"}}}, nullptr},
        {"listeners", R"({"list":[1]})", {{"onRecvOnlineMemberData", {R"({"list":[1]})"}}}, nullptr},
        {"members", R"("raw text")", {{"onRecvOnlineMemberData", {"raw text"}}}, nullptr},
        {"search_list", R"({"list":[]})", {{"onRecvSearchResult", {R"({"list":[]})"}}}, nullptr},
        {"netstate", R"("{\"mtype\":\"netquality\",\"message\":\"q\"}")", {{"onReciveLowQualityMsg", {"netquality", "q"}}}, nullptr},
        {"award", R"({"unixtime":"1","message":{"score":3}})", {{"onServerPushMessage", {"award", R"({"score":3})"}}}, nullptr},
        {"award", R"({"unixtime":"1","message":"3"})", {{"onServerPushMessage", {"award", ""}}}, nullptr},
        {"force_exit", R"({})", {{"onServerPushMessage", {"force_exit", ""}}}, nullptr},
        {"room_expired", R"("now")", {{"onServerPushMessage", {"room_expired", ""}}}, nullptr},
        {"externaluploadpicture", R"({"url":"u"})", {{"onScanQRCodeUpload", {R"({"url":"u"})"}}}, nullptr},
        {"pong", R"("35")", {{"onPong", {"35"}}}, nullptr},
        {"pong", R"("  -12ms")", {{"onPong", {"-12"}}}, nullptr},
        {"pong", R"(35)", {{"onPong", {"35"}}}, nullptr},
        {"pong", R"("abc")", {}, nullptr},
        {"pong", R"("99999999999")", {}, nullptr},
        {"pong", R"({"a":1})", {}, nullptr},
        {"supervisor", R"({"a":1})", {}, nullptr},
        {"join_room", R"({"userid":"a1","username":"A","role":"3","avatar":"p","device":2,"onlinecounts":0})",
         {{"onRecvMemberStateChange", {R"({"online":"login","username":"A","userid":"a1","role":"assistant","avatar":"p","device":2})"}}},
         nullptr},
        {"join_room", R"({"userid":"x","role":"9","onlinecounts":4})",
         {{"onRecvMemberStateChange", {R"({"online":"login","username":"","userid":"x","role":"","avatar":"","device":0})"}},
          {"onMemberChanged", {"4"}}},
         nullptr},
        {"leave_oom", R"({"userid":"x","role":"4","onlinecounts":0})",
         {{"onRecvMemberStateChange", {R"({"online":"logout","userid":"x","role":"parent"})"}}, {"onMemberChanged", {"0"}}},
         nullptr},
        {"offline", R"({"userid":"x","role":"1","onlinecounts":0})",
         {{"onRecvMemberStateChange", {R"({"online":"offline","userid":"x","role":"teacher"})"}}}, nullptr},
        {"join_room", R"("garbage")", {}, "cpp-onJoinRoomListerners-parse-result-error-garbage"},
        {"leave_oom", nullptr, {}, "cpp-onLeaveRoomListerners-data-is-null"},
        {"leave_oom", R"(5)", {}, "cpp-onLeaveRoomListerners-data-is-empty-may-be-not-string-type"},
        {"offline", nullptr, {}, "cpp-OfflineListerners-error-msg-is-null"},
        {"offline", R"("x")", {}, "cpp-OfflineListerners-parse-result-error-x"},
        {"online_counts", nullptr, {}, "cpp-OnlineCountsListerners-error-msg-is-null"},
        {"online_counts", nullptr, {}, "cpp-OnlineCountsListerners-parse-result-error-"},
        {"online_counts", R"("x")", {}, "cpp-OnlineCountsListerners-parse-result-error-x"},
        {"members", nullptr, {}, "cpp-onMembersListener-data-is-null"},
        {"listeners", nullptr, {}, "cpp-onMemberListListerners-error-msg-is-null"},
        {"search_list", nullptr, {}, "cpp-onSearchMemberResultListerners-error-msg-is-null"},
        {"award", nullptr, {}, "cpp-onAwardListerners-error-msg-is-null"},
        {"award", nullptr, {}, "cpp-onAwardListerners-parse-result-error-"},
        {"award", R"("x")", {}, "cpp-onAwardListerners-parse-result-error-x"},
        {"force_exit", nullptr, {}, "cpp-onForceExitListerners-error-msg-is-null"},
        {"room_expired", nullptr, {}, "cpp-onRoomExpiredListerners-error-msg-is-null"},
        {"unusal", nullptr, {}, "cpp-onUnusalListerners-error-msg-is-null"},
        {"externaluploadpicture", nullptr, {}, "cpp-onScanQRCodeUpload-error-msg-is-null"},
        {"netstate", R"("x")", {{"onReciveLowQualityMsg", {"", ""}}}, "cpp-onRecvNetstateListerners-parse-result-error-x"},
        {"netstate", nullptr, {}, nullptr},
        {"pong", nullptr, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + (c.data ? c.data : "(no data)"));
        QJsonValue data;
        // A QJsonDocument holds an object or an array at its top, so a bare value is wrapped
        // first: 35 becomes [35], and element 0 is the number.
        if (c.data)
            data = QJsonDocument::fromJson(QByteArray("[") + c.data + "]").array().at(0);
        const std::vector<Call> got = pushed(QString::fromLatin1(c.event), c.data ? &data : nullptr);
        std::vector<Call> calls;
        bool logged = false;
        for (const Call &g : got) {
            // Log lines are kept out of the list so that further lines beside the expected one do
            // not disturb the comparison of the calls.
            if (g.name != "log")
                calls.push_back(g);
            else if (c.log && g.arg(1) == c.log)
                logged = true;
        }
        // This has to stop the test: the loop below indexes the expected calls by the number
        // received and would run past their end.
        ASSERT_EQ(calls.size(), c.expected.size()) << teacher->transcript();
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].name, c.expected[i].name);
            EXPECT_EQ(calls[i].args, c.expected[i].args);
        }
        // A row without a log text asks nothing of the log, whatever was written there.
        if (c.log) {
            EXPECT_TRUE(logged) << c.log;
        }
    }
}

TEST_F(SendralChannelRoomEvents, BinaryPartsOfPushedDataAreLeftOut)
{
    teacher = joinedPeer("t1", "1");
    // The two binary parts end differently. As a member of an object it disappears together with
    // its key; in an array an empty object takes its place, so the number of elements stays the
    // same.
    const QJsonValue data = QJsonObject{{"a", 1},
                                        {"bin", QJsonObject{{"$binary", "AAEC"}}},
                                        {"arr", QJsonArray{1, QJsonObject{{"$binary", "AA=="}}}}};
    const std::vector<Call> got = pushed(QStringLiteral("members"), &data);
    // Picking out this one call makes the test independent of calls from the join that may still
    // be arriving.
    std::vector<std::string> member;
    for (const Call &c : got)
        if (c.name == "onRecvOnlineMemberData")
            member.push_back(c.arg(0));
    EXPECT_EQ(member, (std::vector<std::string>{R"({"a":1,"arr":[1,{}]})"}));
}

TEST_F(SendralChannelRoomEvents, MemberPagesAndSearchComeBackAsServerEvents)
{
    teacher = joinedPeer("t1", "1");
    auto s1 = joinedPeer("s1", "2");
    // The request has no result of its own. The page comes as a pushed event, while the
    // acknowledgement shows up as a log line, so the two are waited for separately.
    teacher->channel->getMembers(0, 20);
    ASSERT_TRUE(teacher->host.waitForCount("onRecvOnlineMemberData", 1));
    const std::string page = teacher->host.calls("onRecvOnlineMemberData")[0].arg(0);
    EXPECT_NE(page.find("\"userid\":\"t1\""), std::string::npos) << page;
    EXPECT_NE(page.find("\"userid\":\"s1\""), std::string::npos) << page;
    ASSERT_TRUE(teacher->host.waitForLog("cpp-get online list sucess"));
    const auto asked = events(QStringLiteral("members"), QStringLiteral("t1"));
    ASSERT_EQ(asked.size(), 1u);
    // QJsonObject keeps its keys sorted, so the expected text is alphabetical. The channel's own
    // writer puts trace_id before from and to.
    EXPECT_EQ(QJsonDocument(asked[0].value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"from":0,"to":20,"trace_id":"__1234567887654321"})"));

    teacher->channel->searchMembers("s1");
    ASSERT_TRUE(teacher->host.waitForCount("onRecvSearchResult", 1));
    EXPECT_NE(teacher->host.calls("onRecvSearchResult")[0].arg(0).find("\"userid\":\"s1\""), std::string::npos);
    ASSERT_TRUE(teacher->host.waitForLog("cpp-getSearchMembers sucess"));

    // The faults are in place before the requests go out. A count of 1 spends each on a single
    // request, and the calls above have already shown the successful way.
    control({{"action", "ackError"}, {"event", "members"}, {"code", 3}, {"count", 1}});
    control({{"action", "ackError"}, {"event", "search_list"}, {"code", 3}, {"count", 1}});
    teacher->channel->getMembers(0, 1);
    teacher->channel->searchMembers("x");
    ASSERT_TRUE(teacher->host.waitForLog("cpp-get-online-list-failed"));
    ASSERT_TRUE(teacher->host.waitForLog("cpp-getSearchMembers-failed"));
}

TEST_F(SendralChannelRoomEvents, NetStateAndAwardsRoundTrip)
{
    teacher = joinedPeer("t1", "1");
    auto s1 = joinedPeer("s1", "2");
    // An empty target addresses the room, while the student's message below names t1.
    teacher->channel->sendNetState("netquality", R"({"q":1})", "");
    s1->channel->sendNetState("netquality", R"({"q":2})", "t1");
    ASSERT_TRUE(s1->host.waitForCount("onReciveLowQualityMsg", 1));
    EXPECT_EQ(s1->host.calls("onReciveLowQualityMsg")[0].args, (std::vector<std::string>{"netquality", R"({"q":1})"}));
    ASSERT_TRUE(teacher->host.waitForCount("onReciveLowQualityMsg", 1));
    // The teacher's first call holds the student's text, so its own earlier broadcast did not come
    // back to it ahead of this one.
    EXPECT_EQ(teacher->host.calls("onReciveLowQualityMsg")[0].arg(1), R"({"q":2})");

    // One counter for the whole process, whichever channel sends.
    const auto t = events(QStringLiteral("netstate"), QStringLiteral("t1"));
    const auto s = events(QStringLiteral("netstate"), QStringLiteral("s1"));
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(s.size(), 1u);
    const int ti = t[0].value(QStringLiteral("data")).toObject().value(QStringLiteral("index")).toInt();
    const int si = s[0].value(QStringLiteral("data")).toObject().value(QStringLiteral("index")).toInt();
    // Only the step between the two is fixed. The first number depends on what was sent earlier in
    // the same process, so a test must not expect a certain value.
    EXPECT_EQ(si, ti + 1);
    EXPECT_TRUE(s[0].value(QStringLiteral("data")).toObject().value(QStringLiteral("uuid")).toString().startsWith(
        QString::number(si) + QStringLiteral("_r9_s1_2_")));

    // The award goes out under the event name award_new and reaches the student as an "award"
    // push.
    teacher->channel->sendAward("award", R"({"score":3})", "");
    ASSERT_TRUE(s1->host.waitForCount("onServerPushMessage", 1));
    EXPECT_EQ(s1->host.calls("onServerPushMessage")[0].args, (std::vector<std::string>{"award", R"({"score":3})"}));
    const auto award = events(QStringLiteral("award_new"), QStringLiteral("t1"));
    ASSERT_EQ(award.size(), 1u);
    // Awards take no part in the net state numbering: the index is 0 although net states were sent
    // before.
    EXPECT_EQ(award[0].value(QStringLiteral("data")).toObject().value(QStringLiteral("index")).toInt(), 0);
}

// The low-priority path names the server's sender only to the second listener version; the first
// version and a plain configuration keep the call every listener has.
TEST_F(SendralChannelRoomEvents, ANetStateNamesItsSenderOnlyToTheSecondListenerVersion)
{
    teacher = joinedPeer("t1", "1");
    for (const int version : {0, kSenderListenerVersion, kSenderListenerVersion2}) {
        SCOPED_TRACE(version);
        // A new peer for each version starts with an empty recorder, so the wait for one call and
        // the index 0 below belong to this round.
        auto student = makePeer("s1");
        nlohmann::json configJson = config("s1", "2");
        configJson["senderListener"] = version;
        ASSERT_TRUE(enter(*student, configJson));
        // A body claiming another sender changes nothing.
        teacher->channel->sendNetState("netquality", R"({"userid":"x9"})", "s1");
        ASSERT_TRUE(student->host.waitForCount("onReciveLowQualityMsg", 1));
        EXPECT_EQ(student->host.calls("onReciveLowQualityMsg")[0].args,
                  (std::vector<std::string>{"netquality", R"({"userid":"x9"})"}));
        // The first extended version is told the senders of stream messages but not these, so its
        // list stays empty like that of version 0. The name given is t1, from the server, not x9
        // from the body.
        EXPECT_EQ(student->host.lowSenders(), version == kSenderListenerVersion2 ? std::vector<std::string>{"t1"}
                                                                                 : std::vector<std::string>{});
        // The next round enters under the same user id, so this student leaves first.
        student->channel->leaveRoom();
    }
}

TEST_F(SendralChannelRoomEvents, RequestsBeforeEnterRoomWaitForTheConnection)
{
    teacher = makePeer("t1");
    // There is neither a configuration nor a connection yet, so the channel has to keep both
    // requests and send them later.
    teacher->channel->getMembers(0, 5);
    teacher->channel->sendNetState("netquality", "{}", "");
    ASSERT_TRUE(enter(*teacher, config("t1", "1")));
    ASSERT_TRUE(waitForEvents(QStringLiteral("members"), 1));
    ASSERT_TRUE(waitForEvents(QStringLiteral("netstate"), 1));
    // The server lists events in the order they came in, and one peer is connected, so element 0
    // is the first thing this channel sent.
    const auto all = server->state().value(QStringLiteral("events")).toArray();
    // The authentication goes first all the same.
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("event")).toString(), QStringLiteral("authenticate"));
}
