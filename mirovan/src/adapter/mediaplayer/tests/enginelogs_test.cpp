// What the engines log of the media they are given: a document's address comes from outside, so
// no log line carries an overlong one whole.
#include "MediaClips.h"
#include "adapter/mediaplayer/QtMediaPlayer.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"
#include "adapter/mediaplayer/ZegoMediaPlayer.h"
#include "tests/LogCapture.h"

#include <functional>
#include <memory>

using playertest::MediaClips;

namespace {

// Gives each of the three engines one address of 20000 characters and checks that the log marks it
// as cut and that no captured line carries it whole.
TEST(EngineLogs, AnOverlongAddressIsLoggedCut)
{
    ASSERT_TRUE(MediaClips::instance()->ready()) << "VLC's dummy outputs";
    const QString prefix = QStringLiteral("http://127.0.0.1:9/");
    // The padding takes up what the prefix and the four characters of ".mp4" leave, so the address
    // has exactly the 20000 characters that the marker below names.
    const QString url = prefix + QString(20000 - prefix.size() - 4, QLatin1Char('a')) + QStringLiteral(".mp4");
    const struct
    {
        const char *kind;
        std::function<MediaPlayer *()> make;
    } engines[] = {
        {"Qt", [] { return new QtMediaPlayer(); }},
        {"VLC", [] { return new VLCMediaPlayer(); }},
        {"Zego", [] { return new ZegoMediaPlayer(); }},
    };
    for (const auto &engine : engines) {
        SCOPED_TRACE(engine.kind);
        std::unique_ptr<MediaPlayer> player(engine.make());
        LogCapture log;
        player->addToPlaylist({url});
        player->play();
        player->stop();
        EXPECT_FALSE(log.messagesWith(QStringLiteral("[cut: 20000 characters]")).isEmpty());
        // All captured lines are checked, not just the marked one, so a second line that logged
        // the address whole would fail here.
        for (const QString &line : log.messages())
            EXPECT_LT(line.size(), 4000) << line.left(120).toStdString();
    }
}

} // namespace
