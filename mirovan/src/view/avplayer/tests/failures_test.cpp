// Server failures through the real engines: the view changes from VLC to Qt, and the Qt engine's
// failure on the one address ends in the retry hint.
#include "MediaClips.h"
#include "ViewFixture.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"

using namespace playertest;

namespace {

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
        EXPECT_GE(server.requestCount(path), 2) << "both engines asked";
    }
}

} // namespace
