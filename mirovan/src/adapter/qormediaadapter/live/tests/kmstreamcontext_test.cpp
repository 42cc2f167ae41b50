/*
 * Exercises the KM stream context from start to teardown: publishing and playing, the player
 * table, quality grades, session messages, and mixing screen and camera into one stream. Most
 * tests run on a context that the fixture has initialised and reach it through StreamContext's
 * static calls. A PeerContext is a further context in the same process, driven through its
 * underscored methods, and stands for the other participant or gives access to mix internals.
 * Signals, the SDK journal and the SDK's reference count are shared by the whole process, so tests
 * clear them, compare with an earlier value or attach spies before acting.
 */
#include "LiveFixture.h"

#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/kmmixstreamprovider/KmMixStreamProvider.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/KmScreenCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmStreamSession.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "controller/classcontroller/ClassController.h"
#include "report/AVQualityReporter.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "mirovan/ReportBeacons.h"

#include <media/qormedia/QorMediaSdkJournal.h>

#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <vector>

using namespace livetest;

namespace {

class KmStreamContextTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        KmStreamContext::initialize();
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use the
        // static calls without checking for a context first.
        ASSERT_TRUE(StreamContext::isInitialized());
    }
};

// The inputs give height before width, the reverse of the QSize passed here: an input that fills a
// QSize(640, 480) output is written 0, 0, 480, 640.
MixStreamConfig mixConfig(const QString &url, QSize output, const QList<MixStreamInput> &inputs)
{
    MixStreamConfig config;
    config.outputTarget = url;
    config.outputIsUrl = true;
    config.frameRate = 15;
    config.bitrate = 800;
    config.width = output.width();
    config.height = output.height();
    config.inputs = inputs;
    return config;
}

} // namespace

TEST_F(KmStreamContextTest, TeacherAndStudentPlayEachOthersCameras)
{
    PeerContext student;
    const QString teacherUrl = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    const QString studentUrl = KmStreamContext::streamUrlOf(QStringLiteral("student"), 3);
    ASSERT_EQ(teacherUrl, QStringLiteral("rtmp://live.test/app/teacher_3"));

    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter()),
                QStringLiteral("teacher"), teacherUrl);
    // The student's adapters come from its own object, because the static create calls would
    // return those of the fixture's context.
    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(student._createCameraCaptureAdapter()),
                QStringLiteral("student"), studentUrl);

    QFrame teacherSeat; // the teacher's seat on the student's screen
    QFrame studentSeat;
    showFrame(teacherSeat);
    showFrame(studentSeat);
    // The players are declared after the frames they draw into, so they are destroyed first, while
    // the widgets still exist.
    std::unique_ptr<PlayerAdapter> teacherSide(StreamContext::createPlayerAdapter());
    std::unique_ptr<PlayerAdapter> studentSide(student._createPlayerAdapter());
    ASSERT_TRUE(teacherSide && studentSide);
    // One signal object serves both contexts, so this spy counts the first frames of both players,
    // hence the two awaited below. It is attached before play() so that an early frame cannot be
    // missed.
    QSignalSpy firstFrames(StreamContextSignal::instance(), &StreamContextSignal::signal_firstVideoFrameDecoded);
    teacherSide->setStream(studentUrl, 3);
    teacherSide->setVideoFrame(&studentSeat);
    teacherSide->play();
    studentSide->setStream(teacherUrl, 3);
    studentSide->setVideoFrame(&teacherSeat);
    studentSide->play();

    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(teacherSeat).userId == "teacher"; }, 15000));
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(studentSeat).userId == "student"; }, 15000));
    EXPECT_TRUE(qortest::waitUntil([&] { return firstFrames.size() >= 2; }, 15000));
    EXPECT_TRUE(teacherSide->isPlaying());
}

TEST_F(KmStreamContextTest, StreamUrlsComeFromTheStreamServerSetting)
{
    EXPECT_EQ(StreamContext::makeStreamId(QStringLiteral("u1"), 1), QStringLiteral("rtmp://live.test/app/u1_1"));
    EXPECT_EQ(StreamContext::makeStreamId(QStringLiteral("u1"), 3), QStringLiteral("rtmp://live.test/app/u1_3"));
    // The stream type is not reduced as in the other modes.
    EXPECT_EQ(StreamContext::makeStreamId(QStringLiteral("u1"), 6), QStringLiteral("rtmp://live.test/app/u1_6"));
    // The URL has the right form, but nothing here publishes it, so it does not count as local.
    EXPECT_EQ(StreamContext::isLocalStream(QStringLiteral("rtmp://live.test/app/nobody_1")), 0);
}

TEST_F(KmStreamContextTest, SecondInitializeKeepsTheContext)
{
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    // The count is compared with its value before the second call rather than with a fixed number,
    // so the test shows only that the repeated call takes no further SDK reference. The success
    // spy likewise starts after SetUp(), which leaves the first initialisation out.
    const int users = QorMediaSdkHolder::refCount();
    KmStreamContext::initialize();
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_EQ(QorMediaSdkHolder::refCount(), users);
    EXPECT_NE(StreamSession::instance(), nullptr);
}

TEST_F(KmStreamContextTest, PlayerTableHoldsThirtyTwoAndReusesFreedEntries)
{
    std::vector<std::unique_ptr<PlayerAdapter>> players;
    for (int i = 0; i < KmStreamContext::kMaxPlayers; ++i) {
        players.emplace_back(StreamContext::createPlayerAdapter());
        ASSERT_NE(players.back(), nullptr);
    }
    EXPECT_EQ(StreamContext::createPlayerAdapter(), nullptr);
    // Deleting a player frees its table entry. With the other entries still taken, index 7 is the
    // only one the next player can get, so the check does not depend on the order in which the
    // table is searched.
    players[7].reset();
    std::unique_ptr<PlayerAdapter> again(StreamContext::createPlayerAdapter());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<KmPlayerAdapter *>(again.get())->index(), 7);
}

TEST_F(KmStreamContextTest, TeardownLeavesPlayersToTheirOwners)
{
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(QStringLiteral("rtmp://live.test/app/t_1"), 1);
    player->play();
    QSignalSpy uninitialized(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized);
    StreamContext::uninitialize();
    // Qt holds back objects passed to deleteLater() until control returns to an event loop.
    // Sending the deferred deletes here finishes them at once, so the checks below, and the
    // player's own deletion, come after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(uninitialized.size(), 1);
    EXPECT_FALSE(StreamContext::isInitialized());
    EXPECT_EQ(StreamSession::instance(), nullptr);
    // Still the caller's: stopped, detached, and deleted without touching the gone context.
    EXPECT_FALSE(player->isPlaying());
    player.reset();
}

// The lines around each player let go are the destructor's: a context deleted with a player held
// writes them, the teardown of the running mode does not.
TEST_F(KmStreamContextTest, OnlyTheDestructorLogsThePlayersItLetsGo)
{
    const QString destructorLine = QStringLiteral("FUN:KmStreamContext::~KmStreamContext LINE:");
    auto other = std::make_unique<PeerContext>();
    std::unique_ptr<PlayerAdapter> held(other->_createPlayerAdapter());
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    ASSERT_TRUE(held && player);
    // Capturing starts after both players exist, so lines written while creating them are not
    // counted.
    qortest::LogCapture log;

    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log.messagesWith(QStringLiteral("KmStreamContext::_uninitialize")).size(), 1);
    EXPECT_TRUE(log.messagesWith(destructorLine).isEmpty()) << log.text().toStdString();

    other.reset();
    // The one player held by the second context accounts for both lines, one before and one after
    // it is let go. The adapter itself survives this and is deleted later by its unique_ptr.
    EXPECT_EQ(log.messagesWith(destructorLine).size(), 2) << log.text().toStdString();
}

TEST_F(KmStreamContextTest, EveryScreenCaptureRequestIsLogged)
{
    qortest::LogCapture log;
    CaptureAdapter *first = StreamContext::createScreenCaptureAdapter();
    CaptureAdapter *again = StreamContext::createScreenCaptureAdapter();
    ASSERT_NE(first, nullptr);
    // The second request returns the existing adapter, yet the log must still show two lines, so
    // the logging cannot depend on a new adapter being made.
    EXPECT_EQ(again, first);
    EXPECT_EQ(log.messagesWith(QStringLiteral("KmStreamContext::_createScreenCaptureAdapter:KmScreenCaptureAdapter"))
                  .size(),
              2);
}

TEST_F(KmStreamContextTest, TeardownEndsARunningSpeakerTestBeforeTheSdkStops)
{
    StreamContext::testSpeaker(QString(), QStringLiteral("/tmp/ring.wav"));
    const std::vector<std::string> started = QorMediaSdk::journal();
    ASSERT_NE(std::find(started.begin(), started.end(), "StartPreview"), started.end());
    // Dropping the calls made by starting the test leaves only those of the teardown, so the
    // positions searched for below are not mixed up with earlier ones.
    QorMediaSdk::clearJournal();
    StreamContext::uninitialize();
    const std::vector<std::string> calls = QorMediaSdk::journal();
    const auto released = std::find(calls.begin(), calls.end(), "Release");
    const auto stopped = std::find(calls.begin(), calls.end(), "UnInitMediaSdk");
    ASSERT_NE(stopped, calls.end());
    // Both iterators point into the same vector, so the smaller one is the earlier call. If
    // "Release" were missing, its iterator would be end(), which is not before the stop, and the
    // check would fail as well.
    EXPECT_TRUE(released < stopped) << "the test capture outlives the SDK";
}

// Uses the plain fixture because the derived one requires a successful start in SetUp(). The
// failure has to be switched on before initialize(). Afterwards the reference count must be back
// at 0: a failed start may not keep the SDK alive, and the create calls must return null rather
// than an adapter without a context.
TEST_F(LiveFixture, FailedEngineStartLeavesNoContext)
{
    mediaengine::Control::setStartFails(true);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    KmStreamContext::initialize();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(StreamContext::isInitialized());
    EXPECT_EQ(StreamContext::createPlayerAdapter(), nullptr);
    EXPECT_EQ(StreamContext::createCameraCaptureAdapter(), nullptr);
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);
    EXPECT_FALSE(KmStreamContext::initializeAsRtmpContext());
}

TEST(KmStreamContextQuality, GradesFollowTheTables)
{
    struct Up { int target, sent, quality; };
    // The rows probe the edges of the grades. Sending 960 of 1000 is still grade 1, but 950,
    // exactly 95 percent, is already 2; 800 and 700 both give 3, and 600 gives 4. With a target or
    // a sent rate of 0 there is no ratio to judge, and the result is 0, which stands for unknown
    // and not for the best grade.
    for (const Up &c : {Up{1000, 1000, 1}, Up{1000, 960, 1}, Up{1000, 950, 2}, Up{1000, 800, 3}, Up{1000, 700, 3},
                        Up{1000, 600, 4}, Up{0, 500, 0}, Up{1000, 0, 0}})
        EXPECT_EQ(KmStreamContext::upQualityLevel(c.target, c.sent), c.quality) << c.target << " " << c.sent;
    struct Down { qint64 events; int quality; };
    // Here the grade depends on a count of events: none gives 1, one or two give 2, three or four
    // give 3, and five gives 4.
    for (const Down &c : {Down{0, 1}, Down{1, 2}, Down{2, 2}, Down{3, 3}, Down{4, 3}, Down{5, 4}})
        EXPECT_EQ(KmStreamContext::downQualityLevel(c.events), c.quality) << c.events;
}

TEST_F(KmStreamContextTest, SessionTurnsLiveMessagesIntoSignals)
{
    auto *session = qobject_cast<KmStreamSession *>(StreamSession::instance());
    ASSERT_NE(session, nullptr);
    QSignalSpy published(session, &KmStreamSession::signal_streamPublished);
    QSignalSpy stopped(session, &KmStreamSession::signal_streamStopped);
    session->processReceivedMessage(QStringLiteral(R"({"api":"km_resumePublishStream","streamUrl":"rtmp://a/b_1"})"));
    // This message carries no streamUrl. The signal must be sent all the same, with an empty
    // string as its argument.
    session->processReceivedMessage(QStringLiteral(R"({"api":"km_stopPublishStream"})"));
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().first().toString(), QStringLiteral("rtmp://a/b_1"));
    ASSERT_EQ(stopped.size(), 1);
    EXPECT_EQ(stopped.first().first().toString(), QString());
}

TEST_F(KmStreamContextTest, QosTickGradesTheOwnStreamAndKeepsPlayersApart)
{
    // The quality reports collect for a user in a class.
    signIn("teacher", "teacher");
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "teacher"}});
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter()),
                QStringLiteral("teacher"), url);
    // The teacher plays the very stream it publishes, so one URL has figures for both directions.
    // The two getters must keep them apart: upQuality in one, downQuality in the other.
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(url, 3);
    player->play();
    // Enter the media room: the 5 s QoS tick runs while in it.
    StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    // Polling for up to 20 s spans several ticks, so an early tick with another grade does not
    // fail the test; both directions only have to read 1 at the same moment.
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            return StreamContext::getStreamQos(url).contains(QStringLiteral("\"upQuality\": 1"))
                && StreamContext::getDownStreamQos(url).contains(QStringLiteral("\"downQuality\": 1"));
        },
        20000));
    EXPECT_EQ(StreamContext::getStreamQuality(), 1);
    EXPECT_FALSE(AVQualityReporter::instance()->remoteSamples(url).isEmpty());
}

TEST_F(KmStreamContextTest, MixNeedsAScreenCapture)
{
    const MixStreamConfig config = mixConfig(QStringLiteral("rtmp://live.test/app/mix_1"), QSize(640, 480),
                                             {MixStreamInput{QStringLiteral("other"), 0, 0, 480, 640, 0}});
    // No screen capture adapter exists yet, and that alone makes the mix fail. Once one has been
    // created, the same kind of input is accepted even without a camera adapter, as the report
    // test below shows.
    EXPECT_FALSE(StreamContext::mixStream(config));
}

TEST_F(KmStreamContextTest, CameraOnlyMixCarriesTheTeachersCamera)
{
    const QString cameraUrl = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter()),
                QStringLiteral("teacher"), cameraUrl);
    // The screen adapter only has to exist for a mix to be accepted; it is never started here.
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    const QString mixUrl = QStringLiteral("rtmp://live.test/app/mix_9");
    // The input's name matches neither of this client's own mix streams, so the camera is drawn
    // over the whole picture. That is why the player below must find the teacher's pattern in the
    // mix.
    const MixStreamConfig config =
        mixConfig(mixUrl, QSize(640, 480), {MixStreamInput{QStringLiteral("not-this-client"), 0, 0, 480, 640, 0}});
    ASSERT_TRUE(StreamContext::mixStream(config));

    QFrame seat;
    showFrame(seat);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(mixUrl, 1);
    player->setVideoFrame(&seat);
    player->play();
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(seat).userId == "teacher"; }, 20000));

    // Calling it again updates the same mix; without inputs it ends.
    ASSERT_TRUE(StreamContext::mixStream(config));
    MixStreamConfig stop = config;
    stop.inputs.clear();
    EXPECT_TRUE(StreamContext::mixStream(stop));
    EXPECT_TRUE(StreamContext::mixStream(stop)); // nothing to stop: still true
    EXPECT_TRUE(qortest::waitUntil(
        [&] {
            const auto streams = mediaengine::Engine::instance().publishedStreams();
            return std::find(streams.begin(), streams.end(), "mix_9") == streams.end();
        },
        10000));
}

TEST_F(KmStreamContextTest, MixCaptureAndProviderLiveFromFirstInputsToStop)
{
    PeerContext teacher;
    teacher._createCameraCaptureAdapter();
    teacher._createScreenCaptureAdapter();
    const MixStreamConfig config = mixConfig(QStringLiteral("rtmp://live.test/app/mix_2"), QSize(1280, 720),
                                             {MixStreamInput{QStringLiteral("other"), 0, 0, 720, 1280, 0}});
    // The first call with inputs creates the capture and the provider and sizes the picture from
    // the configuration. The call with empty inputs removes both and turns the frame callbacks'
    // output off, so no frames are delivered to a provider that is gone.
    ASSERT_TRUE(teacher._mixStream(config));
    ASSERT_NE(teacher.mixCapture(), nullptr);
    ASSERT_NE(teacher.mixProvider(), nullptr);
    EXPECT_EQ(teacher.mixProvider()->imageSize(), QSize(1280, 720));
    EXPECT_TRUE(teacher.cameraFrameCallback()->isOutputEnabled());
    EXPECT_EQ(teacher.mixCapture()->streamUrl(), QStringLiteral("rtmp://live.test/app/mix_2"));
    EXPECT_FALSE(teacher.mixCapture()->isStopped());

    MixStreamConfig stop = config;
    stop.inputs.clear();
    EXPECT_TRUE(teacher._mixStream(stop));
    EXPECT_EQ(teacher.mixCapture(), nullptr);
    EXPECT_EQ(teacher.mixProvider(), nullptr);
    EXPECT_FALSE(teacher.cameraFrameCallback()->isOutputEnabled());
    EXPECT_FALSE(teacher.screenFrameCallback()->isOutputEnabled());
}

TEST_F(KmStreamContextTest, RemotePlayersLeaveTheLocalQualityAlone)
{
    PeerContext student;
    const QString url = KmStreamContext::streamUrlOf(QStringLiteral("student"), 3);
    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(student._createCameraCaptureAdapter()),
                QStringLiteral("student"), url);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(url, 3);
    player->play();
    StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    // Waiting for a received grade proves that a tick has run. Without it, the 0 checked below
    // could simply be the value from before the first tick.
    ASSERT_TRUE(qortest::waitUntil(
        [&] { return StreamContext::getDownStreamQos(url).contains(QStringLiteral("\"downQuality\": 1")); }, 20000));
    // This client publishes nothing: its own indicator stays unknown.
    EXPECT_EQ(StreamContext::getStreamQuality(), 0);
}

TEST_F(KmStreamContextTest, PlayerThatReceivesNothingIsGradedZero)
{
    // Nobody publishes this stream: the player reads no bitrate, however few stalls it has.
    const QString url = KmStreamContext::streamUrlOf(QStringLiteral("absent"), 1);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(url, 1);
    player->play();
    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return !StreamContext::getDownStreamQos(url).isEmpty(); }, 20000));
    // By the table of stall counts, a player without stalls would be graded 1. With a bitrate of 0
    // the grade must be 0 instead, so that a stream that never arrived does not look perfect.
    EXPECT_EQ(StreamContext::getDownStreamQos(url),
              QStringLiteral("{\"downBitrate\": 0, \"downFps\": 0, \"downQuality\": 0}"));
    ASSERT_FALSE(qos.isEmpty());
    EXPECT_EQ(qos.first().at(0).toString(), url);
}

// A ZEGO class's RTMP context never enters a media room; its main-stream player still reports
// what it receives while it plays, and nothing is left once the last player is gone.
TEST_F(LiveFixture, SeparateRtmpContextGradesItsPlayersOutsideARoom)
{
    ASSERT_TRUE(KmStreamContext::initializeAsRtmpContext());
    auto teacher = std::make_unique<PeerContext>();
    const QString url = KmStreamContext::streamUrlOf(QStringLiteral("teacher"), 1);
    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(teacher->_createCameraCaptureAdapter()),
                QStringLiteral("teacher"), url);
    // KmStreamContext::initialize() is not called in this test, so the player has to come from the
    // separate context, which createMainStreamPlayer() reaches.
    std::unique_ptr<PlayerAdapter> player(StreamContext::createMainStreamPlayer());
    ASSERT_NE(player, nullptr);
    player->setStream(url, 1);
    player->play();
    QSignalSpy qualities(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    ASSERT_TRUE(qortest::waitUntil(
        [&] { return StreamContext::getDownStreamQos(url).contains(QStringLiteral("\"downQuality\": 1")); }, 20000));
    EXPECT_TRUE(qualities.isEmpty()) << "a received stream moved the own indicator";

    // Deleting the only player of this URL removes its stored figures at once: the getter is empty
    // straight away, without another tick.
    player.reset();
    EXPECT_TRUE(StreamContext::getDownStreamQos(url).isEmpty());
    teacher.reset();
    KmStreamContext::uninitializeRtmpContext();
}

TEST_F(KmStreamContextTest, ScreenMixTakesTheScreenFromWhereItIsShared)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    const ClassController *controller = context()->getClassController();
    ASSERT_NE(controller, nullptr);
    PeerContext teacher;
    teacher._createCameraCaptureAdapter();
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(teacher._createScreenCaptureAdapter());
    // On the 1280x720 picture the screen takes the left 960 columns at full height and the camera
    // a 320x240 box in the top right corner. The names come from the controller, and this is how
    // the mix recognises the inputs as this client's own.
    MixStreamConfig config = mixConfig(QStringLiteral("rtmp://live.test/app/mix_3"), QSize(1280, 720),
                                       {MixStreamInput{controller->mixScreenStreamName(), 0, 0, 720, 960, 0},
                                        MixStreamInput{controller->mixCameraStreamName(), 0, 960, 240, 1280, 0}});

    // The SDK captures the screen: its frames feed the mix.
    ASSERT_TRUE(teacher._mixStream(config));
    EXPECT_TRUE(teacher.screenFrameCallback()->isOutputEnabled());
    EXPECT_TRUE(teacher.cameraFrameCallback()->isOutputEnabled());
    EXPECT_EQ(teacher.mixProvider()->attachedWidget(), nullptr);

    // A shared widget: the mix copies the same widget itself.
    QWidget shared;
    shared.resize(640, 360);
    shared.show();
    WindowSnapShotProvider sharing;
    sharing.attachWidget(&shared);
    screen->setExternalScreenProvider(&sharing);
    ASSERT_TRUE(teacher._mixStream(config));
    // Calling the mix again switches the source while it runs. The SDK's screen frames must then
    // be off, or they would compete with the copies taken from the widget.
    EXPECT_FALSE(teacher.screenFrameCallback()->isOutputEnabled());
    EXPECT_EQ(teacher.mixProvider()->attachedWidget(), &shared);
    EXPECT_TRUE(teacher.mixProvider()->isStarted());

    // Only the screen: no camera overlay.
    config.inputs.removeLast();
    ASSERT_TRUE(teacher._mixStream(config));
    EXPECT_FALSE(teacher.cameraFrameCallback()->isOutputEnabled());
    config.inputs.clear();
    // The mix ends while the shared widget and its provider still exist. Both are declared after
    // the teacher context and so are destroyed before it.
    EXPECT_TRUE(teacher._mixStream(config));
}

// A mix is reported by the decoded path of its output when it starts and when it stops, also
// when a stop finds no mix running.
TEST_F(KmStreamContextTest, MixStartsAndStopsAreReportedByTheOutputPath)
{
    // The filter is one object for the whole process, so it is cleared to keep what earlier tests
    // left in it from affecting the reports awaited here.
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    PeerContext teacher;
    teacher._createScreenCaptureAdapter();
    // The escape and the query are there to test how the path is derived: scheme, host and
    // "?key=1" are dropped and %5F becomes an underscore, which leaves "/app/mix_4".
    const MixStreamConfig start = mixConfig(QStringLiteral("rtmp://live.test/app/mix%5F4?key=1"), QSize(640, 480),
                                            {MixStreamInput{QStringLiteral("other"), 0, 0, 480, 640, 0}});
    MixStreamConfig stop = start;
    stop.inputs.clear();
    // The stop deliberately comes before the start, so its report can only come from a stop that
    // found no mix running.
    EXPECT_TRUE(teacher._mixStream(stop));
    ASSERT_TRUE(teacher._mixStream(start));
    const struct
    {
        const char *subopt, *code, *message;
    } reports[] = {{"stop_mix_stream", "1031", "stop_mix_stream_km"},
                   {"start_mix_stream", "1030", "start_mix_stream_km"}};
    for (const auto &report : reports) {
        SCOPED_TRACE(report.subopt);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", report.subopt).isEmpty(); }));
        const qortest::Beacon beacon = beacons.with("subopt", report.subopt).first();
        EXPECT_EQ(beacon.value("code"), report.code);
        EXPECT_EQ(beacon.value("stream_id"), "/app/mix_4");
        EXPECT_EQ(beacon.value("sdk_type"), "km");
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()), report.message);
    }
}

// The inputs' rectangles (top, left, bottom, right) place the screen and the camera in the mixed
// picture: this client's screen and camera side by side, or any other first input as a camera
// over the whole picture.
TEST_F(KmStreamContextTest, MixInputsPlaceTheScreenAndTheCameraInThePicture)
{
    signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
    const ClassController *controller = context()->getClassController();
    ASSERT_NE(controller, nullptr);
    // The colours are opaque 0xAARRGGBB values, red for the screen and blue for the camera, so a
    // pixel tells which source was drawn there. White is the background where neither lies.
    constexpr quint32 kScreen = 0xFFFF0000;
    constexpr quint32 kCamera = 0xFF0000FF;
    constexpr quint32 kWhite = 0xFFFFFFFF;
    // The chosen pixels show that right and bottom are exclusive. With a screen input ending at
    // 960, column 959 is the last screen pixel and 960 the first camera pixel; with a camera input
    // ending at 240, row 239 is still camera and row 240 is white.
    const struct
    {
        const char *name;
        QList<MixStreamInput> inputs;
        QList<QPair<QPoint, quint32>> pixels;
    } cases[] = {
        {"screen and camera",
         {MixStreamInput{controller->mixScreenStreamName(), 0, 0, 720, 960, 0},
          MixStreamInput{controller->mixCameraStreamName(), 0, 960, 240, 1280, 0}},
         {{QPoint(0, 0), kScreen}, {QPoint(959, 719), kScreen}, {QPoint(960, 0), kCamera},
          {QPoint(1279, 239), kCamera}, {QPoint(960, 240), kWhite}, {QPoint(1279, 719), kWhite}}},
        {"camera only",
         {MixStreamInput{QStringLiteral("other"), 0, 0, 720, 1280, 0}},
         {{QPoint(0, 0), kCamera}, {QPoint(640, 360), kCamera}, {QPoint(1279, 719), kCamera}}},
    };
    // The 16:9 screen frame goes into a 960x720 area, which is 4:3. Since both of its opposite
    // corners must be red, the frame has to be stretched to fill the rectangle, not fitted with
    // bars.
    const std::vector<quint32> screenFrame(640 * 360, kScreen);
    const std::vector<quint32> cameraFrame(320 * 240, kCamera);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps the frames and layout of one from showing up in the
        // next.
        PeerContext teacher;
        teacher._createCameraCaptureAdapter();
        teacher._createScreenCaptureAdapter();
        ASSERT_TRUE(teacher._mixStream(mixConfig(QStringLiteral("rtmp://live.test/app/mix_5"), QSize(1280, 720),
                                                 c.inputs)));
        KmMixStreamProvider *provider = teacher.mixProvider();
        ASSERT_NE(provider, nullptr);
        // The frames are handed straight to the provider, so the result does not depend on any
        // capture device or on timing.
        provider->setScreenFrame(reinterpret_cast<const uchar *>(screenFrame.data()), 640, 360);
        provider->setOverlayFrame(reinterpret_cast<const uchar *>(cameraFrame.data()), 320, 240);
        // The buffer starts at 0, which equals none of the expected colours, so a pixel that was
        // never written fails the check.
        std::vector<quint32> picture(1280 * 720, 0);
        uchar *data = reinterpret_cast<uchar *>(picture.data());
        int width = 1280;
        int height = 720;
        ASSERT_TRUE(provider->captureImage(data, width, height));
        for (const auto &pixel : c.pixels) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(pixel.first.x()).arg(pixel.first.y()).toStdString());
            // Rows follow each other without padding, so a pixel lies at y * 1280 + x: (959, 719)
            // is element 921279. Widening to size_t first keeps the arithmetic unsigned, like the
            // index.
            EXPECT_EQ(picture[size_t(pixel.first.y()) * 1280 + size_t(pixel.first.x())], pixel.second);
        }
    }
}
