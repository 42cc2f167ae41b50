// The same-city main stream: the live-stream address from its service, and the watchdog that
// shows the loading picture and restarts the player while no data comes.
#include "view/tests/MainWindowFixture.h"

#include "TestHttpServer.h"
#include "TestSupport.h"
#include "controller/classcontroller/ClassController.h"
#include "mirovan/ReportBeacons.h"
#include "adapter/imsession/DefaultImSession.h"
#include "view/classboard/LiveStreamUrlFetcher.h"
#include "view/classboard/SameCityClassStudentBoard.h"
#include "view/classboard/TeacherClassBoard.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace mainwindowtest;

namespace {

const QByteArray kRecords = R"({"data":{"teacherLive":{"liveRecords":[{"RTMP":"rtmp://live/c1"},{"RTMP":"rtmp://live/other"}]}}})";

// Stands in for the real player: it counts play() and stop() and reports whatever figure the test
// has put in data, so the watchdog can be led through its states without a stream.
class FakePlayer : public PlayerAdapter
{
public:
    // Returned as the playback statistic. The tests use 100 for data coming in, 0 for none and -1
    // for a figure that counts as neither.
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
    // Worked out from the two counters, not from the last call: one play and one stop read as not
    // playing, while thirty plays and one stop still read as playing.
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
    // The player is not there yet after construction, since a base constructor cannot reach the
    // override below. Tests call setup() first and check fake before they use it.
    explicit MainStreamBoard(QWidget *parent)
        : TeacherClassBoard(parent)
    {
        setMainStreamEnabled(true);
    }
    using TeacherClassBoard::setCurrentClass;
    // Borrowed: the object is handed to the base class through the factory method, and nothing
    // here deletes it. It must not be used once the board is gone.
    FakePlayer *fake = nullptr;
    int flips = 0;
    // Runs the watchdog's handler directly, so a test counts ticks instead of waiting for real
    // time to pass.
    void tick() { onMainPlayerTimeout(); }
    // This name hides QWidget::show(), so on this type show always takes the flag and switches the
    // main stream, not the widget itself.
    void show(bool on) { switchMainstreamToCoreVideo(on); }

protected:
    PlayerAdapter *createMainStreamPlayerAdapter() override { return fake = new FakePlayer; }
    // Counts the call and still lets the base do the real flip, so the board behaves as usual.
    void flipContentToVideo() override
    {
        ++flips;
        TeacherClassBoard::flipContentToVideo();
    }
};

// Unlike the teacher's board above, this one has no switch of its own for the tests: its stream is
// turned on and off only through the session's signal.
class SameCityStudentMainStreamBoard : public SameCityClassStudentBoard
{
public:
    explicit SameCityStudentMainStreamBoard(QWidget *parent) : SameCityClassStudentBoard(parent) {}
    FakePlayer *fake = nullptr;

protected:
    PlayerAdapter *createMainStreamPlayerAdapter() override { return fake = new FakePlayer; }
};

// The reports of one code, as their "main_stream_url" and status (or operation) fields.
QStringList reported(const ReportBeacons &beacons, const char *code)
{
    // Each entry is subopt, a space, the address, a space, then play_status and operation run
    // together, since a report is expected to fill just one of those two. An empty address
    // therefore leaves two spaces in a row, as in "play_start  play_start".
    QStringList found;
    for (const qortest::Beacon &beacon : beacons.with(QStringLiteral("code"), QLatin1String(code)))
        found << beacon.value(QStringLiteral("subopt")) + " " + beacon.value(QStringLiteral("main_stream_url")) + " " +
                     beacon.value(QStringLiteral("play_status")) + beacon.value(QStringLiteral("operation"));
    return found;
}

class MainStreamTest : public MainWindowFixture
{
protected:
    // The fixture is built anew for each test, so routes and request counts do not carry over from
    // one test to the next.
    qortest::TestHttpServer service;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Started before its address goes into the config below. A failure here is fatal, and the
        // test body is then skipped.
        ASSERT_TRUE(service.start());
        startClient(R"({"appId":"app1","streamService":"rtc","startMode":"isolated"})", "teacher");
        // Only the base address is configured; the request itself arrives at /phoenix/live_stream,
        // the path the tests route.
        context()->setConfigValue("samecitystreamServerApiUrl", service.url(""));
        QJsonObject entry = classJson("c 1&x=2");
        entry.insert("category", "1vsN");
        enterClass(entry);
    }

    // The address one request gives, empty when none came.
    QString fetchOnce(LiveStreamUrlFetcher &fetcher)
    {
        // The spy is connected before the request starts, so the answer cannot slip past it.
        QSignalSpy fetched(&fetcher, &LiveStreamUrlFetcher::signal_fetched);
        // The bracketed markers keep a refusal or a missing signal apart from an empty address,
        // which several cases expect as a proper result.
        if (!fetcher.fetch(QStringLiteral("c1")))
            return QStringLiteral("<refused>");
        // Waits three seconds beyond the fetcher's own limit, so that a request which times out
        // can still report its empty address first.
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
    // The slow case carries the same good records as the first one yet expects nothing: an answer
    // that outlasts the time limit counts as no answer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.route("/phoenix/live_stream", c.response);
        LiveStreamUrlFetcher fetcher(nullptr);
        EXPECT_EQ(fetchOnce(fetcher), c.address);
        // The busy state must end after failures and timeouts too, because a fetcher that is still
        // busy refuses the next request.
        EXPECT_FALSE(fetcher.isFetching());
    }
}

TEST_F(MainStreamTest, OneRequestAtATimeWithAnEncodedForm)
{
    // A drawn-out answer keeps the first request open while the second is tried.
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::slow(kRecords, 8, 100));
    LiveStreamUrlFetcher fetcher(nullptr);
    QSignalSpy fetched(&fetcher, &LiveStreamUrlFetcher::signal_fetched);
    ASSERT_TRUE(fetcher.fetch(QStringLiteral("c 1&x=2")));
    // The second call is refused, not queued: the server has seen one request in all when the
    // answer is in.
    EXPECT_FALSE(fetcher.fetch(QStringLiteral("c 1&x=2")));
    ASSERT_TRUE(qortest::waitUntil([&] { return fetched.count() == 1; }, 10000));
    ASSERT_EQ(service.requestCount("/phoenix/live_stream"), 1);
    const auto request = service.requests().last();
    EXPECT_EQ(request.method, "POST");
    // The id is percent-encoded: the space becomes %20, & becomes %26 and = becomes %3D. Left raw,
    // the & would start a second form field named x. User-Agent is a field of the body here.
    EXPECT_EQ(request.body, "User-Agent=ZIVuzedirer/v1.0.0&we_lesson_id=c%201%26x%3D2");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(MainStreamTest, ARequestStillOutGoesWithItsBoard)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::hanging());
    auto board = std::make_unique<MainStreamBoard>(nullptr);
    board->setup();
    board->show(true);
    // The request must have reached the server before the board is destroyed, or nothing would be
    // outstanding at that moment.
    ASSERT_TRUE(qortest::waitUntil([&] { return service.requestCount("/phoenix/live_stream") == 1; }));
    board.reset();
    // Nothing comes back into the board that went: the loop runs on without it.
    bool passed = false;
    // The timer keeps the event loop turning for 50 ms, so a callback left behind by the board
    // would have its chance to run within this test.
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
    // The address comes asynchronously, so the ticks start only when it is in and has been passed
    // to the player.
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
    // Taken as a baseline, because showing the stream and the earlier ticks may already have
    // called play().
    const int plays = board.fake->plays;
    for (int i = 1; i <= 4; ++i)
        board.tick();
    EXPECT_FALSE(board.mainStreamBackground()->isVisible());
    board.tick();
    EXPECT_TRUE(board.mainStreamBackground()->isVisible());
    const int stops = board.fake->stops;
    // Four ticks and then the fifth have gone before, so these 25 bring the run without data to
    // thirty. The stop count was read after the fifth, so exactly one stop must fall within this
    // stretch.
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
    // isHidden() looks at the widget's own flag, so the check holds even if the board itself is
    // not on screen.
    EXPECT_FALSE(board.sliderFrame()->isHidden());
}

TEST_F(MainStreamTest, ShowingTheMainStreamIsRecordedForTheClassAndReported)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::ok(kRecords, "application/json"));
    MainStreamBoard board(nullptr);
    board.setup();
    // The living state is kept by class id, so the board needs its class before the stream is
    // shown.
    board.setCurrentClass(context()->getCurrentClass());
    ASSERT_NE(board.fake, nullptr);
    // The player draws into the canvas's own native window.
    EXPECT_TRUE(board.mainStreamCanvas()->testAttribute(Qt::WA_NativeWindow));
    const QString classId = context()->getCurrentClass()->getId();
    ClassController *controller = context()->getClassController();
    ReportBeacons beacons;
    board.show(true);
    EXPECT_TRUE(controller->isMainStreamLiving(classId));
    // The address the service has not given yet is reported as it stands.
    EXPECT_EQ(reported(beacons, "1014"), QStringList{"play_start  play_start"});
    // Waiting here is what puts the address into the stop report; the start report above went out
    // without one.
    ASSERT_TRUE(qortest::waitUntil([&] { return board.liveStreamUrl() == "rtmp://live/c1"; }, 10000));
    board.show(false);
    EXPECT_FALSE(controller->isMainStreamLiving(classId));
    EXPECT_EQ(reported(beacons, "1016"), QStringList{"play_stop rtmp://live/c1 play_stop"});
}

TEST_F(MainStreamTest, WatchdogReportsDataNoDataAndTheRestart)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::ok(kRecords, "application/json"));
    MainStreamBoard board(nullptr);
    board.setup();
    ASSERT_NE(board.fake, nullptr);
    board.show(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return board.liveStreamUrl() == "rtmp://live/c1"; }, 10000));

    // The report filter lets only the first of a kind through in a short time.
    ReportBeacons beacons;
    board.fake->data = 100;
    board.tick();
    EXPECT_TRUE(reported(beacons, "1015").isEmpty());
    board.tick();
    EXPECT_EQ(reported(beacons, "1015"), QStringList{"on_play_start rtmp://live/c1 on_play_start"});
    board.fake->data = 0;
    // Nine ticks without data stay unreported and the tenth reports. With the 19 ticks of the next
    // loop and one more, the thirtieth brings the on_play_stop report.
    for (int i = 1; i <= 9; ++i)
        board.tick();
    EXPECT_TRUE(reported(beacons, "1037").isEmpty());
    board.tick();
    EXPECT_EQ(reported(beacons, "1037"), QStringList{"on_play_no_data rtmp://live/c1 on_play_no_data"});
    for (int i = 11; i <= 29; ++i)
        board.tick();
    EXPECT_TRUE(reported(beacons, "1017").isEmpty());
    board.tick();
    EXPECT_EQ(reported(beacons, "1017"), QStringList{"on_play_stop rtmp://live/c1 on_play_stop"});
}

TEST_F(MainStreamTest, ATeachersTickWithTheWhiteboardOnShowsTheVideo)
{
    service.route("/phoenix/live_stream", qortest::TestHttpServer::Response::ok(kRecords, "application/json"));
    MainStreamBoard board(nullptr);
    board.setup();
    auto *panel = qobject_cast<WhiteBoardPanel *>(board.getWhiteBoardPanel());
    ASSERT_NE(panel, nullptr);
    board.show(true);
    // With the whiteboard status not yet set, a tick must leave the content alone. The address is
    // not waited for, so the flip may not depend on it.
    board.tick();
    EXPECT_EQ(board.flips, 0);
    panel->setVirovovuStatus(true);
    board.tick();
    EXPECT_EQ(board.flips, 1);
}

TEST_F(MainStreamTest, NoAddressIsToldAndReported)
{
    service.route("/phoenix/live_stream",
                  qortest::TestHttpServer::Response::ok(R"({"data":{"teacherLive":{"liveRecords":[]}}})"));
    MainStreamBoard board(nullptr);
    board.setup();
    // Both collectors are in place before the stream is shown, so neither the log line nor the
    // report can come too early for them.
    qortest::LogCapture log;
    ReportBeacons beacons;
    board.show(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(" rtmp is empty"); }, 10000));
    EXPECT_TRUE(board.liveStreamUrl().isEmpty());
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("itype", "samecity").isEmpty(); }));
    EXPECT_EQ(beacons.with("itype", "samecity").first().value("extra"), "onHttpGetLiveStreamUrl-failed");
}

TEST_F(MainStreamTest, AnEmptyAnswerAfterTheMainStreamWentOffIsNotTold)
{
    service.route("/phoenix/live_stream",
                  qortest::TestHttpServer::Response::ok(R"({"data":{"teacherLive":{"liveRecords":[]}}})"));
    MainStreamBoard board(nullptr);
    board.setup();
    // Finds the fetcher through the object tree, which works only while it is a child of the
    // board.
    auto *fetcher = board.findChild<LiveStreamUrlFetcher *>();
    ASSERT_NE(fetcher, nullptr);
    QSignalSpy fetched(fetcher, &LiveStreamUrlFetcher::signal_fetched);
    qortest::LogCapture log;
    board.show(true);
    // Makes sure the request is really out when the stream is hidden; otherwise the missing log
    // line would prove nothing.
    ASSERT_TRUE(fetcher->isFetching());
    board.show(false);
    // Hiding does not cancel the request: its signal still comes, and only then is the silence
    // worth checking.
    ASSERT_TRUE(qortest::waitUntil([&] { return fetched.count() == 1; }, 10000));
    // The answer is told (log, toast and tip go together) only while the stream is shown.
    EXPECT_FALSE(log.contains(" rtmp is empty"));
}

// A same-city student board shows the main stream over the core video, or the slides, as the
// teacher's messages say.
TEST_F(MainStreamTest, TheSameCityStudentFollowsTheMainStreamMessages)
{
    SameCityStudentMainStreamBoard board(nullptr);
    board.setup();
    ASSERT_NE(board.fake, nullptr);
    ASSERT_NE(board.coreVideoFrame(), nullptr);
    DefaultImSession *session = DefaultImSession::instance();
    ASSERT_NE(session, nullptr);

    // Emitting the session's signal takes the place of a teacher's message. The checks follow
    // without a wait, so the board has to react within the emit.
    emit session->signal_onSetMainStreamVisible(true);
    EXPECT_TRUE(board.isMainStreamShown());
    // isVisibleTo() asks whether the widget would show if the board did; isVisible() would be
    // false under a board that is not on screen.
    EXPECT_TRUE(board.mainStreamCanvas()->isVisibleTo(&board));
    EXPECT_TRUE(board.mainStreamBackground()->isVisibleTo(&board));
    EXPECT_EQ(board.mainStreamCanvas()->size(), board.coreVideoFrame()->size());
    // The core video frame may sit deeper in the widget tree, so its corner is taken through
    // global coordinates into the board's own before it is compared with the canvas position.
    EXPECT_EQ(board.mainStreamCanvas()->pos(), board.mapFromGlobal(board.coreVideoFrame()->mapToGlobal(QPoint(0, 0))));

    emit session->signal_onSetMainStreamVisible(false);
    EXPECT_FALSE(board.isMainStreamShown());
}
