// The VLC-Qt subset over libvlc, playing the colour clip from the loopback media server with
// VLC's dummy outputs.
#include "MediaClips.h"
#include "VlcQt.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using playertest::MediaClips;

namespace {

// Sets up dummy audio and video outputs, so the tests need neither a sound device nor a display.
class VlcKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MediaClips::instance()->ready());
        // Has to be set before a test calls VlcCommon::args(), which reads the environment on each
        // call.
        qputenv("QOR_VLC_TEST_ARGS", "--aout=adummy --vout=vdummy");
    }
    void TearDown() override { qunsetenv("QOR_VLC_TEST_ARGS"); }
};

TEST_F(VlcKit, ArgumentsComeFromTheEnvironmentAfterTheDefaults)
{
    // The leading space checks that empty parts are dropped rather than passed on as an empty
    // argument.
    qputenv("VLC_ARGS", " --packetizer-mpegvideo-sync-iframe --avcodec-hw=any");
    const QStringList args = VlcCommon::args();
    const int sync = args.indexOf("--packetizer-mpegvideo-sync-iframe");
    ASSERT_GE(sync, 0);
    EXPECT_EQ(args.at(sync + 1), "--avcodec-hw=any");
    EXPECT_GT(args.indexOf("--vout=vdummy"), sync) << "the test words follow VLC_ARGS";
    qunsetenv("VLC_ARGS");
}

TEST_F(VlcKit, AnUnknownOptionLeavesNoCore)
{
    // Replaces the words from SetUp(), so libvlc refuses to start and the null-handle paths are
    // exercised.
    qputenv("QOR_VLC_TEST_ARGS", "--no-such-option-here");
    VlcInstance instance(VlcCommon::args());
    EXPECT_FALSE(instance.status());
    VlcMediaPlayer player(&instance);
    EXPECT_EQ(player.core(), nullptr);
    player.play(); // harmless without a core
    EXPECT_EQ(player.state(), Vlc::Idle);
}

TEST_F(VlcKit, TheColourClipPlaysToItsEndWithEveryEvent)
{
    VlcInstance instance(VlcCommon::args());
    ASSERT_TRUE(instance.status());
    instance.setLogLevel(Vlc::DisabledLevel);
    // Declared after the instance, so it is destroyed first; otherwise the instance, as its
    // parent, would try to delete an object on the stack.
    VlcMediaPlayer player(&instance);
    QSignalSpy lengths(&player, &VlcMediaPlayer::lengthChanged);
    QSignalSpy times(&player, &VlcMediaPlayer::timeChanged);
    QSignalSpy playing(&player, &VlcMediaPlayer::playing);
    QSignalSpy ended(&player, &VlcMediaPlayer::end);
    QSignalSpy opening(&player, &VlcMediaPlayer::opening);
    // Not deleted here: the instance is its parent and frees it.
    auto *media = new VlcMedia(MediaClips::instance()->colourUrl(), false, &instance);
    player.openOnly(media);
    EXPECT_EQ(player.currentMedia(), media);
    EXPECT_EQ(playing.count(), 0) << "openOnly loads without playing";
    player.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return playing.count() > 0; }, 10000));
    // Waiting until the clock has passed 500 ms makes sure playback is really running before the
    // jump.
    ASSERT_TRUE(qortest::waitUntil([&] { return !times.isEmpty() && times.last().at(0).toInt() > 500; }, 10000));
    // Jumps to 4 s of a clip of about 6 s, so the end comes after roughly two more seconds, well
    // inside the 15 s limit.
    player.setTime(4000);
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 15000));
    EXPECT_GE(opening.count(), 1);
    ASSERT_FALSE(lengths.isEmpty());
    EXPECT_NEAR(lengths.last().at(0).toInt(), 6000, 200);
    int highest = 0;
    for (const QList<QVariant> &t : times)
        highest = qMax(highest, t.at(0).toInt());
    // A time above 5000 shows that playback went on past the jump target of 4000.
    EXPECT_GT(highest, 5000);
}

} // namespace
