// A teacher streams to a student while the signalling peer closes transports at scripted points
// (the sender's, the receiver's, both, early, late, twice, in the middle of the cache replay),
// each case run many times at once, one room per run: every message reaches the student exactly
// once and in order. SENDRAL_STRESS_RUNS sets the runs of a case (20 by default).
#include "ChannelImp.h"
#include "SignallingServer.h"

#include "sendral/MsgChannelNotifyFrom.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 600;
// Unacknowledged messages the sender lets out before it waits for acks, and how long it waits:
// as fast as acks allow, yet it goes on sending while its transport is down.
constexpr int kWindow = 20;
constexpr auto kWindowWait = std::chrono::milliseconds(25);
// How long after the last send every run has to deliver it all.
constexpr auto kDeliveryTimeout = std::chrono::seconds(30);

int runsPerCase()
{
    const char *text = std::getenv("SENDRAL_STRESS_RUNS");
    const int runs = text ? std::atoi(text) : 0;
    return runs > 0 ? runs : 20;
}

// A host that keeps only what the stress needs: the texts received, the acks and joins counted,
// and the log for a failure's message. Called on the channel's network thread.
class StressHost : public MsgChannelNotifyFrom, public OnlineMembersNotify
{
public:
    void onStartConnect() override {}
    void onConnectSucess() override {}
    void loginResponse() override { bump(logins_); }
    void disconnect() override
    {
        ++disconnects_;
        note("disconnect");
    }
    void loginFailed(int reason) override { note("loginFailed " + std::to_string(reason)); }
    void onReciveStream(const char *, const char *message) override { receive(message); }
    void onReciveStreamFrom(const char *, const char *message, const char *) override { receive(message); }
    void onReciveLowQualityMsg(const char *, const char *) override {}
    void onServerPushMessage(const char *, const char *) override {}
    void onPong(int) override {}
    void onRecvUnusualNOtify(const char *) override {}
    void onKeyMessageSent(const char *, const char *) override {}
    void onDisplayClassOperate(const char *, const char *) override {}
    void onScanQRCodeUpload(const char *) override {}
    void onRecordLog(const char *level, const char *text) override
    {
        const std::string line = text;
        if (line.rfind("cpp-recv send ack :", 0) == 0) {
            bump(acks_);
            return;
        }
        // The per-message lines would only bury the ones that tell what happened.
        if (line.rfind("cpp-send:", 0) == 0 || line.rfind("cpp-recv msg:", 0) == 0
            || line.rfind("cpp-cache replay:", 0) == 0)
            return;
        note(std::string(level) + " " + line);
    }
    void onMemberChanged(int) override {}
    void onRecvOnlineMemberData(const char *) override {}
    void onRecvMemberStateChange(const char *) override {}
    void onRecvSearchResult(const char *) override {}

    int acks() const { return acks_; }
    int logins() const { return logins_; }
    int disconnects() const { return disconnects_; }
    std::vector<std::string> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    size_t receivedCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }
    std::string journal() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const std::string &line : journal_)
            out += "  " + line.substr(0, 300) + "\n";
        return out;
    }
    // Waits in short slices: a change that comes between the test and the wait costs a slice.
    bool waitFor(const std::function<bool()> &pred, std::chrono::milliseconds timeout) const
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void bump(std::atomic<int> &counter)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counter;
        }
        changed_.notify_all();
    }
    void receive(const char *message)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.emplace_back(message);
        }
        changed_.notify_all();
    }
    void note(std::string line)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (journal_.size() < 2000)
            journal_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::atomic<int> acks_{0};
    std::atomic<int> logins_{0};
    std::atomic<int> disconnects_{0};
    std::vector<std::string> received_;
    std::vector<std::string> journal_;
};

// One scripted close: the peer closes the user's transport at the count-th "stream" of the kind.
struct Close
{
    const char *who;    // "teacher" or "student"
    const char *after;  // "sent" by the user, "relayed" live to it, "replayed" from the cache to it
    int count;
    const char *how;    // "close" (a close frame) or "cut" (none)
};

struct StressCase
{
    const char *name;
    std::vector<Close> closes;
    // After this message the sender waits until the receiver has logged in again: the stream
    // outlasts the reconnection however long that takes (0: no wait).
    int holdAfter = 0;
};

std::ostream &operator<<(std::ostream &out, const StressCase &c)
{
    return out << c.name;
}

// One member of a run's room; the host outlives the channel that borrows it.
struct Member
{
    std::string userid;
    StressHost host;
    std::unique_ptr<sendral::ChannelImp> channel;
};

class SendralDropStress : public ::testing::TestWithParam<StressCase>
{
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(qortest::SignallingServer::available(&why)) << why.toStdString();
        qortest::SignallingServer::Options options;
        options.quiet = true;  // tens of thousands of events: no record of them
        server = std::make_unique<qortest::SignallingServer>(options);
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }

    nlohmann::json config(const std::string &userid, const std::string &role, const std::string &room) const
    {
        return {
            {"address", server->address().toStdString()},
            {"senderListener", kSenderListenerVersion},
            {"user", {{"userid", userid}, {"username", userid}, {"token", "tok"}, {"role", role}}},
            {"room", {{"roomid", room}, {"institutionid", "i7"}, {"classmode", 1}}},
        };
    }

    std::unique_ptr<Member> member(const std::string &userid, const std::string &role, const std::string &room)
    {
        auto m = std::make_unique<Member>();
        m->userid = userid;
        m->channel = std::make_unique<sendral::ChannelImp>();
        m->channel->setListener(&m->host);
        m->channel->setRoomListener(&m->host);
        m->channel->enterRoom(config(userid, role, room).dump().c_str());
        return m;
    }

    bool control(const QJsonObject &action)
    {
        return server->control(action).value(QStringLiteral("ok")).toBool();
    }

    std::unique_ptr<qortest::SignallingServer> server;
};

// The teacher's messages as fast as its acks allow, and still on while its transport is down.
void stream(Member &teacher, const Member &student, int holdAfter)
{
    for (int i = 1; i <= kMessages; ++i) {
        teacher.channel->sendMessage("chat", ("m" + std::to_string(i)).c_str(), "", false, false);
        teacher.host.waitFor([&] { return i - teacher.host.acks() < kWindow; }, kWindowWait);
        if (i == holdAfter)
            student.host.waitFor([&] { return student.host.logins() >= 2; }, std::chrono::seconds(60));
    }
}

int closesOf(const StressCase &c, const std::string &who)
{
    int n = 0;
    for (const Close &close : c.closes)
        n += who == close.who ? 1 : 0;
    return n;
}

TEST_P(SendralDropStress, EveryMessageArrivesOnceAndInOrder)
{
    const StressCase &c = GetParam();
    const int runs = runsPerCase();
    struct Run
    {
        std::unique_ptr<Member> teacher;
        std::unique_ptr<Member> student;
    };
    std::vector<Run> all(runs);
    for (int r = 0; r < runs; ++r) {
        const std::string room = "room" + std::to_string(r);
        all[r].teacher = member("t" + std::to_string(r), "1", room);
        all[r].student = member("s" + std::to_string(r), "2", room);
    }
    for (Run &run : all) {
        for (Member *m : {run.teacher.get(), run.student.get()})
            ASSERT_TRUE(m->host.waitFor([&] { return m->host.logins() >= 1; }, std::chrono::seconds(30)))
                << m->userid << " did not join\n" << m->host.journal();
        for (const Close &close : c.closes) {
            const Member &who = std::string(close.who) == "teacher" ? *run.teacher : *run.student;
            ASSERT_TRUE(control({{"action", "closeAt"}, {"userid", QString::fromStdString(who.userid)},
                                 {"after", close.after}, {"count", close.count}, {"how", close.how}}));
        }
    }

    std::vector<std::thread> senders;
    for (Run &run : all)
        senders.emplace_back([&run, &c] { stream(*run.teacher, *run.student, c.holdAfter); });
    for (std::thread &t : senders)
        t.join();

    std::vector<std::string> expected;
    for (int i = 1; i <= kMessages; ++i)
        expected.push_back("m" + std::to_string(i));
    int failed = 0;
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryTimeout;
    for (int r = 0; r < runs; ++r) {
        Member &student = *all[r].student;
        Member &teacher = *all[r].teacher;
        const auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration());
        student.host.waitFor([&] { return student.host.receivedCount() >= expected.size(); },
                             std::chrono::duration_cast<std::chrono::milliseconds>(left));
        // Checks absence: a late duplicate would come right behind the last message.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<std::string> received = student.host.received();
        size_t same = 0;
        while (same < received.size() && same < expected.size() && received[same] == expected[same])
            ++same;
        if (received != expected) {
            ++failed;
            ADD_FAILURE() << "run " << r << ": " << received.size() << " received, the first " << same
                          << " as sent" << (same < received.size() ? ", then " + received[same] : std::string())
                          << "\nteacher:\n" << teacher.host.journal() << "student:\n" << student.host.journal();
        }
        EXPECT_EQ(teacher.channel->backlogState(), 0) << "run " << r;
        // Every scripted close happened, and each was a drop that the channel came back from.
        EXPECT_EQ(teacher.host.disconnects(), closesOf(c, "teacher")) << "run " << r;
        EXPECT_EQ(student.host.disconnects(), closesOf(c, "student")) << "run " << r;
        EXPECT_EQ(teacher.host.logins(), 1 + closesOf(c, "teacher")) << "run " << r;
        EXPECT_EQ(student.host.logins(), 1 + closesOf(c, "student")) << "run " << r;
    }
    std::cout << c.name << ": " << runs - failed << " of " << runs << " runs delivered every message once, in order"
              << std::endl;
    for (Run &run : all) {
        run.teacher->channel->leaveRoom();
        run.student->channel->leaveRoom();
    }
}

// Counts are of this run's 600 messages; "sent" counts only what the server took in while the
// sender was joined.
const StressCase kCases[] = {
    {"SenderOnce", {{"teacher", "sent", 210, "close"}}},
    {"ReceiverOnce", {{"student", "relayed", 390, "close"}}},
    {"Both", {{"teacher", "sent", 210, "close"}, {"student", "relayed", 390, "close"}}},
    {"SenderEarly", {{"teacher", "sent", 5, "close"}}},
    {"ReceiverEarly", {{"student", "relayed", 5, "close"}}},
    {"SenderLate", {{"teacher", "sent", 560, "close"}}},
    {"ReceiverLate", {{"student", "relayed", 560, "close"}}},
    // The second close falls among the messages resent after the first.
    {"SenderTwice", {{"teacher", "sent", 100, "close"}, {"teacher", "sent", 250, "close"}}},
    // The second close comes once the student is back: the stream outlasts the reconnection (a
    // pace of its sends did not, on a loaded machine: the live relays the second close counts
    // became replays while the student was away, and it never came).
    {"ReceiverTwice", {{"student", "relayed", 60, "close"}, {"student", "relayed", 130, "close"}}, 70},
    {"ReceiverDuringTheReplay", {{"student", "relayed", 150, "close"}, {"student", "replayed", 30, "close"}}},
    {"SenderCut", {{"teacher", "sent", 210, "cut"}}},
    {"ReceiverCut", {{"student", "relayed", 390, "cut"}}},
};

INSTANTIATE_TEST_SUITE_P(Closes, SendralDropStress, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StressCase> &info) { return std::string(info.param.name); });

} // namespace
