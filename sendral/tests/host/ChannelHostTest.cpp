// The library as a separately built host uses it: loaded with dlopen, driven only through the
// host's own copy of the interfaces, on the signalling peer with its sockets cut between
// batches. Every listener call is recorded by name, so a call that lands in the wrong slot
// shows up as a missing or a foreign call.
#include "HostChannelInterface.h"

#include "SignallingServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One listener call that carried a message. The texts are copied out of the callback's pointers,
// so a record stays valid after the call returns; userid stays empty for the slots that name no
// sender.
struct Received
{
    std::string call;
    std::string mtype;
    std::string message;
    std::string userid;
};

// Both listeners of one host, over the plain or the extended channel listener.
template <typename Listener>
class Host : public Listener, public OnlineMembersNotify
{
public:
    // Calls that go through note keep their name alone and drop arguments such as loginFailed's
    // reason; those that go through receive keep their texts too.
    void onStartConnect() override { note("onStartConnect"); }
    void onConnectSucess() override { note("onConnectSucess"); }
    void loginResponse() override { note("loginResponse"); }
    void disconnect() override { note("disconnect"); }
    void loginFailed(int) override { note("loginFailed"); }
    void onReciveStream(const char *mtype, const char *message) override
    {
        // Building the strings from the C pointers means neither may be null.
        receive({"onReciveStream", mtype, message, std::string()});
    }
    void onReciveLowQualityMsg(const char *mtype, const char *message) override
    {
        receive({"onReciveLowQualityMsg", mtype, message, std::string()});
    }
    void onServerPushMessage(const char *, const char *) override { note("onServerPushMessage"); }
    void onPong(int) override { note("onPong"); }
    void onRecvUnusualNOtify(const char *) override { note("onRecvUnusualNOtify"); }
    void onKeyMessageSent(const char *, const char *) override { note("onKeyMessageSent"); }
    void onDisplayClassOperate(const char *, const char *) override { note("onDisplayClassOperate"); }
    void onScanQRCodeUpload(const char *) override { note("onScanQRCodeUpload"); }
    void onRecordLog(const char *, const char *) override { note("onRecordLog"); }
    void onMemberChanged(int) override { note("onMemberChanged"); }
    void onRecvOnlineMemberData(const char *) override { note("onRecvOnlineMemberData"); }
    void onRecvMemberStateChange(const char *) override { note("onRecvMemberStateChange"); }
    void onRecvSearchResult(const char *) override { note("onRecvSearchResult"); }

    // Counts calls of both kinds, since receive also enters its name in calls_.
    size_t count(const std::string &name) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const std::string &c : calls_)
            n += c == name ? 1 : 0;
        return n;
    }
    // Gives a copy taken under the lock, so a caller can walk it while further calls arrive. Two
    // calls may give lists of different lengths.
    std::vector<Received> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // Evaluates pred without holding mutex_, because the predicates call count and received, which
    // lock that same non-recursive mutex. The deadline is looked at only after pred has failed, so
    // pred runs at least once even with a timeout of zero.
    bool waitFor(const std::function<bool()> &pred, int timeoutMs = 20000) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::unique_lock<std::mutex> lock(mutex_);
            // A notification that comes between the failed pred and this wait is missed; the 50 ms
            // limit bounds that delay, and the loop asks pred again after any wakeup.
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    }
    // Satisfied by n calls or more, so it does not show that there were exactly n.
    bool waitForCount(const std::string &name, size_t n) const
    {
        return waitFor([&] { return count(name) >= n; });
    }

protected:
    void note(const char *name)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(name);
        }
        changed_.notify_all();
    }
    // Both lists change under one lock, so whoever has seen the new count also finds the message
    // in received().
    void receive(Received r)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The name is copied before the next line moves r away; in the other order calls_
            // could get an emptied string.
            calls_.push_back(r.call);
            received_.push_back(std::move(r));
        }
        changed_.notify_all();
    }

private:
    // Guards both lists; mutable because the const readers lock it too.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // Holds the name of every call in order of arrival, while received_ holds only those with
    // texts, so an index into one does not fit the other.
    std::vector<std::string> calls_;
    std::vector<Received> received_;
};

using PlainHost = Host<MsgChannelNotify>;

// Still inherits the recording onReciveStream, so a message delivered through the plain slot shows
// up under that name.
class SenderHost : public Host<MsgChannelNotifyFrom>
{
public:
    void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) override
    {
        receive({"onReciveStreamFrom", mtype, message, userid});
    }
};

// Derives from its own Host instantiation and not from SenderHost, because the listener type is
// the template's base; that is why onReciveStreamFrom is written out again.
class SenderHost2 : public Host<MsgChannelNotifyFrom2>
{
public:
    void onReciveStreamFrom(const char *mtype, const char *message, const char *userid) override
    {
        receive({"onReciveStreamFrom", mtype, message, userid});
    }
    void onReciveLowQualityMsgFrom(const char *mtype, const char *message, const char *userid) override
    {
        receive({"onReciveLowQualityMsgFrom", mtype, message, userid});
    }
};

// Both ends are included: numbered("m", 1, 3) gives m1, m2, m3, and from greater than to gives an
// empty list.
std::vector<std::string> numbered(const std::string &prefix, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

class SendralHost : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but GoogleTest still calls TearDown, which
    // therefore has to cope with a null handle and no channels.
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(qortest::SignallingServer::available(&why)) << why.toStdString();
        server = std::make_unique<qortest::SignallingServer>();
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
        handle = dlopen(QOR_TEST_BIN_DIR "/libsendral.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(handle) << dlerror();
        // dlsym knows no types, so the cast rests entirely on the host's typedef agreeing with the
        // exported function.
        create = reinterpret_cast<CreateChannelFn>(dlsym(handle, "createChannelInterface"));
        release = reinterpret_cast<ReleaseChannelFn>(dlsym(handle, "releaseChannelInterface"));
        ASSERT_TRUE(create && release);
    }
    // Channels go before dlclose, because their virtual functions are code inside the library.
    // They are released through the library's own function and not with delete.
    void TearDown() override
    {
        for (ChannelInterface *c : channels) {
            c->leaveRoom();
            release(c);
        }
        if (handle)
            dlclose(handle);
    }

    // A channel of a user in room r9, entered; extra keys go into the configuration text.
    template <typename H>
    ChannelInterface *join(H &host, const char *userid, const char *role, const QJsonObject &extra = {})
    {
        ChannelInterface *channel = create();
        // Noted before anything can fail, so TearDown releases the channel even if the join does
        // not succeed.
        channels.push_back(channel);
        // Both listeners are set before enterRoom, so they are in place for its first event. The
        // host is converted to a different base for each setter, so the two pointers differ.
        channel->setListener(&host);
        channel->setRoomListener(&host);
        QJsonObject config{
            {"address", server->address()},
            {"channeltype", "1"},
            {"user", QJsonObject{{"userid", userid}, {"username", userid}, {"token", "tok"}, {"role", role}}},
            {"room", QJsonObject{{"roomid", "r9"}, {"institutionid", "i7"}, {"classmode", 1}}},
        };
        // insert replaces an existing key whole: {"senderListener", 1} adds a key, while an extra
        // "room" would displace the entire room object above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            config.insert(it.key(), it.value());
        // Read before enterRoom, so that a quick login is not counted into the starting value.
        const size_t before = host.count("loginResponse");
        channel->enterRoom(QJsonDocument(config).toJson(QJsonDocument::Compact).constData());
        // An ASSERT needs a function that returns void, so a failed join is reported and the
        // channel is returned all the same.
        EXPECT_TRUE(host.waitForCount("loginResponse", before + 1)) << userid << " did not join";
        return channel;
    }

    // Cuts the user's socket without a close frame and waits for the channel's own rejoin.
    template <typename H>
    void dropAndRejoin(H &host, const char *userid)
    {
        // Both counts are read before the cut; after it, a fast rejoin could already be included
        // and the wait would run out. After a first join they are 0 and 1, so the waits below are
        // for 1 and 2.
        const size_t disconnects = host.count("disconnect");
        const size_t logins = host.count("loginResponse");
        const QJsonObject answer = server->control({{"action", "drop"}, {"userid", userid}});
        // A failed ASSERT leaves only this function, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(answer.value("ok").toBool());
        ASSERT_TRUE(host.waitForCount("disconnect", disconnects + 1));
        ASSERT_TRUE(host.waitForCount("loginResponse", logins + 1));
    }

    // Sends in the vector's order and does not wait for anything to arrive, so a cut that follows
    // at once may meet messages still under way.
    static void sendAll(ChannelInterface *channel, const std::vector<std::string> &messages, const char *target = "")
    {
        for (const std::string &m : messages)
            channel->sendMessage("chat", m.c_str(), target, false, false);
    }

    // Waits for n received messages and gives their texts, in order.
    template <typename H>
    static std::vector<std::string> texts(const H &host, size_t n)
    {
        // The result is ignored on purpose of the comparison: after a timeout the caller gets what
        // did arrive, and its EXPECT shows the difference. Messages beyond n are returned as well,
        // so a duplicate breaks the equality if it has arrived by then.
        host.waitFor([&] { return host.received().size() >= n; }, 30000);
        std::vector<std::string> out;
        for (const Received &r : host.received())
            out.push_back(r.message);
        return out;
    }

    // Called before the joins, so the entry is already there when the student enters. The list
    // holds this single entry, and userid is its sender.
    void setHistory(const char *message, const char *userid)
    {
        const QJsonObject entry{{"message", message}, {"mtype", "class"}, {"role", 1},
                                {"userid", userid}, {"uuid", "h1"}, {"unixtime", 1.5}};
        ASSERT_TRUE(server->control({{"action", "history"}, {"room", "r9"}, {"list", QJsonArray{entry}}})
                        .value("ok")
                        .toBool());
    }

    // The hosts outlive every channel, which TearDown releases.
    PlainHost teacherHost;
    PlainHost studentHost;
    SenderHost senderHost;
    SenderHost2 secondHost;
    std::unique_ptr<qortest::SignallingServer> server;
    void *handle = nullptr;
    CreateChannelFn create = nullptr;
    ReleaseChannelFn release = nullptr;
    // Filled by join and emptied of meaning by TearDown; the pointers are raw because only release
    // may end a channel.
    std::vector<ChannelInterface *> channels;
};

// Three batches of 100 with a cut after each of the first two. With the history entry the student
// must end up with 1 + 300 = 301 messages.
TEST_F(SendralHost, AHostOfThePlainListenerReceivesEveryMessageInOrderAcrossDrops)
{
    setHistory(R"({"cmdtype":"start"})", "t1");
    ChannelInterface *teacher = join(teacherHost, "t1", "1");
    ChannelInterface *student = join(studentHost, "s1", "2");
    // The history's class entry is replayed to the student first.
    ASSERT_EQ(texts(studentHost, 1), std::vector<std::string>{R"({"cmdtype":"start"})"});

    std::vector<std::string> expected{R"({"cmdtype":"start"})"};
    for (int batch = 0; batch < 3; ++batch) {
        const auto messages = numbered("b" + std::to_string(batch) + "-", 1, 100);
        sendAll(teacher, messages);
        expected.insert(expected.end(), messages.begin(), messages.end());
        // The helper returns only after the new login, so batches 1 and 2 are sent to a student
        // who is back in the room, while batch 0 or 1 may still be arriving when the cut comes.
        if (batch < 2)
            ASSERT_NO_FATAL_FAILURE(dropAndRejoin(studentHost, "s1"));
    }
    // Comparing the whole list covers loss, repetition and order together.
    EXPECT_EQ(texts(studentHost, expected.size()), expected);
    // received() also holds low-priority calls, so the texts alone would not reveal a wrong slot.
    for (const Received &r : studentHost.received())
        ASSERT_EQ(r.call, "onReciveStream");
    EXPECT_EQ(studentHost.received().front().mtype, "class");
    EXPECT_EQ(studentHost.received().back().mtype, "chat");

    sendAll(student, {"to the teacher"}, "t1");
    // Equality with one text also shows that none of the teacher's own 300 messages had come back
    // to it.
    EXPECT_EQ(texts(teacherHost, 1), std::vector<std::string>{"to the teacher"});
    EXPECT_EQ(studentHost.count("loginFailed"), 0u);
    EXPECT_TRUE(teacherHost.waitForCount("onKeyMessageSent", 2));
    EXPECT_EQ(studentHost.count("onKeyMessageSent"), 0u);  // a student gets the class entries instead
}

// The same path with the sender named: 1 history entry and 100 messages, with the cut between m50
// and m51.
TEST_F(SendralHost, AHostThatNamesTheExtendedListenerGetsTheServerNamedSender)
{
    // The entry's sender t0 never joins, so a sender filled in from the teacher's connection, t1,
    // would be noticed.
    setHistory(R"({"cmdtype":"start"})", "t0");
    // The teacher is a plain host in the same room.
    ChannelInterface *teacher = join(teacherHost, "t1", "1");
    ChannelInterface *student = join(senderHost, "s1", "2", {{"senderListener", 1}});
    // Waiting for the replay before anything is sent fixes the history entry at index 0.
    ASSERT_EQ(texts(senderHost, 1).size(), 1u);

    sendAll(teacher, numbered("m", 1, 50));
    ASSERT_NO_FATAL_FAILURE(dropAndRejoin(senderHost, "s1"));
    sendAll(teacher, numbered("m", 51, 100));
    std::vector<std::string> expected{R"({"cmdtype":"start"})"};
    const auto messages = numbered("m", 1, 100);
    expected.insert(expected.end(), messages.begin(), messages.end());
    ASSERT_EQ(texts(senderHost, expected.size()), expected);
    // One snapshot serves the whole loop, so size and indexes belong to the same list.
    const auto received = senderHost.received();
    EXPECT_EQ(received.front().userid, "t0");  // the history entry's own
    // Starts at 1 because entry 0 carries t0.
    for (size_t i = 1; i < received.size(); ++i) {
        ASSERT_EQ(received[i].call, "onReciveStreamFrom") << i;
        ASSERT_EQ(received[i].userid, "t1") << i;
    }
    EXPECT_EQ(senderHost.count("onReciveStream"), 0u);

    // The text itself looks like JSON with a sender in it; it must reach the teacher unchanged, as
    // plain content.
    sendAll(student, {R"({"senderId":"t1"})"}, "t1");
    EXPECT_EQ(texts(teacherHost, 1), std::vector<std::string>{R"({"senderId":"t1"})"});
    EXPECT_EQ(teacherHost.received().front().call, "onReciveStream");
}

// Hosts of the three listener shapes in one room: each gets the low-priority messages in the slot
// its own declaration has, and only the second version hears who sent them.
TEST_F(SendralHost, OnlyTheSecondListenerVersionHearsTheLowPrioritySender)
{
    ChannelInterface *teacher = join(teacherHost, "t1", "1");
    PlainHost &plainHost = studentHost;
    SenderHost &firstHost = senderHost;
    // The returned channels are not needed here; the fixture's list keeps them for TearDown.
    join(plainHost, "s1", "2");
    join(firstHost, "s2", "2", {{"senderListener", 1}});
    join(secondHost, "s3", "2", {{"senderListener", 2}});
    teacher->sendNetState("netquality", "ping-1", "");
    // Searches all records for the pair of slot and text, so it does not depend on what else
    // arrived before.
    auto one = [](const auto &host, const char *call) {
        return host.waitFor([&] {
            for (const Received &r : host.received())
                if (r.call == call && r.message == "ping-1")
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(one(plainHost, "onReciveLowQualityMsg"));
    ASSERT_TRUE(one(firstHost, "onReciveLowQualityMsg"));
    ASSERT_TRUE(one(secondHost, "onReciveLowQualityMsgFrom"));
    // back() is the ping because nothing else has been sent in this room yet.
    EXPECT_EQ(secondHost.received().back().userid, "t1");
    EXPECT_EQ(secondHost.count("onReciveLowQualityMsg"), 0u);

    // The second version keeps the main path's sender as the first one has it.
    sendAll(teacher, {"m1"});
    // The count and the record are stored together, so once the count is 1 back() is m1's record.
    ASSERT_TRUE(secondHost.waitForCount("onReciveStreamFrom", 1));
    EXPECT_EQ(secondHost.received().back().userid, "t1");
    EXPECT_EQ(secondHost.count("onReciveStream"), 0u);
}

} // namespace
