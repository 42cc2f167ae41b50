// The live player in a student's process shows the presenter of another process: the stream id
// of the FLV address reaches the presenter's published camera, whose picture carries his user id.
#include "media/TRTCLivePlayer.h"

#include "app/CGlobalContext.h"
#include "../../http/tests/ProgramLog.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"
#include "TestSupport.h"

#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tessaly;

namespace {

// Reads the frame the engine last drew into the window and decodes the user id in its pattern. No
// frame yet, or a picture that does not decode, gives an empty string, so callers can poll it
// before the first frame arrives.
QString userShownIn(WId window)
{
    const QImage image = mediaengine::Engine::instance().renderedFrame(window);
    const mediaengine::PatternInfo info = image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

} // namespace

TEST(LivePlayerPresenter, TheStudentsPlayerShowsThePresenterOfAnotherProcess)
{
    httptest::useProgramDataFolder();
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    TRTCLivePlayer *player = TRTCLivePlayer::instance();
    // The engine of this process and the peer process below are given the same relay port; the
    // relay is the only link between them.
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    const std::uint32_t appId = CGlobalContext::instance()->trtcAppId();
    qortest::MediaPeerProcess presenter;
    // The last argument has to equal what streamId() builds from the same app id, room 22 and
    // presenter 3001, or the player would ask for a stream that nobody publishes.
    ASSERT_TRUE(presenter.start(QStringLiteral("presenter-peer"),
                                {QString::number(relay.port()), "22", "3001",
                                 QString("%1_22_3001_main").arg(appId)}));
    ASSERT_TRUE(presenter.waitForOutput("READY\n"));

    QWidget seat;
    seat.resize(320, 180);
    player->init();
    player->setRenderWindow(reinterpret_cast<TXView>(seat.winId()));
    player->startPlay(TRTCLivePlayer::flvUrl(L"live.example", appId, 22, 3001).c_str(), PLAY_TYPE_LIVE_FLV);
    // The peer was started as user 3001, so only its own picture satisfies this.
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat.winId()) == QStringLiteral("3001"); }, 20000));
    player->stopPlay();
    TRTCLivePlayer::destroyInstance();
    CGlobalContext::destroyInstance();
}
