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
    // VLC plays with its dummy outputs unless a test asks otherwise.
    if (qEnvironmentVariableIsEmpty("QOR_VLC_TEST_ARGS"))
        qputenv("QOR_VLC_TEST_ARGS", "--aout=adummy --vout=vdummy");
    // Without a sound device GStreamer's automatic audio sink falls back to a null sink that
    // still keeps the clock's pace, so clips play in real time.
    folder_ = std::make_unique<QTemporaryDir>();
    colour_ = mediatest::makeColourClip(folder_->path());
    tone_ = mediatest::makeToneClip(folder_->path());
    QTemporaryDir longFolder;
    long_ = mediatest::makeColourClip(longFolder.path(), 20);
    server_ = std::make_unique<mediatest::MediaServer>();
    ASSERT_TRUE(server_->start());
    server_->addClip(QStringLiteral("/colour.mp4"), colour_, "video/mp4");
    server_->addClip(QStringLiteral("/tone.mp3"), tone_, "audio/mpeg");
    server_->addClip(QStringLiteral("/long.mp4"), long_, "video/mp4");
}

void MediaClips::TearDown()
{
    server_.reset();
    folder_.reset();
}

} // namespace playertest
