// The read-along moments of an AI teaching video against a loopback interaction peer: the moments
// read from their description and list (UTF-8 words), a moment opened and closed on the service
// as the position passes it, the scores fetched three seconds after it ends, and a paused or
// stopped video ending the moment.
#include "aimanager/aiManager.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include "TestHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using Response = qortest::TestHttpServer::Response;

// One case per entry: c1 is usable, c2 has a span of zero, c3 has no words, and c4 starts past the
// first hour, so its hours field counts (3600250 to 3602000).
const char kAddins[] = R"({
  "c1": {"radioTimes": ["00:00:10:000", "00:00:12:500"], "words": [{"word": "苹果 apple"}]},
  "c2": {"radioTimes": ["00:01:00:000", "00:01:00:000"], "words": [{"word": "none"}]},
  "c3": {"radioTimes": ["00:02:00:000", "00:02:03:000"]},
  "c4": {"radioTimes": ["01:00:00:250", "01:00:02:000"], "words": [{"word": "late"}]}
})";
// The last cid has no description, which checks that the list may name components the description
// does not know.
const char kComponents[] = R"([{"cid": "c1"}, {"cid": "c2"}, {"cid": "c3"}, {"cid": "c4"}, {"cid": "missing"}])";

class AiMoments : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the context, sign-in and class must exist before the manager posts,
        // and the peer must be listening with its routes set before init, which fetches both texts
        // and returns only when they are read.
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"), QStringLiteral("secret-token"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"roomid", "r9"}});
        ASSERT_TRUE(peer.start());
        peer.route(QStringLiteral("/addins"), Response::ok(kAddins, "application/json"));
        peer.route(QStringLiteral("/components"), Response::ok(kComponents, "application/json"));
        peer.route(QStringLiteral("/api/interaction/start"),
                   Response::ok(R"({"data": {"interaction_id": 41}})", "application/json"));
        peer.route(QStringLiteral("/api/interaction/stop"), Response::ok("{}", "application/json"));
        peer.route(QStringLiteral("/api/interaction/process"),
                   Response::ok(R"({"data": {"info": [{"student_id": 5, "point": 2}, {"student_id": 6, "point": 1}]}})",
                                "application/json"));
        context()->setConfigValue(QStringLiteral("interactionTestServerUrl"), peer.url(QString()));
        manager.init(peer.url("/addins"), peer.url("/components"));
    }
    // Searches from the newest request backwards, so a path posted several times gives its latest
    // body. With no match the object is empty and its values read as 0 or an empty string.
    QJsonObject body(const QString &path) const
    {
        for (int i = peer.requests().size() - 1; i >= 0; --i)
            if (peer.requests().at(i).path == path.toUtf8())
                return QJsonDocument::fromJson(peer.requests().at(i).body).object();
        return QJsonObject();
    }

    // Declared before the manager and therefore destroyed after it, so the server outlives the
    // object that talks to it.
    qortest::TestHttpServer peer;
    aiManager manager;
};

TEST_F(AiMoments, MomentsAreReadInListOrderAndUnusableOnesSkipped)
{
    const QVector<_AIRecord> records = manager.records();
    // Of five listed cids only c1 and c4 remain; c2, c3 and the undescribed one are dropped.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).cid, QStringLiteral("c1"));
    EXPECT_EQ(records.at(0).begin, 10000);
    EXPECT_EQ(records.at(0).end, 12500);
    EXPECT_EQ(records.at(0).time, 2500);
    EXPECT_EQ(records.at(0).word, QStringLiteral("苹果 apple")) << "read as UTF-8";
    EXPECT_EQ(records.at(1).begin, 3600250);
    // Two fields instead of four do not match the form.
    EXPECT_EQ(aiManager::toMilliseconds(QStringLiteral("10:00")), -1);
    EXPECT_TRUE(aiManager::parse("not json", kComponents).isEmpty());
}

TEST_F(AiMoments, AMomentOpensAndClosesAsThePositionPassesAndTheScoresFollow)
{
    QSignalSpy started(&manager, &aiManager::signal_aiStart);
    QSignalSpy stopped(&manager, &aiManager::signal_aiStop);
    QSignalSpy result(&manager, &aiManager::signal_aiGetReslut);
    LogCapture log;
    // This position lies inside the opening window of c1 (9000 to 11000), so only the missing
    // start call keeps the moment shut.
    manager.slot_timechange(9500);
    EXPECT_TRUE(started.isEmpty()) << "not started";
    manager.start();
    manager.slot_timechange(8999);
    EXPECT_TRUE(started.isEmpty()) << "more than a second before the moment";
    manager.slot_timechange(9000);
    ASSERT_EQ(started.count(), 1);
    // The id is sent as text, followed by the word, the length 12500 - 10000 and the start.
    EXPECT_EQ(started.first(), (QVariantList{"41", QStringLiteral("苹果 apple"), 2500, 10000}));
    const QJsonObject opened = body("/api/interaction/start");
    EXPECT_EQ(opened.value("type").toInt(), 1);
    EXPECT_EQ(opened.value("is_Ai").toInt(), 1);
    EXPECT_EQ(opened.value("course_id").toString(), QStringLiteral("r9"));
    // slot_timechange returns only after the reply, so the start request is already the last one
    // recorded.
    EXPECT_EQ(peer.requests().last().header("Authorization"), QByteArray("secret-token"));

    manager.slot_timechange(13500);
    EXPECT_TRUE(stopped.isEmpty()) << "within a second after the end";
    // One millisecond past 12500 + 1000, the first position that closes the moment.
    manager.slot_timechange(13501);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(body("/api/interaction/stop").value("interaction_id").toInt(), 41);
    // The manager's real three second timer runs here; the wait must stay well above it.
    ASSERT_TRUE(qortest::waitUntil([&] { return result.count() == 1; }, 20000));
    EXPECT_EQ(body("/api/interaction/process").value("interaction_id").toInt(), 41);
    // One line per student in the peer's answer, logged whether or not the reward was accepted.
    EXPECT_EQ(log.messages().filter(QStringLiteral("AI Send Reward Finish")).size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(result.first().first().toString().toUtf8()).object().value("interaction_id").toInt(), 41);
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token")));
}

TEST_F(AiMoments, APausedVideoEndsTheMomentWithScoresAndAStoppedOneWithout)
{
    QSignalSpy stopped(&manager, &aiManager::signal_aiStop);
    QSignalSpy result(&manager, &aiManager::signal_aiGetReslut);
    manager.start();
    manager.slot_timechange(10000);
    // State 2 is the pause, which closes the moment at once and leaves the scores to the timer.
    manager.slot_playStateChanged(2, 1);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_FALSE(manager.isRunning());
    ASSERT_TRUE(qortest::waitUntil([&] { return result.count() == 1; }, 20000));

    // The same position opens the moment again, since a closed moment stays in the list and is not
    // marked as done.
    manager.slot_timechange(10000);
    manager.slot_playStateChanged(0, 1);
    EXPECT_EQ(stopped.count(), 2);
    // The next pause's fetch is the marker: the stop fetched nothing of its own.
    manager.slot_timechange(3600250);
    // This closes c4, which opened at its exact start of 3600250.
    manager.slot_playStateChanged(2, 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return result.count() == 2; }, 20000));
    // Two pauses account for both fetches; one from the stopped video would make it three.
    EXPECT_EQ(peer.requestCount(QStringLiteral("/api/interaction/process")), 2);
    manager.slot_timechange(10000);
    manager.stop();
    // The four are the first pause, the stopped video, the second pause and this call, which needs
    // no further position tick.
    EXPECT_EQ(stopped.count(), 4) << "stopping the manager ends the moment at once";
}

} // namespace
