// The large-class line manager against a scripted player: line order and choice, HTTP-DNS
// resolution against a loopback server, the watchdogs that change lines, buffering statistics.
#include "adapter/largeclasslinemanager/LargeClassLineManager.h"

#include "adapter/business/DefaultBusinessService.h"
#include "adapter/captureadapter/PlayerAdapter.h"

#include "TestHttpServer.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QFrame>
#include <QJsonArray>
#include <QSemaphore>
#include <QUrlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qortest::TestHttpServer;

// Plays whatever it is told; the test drives its status codes, errors and bitrate.
class ScriptedPlayer : public PlayerAdapter
{
public:
    // Addresses in call order. A line change shows up here as one more entry, so the tests compare
    // or clear this list to tell the first play from later changes.
    QStringList streams; // every address given with setStream
    int plays = 0;
    bool playing = true;
    // What getPlaybackStatistic answers. In these tests 0 stands for a stream without data, which
    // lets the data watchdog change the line; a positive value keeps the line.
    int bitrate = 0;
    int playingReads = 0;   // the manager's watchdogs ask these on every tick
    int bitrateReads = 0;

    void setStream(const QString &stream, int media) override
    {
        streams << stream;
        m_stream = stream;
        m_streamMedia = media;
    }
    void setVideoFrame(QFrame *frame) override { m_videoFrame = frame; }
    void play() override { ++plays; }
    void stop() override {}
    void pause(bool) override {}
    bool isPlaying() override
    {
        ++playingReads;
        return playing;
    }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    int getPlaybackStatistic() override
    {
        ++bitrateReads;
        return bitrate;
    }

    // The manager's slots run inside the emit, so the tests can check streams and statuses on the
    // very next line.
    void status(int code) { emit signal_playerStatusChanged(this, code); }
    void error(int code) { emit signal_playerError(this, code, QStringLiteral("scripted")); }
};

// One entry of the pull list as JSON text. The url is a template: {sid} stays in it until a stream
// is played, and this unfilled form is also what identifies the line when it is saved or chosen.
QString line(int lineid, int supplier, int weight, const QString &url, const QString &name = QString())
{
    return contexttest::jsonText({{"lineid", lineid}, {"supplier", supplier}, {"weight", weight}, {"type", "rtmp"},
                                  {"name", name}, {"url", url}});
}

// Wraps the entries in a class configuration with an unrelated key beside the list. The entries
// are joined as they are, so each must already be a complete JSON object; no entries give an empty
// array.
QString pullList(const QStringList &lines)
{
    return QStringLiteral(R"({"new_pull_list":[%1],"other":1})").arg(lines.join(','));
}

class LineManager : public contexttest::ContextFixture
{
protected:
    // The one manager of the process, not owned here. It outlives each fixture, so whatever a test
    // changes in it has to be undone in TearDown.
    LargeClassLineManager *manager = nullptr;
    std::unique_ptr<ScriptedPlayer> player;
    QList<int> statuses;
    // Test time, which moves only when a test adds to it. It drives the buffering statistics
    // alone; the watchdog timers run in real time.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0));
    TestHttpServer dns;

    void SetUp() override
    {
        ContextFixture::SetUp();
        start(R"({"appId":"app1","streamServerUrl":"rtmp://origin/live"})");
        LargeClassLineManager::createInstance();
        manager = LargeClassLineManager::instance();
        manager->reset();
        // The lambda reads the fixture's own member, so TearDown has to take it out again before
        // the fixture goes away.
        manager->setClock([this] { return now; });
        player = std::make_unique<ScriptedPlayer>();
        // The player is the context object of this connection, so destroying the player in
        // TearDown also ends the recording into this fixture. The line index of the signal is
        // dropped.
        QObject::connect(manager, &LargeClassLineManager::signal_playStatus, player.get(),
                         [this](int code, int) { statuses << code; });
    }

    void TearDown() override
    {
        player->status(2010); // stops a running change-line retry
        manager->reset();
        manager->setClock({});
        // Empties the line list and brings back the default thresholds; without it the 60 ms
        // limits of one test would still hold in the next.
        manager->parseBackupLines("{}");
        player.reset();
        ContextFixture::TearDown();
    }

    // Three lines of other suppliers, played as their templates say, with short watchdogs.
    void threeLines(bool shortTimers = true)
    {
        // A and C share weight 50 and B has 80, so the sorted order is B, A, C: equal weights keep
        // the order of the configuration. The tests count on index 0 being B.
        manager->parseBackupLines(pullList({line(1, 3, 50, "rtmp://a/live/{sid}", "A"),
                                            line(2, 4, 80, "rtmp://b/live/{sid}", "B"),
                                            line(3, 5, 50, "rtmp://c/live/{sid}", "C")}));
        // The limits are shortened after parsing because parsing a valid configuration sets them
        // anew. Tests on buffering pass false, so that the short watchdogs do not change the line
        // in between.
        if (shortTimers) {
            BackupLines &lines = manager->lines();
            lines.liveConnectTimeout = 60;
            lines.liveFirstVideoTimeout = 60;
            lines.liveDataUpdateTimeout = 60;
        }
    }

    void play(const QString &name = "s1")
    {
        // Connecting comes first, since playStream gives the address to the connected player. With
        // the same player and the same name the call does nothing unless the manager was reset
        // before.
        manager->connectPlayer(player.get());
        manager->playStream(name);
    }

    // Sends the HTTP-DNS requests to the loopback server. It has to run before play, which
    // resolves the lines. A failing assertion leaves only this helper, not the calling test.
    void useRealBusinessService()
    {
        context()->replaceBusinessService(std::make_unique<DefaultBusinessService>());
        ASSERT_TRUE(dns.start());
        context()->setConfigValue("wsHttpDnsUrl", dns.url("/"));
        // No trailing slash here: the manager appends /dns_resolve_stream itself, while the other
        // supplier is asked at the plain root path.
        context()->setConfigValue("aliHttpDnsUrl", dns.url(""));
    }

    // Returns once the data watchdog (60 ms here) has looked `ticks` more times.
    void waitTicks(int &reads, int ticks)
    {
        // The target is relative to the ticks seen so far: with 3 reads made and 7 asked for, the
        // wait ends at 10. The counter is taken by reference because it grows while the wait runs.
        const int target = reads + ticks;
        ASSERT_TRUE(qortest::waitUntil([&] { return reads >= target; }, 10000));
    }

    // One buffering episode of the given length on the test clock.
    void bufferFor(int ms)
    {
        // Status 2008 opens the episode and 2009 closes it. The clock moves in between, so the
        // manager measures exactly ms although no real time passes.
        player->status(2008);
        now = now.addMSecs(ms);
        player->status(2009);
    }
};

TEST_F(LineManager, LinesAreOrderedByWeightAndStartOnTheLastOrTheFirst)
{
    threeLines();
    EXPECT_EQ(manager->lines().lineUrls(),
              QStringList({"rtmp://b/live/{sid}", "rtmp://a/live/{sid}", "rtmp://c/live/{sid}"}));
    EXPECT_EQ(manager->lines().lineNames(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(manager->supplierOfLine("rtmp://c/live/{sid}"), 5);
    EXPECT_EQ(manager->supplierOfLine("rtmp://x"), 0);

    // The saved value is the template, not the played address. It matches line A, so play starts
    // at index 1 instead of 0, and {sid} becomes s1 only in the address given to the player.
    context()->setRuntimeValue("lastPlayCdnForLargeClass", "rtmp://a/live/{sid}");
    play("s1");
    EXPECT_EQ(player->streams, QStringList{"rtmp://a/live/s1"});
    EXPECT_EQ(player->plays, 1);
    EXPECT_EQ(manager->lines().currentIndex(), 1);

    play("s1"); // the same stream again: nothing
    EXPECT_EQ(player->plays, 1);
    ScriptedPlayer other;
    manager->connectPlayer(&other);
    // A saved line that is no longer in the list is ignored: play falls back to B, the first line,
    // and B's template replaces the saved value.
    context()->setRuntimeValue("lastPlayCdnForLargeClass", "rtmp://gone/{sid}");
    manager->playStream("s1");
    EXPECT_EQ(other.streams, QStringList{"rtmp://b/live/s1"});
    EXPECT_EQ(context()->getRuntimeValue("lastPlayCdnForLargeClass"), "rtmp://b/live/{sid}");
    // The local player is about to be destroyed. Going back to the fixture's player lets the 2010
    // sent in TearDown reach the manager.
    manager->connectPlayer(player.get());
}

TEST_F(LineManager, WithoutLinesTheDefaultServerPlays)
{
    // A slash is put between server address and stream name only if the address does not already
    // end in a slash or a backslash.
    const QList<QPair<QString, QString>> cases = {
        {"rtmp://origin/live", "rtmp://origin/live/s1"},
        {"rtmp://origin/live/", "rtmp://origin/live/s1"},
        {"rtmp://origin/live\\", "rtmp://origin/live\\s1"},
    };
    for (const auto &c : cases) {
        // Without the reset, the second and third pass would ask for the same stream on the same
        // player and play nothing.
        manager->reset();
        manager->parseBackupLines("{}");
        context()->setConfigValue("streamServerUrl", c.first);
        player->streams.clear();
        play("s1");
        EXPECT_EQ(player->streams, QStringList{c.second}) << c.first.toStdString();
    }
    player->error(1001); // no next line: no change
    EXPECT_EQ(statuses, QList<int>());
}

// Text that cannot be parsed leaves the thresholds as they were (60), while a valid object without
// a list sets the defaults (5000). Both leave no lines.
TEST_F(LineManager, InvalidConfigurationEmptiesTheListButKeepsTheThresholds)
{
    threeLines();
    manager->parseBackupLines("not json");
    EXPECT_EQ(manager->lines().count(), 0);
    EXPECT_EQ(manager->lines().liveConnectTimeout, 60);
    manager->parseBackupLines("{}");
    EXPECT_EQ(manager->lines().liveConnectTimeout, 5000);
    EXPECT_TRUE(manager->lines().useLines && manager->lines().autoChange);
}

TEST_F(LineManager, EachWatchdogChangesToTheNextLine)
{
    struct Case
    {
        const char *name;
        std::function<void(ScriptedPlayer &)> script;
        int reason;
    };
    // Each script takes the player one stage further and then goes silent: 2004 ends the wait for
    // the connection, 2010 the wait for the first frame, 2008 begins buffering. The last number is
    // the euChangeUrlReason of the watchdog that should run out at that stage.
    const QList<Case> cases = {
        {"no connection", [](ScriptedPlayer &) {}, 9},
        {"no first frame", [](ScriptedPlayer &p) { p.status(2004); }, 10},
        {"no data", [](ScriptedPlayer &p) { p.status(2004), p.status(2010); }, 11},
        {"buffering too long",
         [](ScriptedPlayer &p) {
             // With data still arriving the data watchdog stays quiet; otherwise it could change
             // the line first, with reason 11 instead of 12.
             p.bitrate = 100;
             p.status(2004), p.status(2010), p.status(2008);
         },
         12},
    };
    for (const Case &c : cases) {
        manager->reset();
        threeLines();
        statuses.clear();
        player->bitrate = 0;
        // Replaces the A that the case before left saved, so that play starts on B again and the
        // change goes to A.
        context()->setRuntimeValue("lastPlayCdnForLargeClass", "");
        play(QString::fromLatin1(c.name));
        // Drops the address of the first play; from here on a non-empty list means that the line
        // was changed.
        player->streams.clear();
        LogCapture log;
        // The start signal sets the connection watchdog going, which is all the first case needs:
        // its script is empty and the change comes with reason 9.
        emit player->signal_playerStart(player.get());
        c.script(*player);
        ASSERT_TRUE(qortest::waitUntil([&] { return !player->streams.isEmpty(); }, 10000)) << c.name;
        EXPECT_EQ(player->streams.size(), 1) << c.name;
        // The stream is named after the case, so only the part of the address that belongs to the
        // line is compared.
        EXPECT_TRUE(player->streams.first().startsWith("rtmp://a/live/")) << c.name;
        EXPECT_TRUE(statuses.contains(1)) << c.name;
        // Every case ends on the same line with the same status, so only the logged reason tells
        // which watchdog acted.
        EXPECT_TRUE(log.contains(QStringLiteral("LargeClassLineManager::reconnectForReason: %1").arg(c.reason)))
            << c.name;
        EXPECT_EQ(context()->getRuntimeValue("lastPlayCdnForLargeClass"), "rtmp://a/live/{sid}") << c.name;
    }
}

TEST_F(LineManager, DataKeepsTheLineAndAStoppedPlayerIsNotChanged)
{
    threeLines();
    play();
    player->bitrate = 300;
    emit player->signal_playerStart(player.get());
    player->status(2004);
    player->status(2010);
    waitTicks(player->bitrateReads, 7); // past every 60 ms limit, with data each time
    EXPECT_EQ(player->streams.size(), 1);

    // No data would normally change the line, but the watchdog first asks whether the player
    // plays. The wait therefore counts isPlaying calls, which go on for a stopped player.
    player->bitrate = 0;
    player->playing = false;
    waitTicks(player->playingReads, 7);
    EXPECT_EQ(player->streams.size(), 1);
    EXPECT_FALSE(statuses.contains(1));
}

// Play starts on B, so four errors lead to A, C, B and A. The third change reports 3 before its 1;
// changing goes on after that, and the fourth change reports no further 3.
TEST_F(LineManager, ChangesWrapAroundAndTheLimitIsReported)
{
    threeLines();
    play();
    QStringList played;
    for (int i = 0; i < 4; ++i) {
        player->error(1001);
        played << player->streams.last();
        // While a retry is running, another error does not change the line, so each round has to
        // finish with a first frame. That frame also yields the 8 and 7 in the list below.
        player->status(2010); // the first frame ends the retry
    }
    EXPECT_EQ(statuses, QList<int>({1, 8, 7, 1, 8, 7, 3, 1, 8, 7, 1, 8, 7}));
    QList<int> changes;
    for (int code : qAsConst(statuses)) {
        if (code == 1 || code == 3)
            changes << code;
    }
    EXPECT_EQ(changes, QList<int>({1, 1, 3, 1, 1}));
    EXPECT_EQ(played, QStringList({"rtmp://a/live/s1", "rtmp://c/live/s1", "rtmp://b/live/s1", "rtmp://a/live/s1"}));
}

// Two streams are expected, the first play and one change: the second error arrives before any
// first frame and causes neither another change nor another status.
TEST_F(LineManager, ASecondErrorWhileRetryingOnlyClearsTheWaits)
{
    threeLines();
    play();
    player->error(1006);
    player->error(1006);
    EXPECT_EQ(statuses, QList<int>{1});
    EXPECT_EQ(player->streams.size(), 2);
}

TEST_F(LineManager, ManualChoiceMovesTheIndexAndRestartsTheCount)
{
    threeLines();
    play();
    player->error(1001);
    player->status(2010);
    statuses.clear();
    // A line is chosen by its template, not by the address played. The choice reports 4 instead of
    // 1 and is saved as the line to start on next time; an unknown url changes nothing and reports
    // nothing.
    manager->changeToLine("rtmp://c/live/{sid}");
    EXPECT_EQ(player->streams.last(), "rtmp://c/live/s1");
    EXPECT_EQ(manager->lines().currentIndex(), 2);
    EXPECT_EQ(statuses, QList<int>{4});
    EXPECT_EQ(context()->getRuntimeValue("lastPlayCdnForLargeClass"), "rtmp://c/live/{sid}");
    manager->changeToLine("rtmp://nowhere");
    EXPECT_EQ(statuses, QList<int>{4});
}

TEST_F(LineManager, SeriousBufferingIsReportedOncePerFiveMinutes)
{
    threeLines(false);
    play();
    // Each episode ends in another second.
    const auto episode = [&](int ms) {
        bufferFor(ms);
        now = now.addSecs(1);
    };
    episode(100); // the first episode is never recorded
    for (int i = 0; i < 10; ++i)
        episode(400); // too short to count
    // These add up to 4500 ms. The ten episodes of 400 ms lie in the same thirty seconds and would
    // bring the sum to 8500, so the missing report shows that they were left out. The next 500 ms
    // make it 5000.
    for (int i = 0; i < 9; ++i)
        episode(500);
    EXPECT_FALSE(statuses.contains(2));
    episode(500);
    EXPECT_EQ(statuses.count(2), 1);
    // Ten episodes of 600 ms are more than the amount just reported, but they take only 16 s of
    // test time, so the pause after the last report holds them back.
    for (int i = 0; i < 10; ++i)
        episode(600);
    EXPECT_EQ(statuses.count(2), 1); // within 300 s of the last one
    // The jump ends the pause and also makes all earlier records too old to count, so the second
    // report rests on the new episodes alone.
    now = now.addSecs(300);
    for (int i = 0; i < 10; ++i)
        episode(600);
    EXPECT_EQ(statuses.count(2), 2);
}

TEST_F(LineManager, OldBufferingFallsOutOfTheThirtySecondPeriod)
{
    threeLines(false);
    play();
    const auto episode = [&](int ms) { bufferFor(ms); };
    episode(100); // the first episode is never recorded
    episode(2500);
    // The next episode ends 33.5 s after this one, so the two 2500 ms records do not add up. The
    // third ends 12.5 s after the second; those two count together, 5000 ms, and are reported.
    now = now.addSecs(31);
    episode(2500);
    EXPECT_FALSE(statuses.contains(2));
    now = now.addSecs(10);
    episode(2500);
    EXPECT_EQ(statuses.count(2), 1);
}

// Tips come later through the event loop and tell the state at that moment: 2008 followed at once
// by 2009 gives 6 twice and no 5. A 2008 left open gives 5.
TEST_F(LineManager, BufferingTipsFollowTheBufferingState)
{
    threeLines(false);
    play();
    player->status(2008);
    player->status(2009);
    ASSERT_TRUE(qortest::waitUntil([&] { return statuses.size() >= 2; }, 10000));
    EXPECT_EQ(statuses, QList<int>({6, 6})); // a short buffering ends before its tip
    player->status(2008);
    ASSERT_TRUE(qortest::waitUntil([&] { return statuses.size() >= 3; }, 10000));
    EXPECT_EQ(statuses, QList<int>({6, 6, 5}));
}

TEST_F(LineManager, HttpDnsResolvesBothSuppliers)
{
    useRealBusinessService();
    dns.route("/", [](const TestHttpServer::Request &request) {
        // Answers with the last path segment of the requested url, so the S in the played address
        // proves that {sid} was filled in before the request. The line break at the end must not
        // reach the player.
        return TestHttpServer::Response::ok("rtmp://10.0.0.1/live/" + request.header("WS_URL").split('/').last() +
                                            "\r\n");
    });
    dns.route("/dns_resolve_stream", [](const TestHttpServer::Request &request) {
        // The request target holds only path and query, so a scheme and host are put before it to
        // make a parsable URL.
        const QUrlQuery query(QUrl::fromEncoded("http://x" + request.target));
        if (query.queryItemValue("host") != "ali.cdn" || query.queryItemValue("app") != "A")
            return TestHttpServer::Response::notFound();
        return TestHttpServer::Response::ok(R"({"host":"ali.cdn","ips":["10.0.0.2"]})");
    });
    manager->parseBackupLines(pullList({line(1, 1, 90, "rtmp://ws.cdn/live/{sid}"),
                                        line(2, 2, 80, "rtmp://ali.cdn/A/{sid}")}));
    play("S");
    EXPECT_EQ(player->streams, QStringList{"rtmp://10.0.0.1/live/S"});
    const QList<TestHttpServer::Request> requests = dns.requests();
    // Both lines were resolved, in list order, before the first one played. The change after the
    // error then uses the address already found for the second line, built as ip, host, app and
    // stream.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("WS_URL"), "rtmp://ws.cdn/live/S");
    EXPECT_EQ(requests[0].header("WS_RETIP_NUM"), "1");
    EXPECT_EQ(requests[0].header("WS_URL_TYPE"), "3");
    EXPECT_EQ(requests[1].target, "/dns_resolve_stream?host=ali.cdn&stream=S&app=A&client=1.1.1.1");
    player->error(1001);
    EXPECT_EQ(player->streams.last(), "rtmp://10.0.0.2/ali.cdn/A/S");
}

TEST_F(LineManager, SupplierTwoRepliesAreReadAndChecked)
{
    useRealBusinessService();
    QByteArray reply;
    dns.route("/dns_resolve_stream", [&reply](const TestHttpServer::Request &) {
        return TestHttpServer::Response::ok(reply);
    });
    // With an ip the address is ip, then host; with a blank ip the host alone; with no usable
    // reply the template's own host. A host or ip holding characters that do not belong in one
    // makes the whole reply unusable.
    const QList<QPair<QByteArray, QString>> cases = {
        {R"({"host":"H","ips":["I"]})", "rtmp://I/H/A/S"},
        {R"({"host":"H","ips":[""]})", "rtmp://H/A/S"},
        {R"({"host":"H","ips":[]})", "rtmp://ali.cdn/A/S"},
        {"no json", "rtmp://ali.cdn/A/S"},
        {R"({"host":"H/../x?y","ips":["I"]})", "rtmp://ali.cdn/A/S"},
        // Blanks never reach the reader (the reply comes without them): a tab is refused.
        {R"({"host":"H","ips":["evil\thost"]})", "rtmp://ali.cdn/A/S"},
    };
    for (const auto &c : cases) {
        // The route handler holds a reference to this variable, so setting it before play changes
        // the answer without a new route.
        reply = c.first;
        manager->reset();
        manager->parseBackupLines(pullList({line(2, 2, 80, "rtmp://ali.cdn/A/{sid}")}));
        player->streams.clear();
        play("S");
        EXPECT_EQ(player->streams, QStringList{c.second}) << c.first.toStdString();
    }
}

TEST_F(LineManager, HttpDnsFailureKeepsTheTemplateAndTheNextLineStillComes)
{
    useRealBusinessService();
    dns.route("/dns_resolve_stream", TestHttpServer::Response::ok("javascript:alert(1)"));
    // Three ways to fail, one per line: a 500 status, a reply that is not JSON, and a reply that
    // is no stream address. Each line keeps its template address and its place in the order.
    manager->parseBackupLines(pullList({line(1, 1, 90, "rtmp://ws.cdn/live/{sid}"),
                                        line(2, 2, 80, "rtmp://ali.cdn/A/{sid}"),
                                        line(3, 1, 70, "rtmp://ws2.cdn/live/{sid}")}));
    dns.route("/", [](const TestHttpServer::Request &request) {
        if (request.header("WS_URL").startsWith("rtmp://ws2"))
            return TestHttpServer::Response::ok("file:///etc/passwd");
        return TestHttpServer::Response{500, {}, "down"};
    });
    // Capturing starts before play because the lines are resolved, and the failures logged, inside
    // that call.
    LogCapture log;
    play("S");
    EXPECT_EQ(player->streams, QStringList{"rtmp://ws.cdn/live/S"});
    EXPECT_TRUE(log.contains("--error=net error"));
    EXPECT_TRUE(log.contains("[ERROR] LargeClassLineManager::getWsRtmpPath: not a stream address:file:///etc/passwd"));
    player->error(1001);
    EXPECT_EQ(player->streams.last(), "rtmp://ali.cdn/A/S");
    player->status(2010);
    player->error(1001);
    EXPECT_EQ(player->streams.last(), "rtmp://ws2.cdn/live/S");
}

// Unencoded, the & would add a second client parameter and the # would cut off the rest of the
// query. Encoded, the whole name arrives as the one value S%26client%3Dx%23y.
TEST_F(LineManager, QueryValuesArePercentEncoded)
{
    useRealBusinessService();
    dns.route("/dns_resolve_stream", TestHttpServer::Response::ok(R"({"host":"H","ips":["I"]})"));
    manager->parseBackupLines(pullList({line(2, 2, 80, "rtmp://ali.cdn/A/{sid}")}));
    play("S&client=x#y");
    ASSERT_EQ(dns.requests().size(), 1);
    EXPECT_EQ(dns.requests()[0].target, "/dns_resolve_stream?host=ali.cdn&stream=S%26client%3Dx%23y&app=A&client=1.1.1.1");
}

TEST_F(LineManager, LinesReplacedWhileResolvingAreResolvedAnew)
{
    useRealBusinessService();
    QSemaphore replaced;
    dns.route("/", [&](const TestHttpServer::Request &) {
        // The class configuration arrives while the first line waits for its HTTP-DNS reply.
        QMetaObject::invokeMethod(
            manager,
            [&] {
                manager->parseBackupLines(pullList({line(7, 3, 60, "rtmp://new.cdn/live/{sid}")}));
                replaced.release();
            },
            Qt::QueuedConnection);
        replaced.tryAcquire(1, 10000);
        return TestHttpServer::Response::ok("rtmp://10.0.0.1/live/S");
    });
    manager->parseBackupLines(pullList({line(1, 1, 90, "rtmp://ws.cdn/live/{sid}")}));
    play("S");
    // The reply for the old line must not be applied to the new list. The new line's supplier 3
    // needs no request, so its template is played directly.
    EXPECT_EQ(player->streams, QStringList{"rtmp://new.cdn/live/S"});
    EXPECT_EQ(manager->lines().currentIndex(), 0);
}

TEST_F(LineManager, HttpDnsRepliesAreLoggedEscapedAndBounded)
{
    useRealBusinessService();
    const QByteArray tail(20000, 'x');
    // Holds a real carriage return followed by text that looks like a log entry of its own.
    // Written out raw, it could pass for a separate line.
    dns.route("/", TestHttpServer::Response::ok("rtmp://10.0.0.1/live/S\r[ERROR]forged" + tail));
    // In a raw literal \r is two characters, a JSON escape. The carriage return exists only after
    // the reply is parsed, so this also covers text logged from the parsed value.
    dns.route("/dns_resolve_stream", TestHttpServer::Response::ok(R"({"host":"H","ips":["I\r)" + tail + R"("]})"));
    manager->parseBackupLines(pullList({line(1, 1, 90, "rtmp://ws.cdn/live/{sid}"),
                                        line(2, 2, 80, "rtmp://ali.cdn/A/{sid}")}));
    LogCapture log;
    play("S");
    EXPECT_EQ(player->streams, QStringList{"rtmp://ws.cdn/live/S"});
    qortest::expectLinesWholeAndBounded(log, 20000);
}

TEST_F(LineManager, SupplierTwoRepliesLogWhatTheyLack)
{
    useRealBusinessService();
    QByteArray reply;
    dns.route("/dns_resolve_stream", [&reply](const TestHttpServer::Request &) {
        return TestHttpServer::Response::ok(reply);
    });
    const QList<QPair<QByteArray, QString>> cases = {
        {"no json", "[ERROR] LargeClassLineManager::getAliRtmpPath: the reply is not JSON:"},
        {"[1]", "--result json is invalid"},
        {R"({"host":"H","ips":[]})", "--result json is invalid"},
        {R"({"host":"H","ips":[""]})", "--no ips"},
        {R"({"host":"H","ips":["I"]})", "--ips:I"},
    };
    // Parsed once, outside the loop: reset forgets the stream but keeps the lines, so every pass
    // asks the supplier again.
    manager->parseBackupLines(pullList({line(2, 2, 80, "rtmp://ali.cdn/A/{sid}")}));
    for (const auto &c : cases) {
        reply = c.first;
        manager->reset();
        // A fresh capture for each case, as two cases expect the same text and an earlier entry
        // would otherwise satisfy the later one.
        LogCapture log;
        play("S");
        EXPECT_TRUE(log.contains(c.second)) << c.first.toStdString();
    }
}

TEST_F(LineManager, APlayerLetGoByResetIsNotHeardOnceAnotherComes)
{
    threeLines();
    play("s1");
    manager->reset();
    ScriptedPlayer other;
    manager->connectPlayer(&other);
    manager->playStream("s1");
    ASSERT_EQ(other.streams.size(), 1);
    // statuses listens to the manager, not to a player, so an empty list together with the
    // unchanged count shows that both signals of the old player were ignored.
    player->error(1001);
    player->status(2004);
    EXPECT_EQ(other.streams.size(), 1);
    EXPECT_EQ(statuses, QList<int>());
    other.error(1001);
    EXPECT_EQ(other.streams.size(), 2);
    // Ends the retry begun by the error while this player is still the connected one.
    other.status(2010);
    manager->connectPlayer(player.get());
}

} // namespace
