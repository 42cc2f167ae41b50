/*
 * Exercises the base capture and player classes through two small subclasses that implement the
 * pure virtual calls without any engine. The camera tests follow settings through start, stop and
 * reset, and frames through the preview swap. The rest check region comparison, the media masks
 * and what a player does once its widget is destroyed. Real QFrame objects are used, so the paint
 * attribute can be read back from the widget.
 */
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/captureadapter/PlayerAdapter.h"

#include "TestSupport.h"

#include <QFrame>
#include <gtest/gtest.h>

namespace {

// The smallest camera capture: publishing rules of the interface, nothing of an engine.
class FakeCamera : public CaptureAdapter, public ICameraCapture
{
public:
    bool addPublishStream(const QString &id) override
    {
        streamId = id;
        return true;
    }
    // Removing an id other than the current one leaves the stream in place.
    void removePublishStream(const QString &id) override
    {
        if (id == streamId)
            streamId.clear();
    }
    void clearPublishStreams() override { streamId.clear(); }
    void enableSendStream(bool send) override { m_sending = send; }
    // The empty check is needed because an idle camera has an empty streamId, which would
    // otherwise match an empty id.
    bool isPublishingStream(const QString &id) override { return !id.isEmpty() && id == streamId; }
    void start() override { m_stopped = false; }
    void stop() override { m_stopped = true; }
    bool isStopped() override { return m_stopped; }
    void release() override { stop(); }
    void restartCamera() override {}
    void reset() override
    {
        // The base reset checks the stopped flag itself, but the camera one does not, hence the
        // condition below. Without it a running camera would lose its preview frames.
        CaptureAdapter::reset();
        if (m_stopped)
            ICameraCapture::reset();
    }

    QFrame *preview() const { return m_previewFrame; }
    QString videoDevice() const { return m_videoDeviceId; }
    QSize encoded() const { return m_encodedResolution; }
    QString streamId;
};

} // namespace

TEST(CaptureAdapter, ResetClearsSettingsOnlyWhileStopped)
{
    FakeCamera camera;
    camera.setDeviceId("cam", "mic");
    camera.setEncodedResolution(QSize(640, 480));
    camera.setEncodedParameters(500, 15);
    camera.addPublishStream("u1_1");
    camera.start();
    // The camera is running, so this reset must leave the device, frame rate and stream untouched.
    camera.reset();
    EXPECT_EQ(camera.videoDevice(), "cam");
    EXPECT_EQ(camera.getFps(), 15);
    EXPECT_EQ(camera.streamId, "u1_1");

    camera.stop();
    camera.reset();
    EXPECT_EQ(camera.videoDevice(), QString());
    EXPECT_EQ(camera.getFps(), 0);
    // Reset stores an explicit 0 by 0 size, not the invalid size that a default QSize has.
    EXPECT_EQ(camera.encoded(), QSize(0, 0));
    EXPECT_EQ(camera.streamId, QString());
}

TEST(CaptureAdapter, TestPreviewFrameReplacesThePreviewAndGivesItBack)
{
    FakeCamera camera;
    QFrame preview, test;
    camera.setPreviewFrame(&preview);
    camera.setTestPreviewFrame(&test);
    EXPECT_EQ(camera.preview(), &test);

    qortest::LogCapture log;
    // Setting the same test frame again must be ignored. Otherwise the test frame would be saved
    // as the preview, and the null call below would give back the wrong widget.
    camera.setTestPreviewFrame(&test);
    EXPECT_TRUE(log.contains("ICameraCapture::setTestPreviewFrame:already set,or frame is null"));
    EXPECT_EQ(camera.preview(), &test);

    camera.setTestPreviewFrame(nullptr);
    EXPECT_EQ(camera.preview(), &preview);
}

TEST(CaptureAdapter, PaintOnScreenFollowsThePreviewFrame)
{
    FakeCamera camera;
    QFrame preview;
    // There is no frame yet, so only the flag is stored; setPreviewFrame applies it on the next
    // line.
    camera.setPaintOnScreen(true);
    camera.setPreviewFrame(&preview);
    EXPECT_TRUE(preview.testAttribute(Qt::WA_PaintOnScreen));
    // This time the frame is attached and changes at once, without being set again.
    camera.setPaintOnScreen(false);
    EXPECT_FALSE(preview.testAttribute(Qt::WA_PaintOnScreen));
}

TEST(CaptureContent, ComparesFieldByField)
{
    const _CaptureContent a;
    EXPECT_EQ(a, _CaptureContent());
    // A default QSize is -1 by -1, so the change to 0 by 0 in the cases below is a real
    // difference.
    EXPECT_EQ(a.screenSize, QSize(-1, -1));
    EXPECT_EQ(a.auxSize, QSize(-1, -1));
    const struct
    {
        const char *field;
        void (*change)(_CaptureContent &);
    } cases[] = {
        {"screenPosition", [](_CaptureContent &c) { c.screenPosition = QPoint(1, 0); }},
        {"screenSize", [](_CaptureContent &c) { c.screenSize = QSize(0, 0); }},
        {"screenValue", [](_CaptureContent &c) { c.screenValue = 1; }},
        {"auxPosition", [](_CaptureContent &c) { c.auxPosition = QPoint(0, 1); }},
        {"auxSize", [](_CaptureContent &c) { c.auxSize = QSize(0, 0); }},
        {"auxValue", [](_CaptureContent &c) { c.auxValue = 1; }},
    };
    for (const auto &c : cases) {
        // A fresh copy per case differs from the default in one field only, so a field left out of
        // the comparison is named by the failure.
        _CaptureContent b;
        c.change(b);
        EXPECT_NE(a, b) << c.field;
    }
}

TEST(PlayerAdapter, MediaSelection)
{
    // The masks use 1 for video, 2 for audio and 4 for image. Request 2 against stream 3 plays
    // audio only, request 1 against stream 4 plays nothing, and request 0 selects both even for a
    // stream that declares no media.
    const struct { int requested, stream; bool audio, video; } cases[] = {
        {0, 1, true, true},  {0, 0, true, true},   {2, 1, false, false}, {2, 3, true, false},
        {1, 3, false, true}, {3, 3, true, true},   {4, 4, false, true},  {1, 4, false, false},
        {3, 2, true, false}, {6, 6, true, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlayerAdapter::playsAudio(c.requested, c.stream), c.audio) << c.requested << " of " << c.stream;
        EXPECT_EQ(PlayerAdapter::playsVideo(c.requested, c.stream), c.video) << c.requested << " of " << c.stream;
    }
}

namespace {

// A player with nothing of an engine: the base's own operations only.
class BarePlayer : public PlayerAdapter
{
public:
    void setStream(const QString &stream, int streamMedia) override
    {
        m_stream = stream;
        m_streamMedia = streamMedia;
    }
    void setVideoFrame(QFrame *frame) override { m_videoFrame = frame; }
    void play() override {}
    void stop() override {}
    void pause(bool) override {}
    bool isPlaying() override { return false; }
    bool isPaused() override { return false; }
    int getExtraStatus() override { return 0; }
    void updateRenderWindow() override {}
    int requested() const { return m_requestedMedia; }
};

} // namespace

TEST(PlayerAdapter, BaseOperationsTouchOnlyALiveWidget)
{
    BarePlayer player;
    player.setPaintOnScreen(true); // no widget: nothing to change
    player.controlPlay(2);
    EXPECT_EQ(player.requested(), 2);
    EXPECT_EQ(player.getPlaybackStatistic(), 0);
    {
        QFrame frame;
        player.setVideoFrame(&frame);
        player.setFillMode(1);
        // The base setFillMode ignores its argument, and attaching a frame does not touch the
        // paint attribute either.
        EXPECT_FALSE(frame.testAttribute(Qt::WA_PaintOnScreen));
        player.setPaintOnScreen(true);
        EXPECT_TRUE(frame.testAttribute(Qt::WA_PaintOnScreen));
        player.setPaintOnScreen(false);
        EXPECT_FALSE(frame.testAttribute(Qt::WA_PaintOnScreen));
    }
    // The widget is gone: the player forgets it rather than touching freed memory.
    EXPECT_EQ(player.videoFrame(), nullptr);
    // The QPointer became null when the frame was destroyed, so this call does nothing; a plain
    // pointer would still hold the old address.
    player.setPaintOnScreen(true);
}
