// The ZEGO engine over the SDK facade's media player, playing the colour clip from the loopback
// media server on the stand-in engine.
#include "MediaClips.h"
#include "adapter/AdapterHost.h"
#include "adapter/mediaplayer/ZegoMediaPlayer.h"
#include "adapter/streamcontext/StreamContext.h"
#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <media/engine/MediaEngine.h>
#include <media/zego/ZegoAVKitJournal.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <QMutex>
#include <QSignalSpy>
#include <memory>
#include <vector>

using namespace contexttest;
using playertest::MediaClips;

namespace {

const char kAppId[] = "3141592653";
// Thirty-two bytes before the encoding, the length the set-up asks for after decoding.
const QByteArray kSignKey = QByteArray(32, '\x2a').toBase64();

// Tests start the context with configure(), run engines, and then read from the SDK's journal
// which calls reached it. The journal outlives a single test, so SetUp empties it and the counts
// begin at zero.
class ZegoEngine : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ZEGO::TEST::clearJournal();
    }
    // Has to run before an engine is made, since the first engine sets the SDK up from these
    // settings. The parameter lets a test supply a key of another length.
    void configure(const QByteArray &signKey = kSignKey)
    {
        start(QByteArray(R"({"appId":"app1","zegorecordappid":")") + kAppId + R"(","zegorecordsignkey":")" + signKey +
              R"("})");
    }
    // Counts the entries that begin with the prefix: rfind with position 0 can match only at the
    // very start, and each comparison adds 1 or 0. Longer call names that begin alike are counted
    // too.
    static int count(const std::string &prefix)
    {
        int n = 0;
        for (const std::string &entry : ZEGO::TEST::journal())
            n += entry.rfind(prefix, 0) == 0;
        return n;
    }
    static QStringList calls(const std::string &prefix)
    {
        QStringList out;
        for (const std::string &entry : ZEGO::TEST::journal())
            if (entry.rfind(prefix, 0) == 0)
                out << QString::fromStdString(entry);
        return out;
    }
};

// Stands in for a started stream context of the media layer, with the media service it runs.
class RunningStreamContext : public AdapterHost
{
public:
    // The host in place is remembered before this one replaces it, so objects of this class can be
    // nested as long as they are destroyed in reverse order.
    explicit RunningStreamContext(const QString &service) : service_(service), previous_(&adapterHost())
    {
        setAdapterHost(this);
        Flag::setInitialized(true);
    }
    ~RunningStreamContext() override
    {
        // The flag falls while this host is still in place, so the context never looks started
        // under the previous host. That host is held by a bare pointer and has to outlive this
        // object.
        Flag::setInitialized(false);
        setAdapterHost(previous_);
    }
    QString currentStreamService() const override { return service_; }

private:
    // Never instantiated: the public using declaration only makes the static setInitialized of
    // StreamContext callable from the class around it.
    struct Flag : StreamContext
    {
        using StreamContext::setInitialized;
    };
    QString service_;
    AdapterHost *previous_;
};

TEST_F(ZegoEngine, FourSlotsAreSharedAndAFifthEngineDoesNothing)
{
    configure();
    LogCapture log;
    std::vector<std::unique_ptr<ZegoMediaPlayer>> engines;
    for (int i = 0; i < 5; ++i)
        engines.push_back(std::make_unique<ZegoMediaPlayer>());
    std::vector<int> indexes;
    for (const auto &engine : engines)
        indexes.push_back(engine->playerIndex());
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, -1}));
    EXPECT_TRUE(log.contains("ZegoMediaPlayer fail, get player index fail"));
    EXPECT_EQ(count("InitSDK"), 1) << "the first engine sets the SDK up";

    // The fifth plays nothing.
    engines[4]->addToPlaylist({MediaClips::instance()->colourUrl()});
    engines[4]->play();
    EXPECT_EQ(engines[4]->state(), QMediaPlayer::StoppedState);
    EXPECT_EQ(count("MediaPlayer::Start"), 0);

    engines[1].reset();
    // Slot 1 was just freed and is handed out again. The temporary engine dies at the end of the
    // statement and frees it once more, while the others keep the SDK set up.
    EXPECT_EQ(std::make_unique<ZegoMediaPlayer>()->playerIndex(), 1);
    engines.clear();
    EXPECT_EQ(count("UninitSDK"), 1) << "the last engine tears it down";

    // Neither the application id nor the sign key reaches the log.
    EXPECT_FALSE(log.contains(kAppId));
    EXPECT_FALSE(log.contains(QString::fromLatin1(kSignKey)));
}

TEST_F(ZegoEngine, ASignKeyOfAnotherLengthFailsTheSetUp)
{
    // Valid Base64, but only half the length expected. The length is checked before the SDK is
    // touched, hence no InitSDK in the journal.
    configure(QByteArray(16, '\x2a').toBase64());
    LogCapture log;
    ZegoMediaPlayer engine;
    EXPECT_EQ(engine.playerIndex(), -1);
    EXPECT_TRUE(log.contains("the sign key does not decode to 32 bytes"));
    EXPECT_TRUE(log.contains("ZegoMediaPlayer fail, initSdk fail"));
    EXPECT_EQ(count("InitSDK"), 0);
}

TEST_F(ZegoEngine, WithoutAnAccountNothingIsSetUp)
{
    start();
    LogCapture log;
    ZegoMediaPlayer engine;
    EXPECT_EQ(engine.playerIndex(), -1);
    EXPECT_TRUE(log.contains("ZegoMediaPlayer initSDK fail, appId or signKey is empty"));
}

TEST_F(ZegoEngine, ARunningZegoStreamContextKeepsTheSdkToItself)
{
    // Under a running zego context the engine uses the SDK but neither sets it up nor tears it
    // down, which would take it away from the stream. With agora running, the SDK is free and the
    // engine does both itself.
    const struct
    {
        const char *service;
        int inits;
        int uninits;
    } cases[] = {{"zego", 0, 0}, {"agora", 1, 1}};
    configure();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.service);
        ZEGO::TEST::clearJournal();
        {
            RunningStreamContext context(QString::fromLatin1(c.service));
            LogCapture log;
            {
                // The inner scope ends the engine while the context still runs, so that it decides
                // about the teardown with the service still set, and before the journal is
                // counted.
                ZegoMediaPlayer engine;
                EXPECT_EQ(engine.playerIndex(), 0);
                EXPECT_TRUE(log.contains("ZegoMediaPlayer initSDK ok"));
            }
            EXPECT_EQ(count("InitSDK"), c.inits);
            EXPECT_EQ(count("UninitSDK"), c.uninits);
        }
    }
}

TEST_F(ZegoEngine, AStartPositionIsSoughtOnlyAtTheStartItWasSetFor)
{
    ASSERT_TRUE(MediaClips::instance()->ready());
    configure();
    ZegoMediaPlayer engine;
    // The position stays open as %1 and the slot follows it: for slot 0, seekTo.arg(5000) gives
    // "MediaPlayer::SeekTo 5000 0".
    const QString seekTo = QStringLiteral("MediaPlayer::SeekTo %1 ") + QString::number(engine.playerIndex());
    QSignalSpy loaded(&engine, &MediaPlayer::signal_loaded);
    engine.play();
    EXPECT_EQ(engine.state(), QMediaPlayer::StoppedState) << "nothing to play yet";
    EXPECT_EQ(count("MediaPlayer::Start"), 0);

    engine.addToPlaylist({MediaClips::instance()->colourUrl()});
    engine.setStartPosition(5000);
    engine.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 10000));
    // The whole list is compared, so a second seek at the same start would fail the test too.
    EXPECT_EQ(calls("MediaPlayer::SeekTo"), QStringList{seekTo.arg(5000)});

    // The stop forgets the start position: the next start plays from the beginning.
    engine.stop();
    engine.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 2; }, 10000));
    EXPECT_EQ(calls("MediaPlayer::SeekTo"), QStringList{seekTo.arg(5000)});

    engine.stop();
    engine.setStartPosition(2000);
    engine.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 3; }, 10000));
    EXPECT_EQ(calls("MediaPlayer::SeekTo"), (QStringList{seekTo.arg(5000), seekTo.arg(2000)}));
}

// Receives the frames on the SDK's thread and keeps the colour at the middle of the last one.
struct FrameProbe : QObject
{
    // Guards the two fields below, which the SDK's thread writes in take() and the test's thread
    // reads in colour().
    QMutex mutex;
    QColor last;
    int frames = 0;
    void take(const char *data, int width, int height, int format)
    {
        // The arithmetic below holds for four bytes a pixel, so a frame in another format is
        // dropped and not counted.
        if (format != 4)
            return;
        // The offset of the middle pixel, with rows following each other without padding. At 320
        // by 240 it is 120 * 320 + 160 = 38560 pixels, or byte 154240. The size_t makes the
        // product wider than int on 64-bit platforms.
        const uchar *p = reinterpret_cast<const uchar *>(data) + (size_t(height / 2) * width + width / 2) * 4;
        QMutexLocker lock(&mutex);
        // The bytes lie as blue, green, red, while QColor takes red first; the fourth byte is not
        // used.
        last = QColor(p[2], p[1], p[0]);
        ++frames;
    }
    int colour()
    {
        QMutexLocker lock(&mutex);
        // Without a frame the answer is -1, because 0 is already the number of a clip colour, red.
        return frames ? mediatest::nearestClipColour(last) : -1;
    }
};

TEST_F(ZegoEngine, TheColourClipPlaysWithItsFramesAndSeeks)
{
    ASSERT_TRUE(MediaClips::instance()->ready());
    configure();
    // Before the engine: the SDK's thread calls the probe until the engine is gone.
    FrameProbe probe;
    ZegoMediaPlayer engine;
    ASSERT_EQ(engine.playerIndex(), 0);
    // A direct connection runs take() during the SDK's call, while the pixels behind the pointer
    // are there to read. A queued one would carry only the pointer, and the buffer might be gone
    // on arrival.
    QObject::connect(&engine, &MediaPlayer::signal_outputVideoData, &probe, &FrameProbe::take, Qt::DirectConnection);
    engine.enableOutputVideoData(true, MediaPlayer::PixelFormatBGRA32);
    QWidget canvas;
    canvas.resize(320, 240);
    engine.setCanvas(&canvas);
    // Reads the picture drawn into the canvas's window at the middle of its 320 by 240 pixels,
    // with -1 as long as nothing was drawn.
    const auto drawn = [&] {
        const QImage picture = mediaengine::Engine::instance().renderedFrame(canvas.winId());
        return picture.isNull() ? -1 : mediatest::nearestClipColour(picture.pixelColor(160, 120));
    };
    QSignalSpy loaded(&engine, &MediaPlayer::signal_loaded);
    QSignalSpy ended(&engine, &MediaPlayer::signal_playEnd);
    QSignalSpy errors(&engine, &MediaPlayer::signal_error);
    engine.addToPlaylist({MediaClips::instance()->colourUrl(), "http://ignored/second.mp4"});
    EXPECT_EQ(engine.currentMedia(), MediaClips::instance()->colourUrl()) << "only the first entry is kept";
    engine.setNotifyInterval(50);
    engine.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 10000));
    EXPECT_NEAR(engine.duration(), 6000, 200);
    ASSERT_TRUE(qortest::waitUntil([&] { return probe.colour() == 0; }, 5000)) << "second 0 is red";
    EXPECT_TRUE(qortest::waitUntil([&] { return drawn() == 0; }, 5000)) << "and drawn into the canvas's window";
    // The target lies 200 ms inside the second that starts at 3000, so its frames carry colour 3,
    // and about 2.8 s remain until the end.
    engine.seek(3200);
    ASSERT_TRUE(qortest::waitUntil([&] { return probe.colour() == 3; }, 5000)) << "second 3 is yellow";
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 10000));
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(engine.state(), QMediaPlayer::StoppedState);
    // The probe keeps the last frame after the play has ended; in a clip of 6 s the seconds are
    // numbered 0 to 5.
    EXPECT_EQ(probe.colour(), 5) << "the last second is cyan";
}

TEST_F(ZegoEngine, AMissingClipIsAPlayError)
{
    configure();
    ZegoMediaPlayer engine;
    QSignalSpy errors(&engine, &MediaPlayer::signal_error);
    engine.addToPlaylist({MediaClips::instance()->server().url("/no-such-clip.mp4")});
    engine.play();
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 1; }, 10000));
    // Only a code other than zero is asked for, with an empty text beside it.
    EXPECT_NE(errors.at(0).at(0).toInt(), 0);
    EXPECT_EQ(errors.at(0).at(1).toString(), "");
}

} // namespace
