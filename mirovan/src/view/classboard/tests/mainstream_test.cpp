// The same-city main stream: the live-stream address from its service, and the watchdog that
// shows the loading picture and restarts the player while no data comes.
#include "view/tests/MainWindowFixture.h"

#include "TestHttpServer.h"
#include "view/classboard/LiveStreamUrlFetcher.h"
#include "view/classboard/TeacherClassBoard.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

const QByteArray kRecords = R"({"data":{"teacherLive":{"liveRecords":[{"RTMP":"rtmp://live/c1"},{"RTMP":"rtmp://live/other"}]}}})";

class FakePlayer : public PlayerAdapter
{
public:
    int data = 0;
    int plays = 0;
    int stops = 0;
    void setStream(const QString &stream, int media) override
    {
        m_stream = stream;
        m_streamMedia = media;
    }
    void setVideoFrame(QFrame *frame) override { m_videoFrame = frame; }
    void play() override { ++plays; }
    void stop() override { ++stops; }
    void pause(bool) override {}
    bool isPlaying() override { return plays > stops; }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    int getPlaybackStatistic() override { return data; }
};

// A board whose main stream is on, with a player the test drives.
class MainStreamBoard : public TeacherClassBoard
{
public:
    explicit MainStreamBoard(QWidget *parent)
        : TeacherClassBoard(parent)
    {
        setMainStreamEnabled(true);
    }
    FakePlayer *fake = nullptr;
    void tick() { onMainPlayerTimeout(); }
    void show(bool on) { switchMainstreamToCoreVideo(on); }

protected:
    PlayerAdapter *createMainStreamPlayerAdapter() override { return fake = new FakePlayer; }
};

class MainStreamTest : public MainWindowFixture
{
protected:
    qortest::TestHttpServer service;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(service.start());
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
        context()->setConfigValue("samecitystreamServerApiUrl", service.url(""));
        QJsonObject entry = classJson("c 1&x=2");
        entry.insert("category", "1vsN");
        enterClass(entry);
    }

    // The address one request gives, empty when none came.
    QString fetchOnce(LiveStreamUrlFetcher &fetcher)
    {
        QSignalSpy fetched(&fetcher, &LiveStreamUrlFetcher::signal_fetched);
        if (!fetcher.fetch(QStringLiteral("c1")))
            return QStringLiteral("<refused>");
        if (!qortest::waitUntil([&] { return fetched.count() == 1; }, LiveStreamUrlFetcher::kTimeoutMs + 3000))
            return QStringLiteral("<no answer>");
        return fetched[0][0].toString();
    }
};

} // namespace

TEST_F(MainStreamTest, TheServiceAnswerGivesTheFirstLiveRecordOrNothing)
{
    struct Case {
        const char *name;
        qortest::TestHttpServer::Response response;
        QString address;
    } cases[] = {
        {"records", qortest::TestHttpServer::Response::ok(kRecords, "application/json"), "rtmp://live/c1"},
        {"no record", qortest::TestHttpServer::Response::ok(R"({"data":{"teacherLive":{"liveRecords":[]}}})"), ""},
        {"failure", {500, {}, "{}"}, ""},
        {"not json", qortest::TestHttpServer::Response::ok("<html>"), ""},
        {"too slow", qortest::TestHttpServer::Response::slow(kRecords, 4, 2000), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.route("/phoenix/live_stream", c.response);
        LiveStreamUrlFetcher fetcher(nullptr);
        EXPECT_EQ(fetchOnce(fetcher), c.address);
        EXPECT_FALSE(fetcher.isFetching());
    }
}

TEST_F(MainStreamTest, OneRequestAtATimeWithAnEncodedForm)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::slow(kRecords, 8, 100));
    LiveStreamUrlFetcher fetcher(nullptr);
    QSignalSpy fetched(&fetcher, &LiveStreamUrlFetcher::signal_fetched);
    ASSERT_TRUE(fetcher.fetch(QStringLiteral("c 1&x=2")));
    EXPECT_FALSE(fetcher.fetch(QStringLiteral("c 1&x=2")));
    ASSERT_TRUE(qortest::waitUntil([&] { return fetched.count() == 1; }, 10000));
    ASSERT_EQ(service.requestCount("/phoenix/live_stream"), 1);
    const auto request = service.requests().last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "User-Agent=ZIVuzedirer/v1.0.0&we_lesson_id=c%201%26x%3D2");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(MainStreamTest, ARequestStillOutGoesWithItsBoard)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::hanging());
    auto board = std::make_unique<MainStreamBoard>(nullptr);
    board->setup();
    board->show(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return service.requestCount("/phoenix/live_stream") == 1; }));
    board.reset();
    // Nothing comes back into the board that went: the loop runs on without it.
    bool passed = false;
    QTimer::singleShot(50, [&] { passed = true; });
    EXPECT_TRUE(qortest::waitUntil([&] { return passed; }));
}

TEST_F(MainStreamTest, WatchdogHidesTheLoadingPictureOnDataAndRestartsThePlayerWithout)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::ok(kRecords, "application/json"));
    MainStreamBoard board(nullptr);
    board.setup();
    ASSERT_NE(board.fake, nullptr);
    board.show(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return board.liveStreamUrl() == "rtmp://live/c1"; }, 10000));
    EXPECT_EQ(board.fake->stream(), "rtmp://live/c1");

    // Data on every tick: the loading picture goes on the second.
    board.mainStreamBackground()->show();
    board.fake->data = 100;
    board.tick();
    EXPECT_TRUE(board.mainStreamBackground()->isVisible());
    board.tick();
    EXPECT_FALSE(board.mainStreamBackground()->isVisible());

    // No data: the picture comes back at the fifth tick, the player is stopped at the thirtieth
    // and asked to play on every tick.
    board.fake->data = 0;
    const int plays = board.fake->plays;
    for (int i = 1; i <= 4; ++i)
        board.tick();
    EXPECT_FALSE(board.mainStreamBackground()->isVisible());
    board.tick();
    EXPECT_TRUE(board.mainStreamBackground()->isVisible());
    const int stops = board.fake->stops;
    for (int i = 6; i <= 30; ++i)
        board.tick();
    EXPECT_EQ(board.fake->stops, stops + 1);
    EXPECT_EQ(board.fake->plays, plays + 30);

    // A negative figure only resets the counters; hiding resets and shows the slides again.
    board.fake->data = -1;
    board.tick();
    board.show(false);
    EXPECT_FALSE(board.isMainStreamShown());
    EXPECT_FALSE(board.mainStreamBackground()->isVisible());
    EXPECT_FALSE(board.sliderFrame()->isHidden());
}
