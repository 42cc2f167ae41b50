// A follower wired to a master view the way the document layer wires them, both playing the
// 20 s colour clip from the loopback media server on the Qt engine.
#include "MediaClips.h"
#include "ViewFixture.h"
#include "view/avplayer/VideoPlayerView.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace playertest;

namespace {

class Synchronisation : public ViewFixture
{
protected:
    // The master goes first: it is the sender of one connection and the context object of the
    // other, so its destruction ends both before the follower goes. Both views are gone before the
    // base fixture is torn down.
    void TearDown() override
    {
        master.reset();
        follower.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<VideoPlayerView> master;
    std::unique_ptr<VideoPlayerView> follower;

    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(MediaClips::instance()->ready());
        // Video windows: the engine draws into them, which keeps playback at the clock's pace.
        master = std::make_unique<VideoPlayerView>(nullptr, true);
        follower = std::make_unique<VideoPlayerView>(nullptr, false);
        for (VideoPlayerView *view : {master.get(), follower.get()}) {
            view->setupUi();
            view->resize(368, 207);
            view->show();
        }
        // "updateAVDocControl" from the master, and its answer to "control" from the follower.
        QObject::connect(master.get(), &AVPlayerBaseView::signal_controlUpdated, follower.get(),
                         [this](int state, int position) {
                             // State 0 leaves the follower's playback alone, 1 plays it, and
                             // another value passes false to play; the position goes along in both
                             // calls. The rate is copied for state 0 too.
                             if (state != 0)
                                 follower->play(state == 1, position);
                             follower->setPlaybackRate(master->playbackRate());
                         });
        QObject::connect(follower.get(), &AVPlayerBaseView::signal_requestSynch, master.get(), [this] {
            // While the master preloads, a request gets no answer at all, neither state nor rate.
            if (master->isPreloading())
                return;
            // The same mapping as above, but read from the master at the moment of the request
            // instead of from a signal's arguments.
            if (master->playerState() != 0)
                follower->play(master->playerState() == 1, master->positionSeconds());
            follower->setPlaybackRate(master->playbackRate());
        });
    }
    // The engine's position is in milliseconds, while seek and positionSeconds count whole
    // seconds, too coarse for the comparison in inStep.
    qint64 at(AVPlayerBaseView &view) { return view.corePlayer()->position(); }
    // The bound is exclusive: 12400 against 11500 is in step, a difference of exactly 1000 is not.
    bool inStep() { return qAbs(at(*master) - at(*follower)) < 1000; }
};

TEST_F(Synchronisation, TheFollowerStaysWithinASecondThroughPlayPauseSeekAndRate)
{
    // The spies exist before open is called, so a load that finishes early is still counted.
    QSignalSpy masterLoaded(master.get(), &AVPlayerBaseView::signal_loaded);
    QSignalSpy followerLoaded(follower.get(), &AVPlayerBaseView::signal_loaded);
    ASSERT_TRUE(master->open(MediaClips::instance()->longUrl()));
    ASSERT_TRUE(follower->open(MediaClips::instance()->longUrl()));
    ASSERT_TRUE(qortest::waitUntil([&] { return masterLoaded.count() && followerLoaded.count(); }, 20000));
    EXPECT_EQ(master->playerState(), QMediaPlayer::PausedState) << "a preload ends paused";

    QMetaObject::invokeMethod(master.get(), "togglePlay");
    // Two views resting at the start would be in step as well. Past 1500 a follower left at 0
    // fails the next check.
    ASSERT_TRUE(qortest::waitUntil([&] { return follower->isPlaying() && at(*master) > 1500; }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return inStep(); }, 5000)) << at(*master) << " " << at(*follower);

    QMetaObject::invokeMethod(master.get(), "togglePlay");
    ASSERT_TRUE(qortest::waitUntil([&] { return follower->playerState() == QMediaPlayer::PausedState; }, 5000));
    EXPECT_TRUE(qortest::waitUntil([&] { return inStep(); }, 5000)) << at(*master) << " " << at(*follower);

    QMetaObject::invokeMethod(master.get(), "togglePlay");
    QMetaObject::invokeMethod(master.get(), "seek", Q_ARG(int, 12));
    // The seek goes to 12 s, or 12000; the wait accepts the follower from half a second before
    // that.
    ASSERT_TRUE(qortest::waitUntil([&] { return at(*follower) >= 11500 && follower->isPlaying(); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return inStep(); }, 5000)) << at(*master) << " " << at(*follower);

    // A rate change travels with the next state report.
    master->setPlaybackRate(1.5f);
    // Seeking to the current second makes the master report its state with hardly a jump. The rate
    // is checked without a wait, so the report has to reach the follower within this call.
    QMetaObject::invokeMethod(master.get(), "seek", Q_ARG(int, master->positionSeconds()));
    EXPECT_EQ(follower->playbackRate(), 1.5f);
    // Taken after the seek, so that its jump does not count as played time.
    const qint64 from = at(*master);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return at(*master) > from + 2000; }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return inStep(); }, 5000)) << at(*master) << " " << at(*follower);
    // 2000 ms of clip at 1.5 take about 1333 ms, less 200 of tolerance gives 1133. The clock also
    // ran through the wait for inStep, so only a lower bound is checked.
    EXPECT_GE(clock.elapsed(), 2000 / 1.5 - 200) << "played at the chosen rate, not faster";
}

} // namespace
