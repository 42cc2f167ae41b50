#include "LiveFixture.h"

#include "TestSupport.h"

#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/tests/FakeStreamSignalling.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/live/KmFramePusher.h"
#include "adapter/qormediaadapter/live/KmMediaCallback.h"
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/KmScreenCaptureAdapter.h"
#include "adapter/qormediaadapter/live/KmWindowCapture.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/windowsnapshotprovider/ICapureImage.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace livetest;

namespace {

// Makes the live mode current on top of the fixture, which tests need when they create captures or
// players through StreamContext.
class KmCaptureTest : public LiveFixture
{
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        KmStreamContext::initialize();
        // A fatal failure in SetUp keeps the test body from running without a context.
        ASSERT_TRUE(StreamContext::isInitialized());
    }

    // A player of the current context showing url in frame.
    std::unique_ptr<PlayerAdapter> watch(const QString &url, QFrame &frame)
    {
        // The frame needs its native window before the player is given it, and it has to outlive
        // the returned player.
        showFrame(frame);
        // Players are owned by whoever asked for them, so the raw pointer goes straight into a
        // unique_ptr.
        std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
        player->setStream(url, 1);
        player->setVideoFrame(&frame);
        player->play();
        return player;
    }
};

// Describes a picture as the SDK would hand it over. The planes point into the picture without a
// copy, so they can be read only while the picture lives.
QorMediaSdk::MediaFrame frameOf(const mediaengine::I420Frame &picture, int kind)
{
    QorMediaSdk::MediaFrame frame;
    // Fields not filled in below stay zero.
    std::memset(&frame, 0, sizeof frame);
    frame.sourceKind = kind;
    frame.videoFormat = QorMediaSdk::MEDIA_FORMAT_I420;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.planes[0] = picture.y.data();
    frame.planes[1] = picture.u.data();
    frame.planes[2] = picture.v.data();
    frame.strides[0] = picture.width;
    frame.strides[1] = picture.chromaWidth();
    frame.strides[2] = picture.chromaWidth();
    return frame;
}

// Counts the timer events an object is given.
class TimerTicks : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // Returning false passes the event on, so the watched object still handles its own timer
        // and counting does not disturb the pump.
        return false;
    }
};

// A picture source of one colour and size; it answers false (with its size) to a small buffer.
class SolidSource : public ICapureImage
{
public:
    // The colour is one 32-bit pixel with alpha in the top byte: 0xFF2040E0 is opaque with red
    // 0x20, green 0x40 and blue 0xE0.
    SolidSource(QSize size, quint32 colour) : m_size(size), m_colour(colour) {}
    bool captureImage(unsigned char *&data, int &width, int &height) override
    {
        // Decided before width and height are overwritten. Asked for 1 x 1, a 320 x 240 source
        // writes no pixel, answers false and leaves 320 x 240 in the arguments for the caller's
        // next try.
        const bool fits = data && width >= m_size.width() && height >= m_size.height();
        width = m_size.width();
        height = m_size.height();
        if (fits) {
            auto *pixels = reinterpret_cast<quint32 *>(data);
            std::fill(pixels, pixels + width * height, m_colour);
        }
        return fits;
    }

private:
    QSize m_size;
    quint32 m_colour;
};

} // namespace

// Takes the conditions one at a time: output switched off, then a frame of the other source kind,
// then a frame that passes both. Only the last may emit and fill the buffer.
TEST(KmMediaCallback, ConvertsItsOwnKindOfFrameOnly)
{
    // The name "cam" and the number 7 are drawn into the picture itself, so decoding them later
    // proves that the conversion kept the content.
    const mediaengine::FramePtr picture = mediaengine::makePatternFrame("cam", 7, 0, 320, 240);
    KmMediaCallback camera(QorMediaSdk::MEDIA_SOURCE_CAMERA);
    QSignalSpy output(&camera, &KmMediaCallback::signal_dataOutput);

    camera.OnMediaCallBack(frameOf(*picture, QorMediaSdk::MEDIA_SOURCE_CAMERA), nullptr);
    EXPECT_TRUE(output.isEmpty()); // output is off until a mix runs

    camera.setOutputEnabled(true);
    camera.OnMediaCallBack(frameOf(*picture, QorMediaSdk::MEDIA_SOURCE_SCREEN), nullptr);
    EXPECT_TRUE(output.isEmpty());

    camera.OnMediaCallBack(frameOf(*picture, QorMediaSdk::MEDIA_SOURCE_CAMERA), nullptr);
    ASSERT_EQ(output.size(), 1);
    // The signal carries the width as its first argument.
    EXPECT_EQ(output.first().at(0).toInt(), 320);
    const uchar *argb = camera.lockFrame(320, 240);
    ASSERT_NE(argb, nullptr);
    // This image only wraps the callback's buffer, so it is copied and decoded before
    // unlockFrame() gives the buffer back.
    const QImage image(argb, 320, 240, 320 * 4, QImage::Format_ARGB32);
    const mediaengine::PatternInfo info = mediaengine::decodePattern(image.copy());
    camera.unlockFrame();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.userId, "cam");
    EXPECT_EQ(info.frameNumber, 7u);

    // A frame whose size changed in between is not handed out.
    EXPECT_EQ(camera.lockFrame(640, 480), nullptr);
    // Each lockFrame() here is paired with an unlockFrame(), also when it returned null.
    camera.unlockFrame();
}

// A frame of a format other than I420 is still announced, over the last converted picture.
TEST(KmMediaCallback, UnsupportedFormatKeepsTheLastPicture)
{
    const mediaengine::FramePtr picture = mediaengine::makePatternFrame("cam", 9, 0, 320, 240);
    KmMediaCallback camera(QorMediaSdk::MEDIA_SOURCE_CAMERA);
    camera.setOutputEnabled(true);
    QSignalSpy output(&camera, &KmMediaCallback::signal_dataOutput);
    camera.OnMediaCallBack(frameOf(*picture, QorMediaSdk::MEDIA_SOURCE_CAMERA), nullptr);
    QorMediaSdk::MediaFrame other = frameOf(*mediaengine::makePatternFrame("new", 1, 0, 320, 240),
                                            QorMediaSdk::MEDIA_SOURCE_CAMERA);
    other.videoFormat = 2;
    camera.OnMediaCallBack(other, nullptr);
    // One signal for each of the two frames, the unsupported one included.
    EXPECT_EQ(output.size(), 2);
    const uchar *argb = camera.lockFrame(320, 240);
    ASSERT_NE(argb, nullptr);
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(QImage(argb, 320, 240, 320 * 4, QImage::Format_ARGB32).copy());
    camera.unlockFrame();
    // The second frame carried "new" and 1, so "cam" and 9 show that the buffer was left as the
    // first frame filled it.
    EXPECT_EQ(info.userId, "cam");
    EXPECT_EQ(info.frameNumber, 9u);
}

// Checks the buffer arithmetic for an even and an odd size. I420 takes one byte per pixel for luma
// and two chroma planes of half the width and half the height, both rounded up.
TEST_F(KmCaptureTest, PushedFramesUseTheI420LayoutOfTheirSize)
{
    QorMediaSdk::ILiveCapture *capture = QorMediaSdk::CreateLiveCapture();
    ASSERT_NE(capture, nullptr);
    KmFramePusher pusher;
    // The size a pusher has before its first push; the screen pump test below relies on the same
    // 4.
    EXPECT_EQ(pusher.frameBufferSize(), 4);
    // Four bytes per pixel at the larger size, so the same memory also covers the 641 x 361 push.
    std::vector<uchar> picture(1280 * 720 * 4, 0x80);
    ASSERT_TRUE(pusher.push(capture, picture.data(), 1280, 720));
    // 1280 * 720 = 921600 luma bytes plus 2 * 640 * 360 = 460800 chroma bytes.
    EXPECT_EQ(pusher.frameBufferSize(), 1382400);
    ASSERT_TRUE(pusher.push(capture, picture.data(), 641, 361));
    // Odd sides round up: 641 becomes 321 and 361 becomes 181. That gives 231401 + 2 * 58101 =
    // 347603 bytes; rounding down would leave the last column and row without chroma.
    EXPECT_EQ(pusher.frameBufferSize(), 641 * 361 + 2 * 321 * 181);
    // Without a capture the push reports failure instead of using the null pointer.
    EXPECT_FALSE(pusher.push(nullptr, picture.data(), 641, 361));
    capture->Release();
}

// Follows a widget's picture the whole way: snapshot provider, screen capture, publish, player,
// seat window. The widget is filled with one colour, so comparing the centre pixel is enough.
TEST_F(KmCaptureTest, ScreenCaptureWithAnExternalProviderPushesTheWidget)
{
    QWidget shared;
    shared.resize(640, 480);
    shared.setAutoFillBackground(true);
    QPalette palette = shared.palette();
    palette.setColor(QPalette::Window, QColor(20, 160, 60));
    shared.setPalette(palette);
    shared.show();
    // The snapshot needs a widget that is really on screen, so nothing is attached before it is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shared));
    WindowSnapShotProvider provider;
    provider.attachWidget(&shared);

    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 4);
    // Provider, send switch and URL are all in place before start(), so the first run already
    // pushes the widget to the stream.
    screen->setExternalScreenProvider(&provider);
    screen->enableSendStream(true);
    screen->addPublishStream(url);
    screen->start();
    // The capture starts the provider itself, and its stop() below stops it again.
    EXPECT_TRUE(provider.isStarted());

    QFrame seat;
    const auto player = watch(url, seat);
    // The colour may differ by up to 23 per channel after the I420 round trip, and the first
    // picture needs time to reach the player.
    EXPECT_TRUE(qortest::waitUntil([&] { return near(centreColour(seat), qRgb(20, 160, 60)); }, 15000));
    // 640 * 480 * 4 = 1228800 bytes for the picture; the I420 copy checked next takes 307200 + 2 *
    // 76800 = 460800.
    EXPECT_EQ(screen->imageBufferSize(), 640 * 480 * 4);
    EXPECT_EQ(screen->frameBufferSize(), 640 * 480 + 2 * 320 * 240);

    // With an external provider the region operations are ignored.
    screen->updateCaptureScreen(QPoint(10, 10), QSize(100, 100));
    // A default QSize is the value of a region that was never set, so the call above stored
    // nothing.
    EXPECT_EQ(screen->captureContent().screenSize, QSize());

    screen->stop();
    EXPECT_FALSE(provider.isStarted());
    EXPECT_TRUE(screen->isStopped());
}

// A provider whose picture size the test sets.
class SizedProvider : public WindowSnapShotProvider
{
public:
    QSize imageSize() const override { return size; }
    // Reports its own size whatever was asked and fills only a buffer that exists; a null buffer
    // gives false.
    bool captureImage(uchar *&data, int &width, int &height) override
    {
        width = size.width();
        height = size.height();
        if (data)
            std::fill(data, data + width * height * 4, uchar(0x80));
        return data != nullptr;
    }
    // A default QSize is -1 x -1, so the test assigns a real size before the event loop delivers
    // the first tick.
    QSize size;
};

// The pump's buffers follow the provider's size, and their sizes are logged as "label:bytes".
TEST_F(KmCaptureTest, ScreenPumpBuffersFollowTheProvidersPictureSize)
{
    SizedProvider provider;
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    // Nothing is allocated for the picture until the first tick, while the pusher already holds
    // its initial 4 bytes.
    EXPECT_EQ(screen->imageBufferSize(), 0);
    EXPECT_EQ(screen->frameBufferSize(), 4);
    screen->setExternalScreenProvider(&provider);
    qortest::LogCapture log;

    // An empty logged string means that the case must write no buffer line at all.
    struct Case { QSize size; int imageBytes; int frameBytes; QString logged; };
    // The repeated 1280 x 720 keeps both buffers and stays silent. For 641 x 361 the picture takes
    // 231401 * 4 = 925604 bytes and the pushed frame 231401 + 2 * 58101 = 347603. The empty
    // picture is not pushed, so its frame buffer is still 4.
    const Case cases[] = {
        // No snapshot yet: the buffer is made empty, so the first picture changes its size.
        {QSize(0, 0), 0, 4, QStringLiteral("KmScreenCaptureAdapter::timerEvent:init memsize:0")},
        {QSize(1280, 720), 3686400, 1382400, QStringLiteral("KmScreenCaptureAdapter::timerEvent:change memsize:3686400")},
        {QSize(1280, 720), 3686400, 1382400, QString()},
        {QSize(641, 361), 925604, 347603, QStringLiteral("KmScreenCaptureAdapter::timerEvent:change memsize:925604")},
    };
    TimerTicks ticks;
    screen->installEventFilter(&ticks);
    // Ticks come only from the event loop, so each case's first tick sees its size.
    screen->start();
    for (const Case &c : cases) {
        provider.size = c.size;
        // Counted per case, so a tick that ran under the previous size cannot satisfy the wait.
        const int before = ticks.count;
        ASSERT_TRUE(qortest::waitUntil([&] { return ticks.count > before; })) << c.size.width();
        EXPECT_EQ(screen->imageBufferSize(), c.imageBytes) << c.size.width();
        EXPECT_EQ(screen->frameBufferSize(), c.frameBytes) << c.size.width();
        // Comparing the joined messages also fails on a surplus line, for example if a second tick
        // of the same size logged again.
        EXPECT_EQ(log.messagesWith(QStringLiteral("memsize:")).join('\n').toStdString(), c.logged.toStdString());
        // Leaves the next case with only its own lines.
        log.clear();
    }
    screen->stop();
}

TEST_F(KmCaptureTest, ScreenRegionIsStoredAndMixedAudioFollowsTheScreenCapture)
{
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    _CaptureContent content;
    content.screenSize = QSize(800, 600);
    // The result tells whether the content equals what was stored: false for the new region, true
    // for the same one given again.
    EXPECT_FALSE(screen->setCaptureContent(content));
    EXPECT_TRUE(screen->setCaptureContent(content)); // unchanged
    // The size stays 800 x 600, so only the position moves.
    screen->updateCaptureScreen(QPoint(5, 6), QSize(800, 600));
    EXPECT_EQ(screen->captureContent().screenPosition, QPoint(5, 6));

    QSignalSpy speaker(screen, &KmCaptureAdapter::signal_speakerMixed);
    QSignalSpy microphone(screen, &KmCaptureAdapter::signal_audioDeviceChanged);
    screen->onSpeakerMixed(true);
    screen->onAudioDeviceChanged(QStringLiteral("mic-2"));
    // The same id a second time is not a change, which is why one signal is expected from two
    // calls.
    screen->onAudioDeviceChanged(QStringLiteral("mic-2"));
    EXPECT_EQ(speaker.size(), 1);
    EXPECT_EQ(microphone.size(), 1);
    EXPECT_EQ(screen->audioDeviceId(), QStringLiteral("mic-2"));
    EXPECT_TRUE(screen->videoDeviceId().isEmpty());
}

// The class hears the picture's shape only when a running screen capture's region changes size.
TEST_F(KmCaptureTest, RunningScreenCaptureAnnouncesOnlyNewRegionSizes)
{
    // Records outgoing messages in place of a real connection, so the test can read what the class
    // would be told.
    streamtest::FakeStreamSignalling signalling;
    StreamSession *session = StreamSession::instance();
    // Sending is enabled by entering a room; without it the announcements could not be observed
    // and the empty lists below would prove nothing.
    session->enterStreamRoom(QStringLiteral("r1"));
    ASSERT_TRUE(session->isSendEnabled());
    // Reduces the recorded messages to "stream id, width, height" lines and skips other kinds, so
    // that unrelated traffic does not affect the comparison. The api string is matched exactly as
    // it is sent.
    const auto announced = [&] {
        QStringList sizes;
        for (const streamtest::SentMessage &sent : signalling.sent) {
            const QJsonObject message = QJsonDocument::fromJson(sent.message.toUtf8()).object();
            if (message.value("api").toString() == QStringLiteral("videoApsectRatio"))
                sizes << QStringLiteral("%1 %2 %3")
                             .arg(message.value("streamId").toString())
                             .arg(message.value("width").toInt())
                             .arg(message.value("height").toInt());
        }
        return sizes;
    };

    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(screen, nullptr);
    _CaptureContent content;
    // The size the capture starts with; the first case repeats it and changes only the position.
    content.screenSize = QSize(320, 240);
    screen->setCaptureContent(content);
    screen->addPublishStream(StreamContext::makeStreamId(QStringLiteral("teacher"), 4));
    screen->start();
    // The announcements depend on a running capture, so a failed start ends the test here.
    ASSERT_FALSE(screen->isStopped());
    signalling.sent.clear();

    struct Case { QPoint position; QSize size; QStringList expected; };
    // Each case continues from the region the previous one left: a move at 320 x 240, then a new
    // size of 400 x 300, then another move at that size. Only the middle one may announce.
    const Case cases[] = {
        {QPoint(10, 10), QSize(320, 240), {}},
        {QPoint(10, 10), QSize(400, 300), {QStringLiteral("teacher_4 400 300")}},
        {QPoint(20, 30), QSize(400, 300), {}},
    };
    for (const Case &c : cases) {
        signalling.sent.clear();
        screen->updateCaptureScreen(c.position, c.size);
        EXPECT_EQ(announced(), c.expected) << c.size.width() << "x" << c.size.height();
        // The position is stored even when nothing is announced.
        EXPECT_EQ(screen->captureContent().screenPosition, c.position);
    }
    // A new region given whole takes effect at once too.
    signalling.sent.clear();
    content.screenSize = QSize(640, 480);
    // False again marks a changed region; this time the running capture announces it as well.
    EXPECT_FALSE(screen->setCaptureContent(content));
    EXPECT_EQ(announced(), QStringList{QStringLiteral("teacher_4 640 480")});
    screen->stop();
}

// Microphone mute goes to the first capture that has a microphone, not to the first capture.
TEST_F(KmCaptureTest, MicrophoneMuteActsOnTheCaptureWithAMicrophone)
{
    // The camera capture exists but has no microphone. It comes before the screen in the search,
    // so a lookup that took the first capture would pick the wrong one.
    auto *camera = dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(StreamContext::isMicrophoneMute());
    StreamContext::setMicrophoneMute(true); // no capture has a microphone yet
    // The request made without a microphone is dropped, not kept for a later capture.
    EXPECT_FALSE(StreamContext::isMicrophoneMute());

    // Only the microphone is given; the camera id stays empty.
    screen->setDeviceId(QString(), deviceId(mediaengine::DeviceKind::Microphone));
    screen->start();
    ASSERT_FALSE(screen->isStopped());
    StreamContext::setMicrophoneMute(true);
    // Checked on the capture and through the context, which shows that both reach the same object.
    EXPECT_TRUE(screen->isMicrophoneMuted());
    EXPECT_TRUE(StreamContext::isMicrophoneMute());
    StreamContext::setMicrophoneMute(false);
    EXPECT_FALSE(StreamContext::isMicrophoneMute());
    screen->stop();
}

TEST_F(KmCaptureTest, CameraSettingsSignalOnlyRealChanges)
{
    auto *camera = dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    QSignalSpy audio(camera, &KmCaptureAdapter::signal_audioEnabled);
    QSignalSpy microphone(camera, &KmCaptureAdapter::signal_audioDeviceChanged);
    // Audio is on at first, so the first call is a change and the repeated one is not.
    camera->enableAudio(false);
    camera->enableAudio(false);
    EXPECT_EQ(audio.size(), 1);
    camera->setDeviceId(QStringLiteral("cam-1"), QString());
    // Only the camera id differed; the microphone id stayed empty, so its signal must stay silent.
    EXPECT_TRUE(microphone.isEmpty());

    // Sending asked for while stopped is kept for the start.
    const QString url = StreamContext::makeStreamId(QStringLiteral("teacher"), 3);
    startCamera(camera, QStringLiteral("teacher"), url);
    EXPECT_FALSE(camera->isStopped());
    EXPECT_EQ(StreamContext::isLocalStream(url), 15);
    // Publishing begins asynchronously, so the engine's list is polled. The engine names the
    // stream by user id, "_" and type, here "teacher_3".
    EXPECT_TRUE(qortest::waitUntil(
        [&] {
            const auto streams = mediaengine::Engine::instance().publishedStreams();
            return std::find(streams.begin(), streams.end(), "teacher_3") != streams.end();
        },
        10000));
    camera->reset(); // running: nothing changes
    EXPECT_EQ(camera->streamUrl(), url);
    camera->stop();
    camera->reset();
    // Once stopped, the same reset() that was ignored above clears the stream URL.
    EXPECT_TRUE(camera->streamUrl().isEmpty());
}

// The live session's send switch may reach either capture by its slot's name.
TEST_F(KmCaptureTest, SendSwitchIsASlotOfBothCaptures)
{
    auto *camera = dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(screen, nullptr);
    // invokeMethod() looks the slot up by name and returns false if there is none. On the same
    // thread it calls directly, so the switch is already set when the next line runs.
    EXPECT_TRUE(QMetaObject::invokeMethod(screen, "enableSendStream", Q_ARG(bool, true)));
    // An assertion rather than an expectation, because the rest of the test depends on the
    // camera's switch.
    ASSERT_TRUE(QMetaObject::invokeMethod(camera, "enableSendStream", Q_ARG(bool, true)));

    // The switch taken while stopped makes the start push.
    QorMediaSdk::SetUserId("teacher");
    camera->setDeviceId(deviceId(mediaengine::DeviceKind::Camera), deviceId(mediaengine::DeviceKind::Microphone));
    camera->setEncodedResolution(QSize(640, 480));
    // enableSendStream() is not called directly in this test, so the stream found below can only
    // come from the switch invoked by name.
    camera->addPublishStream(StreamContext::makeStreamId(QStringLiteral("teacher"), 3));
    camera->start();
    EXPECT_TRUE(qortest::waitUntil(
        [&] {
            const auto streams = mediaengine::Engine::instance().publishedStreams();
            return std::find(streams.begin(), streams.end(), "teacher_3") != streams.end();
        },
        10000));
    camera->stop();
}

TEST_F(KmCaptureTest, OnlyTheCameraCaptureAnswersTheCameraInterfaceName)
{
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(screen, nullptr);
    // With several base classes the interface part may lie at another address than the object, so
    // the result is compared with what dynamic_cast gives and not with the capture pointer.
    EXPECT_EQ(camera->qt_metacast("ICameraCapture"), static_cast<void *>(dynamic_cast<ICameraCapture *>(camera)));
    EXPECT_EQ(qobject_cast<ICameraCapture *>(camera), dynamic_cast<ICameraCapture *>(camera));
    // The screen capture must answer null, or a qobject_cast would take it for a camera.
    EXPECT_EQ(screen->qt_metacast("ICameraCapture"), nullptr);
}

TEST_F(KmCaptureTest, CameraPreviewKeepsTheSeatDuringADeviceTest)
{
    auto *camera = dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    QFrame seat;
    QFrame test;
    QFrame newSeat;
    showFrame(seat);
    showFrame(test);
    // Set before the start, so the first preview pictures already go to the seat.
    camera->setPreviewFrame(&seat);
    startCamera(camera, QStringLiteral("teacher"), StreamContext::makeStreamId(QStringLiteral("teacher"), 3));
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(seat).valid; }, 10000));

    // Moves the preview to the test window while the camera goes on publishing.
    StreamContext::testInputDevices(QString(), deviceId(mediaengine::DeviceKind::Camera), &test);
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(test).valid; }, 10000));
    // A seat change during the test waits for its end.
    camera->setPreviewFrame(&newSeat);
    showFrame(newSeat);
    // Frames painted into the test window after the change would have reached the new seat too.
    const std::uint32_t shown = patternIn(test).frameNumber;
    // Waiting for three more frames gives a wrongly redirected preview time to show up in the new
    // seat before it is checked to be empty.
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(test).frameNumber >= shown + 3; }, 10000));
    EXPECT_FALSE(patternIn(newSeat).valid);
    // A null frame ends the device test, and the preview then goes to the seat chosen last, not
    // the one used before the test.
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(newSeat).valid; }, 10000));
}

TEST_F(LiveFixture, WindowCapturePushesItsSourceOnceBothDevicesOpen)
{
    // Other users may already hold the SDK, so the counts are compared with this value and not
    // with fixed numbers.
    const int usersBefore = QorMediaSdkHolder::refCount();
    KmWindowCapture capture;
    QSignalSpy started(&capture, &KmWindowCapture::signal_recordStarted);
    capture.prepare();
    ASSERT_TRUE(capture.isPrepared());
    EXPECT_EQ(QorMediaSdkHolder::refCount(), usersBefore + 1);
    capture.prepare(); // once per object
    EXPECT_EQ(QorMediaSdkHolder::refCount(), usersBefore + 1);

    SolidSource source(QSize(320, 240), 0xFF2040E0u);
    const QString url = QStringLiteral("rtmp://record.test/live/record_1");
    capture.setPublishUrl(url);
    capture.setCaptureSize(320, 240);
    capture.setEncodedResolution(320, 240);
    // Comes after prepare(), which clears the process-wide source.
    KmWindowCapture::setImageSource(&source);
    capture.start();
    // This flag is set once the camera and the microphone have both reported open; the published
    // stream is reported separately.
    EXPECT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return !started.isEmpty(); }, 10000));
    // The first tick asks for 1 x 1 and learns the size; the next ones deliver.
    EXPECT_TRUE(qortest::waitUntil([&] { return capture.imageBufferSize() == 320 * 240 * 4; }, 10000));
    EXPECT_EQ(capture.pictureSize(), QSize(320, 240));

    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    // Built without a context, since the recording URL does not belong to a class stream.
    KmPlayerAdapter player(nullptr, 0);
    player.setStream(url, 1);
    player.setVideoFrame(&seat);
    player.play();
    EXPECT_TRUE(qortest::waitUntil([&] { return near(centreColour(seat), qRgb(0x20, 0x40, 0xE0)); }, 15000));
    player.stop();

    capture.stop();
    // Off as soon as stop() returns; no event has to be awaited.
    EXPECT_FALSE(capture.isPumpStarted());
    capture.release();
    capture.release(); // a second release leaves the other users' SDK running
    // Two prepares and two releases still add up to one user taken and one given back.
    EXPECT_EQ(QorMediaSdkHolder::refCount(), usersBefore);
}

// The first tick asks for 1 x 1; the size the source answers with is the next tick's buffer.
TEST_F(LiveFixture, WindowCapturePumpFollowsTheSizeItsSourceReports)
{
    KmWindowCapture capture;
    SolidSource source(QSize(960, 540), 0xFF808080u);
    capture.prepare();
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_7"));
    KmWindowCapture::setImageSource(&source);
    // The size before any tick, which is why the first request is too small for a real picture.
    EXPECT_EQ(capture.pictureSize(), QSize(1, 1));
    // Opened before the start, so the first change of the buffer cannot be missed.
    qortest::LogCapture log;
    capture.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.imageBufferSize() == 960 * 540 * 4; }));
    EXPECT_EQ(capture.pictureSize(), QSize(960, 540));
    // 960 * 540 * 4 = 2073600. Exactly one line is expected: the initial 4-byte buffer is
    // allocated silently and later ticks keep the size.
    EXPECT_EQ(log.messagesWith(QStringLiteral("timerEvent:relocate")).join('\n').toStdString(),
              "KmWindowCapture::timerEvent:relocate:2073600");
    // The source was declared after the capture and is destroyed first, so release() has to stop
    // the pump and clear the source pointer before the scope ends.
    capture.release();
}

// A running capture switches the captured speaker once per new id; an empty id is the default one.
TEST_F(LiveFixture, WindowCaptureLogsEachNewSpeakerOnceTheCaptureRuns)
{
    KmWindowCapture capture;
    capture.prepare();
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_8"));
    qortest::LogCapture log;
    // Stored for start() without touching the SDK, so no line is logged yet.
    capture.setSpeakerDevice(QStringLiteral("speaker-early"));
    EXPECT_TRUE(log.messagesWith(QStringLiteral("setSpeakerDevice")).isEmpty()) << "before the pump runs";
    capture.start();
    // Past this point a new id is applied at once, which is what the cases check.
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }));

    struct Case { QString id; std::string logged; };
    // The second case repeats the id and must be silent; the third goes back to the default device
    // and logs nothing after the colon.
    const Case cases[] = {
        {QStringLiteral("speaker-1"), "KmWindowCapture::setSpeakerDevice:speaker-1"},
        {QStringLiteral("speaker-1"), ""},
        {QString(), "KmWindowCapture::setSpeakerDevice:"},
    };
    for (const Case &c : cases) {
        log.clear();
        capture.setSpeakerDevice(c.id);
        EXPECT_EQ(log.messagesWith(QStringLiteral("setSpeakerDevice")).join('\n').toStdString(), c.logged)
            << c.id.toStdString();
    }
    capture.release();
}

TEST_F(LiveFixture, WindowCaptureReportsNetworkLossAndReturn)
{
    KmWindowCapture capture;
    // Both spies are attached before prepare(), ahead of any event the capture can report.
    QSignalSpy lost(&capture, &KmWindowCapture::signal_networkError);
    QSignalSpy back(&capture, &KmWindowCapture::signal_networkResumed);
    capture.prepare();
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_2"));
    capture.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }, 10000));
    // The switch belongs to the engine and not to this capture, so the test turns it back itself;
    // the fixture also resets the engine afterwards.
    mediaengine::Control::setNetworkDown(true);
    EXPECT_TRUE(qortest::waitUntil([&] { return !lost.isEmpty(); }, 10000));
    mediaengine::Control::setNetworkDown(false);
    EXPECT_TRUE(qortest::waitUntil([&] { return !back.isEmpty(); }, 10000));
    capture.release();
}

// Capture events only report; a camera opening again once the pump runs starts nothing more.
TEST_F(LiveFixture, WindowCaptureReportsCaptureEventsAsStateSignals)
{
    KmWindowCapture capture;
    capture.prepare();
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_6"));
    capture.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }, 10000));
    // Created only after the pump runs, so the signal that started it is not counted.
    QSignalSpy pump(&capture, &KmWindowCapture::signal_startCaptureTimer);
    QSignalSpy stopped(&capture, &KmWindowCapture::signal_recordStopped);
    QSignalSpy failed(&capture, &KmWindowCapture::signal_microphoneFailed);
    using mediaengine::CaptureEvent;
    // The microphone failure goes last because its signal is the one waited for; when it arrives,
    // the two events before it have been handled.
    for (CaptureEvent event : {CaptureEvent::CameraOpened, CaptureEvent::PublishStopped,
                               CaptureEvent::MicrophoneOpenFailed})
        mediaengine::Control::injectCaptureEvent("", event);
    // The events arrive in order on the SDK's thread, where the spies record them.
    ASSERT_TRUE(qortest::waitUntil([&] { return !failed.isEmpty(); }, 10000));
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_EQ(failed.size(), 1);
    // The camera flag is set again, but the started flag was already true, so no second start is
    // signalled.
    EXPECT_TRUE(pump.isEmpty());
    // A reported publish stop does not switch the pump off; only stop() does that.
    EXPECT_TRUE(capture.isPumpStarted());
    capture.release();
}

// The recorder's way onto the next server after a network loss: stop, new URL, start.
TEST_F(LiveFixture, WindowCaptureRestartedOnAnotherUrlPushesThere)
{
    KmWindowCapture capture;
    SolidSource source(QSize(320, 240), 0xFFE04020u);
    capture.prepare();
    capture.setCaptureSize(320, 240);
    capture.setEncodedResolution(320, 240);
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_3"));
    KmWindowCapture::setImageSource(&source);
    capture.start();
    // Proves that the first run delivered pictures, so the restart below really follows a working
    // capture.
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.imageBufferSize() == 320 * 240 * 4; }, 10000));

    capture.stop();
    EXPECT_FALSE(capture.isPumpStarted());
    // stop() runs on the timer's own thread and kills it directly.
    EXPECT_FALSE(capture.isPumpTimerRunning());
    const QString next = QStringLiteral("rtmp://record.test/live/record_4");
    capture.setPublishUrl(next);
    // Another colour shows that pictures flow again, not the last one kept by the SDK.
    SolidSource after(QSize(320, 240), 0xFF20E040u);
    // Replacing the source while the pump is off takes effect with the first tick of the new run.
    KmWindowCapture::setImageSource(&after);
    capture.start();
    // Both devices report open again before the pump restarts.
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }, 10000));

    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    KmPlayerAdapter player(nullptr, 0);
    player.setStream(next, 1);
    player.setVideoFrame(&seat);
    player.play();
    // Seeing the second colour on the second URL confirms the new source and the new address
    // together.
    EXPECT_TRUE(qortest::waitUntil([&] { return near(centreColour(seat), qRgb(0x20, 0xE0, 0x40)); }, 15000));
    player.stop();
    capture.release();
}

// Forces the narrow order in which the devices have opened, the timer start is posted but not yet
// run, and stop() comes in between.
TEST_F(LiveFixture, WindowCaptureStoppedBeforeThePumpSignalArrivesStaysStill)
{
    KmWindowCapture capture;
    capture.prepare();
    // Connected after the capture's own queued relay: once this has run, the relay is posted.
    // Waiting without an event loop keeps it pending until after the stop.
    QSemaphore signalled;
    // A connection to a plain function without a receiver runs directly on the emitting thread, so
    // it works although this thread is blocked.
    QObject::connect(&capture, &KmWindowCapture::signal_startCaptureTimer, [&] { signalled.release(); });
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_5"));
    capture.start();
    // Blocks without processing events, so the queued timer start cannot run yet.
    ASSERT_TRUE(signalled.tryAcquire(1, 10000));
    capture.stop();
    // Delivers just the calls queued for this object. The slot then finds the started flag off and
    // returns without a timer.
    QCoreApplication::sendPostedEvents(&capture, QEvent::MetaCall);
    EXPECT_FALSE(capture.isPumpTimerRunning());
    capture.release();
}

TEST_F(KmCaptureTest, AProviderGoneBeforeTheCaptureIsForgotten)
{
    QWidget shared;
    shared.resize(64, 48);
    shared.show();
    // Held by pointer, so the test can destroy it while the capture is running.
    auto provider = std::make_unique<WindowSnapShotProvider>();
    provider->attachWidget(&shared);
    auto *screen = dynamic_cast<KmScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    screen->setExternalScreenProvider(provider.get());
    screen->start();
    TimerTicks ticks;
    screen->installEventFilter(&ticks);
    provider.reset();
    // The capture has dropped its pointer by the time the destructor returns; otherwise the next
    // tick would use a dead object.
    EXPECT_EQ(screen->externalScreenProvider(), nullptr);
    // The pump ticks without a provider.
    ASSERT_TRUE(qortest::waitUntil([&] { return ticks.count >= 2; }));
    screen->stop();
    // The stop must also get by without the provider it would normally stop.
    EXPECT_TRUE(screen->isStopped());
}

// A speaker id names a system device from outside: it never breaks its line.
TEST_F(LiveFixture, WindowCaptureLogsTheSpeakerIdEscaped)
{
    KmWindowCapture capture;
    capture.prepare();
    capture.setPublishUrl(QStringLiteral("rtmp://record.test/live/record_8"));
    capture.start();
    ASSERT_TRUE(qortest::waitUntil([&] { return capture.isPumpStarted(); }, 10000));
    qortest::LogCapture log;
    // Unescaped, the line break would make the rest of the id look like a log line of its own.
    capture.setSpeakerDevice(QStringLiteral("speaker\nFATAL forged"));
    const QStringList lines = log.messagesWith(QStringLiteral("KmWindowCapture::setSpeakerDevice:"));
    // One message is required first, so that the check for control characters looks at the
    // speaker's line.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(qortest::hasControlCharacter(lines.first())) << lines.first().toStdString();
    capture.release();
}
