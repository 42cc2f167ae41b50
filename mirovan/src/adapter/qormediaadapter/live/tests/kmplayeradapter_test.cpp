/*
 * These tests drive a player adapter against a live streaming fixture and check what it signals,
 * logs and draws. The player comes from the stream context, so the context must be initialised
 * before a test body runs. Tests then set a stream, start playback and feed in errors or status
 * codes, or publish a camera under the same URL and read the pictures back from a widget. Results
 * are observed through signal spies, captured log lines and frame numbers found in the rendered
 * pattern. Anything that may arrive through the event loop or another thread is awaited rather
 * than checked at once.
 */
#include "LiveFixture.h"

#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/streamcontext/StreamContextSignal.h"

#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace livetest;

namespace {

// Each test gets a fresh player that has no stream set and is not playing.
class KmPlayerAdapterTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        KmStreamContext::initialize();
        // A fatal failure here or below ends the set-up, and GoogleTest then skips the test body,
        // so no test runs with a null player.
        ASSERT_TRUE(StreamContext::isInitialized());
        // The cast is unchecked: it relies on the context just initialised creating adapters of
        // this concrete type. The fixture owns the returned pointer.
        player.reset(static_cast<KmPlayerAdapter *>(StreamContext::createPlayerAdapter()));
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override
    {
        // The player goes before the base fixture is torn down, so its destructor still runs with
        // the live environment in place.
        player.reset();
        LiveFixture::TearDown();
    }

    // The teacher's camera, published under url.
    void publishTeacher(const QString &url)
    {
        startCamera(dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter()),
                    QStringLiteral("teacher"), url);
    }

    std::unique_ptr<KmPlayerAdapter> player;
};

} // namespace

TEST_F(KmPlayerAdapterTest, AQueryChangeKeepsPlayingAndAnotherStreamRestarts)
{
    // The second argument is the stream type, which the player writes to its log as streamType.
    player->setStream(QStringLiteral("rtmp://live.test/app/s_1?t=1"), 3);
    player->play();
    // The spies are attached after the first play, so they count only what the later setStream
    // calls cause.
    QSignalSpy stops(player.get(), &PlayerAdapter::signal_playerStop);
    QSignalSpy starts(player.get(), &PlayerAdapter::signal_playerStart);

    player->setStream(QStringLiteral("rtmp://live.test/app/s_1?t=2"), 3);
    // Only the query differs, so the player counts this as the same stream: it keeps the URL it is
    // playing, t=1, and does not adopt t=2.
    EXPECT_EQ(player->stream(), QStringLiteral("rtmp://live.test/app/s_1?t=1"));
    EXPECT_TRUE(stops.isEmpty());

    player->setStream(QStringLiteral("rtmp://live.test/app/s_2?t=1"), 3);
    EXPECT_EQ(player->stream(), QStringLiteral("rtmp://live.test/app/s_2?t=1"));
    // s_1 and s_2 differ before the query, so this change makes one stop and one start without the
    // test calling play again.
    EXPECT_EQ(stops.size(), 1);
    EXPECT_EQ(starts.size(), 1);
}

TEST_F(KmPlayerAdapterTest, FailedPlaysAreRetriedAfterTwoSecondsAtMostFiveTimes)
{
    qortest::LogCapture log;
    player->setStream(QStringLiteral("rtmp://live.test/app/r_1"), 1);
    player->play();
    QSignalSpy errors(player.get(), &PlayerAdapter::signal_playerError);
    // Attached after the initial play, so every start counted here is a replay.
    QSignalSpy starts(player.get(), &PlayerAdapter::signal_playerStart);
    // One error more than the retry budget: the first kMaxRetries errors each earn a replay and
    // the last one finds the budget used up.
    for (int i = 0; i < KmPlayerAdapter::kMaxRetries + 1; ++i)
        emit player->signal_error(1003);
    // Every error is reported to listeners, including the one that is no longer retried.
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.size() == KmPlayerAdapter::kMaxRetries + 1; }));
    EXPECT_TRUE(log.contains(QStringLiteral("no more replays")));
    // The replays run 2 s later: a stop and a play of the same URL each.
    EXPECT_TRUE(qortest::waitUntil([&] { return starts.size() == KmPlayerAdapter::kMaxRetries; }, 15000));
    EXPECT_EQ(player->stream(), QStringLiteral("rtmp://live.test/app/r_1"));
}

TEST_F(KmPlayerAdapterTest, ErrorsOfAStoppedPlayerAreNotRetried)
{
    qortest::LogCapture log;
    player->setStream(QStringLiteral("rtmp://live.test/app/r_2"), 1);
    // The stream is set but play was never called, so this error must schedule nothing.
    player->onError(1003);
    // A playing player's error, taken after the stopped one's, is retried after the same delay.
    std::unique_ptr<KmPlayerAdapter> playing(static_cast<KmPlayerAdapter *>(StreamContext::createPlayerAdapter()));
    playing->setStream(QStringLiteral("rtmp://live.test/app/r_3"), 1);
    playing->play();
    QSignalSpy replayed(playing.get(), &PlayerAdapter::signal_playerStart);
    replayed.clear();
    playing->onError(1003);
    ASSERT_TRUE(qortest::waitUntil([&] { return replayed.size() == 1; }, 10000));
    // The log is shared by both players. The stopped player's error came first, so a replay of its
    // own would have been due by the time the playing one restarted; one line therefore means only
    // the playing player retried.
    EXPECT_EQ(log.messages().filter(QStringLiteral("KmPlayerAdapter::retryPlay")).size(), 1);
    playing->stop();
}

// A replay pending after an error belongs to the start it follows: a stop and a new start drop
// it. The second error's replay is the only one expected; a marker started after that replay's
// timer fires after it.
TEST_F(KmPlayerAdapterTest, APendingReplayEndsWithAStopAndANewStart)
{
    qortest::LogCapture log;
    player->setStream(QStringLiteral("rtmp://live.test/app/r_4"), 1);
    player->play();
    player->onError(1003);
    player->stop();
    player->play();
    player->onError(1003);
    bool marker = false;
    // 200 ms longer than the 2 s replay delay and started after both errors, so a replay left over
    // from the first error would also have been logged by the time the marker is set.
    QTimer::singleShot(2200, Qt::PreciseTimer, [&] { marker = true; });
    ASSERT_TRUE(qortest::waitUntil([&] { return marker; }, 10000));
    EXPECT_EQ(log.messages().filter(QStringLiteral("KmPlayerAdapter::retryPlay")).size(), 1);
    player->stop();
}

// An SDK play error code paired with the class expected in the signal for large classes.
struct LargeClassError
{
    int code;
    int largeClassCode;
};

class KmPlayerLargeClassErrorTest : public KmPlayerAdapterTest, public ::testing::WithParamInterface<LargeClassError>
{
};

TEST_P(KmPlayerLargeClassErrorTest, BecomesALargeClassErrorWithoutReplay)
{
    // The signal comes from the shared StreamContextSignal instance and not from the player, so
    // the spy has to watch that object.
    QSignalSpy largeClass(StreamContextSignal::instance(), &StreamContextSignal::signal_playErrorOfLargeClass);
    player->setStream(QStringLiteral("rtmp://live.test/app/l_1"), 1);
    player->play();
    player->onError(GetParam().code);
    // Checked without waiting: a direct onError call must emit the signal before it returns. The
    // assertion also guards the read of the first entry below.
    ASSERT_EQ(largeClass.size(), 1);
    EXPECT_EQ(largeClass.first().first().toInt(), GetParam().largeClassCode);
}

// Several codes can share a class: 1001 and 1007 both give 1. Code 1000 gives 0 and is still
// signalled, not swallowed.
INSTANTIATE_TEST_SUITE_P(Codes, KmPlayerLargeClassErrorTest,
                         ::testing::Values(LargeClassError{1000, 0}, LargeClassError{1001, 1}, LargeClassError{1007, 1},
                                           LargeClassError{1002, 3}, LargeClassError{1006, 2}));

TEST_F(KmPlayerAdapterTest, EndOfStreamStatusBecomesError1006AndTheFirstPictureEndsIt)
{
    QSignalSpy errors(player.get(), &KmPlayerAdapter::signal_error);
    QSignalSpy largeClass(StreamContextSignal::instance(), &StreamContextSignal::signal_playErrorOfLargeClass);
    player->setStream(QStringLiteral("rtmp://live.test/app/e_1"), 1);
    player->play();
    player->onStatus(player.get(), 2006);
    // The status is turned into the error within the onStatus call, whereas the large class signal
    // that follows from it is awaited.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toInt(), 1006);
    EXPECT_TRUE(qortest::waitUntil([&] { return !largeClass.isEmpty(); }));
    EXPECT_EQ(largeClass.first().first().toInt(), 2);
    // The first picture withdraws it at once: the stream delivers.
    player->onStatus(player.get(), 2010);
    // The last entry is read because the earlier class 2 report is still in the spy; 0 replaces
    // it.
    EXPECT_EQ(largeClass.last().first().toInt(), 0);
    // Buffering events are counted for the QoS tick.
    player->onStatus(player.get(), 2008);
    player->onStatus(player.get(), 2008);
    // Reading the count also resets it: two events give 2, and the next read gives 0.
    EXPECT_EQ(player->bufferingSincePoll(), 2);
    EXPECT_EQ(player->bufferingSincePoll(), 0);
}

TEST_F(KmPlayerAdapterTest, StatisticsShowingDataReportTheStreamAsDelivering)
{
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    publishTeacher(url);
    QFrame seat;
    showFrame(seat);
    player->setStream(url, 3);
    player->setVideoFrame(&seat);
    player->play();
    QSignalSpy largeClass(StreamContextSignal::instance(), &StreamContextSignal::signal_playErrorOfLargeClass);
    // Nothing else polls the player here, so the condition calls statistics itself on each pass
    // until data shows up and the report is emitted.
    ASSERT_TRUE(qortest::waitUntil(
        [&] {
            player->statistics();
            return !largeClass.isEmpty();
        },
        10000));
    EXPECT_EQ(largeClass.last().first().toInt(), 0);
    EXPECT_GT(player->getPlaybackStatistic(), 0);
    player->stop();
    EXPECT_EQ(player->getRealTimeVolume(), 0);
    // Taken after the stop, so the following statistics call is the only thing that could change
    // it.
    const int stalls = player->stallCount();
    player->statistics();
    EXPECT_EQ(player->stallCount(), stalls); // not playing: nothing counted
}

TEST_F(KmPlayerAdapterTest, RenderWindowFollowsTheFrame)
{
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    publishTeacher(url);
    QFrame first;
    QFrame second;
    showFrame(first);
    showFrame(second);
    player->setStream(url, 3);
    player->setVideoFrame(&first);
    player->play();
    // The camera publishes a numbered test pattern; a valid one read back from the widget proves
    // that decoded pictures are being drawn there.
    ASSERT_TRUE(qortest::waitUntil([&] { return patternIn(first).valid; }, 10000));

    // Re-bound: the second frame gets the pictures and the first one keeps its last.
    player->setVideoFrame(&second);
    ASSERT_TRUE(qortest::waitUntil([&] { return patternIn(second).valid; }, 10000));
    const quint32 lastOnFirst = patternIn(first).frameNumber;
    const quint32 onSecond = patternIn(second).frameNumber;
    // Waiting for later frames gives the first widget time to change if it were still bound. If
    // onSecond is 40, the wait ends at frame 43 or later.
    ASSERT_TRUE(qortest::waitUntil([&] { return patternIn(second).frameNumber > onSecond + 2; }, 10000));
    EXPECT_EQ(patternIn(first).frameNumber, lastOnFirst);

    // Unbound: nothing more is drawn anywhere.
    player->setVideoFrame(nullptr);
    const quint32 lastOnSecond = patternIn(second).frameNumber;
    // A second player of the same stream shows frames that the unbound one would have drawn.
    QFrame third;
    showFrame(third);
    // Without this player, an unchanged number on the second widget could just mean that the
    // camera had stalled. Once the third widget is more than two frames past it, the stream has
    // demonstrably moved on.
    std::unique_ptr<PlayerAdapter> witness(StreamContext::createPlayerAdapter());
    witness->setStream(url, 3);
    witness->setVideoFrame(&third);
    witness->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return patternIn(third).frameNumber > lastOnSecond + 2; }, 10000));
    EXPECT_EQ(patternIn(second).frameNumber, lastOnSecond);
    // Removing the frame ends only the drawing; playback goes on.
    EXPECT_TRUE(player->isPlaying());
    witness->stop();
}

// A seat whose native window went gets a new one on the next update, and the pictures follow it.
TEST_F(KmPlayerAdapterTest, UpdatingTheRenderWindowRebindsASeatWhoseWindowWent)
{
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    publishTeacher(url);
    // QWidget::destroy is protected, so the local type makes it public for the test to drop the
    // native window while the widget lives on.
    struct Seat : QFrame
    {
        using QWidget::destroy;
    } seat;
    showFrame(seat);
    player->setStream(url, 3);
    player->setVideoFrame(&seat);
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return patternIn(seat).valid; }, 10000));
    seat.destroy();
    // internalWinId only reports the handle. Calling winId instead would create a new window and
    // hide the state being tested.
    ASSERT_EQ(seat.internalWinId(), WId(0));
    player->updateRenderWindow();
    ASSERT_NE(seat.internalWinId(), WId(0));
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(seat).valid; }, 10000));
    player->stop();
}

TEST_F(KmPlayerAdapterTest, LogLinesCarryTheirValuesJoinedToTheirLabels)
{
    const QString url = QStringLiteral("rtmp://live.test/app/v_1");
    // The frame below only points into this picture's planes, so the picture has to outlive the
    // callback step.
    const mediaengine::FramePtr picture = mediaengine::makePatternFrame("cam", 1, 0, 16, 16);
    KmMediaCallback camera(QorMediaSdk::MEDIA_SOURCE_CAMERA);
    camera.setOutputEnabled(true);
    QorMediaSdk::MediaFrame frame;
    // Cleared first so that the fields not set below hold zero instead of stack garbage.
    std::memset(&frame, 0, sizeof frame);
    frame.sourceKind = QorMediaSdk::MEDIA_SOURCE_CAMERA;
    frame.videoFormat = QorMediaSdk::MEDIA_FORMAT_I420;
    frame.width = picture->width;
    frame.height = picture->height;
    frame.planes[0] = picture->y.data();
    frame.planes[1] = picture->u.data();
    frame.planes[2] = picture->v.data();
    frame.strides[0] = picture->width;
    // I420 stores both chroma planes at half the luma width, so they share a stride that differs
    // from the first.
    frame.strides[1] = frame.strides[2] = picture->chromaWidth();

    // In order, on one player: each step leaves the player as the next one needs it.
    const struct { QString line; std::function<void()> act; } cases[] = {
        {QStringLiteral("KmPlayerAdapter.setVolume:50"), [&] { player->setVolume(50); }},
        {QStringLiteral("KmPlayerAdapter::doPlay:") + url + QStringLiteral("?t=1"),
         [&] {
             // The query appears in the doPlay line but not in the new and old stream lines of the
             // next step, which compare the URLs without it.
             player->setStream(url + QStringLiteral("?t=1"), 3);
             player->play();
         }},
        {QStringLiteral("KmPlayerAdapter::setStream: new stream:") + url + QStringLiteral(" old stream:") + url,
         [&] { player->setStream(url + QStringLiteral("?t=2"), 3); }},
        {QStringLiteral("KmPlayerAdapter::setStream: restart play:rtmp://live.test/app/v_2,streamType=1"),
         [&] { player->setStream(QStringLiteral("rtmp://live.test/app/v_2"), 1); }},
        // Arrives from the SDK's thread.
        {QStringLiteral("KmPlayerCallback::OnPlayError:1002"),
         [&] { mediaengine::Control::injectPlayerError("v_2", 1002); }},
        {QStringLiteral("KmMediaCallback::OnMediaCallBack: videoFormat=1"),
         [&] { camera.OnMediaCallBack(frame, nullptr); }},
    };
    for (const auto &c : cases) {
        // A new capture for each step, so a line logged by an earlier step cannot satisfy a later
        // one.
        qortest::LogCapture log;
        c.act();
        // The whole message has to match, not just a part of it, so a stray space between label
        // and value fails the case.
        EXPECT_TRUE(qortest::waitUntil([&] { return log.messages().contains(c.line); }))
            << c.line.toStdString() << "\n" << log.text().toStdString();
    }
}

// A stream URL carries user ids and CDN addresses from outside: it never breaks its line.
TEST_F(KmPlayerAdapterTest, StreamUrlsAreLoggedEscapedOnTheirLines)
{
    // The line break would let the rest of the URL pass for a log record of its own if it were
    // written raw.
    const QString base = QStringLiteral("rtmp://live.test/app/c\nFATAL forged");
    qortest::LogCapture log;
    player->setStream(base + QStringLiteral("_1?t=1"), 3);
    player->play();
    player->setStream(base + QStringLiteral("_1?t=2"), 3);
    player->setStream(base + QStringLiteral("_2"), 3);
    // The same URL again, query included, to reach the message for an unchanged line.
    player->setStream(base + QStringLiteral("_2"), 3);
    for (const QString &label : {QStringLiteral("KmPlayerAdapter::doPlay:"), QStringLiteral("new stream:"),
                                 QStringLiteral("restart play:"), QStringLiteral("line not changed:")}) {
        const QStringList lines = log.messagesWith(label);
        // Without this check a label that was never logged would pass, as the loop below would
        // have nothing to examine.
        EXPECT_FALSE(lines.isEmpty()) << label.toStdString();
        for (const QString &line : lines)
            EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
    }
    player->stop();
}
