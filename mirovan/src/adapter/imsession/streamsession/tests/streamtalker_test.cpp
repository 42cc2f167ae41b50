// Stream-talk liveness: the teacher's monitor, the student's ping acker and the tracker. The
// one-second ticks are driven by hand; the two-second re-ping and the tracker run for real.
#include "StreamSessionFixture.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamTalkTracker.h"
#include "adapter/imsession/streamsession/StreamTalkerMonitor.h"
#include "adapter/imsession/streamsession/StreamTalkerPingAcker.h"
#include "controller/classcontroller/ClassController.h"

#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// The tests feed pings and answers through the session's received messages and watch for
// signal_pingTimeout, the pings and acks sent, or the stop request at NotificationCenter. Ticked
// makes the protected timer handler callable, so a test counts ticks instead of waiting seconds.
// The countdown starts with start(), is refilled by a matching message and reports the loss of the
// other side when it runs out.
template <typename Talker>
class Ticked : public Talker
{
public:
    using Talker::Talker;
    void tick()
    {
        // The event carries the running countdown's own timer id, as a real tick would. The base
        // class depends on the template parameter, so its members have to be reached through
        // this->.
        QTimerEvent event(this->countdownTimerId());
        this->timerEvent(&event);
    }
};

class StreamTalk : public StreamSessionFixture
{
protected:
    int pings() const
    {
        int count = 0;
        for (const SentMessage &sent : signalling->sent)
            count += object(sent.message).value("api") == "pingStreamTalker" ? 1 : 0;
        return count;
    }

    // The id serves as actor and as sender, since the session drops a streamTalkerAck sent for
    // somebody else.
    void talkerAnswers(bool talking, const QString &id = "s1")
    {
        session->processReceivedMessage(
            contexttest::jsonText({{"api", "streamTalkerAck"}, {"actorId", id}, {"talking", talking ? 1 : 0}}), id);
    }
};

// A fresh countdown allows ten ticks: nine pass quietly, the tenth reports s1 and ends the
// counting. No further ping is sent in between.
TEST_F(StreamTalk, AMonitorWithoutAnswersTimesOutOnceAfterTenTicks)
{
    enter();
    enterRoom();
    Ticked<StreamTalkerMonitor> monitor("s1");
    QStringList lost;
    QObject::connect(&monitor, &StreamTalkerMonitor::signal_pingTimeout, [&](const QString &id) { lost << id; });
    monitor.start();
    monitor.start(); // a running countdown is not restarted, no second ping
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(signalling->sent[0].route, "streamtalker");
    EXPECT_EQ(signalling->sent[0].target, "s1");
    for (int i = 0; i < 9; ++i)
        monitor.tick();
    EXPECT_TRUE(lost.isEmpty());
    monitor.tick();
    EXPECT_EQ(lost, QStringList{"s1"});
    EXPECT_FALSE(monitor.isCounting());
    EXPECT_EQ(pings(), 1);
}

TEST_F(StreamTalk, PositiveAnswersRefillTheCountdownAndPingAgainOnce)
{
    enter();
    enterRoom();
    Ticked<StreamTalkerMonitor> monitor("s1");
    bool lost = false;
    QObject::connect(&monitor, &StreamTalkerMonitor::signal_pingTimeout, [&] { lost = true; });
    monitor.start();
    monitor.tick();
    talkerAnswers(true);
    talkerAnswers(true); // same tick: no second re-ping
    talkerAnswers(true, "s2");
    // Due after any re-ping the answers above scheduled: once it has fired, all of them have.
    bool marker = false;
    QTimer::singleShot(StreamTalkerMonitor::kRepingDelayMs, [&] { marker = true; });
    // Read before the wait below, during which real ticks may lower it. An answer sets the count
    // to 12, more than the ten ticks after start; the answer of s2 does not concern this monitor.
    EXPECT_EQ(monitor.ticksLeft(), 12);
    ASSERT_TRUE(qortest::waitUntil([&] { return marker; }, 10000));
    // One ping from start() and one re-ping for the two answers within the same tick.
    EXPECT_EQ(pings(), 2);
    talkerAnswers(true); // the real ticks of the waits are made good again
    // From 12, eleven ticks leave one, and the twelfth reports the loss.
    for (int i = 0; i < 11; ++i)
        monitor.tick();
    EXPECT_FALSE(lost);
    monitor.tick();
    EXPECT_TRUE(lost);
}

TEST_F(StreamTalk, ANegativeAnswerStopsTheStudentsStreamWithoutATimeout)
{
    enter();
    enterRoom();
    Ticked<StreamTalkerMonitor> monitor("s1");
    bool lost = false;
    QStringList stopped;
    QObject::connect(&monitor, &StreamTalkerMonitor::signal_pingTimeout, [&] { lost = true; });
    QObject::connect(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream, &monitor,
                     [&](const QString &id, StreamType type) { stopped << id + ":" + QString::number(type); });
    monitor.start();
    talkerAnswers(false);
    // The student said he is not talking, so his stream is stopped by a request with his id and
    // stream type 0, and the countdown ends. That is a regular end, hence no timeout, even if a
    // tick still comes in.
    EXPECT_EQ(stopped, QStringList{"s1:0"});
    EXPECT_FALSE(monitor.isCounting());
    monitor.tick();
    EXPECT_FALSE(lost);
}

TEST_F(StreamTalk, TheAckerAnswersOncePerTickWithTheTalkFlag)
{
    enter("1vs1", "student", "s1");
    enterRoom();
    // The acker's answer takes its talking value from here; the ping itself does not contain one.
    context()->getClassController()->setStreamTalking(true);
    Ticked<StreamTalkerPingAcker> acker("s1");
    QStringList lost;
    QObject::connect(&acker, &StreamTalkerPingAcker::signal_pingTimeout, [&](const QString &id) { lost << id; });
    acker.start();
    EXPECT_TRUE(signalling->sent.isEmpty());
    const QString ping = R"({"api":"pingStreamTalker","actorId":"s1"})";
    session->processReceivedMessage(ping, "t1");
    session->processReceivedMessage(ping, "t1");
    session->processReceivedMessage(R"({"api":"pingStreamTalker","actorId":"s2"})", "t1");
    // Three pings, one answer: the second came within the same tick and the third was meant for
    // s2.
    ASSERT_EQ(signalling->sent.size(), 1);
    EXPECT_EQ(object(signalling->sent[0].message),
              QJsonObject({{"api", "streamTalkerAck"}, {"actorId", "s1"}, {"talking", 1}, {"version", "1.0"}}));
    // A tick allows the next answer.
    acker.tick();
    session->processReceivedMessage(ping, "t1");
    EXPECT_EQ(signalling->sent.size(), 2);
    // The last ping refilled the countdown to twelve ticks, so eleven are quiet and the next one
    // reports s1.
    for (int i = 0; i < 11; ++i)
        acker.tick();
    EXPECT_TRUE(lost.isEmpty());
    acker.tick();
    EXPECT_EQ(lost, QStringList{"s1"});
}

TEST_F(StreamTalk, ATrackerFiresOnceWithItsUser)
{
    StreamTalkTracker tracker("s1", 50);
    // A tracker of four times the span, started with it: by its time a repeating one fired again.
    StreamTalkTracker later("s2", 200);
    QStringList fired;
    QObject::connect(&tracker, &StreamTalkTracker::signal_timeout, [&](const QString &id) { fired << id; });
    QObject::connect(&later, &StreamTalkTracker::signal_timeout, [&](const QString &id) { fired << id; });
    // At 200 ms a repeating 50 ms tracker would have added s1 several times; the exact list below
    // rules that out.
    ASSERT_TRUE(qortest::waitUntil([&] { return fired.contains("s2"); }, 10000));
    EXPECT_EQ(fired, (QStringList{"s1", "s2"}));
}

} // namespace
