#include "MediaClips.h"

namespace playertest {

namespace {
MediaClips *s_clips = nullptr;
const auto s_registered = ::testing::AddGlobalTestEnvironment(s_clips = new MediaClips());
} // namespace

MediaClips *MediaClips::instance()
{
    return s_clips;
}

void MediaClips::SetUp()
{
    // GStreamer's playbin takes this sink: the machines that run the tests have no sound device.
    qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
    folder_ = std::make_unique<QTemporaryDir>();
    colour_ = mediatest::makeColourClip(folder_->path());
    tone_ = mediatest::makeToneClip(folder_->path());
    server_ = std::make_unique<mediatest::MediaServer>();
    ASSERT_TRUE(server_->start());
    server_->addClip(QStringLiteral("/colour.mp4"), colour_, "video/mp4");
    server_->addClip(QStringLiteral("/tone.mp3"), tone_, "audio/mpeg");
}

void MediaClips::TearDown()
{
    server_.reset();
    folder_.reset();
}

} // namespace playertest
