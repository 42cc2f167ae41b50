// Server failures through the real engines: the view changes from VLC to Qt, and the Qt engine's
// failure on the one address ends in the retry hint.
#include "MediaClips.h"
#include "ViewFixture.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"

using namespace playertest;

namespace {

// The network check is a static of VLCMediaPlayer and so outlives a view. SetUp installs a check
// that reports true and TearDown puts nullptr back, which keeps the replacement from leaking into
// later tests.
class ServerFailures : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        ASSERT_TRUE(MediaClips::instance()->ready());
        VLCMediaPlayer::setNetworkCheckForTests([] { return true; });
    }
    void TearDown() override
    {
        VLCMediaPlayer::setNetworkCheckForTests(nullptr);
        ViewFixture::TearDown();
    }
};

TEST_F(ServerFailures, NotFoundAndBadGatewayEndInTheRetryHintAfterAnEngineChange)
{
    auto &server = MediaClips::instance()->server();
    // Each status gets its own path and a new view, so the request counts and the engine change of
    // the 404 pass cannot satisfy the 502 pass.
    for (const auto &[path, status] : {std::pair<const char *, int>{"/view-404.mp4", 404}, {"/view-502.mp4", 502}}) {
        server.addClip(path, MediaClips::instance()->colourBytes(), "video/mp4");
        mediatest::ClipBehaviour failing;
        failing.status = status;
        server.setBehaviour(path, failing);
        auto view = audioView(true);
        ASSERT_TRUE(view->open(server.url(path)));
        EXPECT_EQ(view->corePlayer()->playerType(), "VLC");
        ASSERT_TRUE(qortest::waitUntil([&] { return view->hintKey() == "mediaNetworkError"; }, 20000)) << path;
        EXPECT_EQ(view->corePlayer()->playerType(), "Qt") << "the first failure changed the engine";
        EXPECT_EQ(hintButton(view.get())->text(), "Retry");
        // A lower bound, since an engine may ask for the same clip more than once.
        EXPECT_GE(server.requestCount(path), 2) << "both engines asked";
    }
}

TEST_F(ServerFailures, TheQtEngineWalksTheAddressesFromItsOwnErrorReport)
{
    auto &server = MediaClips::instance()->server();
    QStringList urls;
    for (const char *path : {"/walk-a.mp4", "/walk-b.mp4"}) {
        server.addClip(path, MediaClips::instance()->colourBytes(), "video/mp4");
        mediatest::ClipBehaviour failing;
        failing.status = 404;
        server.setBehaviour(path, failing);
        // Both addresses answer 404, so neither engine can end the walk by loading a clip.
        urls << server.url(path);
    }
    auto view = audioView(true);
    // The addresses go to a single open call as one string, separated by semicolons.
    ASSERT_TRUE(view->open(urls.join(';')));
    ASSERT_TRUE(qortest::waitUntil([&] { return view->hintKey() == "mediaNetworkError"; }, 20000));
    EXPECT_EQ(view->corePlayer()->playerType(), "Qt");
    EXPECT_EQ(view->addressIndex(), 0) << "the walk wrapped after the last address";
    // Index 0 alone would also fit a walk that never left the first address. The request for the
    // second path shows that it went 0, 1 and back to 0.
    EXPECT_GE(server.requestCount("/walk-b.mp4"), 1) << "the Qt engine went on to the second address";
}

} // namespace
