#include "ZegoFixture.h"

#include "adapter/zegoadapter/ZegoCameraCaptureAdapter.h"
#include "adapter/zegoadapter/ZegoExternalCaptureFactory.h"
#include "adapter/zegoadapter/ZegoScreenCaptureAdapter.h"

#include <media/zego/ZegoAVKit.h>
#include <media/zego/ZegoScreenCapture.h>

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <vector>

#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"

#include "adapter/imsession/NotificationCenter.h"
#include "mirovan/ReportBeacons.h"
#include "report/ReportContext.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

using namespace zegotest;

namespace {

class ZegoCaptureTest : public ZegoFixture
{
protected:
    // The context hands out the same camera adapter on every call, as the first test checks, so
    // calling this again gives no fresh one.
    CaptureAdapter *camera()
    {
        CaptureAdapter *adapter = StreamContext::createCameraCaptureAdapter();
        adapter->setDeviceId("camera-0", "microphone-0");
        return adapter;
    }
    ZegoScreenCaptureAdapter *screen()
    {
        // The cast is unchecked and holds because the fixture runs on the ZEGO stream context.
        return static_cast<ZegoScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    }
    // A screen capture with a 320 x 240 area to share.
    ZegoScreenCaptureAdapter *sharingScreen()
    {
        ZegoScreenCaptureAdapter *adapter = screen();
        _CaptureContent content;
        content.screenSize = QSize(320, 240);
        adapter->setCaptureContent(content);
        return adapter;
    }
    // The camera, or a screen capture with an area to share.
    CaptureAdapter *capture(bool ofScreen)
    {
        if (!ofScreen)
            return camera();
        // The resolution is needed for the screen only here: it bounds the size in which the
        // shared area is encoded.
        ZegoScreenCaptureAdapter *adapter = sharingScreen();
        adapter->setEncodedResolution(QSize(320, 240));
        return adapter;
    }
    // A code inside one of the SDK's error classes, which the adapters retry; the plain 1001 used
    // elsewhere lies outside them and is not retried.
    static constexpr unsigned kRetryable = ZEGO::BASE::kErrorClassBase + 10 * ZEGO::BASE::kErrorClassSize + 1;
};

// The SDK's side of an external device: counts what the device asks of it.
struct RecordingClient : AVE::VideoCaptureClient
{
    // Only counts and deletes nothing, since the clients in these tests live on the stack.
    void Destroy() override { ++released; }
    void OnIncomingCapturedData(const char *, int length, const AVE::VideoCaptureFormat &format,
                                unsigned long long time, unsigned int scale) override
    {
        // The pixels are not kept, only their length and format, so a recorded frame stays valid
        // after the call.
        frames.push_back({length, format, time, scale});
    }
    void OnError(const char *) override {}
    void SetFillMode(int mode) override { fillModes.push_back(mode); }
    struct Frame
    {
        int length;
        AVE::VideoCaptureFormat format;
        unsigned long long time;
        unsigned int scale;
    };
    int released = 0;
    std::vector<int> fillModes;
    std::vector<Frame> frames;
};

// A shown 320 x 240 window and the provider sharing it.
struct SharedWindow
{
    SharedWindow()
    {
        label.setFixedSize(320, 240);
        label.show();
        provider.attachWidget(&label);
    }
    // Declared before the provider and therefore destroyed after it, so the provider never
    // outlives the widget attached to it.
    QLabel label;
    WindowSnapShotProvider provider;
};

} // namespace

TEST_F(ZegoCaptureTest, PublishRetriesCountOnlyTheOwnStreamAndStopAfterFive)
{
    enterRoom();
    CaptureAdapter *adapter = camera();
    // Asking again returns the adapter that already exists, so its streams and settings carry over
    // to whoever asks next.
    EXPECT_EQ(StreamContext::createCameraCaptureAdapter(), adapter);
    adapter->addPublishStream("t1_1");
    adapter->enableSendStream(true);
    qortest::LogCapture log;
    // From here on each publish is answered with a retryable error, which keeps the adapter trying
    // until its limit.
    ZEGO::TEST::setPublishResult(kRetryable);
    adapter->start();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("reach max try count, stop try"); }));
    // One first attempt and five retries make six. The log line awaited above is written when the
    // limit is reached, so no further attempt is due.
    EXPECT_EQ(journalCount("StartPublish2 t1_1 t1_1"), 6);

    // Another stream's error does not count: the next own publish is the only one that follows.
    ZEGO::TEST::setPublishResult(0);
    emit relay()->signal_publishStateUpdated("audio_t1_4", int(kRetryable), 0);
    // Here the id is the camera's own, but the channel is 1 and not the camera's 0, so this error
    // is foreign as well.
    emit relay()->signal_publishStateUpdated("t1_1", int(kRetryable), 1);
    // Sending off and on again is what brings the seventh publish, this time with a result of 0.
    adapter->enableSendStream(false);
    adapter->enableSendStream(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return journalCount("StartPublish2 t1_1 t1_1") == 7; }));
    // Gives an unwanted eighth publish that is still queued the chance to show up before the count
    // is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(journalCount("StartPublish2 t1_1 t1_1"), 7);
}

// A start after the retries ran out publishes with a fresh count, for the camera and the screen.
TEST_F(ZegoCaptureTest, RestartAfterTheLastRetryRetriesAgain)
{
    struct Case
    {
        const char *name;
        bool screen;
        QString stream;
    };
    // The camera publishes "t1_1" and the screen "t1_4"; both adapters have to keep a retry count
    // of their own and reset it.
    const Case cases[] = {{"camera", false, "t1_1"}, {"screen", true, "t1_4"}};
    enterRoom();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureAdapter *adapter = capture(c.screen);
        adapter->addPublishStream(c.stream);
        adapter->enableSendStream(true);
        ZEGO::TEST::setPublishResult(kRetryable);
        // Created for each case, so the stop line is found once after the first round and twice
        // after the second.
        qortest::LogCapture log;
        const QString publish = QStringLiteral("StartPublish2 %1 %1").arg(c.stream);
        const QString stopTrying = QStringLiteral("reach max try count, stop try");
        adapter->start();
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(stopTrying); }));
        EXPECT_EQ(journalCount(publish), 6);
        // The stop and the start together must reset the count; otherwise the second round would
        // end after a single publish.
        adapter->stop();
        adapter->start();
        ASSERT_TRUE(qortest::waitUntil([&] { return log.messagesWith(stopTrying).size() == 2; }));
        // Two full rounds of one attempt and five retries: 2 * 6 = 12.
        EXPECT_EQ(journalCount(publish), 12);
        adapter->stop();
        // The publish result and the journal outlive the case, and the next one counts from zero.
        ZEGO::TEST::setPublishResult(0);
        ZEGO::TEST::clearJournal();
    }
}

// The camera on the main channel and the screen on the auxiliary one each report their own
// stream's publishing.
TEST_F(ZegoCaptureTest, PublishingReportsItsStartSuccessErrorAndStopOnce)
{
    struct Case
    {
        const char *name;
        bool screen;
        QString stream;
        int channel;
    };
    // The channel has to match the adapter, 0 for the camera and 1 for the screen, or the error
    // raised below would not count as the stream's own.
    const Case cases[] = {{"camera", false, "t1_1", 0}, {"screen", true, "t1_4", 1}};
    enterRoom();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets what the previous case reported, so that each case sees its own start and stop.
        ReportContext::instance()->clearClassState();
        ReportBeacons beacons;
        CaptureAdapter *adapter = capture(c.screen);
        adapter->addPublishStream(c.stream);
        adapter->enableSendStream(true);
        ZEGO::TEST::setPublishResult(0);
        adapter->start();
        // The stream's beacons: by their property, or by the extra text that names it alone.
        const auto ofStream = [&](const char *subopt) {
            int count = 0;
            // A beacon that names the stream in both places still counts once, because the two
            // conditions are joined by "or".
            for (const qortest::Beacon &beacon : beacons.with("subopt", subopt))
                count += beacon.value("stream_id") == c.stream || beacon.value("extra") == c.stream ? 1 : 0;
            return count;
        };
        // The SDK's confirmation comes later than start(), and it has to be in before the error is
        // raised, so that the beacons follow the order of a real failure.
        ASSERT_TRUE(qortest::waitUntil([&] { return ofStream("on_publish_start") > 0; }));
        // 1001 is not retryable, so the failure leads to no new publish that would report a second
        // start.
        emit relay()->signal_publishStateUpdated(c.stream, 1001, c.channel);
        // Switching sending off ends the publication, which gives the stop beacon before stop() is
        // ever called.
        adapter->enableSendStream(false);
        EXPECT_EQ(ofStream("start_publish"), 1);
        EXPECT_EQ(ofStream("on_publish_start"), 1);
        EXPECT_EQ(ofStream("fail_publish"), 1);
        EXPECT_EQ(ofStream("stop_publish"), 1);
        const qortest::Beacon failed = beacons.with("subopt", "fail_publish").first();
        // The SDK's own code goes into the report unchanged, as text.
        EXPECT_EQ(failed.value("orig_code"), "1001");
        EXPECT_EQ(failed.value("stream_id"), c.stream);
        EXPECT_EQ(failed.value("sdk_type"), "zego");
        adapter->stop();
    }
}

// Dropping the stream id while publishing ends the stream's publication in the reports too, so
// that publishing it again is reported as a new start.
TEST_F(ZegoCaptureTest, DroppingThePublishedStreamReportsItsStopAndTheNextStart)
{
    // Four cases, because the camera and the screen each have two ways of losing their stream id,
    // and both ways have to report the stop.
    struct Case
    {
        const char *name;
        bool screen;
        bool clear; // else the stream is removed by its id
    };
    const Case cases[] = {
        {"camera, clear", false, true},
        {"camera, remove", false, false},
        {"screen, clear", true, true},
        {"screen, remove", true, false},
    };
    enterRoom();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stream = c.screen ? "t1_4" : "t1_1";
        ReportContext::instance()->clearClassState();
        ReportBeacons beacons;
        // The stream's beacons: by their property, or by the extra text that names it alone.
        const auto ofStream = [&](const char *subopt) {
            int count = 0;
            for (const qortest::Beacon &beacon : beacons.with("subopt", subopt))
                count += beacon.value("stream_id") == stream || beacon.value("extra") == stream ? 1 : 0;
            return count;
        };
        CaptureAdapter *adapter = capture(c.screen);
        adapter->addPublishStream(stream);
        adapter->enableSendStream(true);
        adapter->start();
        // The start is reported within start() itself, so there is nothing to wait for here.
        ASSERT_EQ(ofStream("start_publish"), 1);
        if (c.clear)
            adapter->clearPublishStreams();
        else
            adapter->removePublishStream(stream);
        // Sending is still on and the adapter still started: dropping the id is enough to end the
        // publication.
        EXPECT_EQ(ofStream("stop_publish"), 1);
        FrequencyFilter::instance()->clear(); // lets the same beacons through again
        // With the adapter started and sending on, a new id is published at once, without another
        // start().
        adapter->addPublishStream(stream);
        EXPECT_EQ(ofStream("start_publish"), 2);
        adapter->stop();
        // This time stop() ends the publication, so each of the two starts has its stop.
        EXPECT_EQ(ofStream("stop_publish"), 2);
    }
}

TEST_F(ZegoCaptureTest, PublishingWaitsForTheStartAndSendingAndStatesZeroAndOneLeaveNoRetries)
{
    // The cast gives access to retryCount(), which the general adapter type does not offer.
    auto *adapter = static_cast<ZegoCaptureAdapter *>(camera());
    ZEGO::TEST::setPublishResult(1); // the SDK's answers change no count
    // Choosing the devices in camera() may already have called the SDK, and those calls must not
    // be mistaken for publishing.
    ZEGO::TEST::clearJournal();
    adapter->addPublishStream("t1_1");
    adapter->enableSendStream(true);
    // A stream id and the sending switch are not enough; before start() the SDK is not called at
    // all.
    EXPECT_TRUE(journal().isEmpty()) << journal().join(", ").toStdString();
    adapter->start();
    // The last figure is the channel: 0 for the camera, where a screen share has 1.
    EXPECT_EQ(journalCount("StartPublish2 t1_1 t1_1 0  0"), 1);

    emit relay()->signal_publishStateUpdated("t1_1", int(kRetryable), 0);
    // The retryable error counts one retry. State 1 then leaves that count alone and state 0
    // clears it, so the steps below read 1, 1, 0.
    ASSERT_EQ(adapter->retryCount(), 1);
    emit relay()->signal_publishStateUpdated("t1_1", 1, 0);
    EXPECT_EQ(adapter->retryCount(), 1);
    emit relay()->signal_publishStateUpdated("t1_1", 0, 0);
    EXPECT_EQ(adapter->retryCount(), 0);

    // Sending switched on again without a stream id still publishes, under the empty id.
    adapter->clearPublishStreams();
    adapter->enableSendStream(false);
    ZEGO::TEST::clearJournal();
    adapter->enableSendStream(true);
    // The two empty ids leave three spaces in a row in the journal line, so the spacing of this
    // text matters.
    EXPECT_EQ(journalCount("StartPublish2   0  0"), 1) << journal().join(", ").toStdString();
}

// A publish start logs the stream it publishes, then the SDK call, and nothing more of its own.
TEST_F(ZegoCaptureTest, PublishStartLogsTheStreamThenTheSdkCall)
{
    CaptureAdapter *adapter = camera();
    adapter->addPublishStream("t1_1");
    adapter->enableSendStream(true);
    // The capture begins after the set-up, so only what start() logs is compared.
    qortest::LogCapture log;
    adapter->start();
    // Both lines share the searched prefix and are compared as one text, so an extra line, a
    // missing one or a changed order fails.
    EXPECT_EQ(log.messagesWith("ZegoCaptureAdapter::startPublish").join('\n').toStdString(),
              "ZegoCaptureAdapter::startPublish:t1_1\n"
              "ZegoCaptureAdapter::startPublish  ZEGO::AV::StartPublish2");
}

TEST_F(ZegoCaptureTest, PreviewBindsAtOnceWithoutThePaintFlagAndAWaitingFrameOnEachWindowChange)
{
    ICameraCapture *preview = dynamic_cast<ICameraCapture *>(camera());
    // The native windows exist before the frames are handed over, as a shown frame's do.
    const auto boundTo = [](QFrame &frame) {
        // winId() creates the native window if there is none yet, which is why the id can be
        // worked out before the frame is handed over.
        return QStringLiteral("SetPreviewView %1 0").arg(qulonglong(frame.winId()));
    };
    QFrame unflagged;
    const QString unflaggedBound = boundTo(unflagged);
    // A frame without a "painted" property counts as ready; only one that says false has to wait.
    preview->setPreviewFrame(&unflagged);
    EXPECT_TRUE(journal().contains(unflaggedBound));

    QFrame waiting;
    waiting.setProperty("painted", false);
    const QString waitingBound = boundTo(waiting);
    ZEGO::TEST::clearJournal();
    preview->setPreviewFrame(&waiting);
    EXPECT_FALSE(journal().contains(waitingBound));
    // Setting a dynamic property sends its change event at once, so the binding is in the journal
    // by the next line.
    waiting.setProperty("painted", true);
    EXPECT_EQ(journal().count(waitingBound), 1);
    // Detached first, so that the SDK renders into the new window.
    ZEGO::TEST::clearJournal();
    // The event is sent by hand and the window keeps its id, so the new binding reads the same as
    // the one before.
    QEvent changed(QEvent::WinIdChange);
    QCoreApplication::sendEvent(&waiting, &changed);
    const QStringList lines = journal();
    ASSERT_GE(lines.size(), 2);
    // Only the last two calls are compared: first the detaching with window 0, then the binding.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"SetPreviewView 0 0", waitingBound}));
    // The frames are locals while the adapter belongs to the context, so the preview is taken away
    // before they are destroyed.
    preview->setPreviewFrame(nullptr);
}

TEST_F(ZegoCaptureTest, CameraRestartsOnlyWhileStartedWithACamera)
{
    CaptureAdapter *adapter = camera();
    ICameraCapture *cameraPart = dynamic_cast<ICameraCapture *>(adapter);
    ZEGO::TEST::clearJournal();
    // The adapter has a camera but has not been started, so a restart must not switch the camera
    // on.
    cameraPart->restartCamera();
    EXPECT_TRUE(journal().isEmpty());
    // Now the reverse: started, but with an empty camera id, which again leaves nothing to
    // restart.
    adapter->setDeviceId("", "microphone-0");
    adapter->start();
    ZEGO::TEST::clearJournal();
    cameraPart->restartCamera();
    EXPECT_TRUE(journal().isEmpty());
    adapter->setDeviceId("camera-0", "microphone-0");
    ZEGO::TEST::clearJournal();
    cameraPart->restartCamera();
    // The order matters: the preview stops before the camera goes off, and the camera comes back
    // on last.
    EXPECT_EQ(journal(), (QStringList{"StopPreview 0", "EnableCamera 0 0", "StartPreview 0", "EnableCamera 1 0"}));
}

TEST_F(ZegoCaptureTest, ErrorsOutsideTheClassesAreNotRetried)
{
    enterRoom();
    CaptureAdapter *adapter = camera();
    adapter->addPublishStream("t1_1");
    adapter->enableSendStream(true);
    qortest::LogCapture log;
    ZEGO::TEST::setPublishResult(1001);
    adapter->start();
    // The logged error shows that the answer has been handled; only then does the missing "try
    // count=" line mean anything.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated error, errorCode=1001"); }));
    EXPECT_FALSE(log.contains("try count="));
    EXPECT_EQ(journalCount("StartPublish2 t1_1"), 1);
}

TEST_F(ZegoCaptureTest, DeviceChoicesCallTheSdkOnlyForWhatChanged)
{
    CaptureAdapter *adapter = camera();
    ZEGO::TEST::clearJournal();
    // camera() has already chosen these two devices, so naming them again must not reach the SDK.
    adapter->setDeviceId("camera-0", "microphone-0");
    EXPECT_TRUE(journal().isEmpty());
    adapter->setDeviceId("camera-1", "microphone-0");
    // The journal is compared as a whole: the unchanged microphone must cause no call of its own.
    EXPECT_EQ(journal(), QStringList{"SetVideoDevice camera-1 0"});
    ZEGO::TEST::clearJournal();
    // An empty microphone id reaches the SDK as a null device, and the volume notifications are
    // switched over along with it.
    adapter->setDeviceId("camera-1", "");
    EXPECT_TRUE(journal().contains("SetAudioDevice 0 null"));
    EXPECT_TRUE(journal().contains("SetAudioVolumeNotify 0 null"));
    ZEGO::TEST::clearJournal();
    // The 0 in the first place causes no call; only the frame rate is passed on.
    adapter->setEncodedParameters(0, 20);
    EXPECT_EQ(journal(), QStringList{"SetVideoFPS 20 0"});
}

TEST_F(ZegoCaptureTest, CameraPreviewShowsTheOwnPictureOnceItsFrameHasPainted)
{
    enterRoom();
    CaptureAdapter *adapter = camera();
    QFrame preview;
    preview.resize(320, 240);
    preview.setProperty("painted", false);
    const WId window = preview.winId();
    dynamic_cast<ICameraCapture *>(adapter)->setPreviewFrame(&preview);
    adapter->setEncodedResolution(QSize(320, 240));
    adapter->start();
    // Starting the camera must not get round the wait for the first painting.
    EXPECT_FALSE(journal().contains(QStringLiteral("SetPreviewView %1 0").arg(qulonglong(window))));
    preview.setProperty("painted", true);
    EXPECT_TRUE(journal().contains(QStringLiteral("SetPreviewView %1 0").arg(qulonglong(window))));
    // The picture takes its way through the media engine and appears some time later, so it is
    // looked up by its window until it is there.
    EXPECT_TRUE(qortest::waitUntil([&] { return !mediaengine::Engine::instance().renderedFrame(window).isNull(); }));
}

TEST_F(ZegoCaptureTest, EncodedScreenSizeAndErrorTexts)
{
    ZegoScreenCaptureAdapter *adapter = screen();
    adapter->setEncodedResolution(QSize(1280, 720));
    struct Case
    {
        QSize area, encoded;
    };
    // The area is shrunk into 1280 x 720 with its proportions kept, never enlarged, and both sides
    // come out even. 1001 x 793 is scaled by 720 / 793 to 908.8 x 720 and gives 908 x 720, while
    // 1000 x 700 fits as it is and 5 x 5 drops to 4 x 4.
    const Case cases[] = {{{1920, 1080}, {1280, 720}}, {{1000, 700}, {1000, 700}}, {{1001, 793}, {908, 720}},
                          {{5, 5}, {4, 4}}};
    for (const Case &c : cases)
        EXPECT_EQ(adapter->encodeSizeFor(c.area), c.encoded) << c.area.width() << "x" << c.area.height();
    const std::pair<int, const char *> texts[] = {{1, "CaptureErrorUnexpected"},
                                                  {2, "CaptureErrorTargetUnspecified"},
                                                  {3, "CaptureErrorTargetInvalid"},
                                                  {4, "CaptureErrorCaptureFunctionFailed"},
                                                  {7, "Unknown"}};
    for (const auto &[code, text] : texts)
        EXPECT_EQ(ZegoScreenCaptureAdapter::errorText(code), text);
}

// Frames reach the SDK's client only between its start and stop; the SDK's destruction request
// removes the current device whatever pointer it names.
TEST(ZegoExternalCapture, ClientIsHandedOutOnlyWhileCapturing)
{
    ZegoExternalCaptureFactory factory;
    EXPECT_EQ(factory.device(), nullptr);
    AVE::VideoCaptureDevice *created = factory.Create("screen");
    ZegoExternalCaptureDevice *device = factory.device();
    ASSERT_NE(device, nullptr);
    // The same object is seen through two base classes whose addresses may differ, so it is
    // converted before comparing.
    EXPECT_EQ(static_cast<AVE::VideoCaptureDevice *>(device), created);
    EXPECT_EQ(created->GetInterface(), static_cast<AVE::SupportsVideoCapture *>(device));

    RecordingClient client;
    created->AllocateAndStart(&client);
    // Allocating sets the fill mode once and keeps the client back; client() stays null until
    // StartCapture().
    EXPECT_EQ(client.fillModes, std::vector<int>{0});
    EXPECT_EQ(device->client(), nullptr);
    EXPECT_EQ(created->StartCapture(), 0);
    EXPECT_TRUE(device->isCapturing());
    EXPECT_EQ(device->client(), &client);
    EXPECT_EQ(created->StopCapture(), 0);
    EXPECT_EQ(device->client(), nullptr);

    // Camera requests are accepted and change nothing.
    AVE::SupportsVideoCapture *settings = device;
    // The SDK treats the device like a camera, so each of these requests has to be answered with
    // 0, which stands for success here.
    const int answers[] = {settings->SetFrameRate(30), settings->SetResolution(1280, 720), settings->SetFrontCam(1),
                           settings->SetView(&client), settings->SetViewMode(1), settings->SetViewRotation(90),
                           settings->SetCaptureRotation(90), settings->StartPreview(), settings->StopPreview(),
                           settings->EnableTorch(true), settings->TakeSnapshot(), settings->SetPowerlineFreq(50)};
    for (int answer : answers)
        EXPECT_EQ(answer, 0);
    // StartPreview() was among the requests and must not have started the capture.
    EXPECT_FALSE(device->isCapturing());

    created->StartCapture();
    created->StopAndDeAllocate();
    // The second call finds the client already given up and must not release it again, so the
    // counter stays at 1.
    created->StopAndDeAllocate();
    EXPECT_EQ(client.released, 1);
    EXPECT_FALSE(device->isCapturing());
    EXPECT_EQ(device->client(), nullptr);

    // A null client is kept and asked nothing.
    created->AllocateAndStart(nullptr);
    created->StartCapture();
    EXPECT_EQ(device->client(), nullptr);

    factory.Destroy(nullptr);
    EXPECT_EQ(factory.device(), nullptr);
}

// The older share form: the screen goes out on the auxiliary channel through the external
// device, the camera is switched off and the microphone goes out as "audio_" + the stream id.
TEST_F(ZegoCaptureTest, ScreenShareReachesViewersThroughTheExternalDevice)
{
    enterRoom();
    ZegoScreenCaptureAdapter *adapter = screen();
    _CaptureContent content;
    content.screenSize = QSize(640, 360);
    adapter->setCaptureContent(content);
    adapter->setEncodedResolution(QSize(640, 360));
    adapter->setEncodedParameters(0, 15);
    adapter->addPublishStream("t1_4");
    adapter->enableSendStream(true);
    adapter->start();
    // A copy of the journal so far; the three expected calls may stand in it in any order.
    const QStringList lines = journal();
    EXPECT_TRUE(lines.contains("EnableCamera 0 0"));
    EXPECT_TRUE(lines.contains("StartPublish2 t1_4 t1_4 0  1"));
    EXPECT_TRUE(lines.contains("StartPublish2 audio_t1_4 audio_t1_4 0  0"));

    auto viewer = mediaengine::Engine::instance().createPlayer();
    viewer->setStreamKey("t1_4");
    // The number is no real window, only the key under which the engine keeps the rendered
    // picture.
    viewer->setRenderWindow(0x5151);
    viewer->play();
    // The picture carries the id of the user who sent it, so finding "t1" shows that the share
    // made the whole way to a viewer.
    EXPECT_TRUE(qortest::waitUntil([] { return userShownIn(0x5151) == "t1"; }, 10000));
    adapter->stop();
    viewer->release();
    // The share switched the camera off at its start, so its stop has to switch it on again.
    EXPECT_TRUE(journal().contains("EnableCamera 1 0"));
}

TEST_F(ZegoCaptureTest, CaptureErrorsRestartFiveTimesAndAnUnlockStartsOver)
{
    ZegoScreenCaptureAdapter *adapter = sharingScreen();
    adapter->start();
    ASSERT_EQ(zego_screencapture_test_start_count(), 1);
    QList<QString> texts;
    QObject::connect(adapter, &CaptureAdapter::signal_screenCaptureError,
                     [&](int, const QString &text) { texts.append(text); });
    // One error more than the limit of five restarts.
    for (int i = 0; i < 6; ++i)
        zego_screencapture_test_raise_error(4);
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->restartCount() == 5; }, 5000));
    // Every error is announced to the listener, the sixth as well, although it leads to no
    // restart.
    ASSERT_TRUE(qortest::waitUntil([&] { return texts.size() == 6; }));
    EXPECT_EQ(texts.first(), "CaptureErrorCaptureFunctionFailed");
    // The first start and five restarts; the sixth error finds the limit reached.
    EXPECT_EQ(zego_screencapture_test_start_count(), 6);

    emit NotificationCenter::instance()->signal_lockDesktop();
    emit NotificationCenter::instance()->signal_unlockDesktop();
    // The unlock sets the count back to 0, so capturing can recover even after the five restarts
    // have been used up.
    EXPECT_EQ(adapter->restartCount(), 0);
    EXPECT_EQ(zego_screencapture_test_start_count(), 7); // the pending error restarts at once

    const QList<quintptr> windows{11, 12, 13};
    adapter->addExcludedWindows(windows);
    // The library's own count is read, which shows that the list was handed on and not just
    // remembered by the adapter.
    EXPECT_EQ(zego_screencapture_test_excluded_count(), 3);
    adapter->clearExcludedWindows();
    EXPECT_EQ(zego_screencapture_test_excluded_count(), 0);
    adapter->stop();
}

// An error just before the class window takes over from the desktop restarts nothing: the
// released library would go on grabbing the desktop with no stop to come.
TEST_F(ZegoCaptureTest, PendingCaptureRestartIsDroppedOnceAProviderTookOver)
{
    ZegoScreenCaptureAdapter *adapter = sharingScreen();
    adapter->start();
    ASSERT_EQ(zego_screencapture_test_start_count(), 1);
    SharedWindow shared;
    WindowSnapShotProvider &provider = shared.provider;
    // Armed after the adapter's restart timer with the same delay, so it fires after that one.
    bool restartDue = false;
    // The connection and the timer are tied to this object. It is declared last and destroyed
    // first, so neither can touch the flag or the provider once they are gone.
    QObject receiver;
    QObject::connect(adapter, &CaptureAdapter::signal_screenCaptureError, &receiver, [&](int, const QString &) {
        // The provider takes over inside the error signal, while the restart for that same error
        // is still to come.
        adapter->setExternalScreenProvider(&provider);
        QTimer::singleShot(ZegoScreenCaptureAdapter::kRestartDelayMs, &receiver, [&] { restartDue = true; });
    });
    zego_screencapture_test_raise_error(4);
    ASSERT_TRUE(qortest::waitUntil([&] { return restartDue; }, 5000));
    // A dropped restart does not use up one of the five tries.
    EXPECT_EQ(adapter->restartCount(), 0);
    // The one call is the first start; the journal shows no second one after the provider took
    // over.
    EXPECT_EQ(journalCount("zego_screencapture_start_capture"), 1);
    adapter->stop();
}

// Beside the camera (the new share form) the camera and the microphone are left as they are; a
// second start changes nothing.
TEST_F(ZegoCaptureTest, ScreenShareBesideTheCameraLeavesTheMainChannelAlone)
{
    enterRoom();
    context()->setNewScreenShare(true);
    ZegoScreenCaptureAdapter *adapter = screen();
    _CaptureContent content;
    content.screenSize = QSize(640, 360);
    adapter->setCaptureContent(content);
    adapter->addPublishStream("t1_4");
    adapter->enableSendStream(true);
    // Cleared just before the start, so that the counts below cover the two starts only.
    ZEGO::TEST::clearJournal();
    adapter->start();
    adapter->start();
    EXPECT_EQ(zego_screencapture_test_start_count(), 1);
    EXPECT_EQ(journalCount("StartPublish2 t1_4 t1_4 0  1"), 1);
    // In the older form the microphone goes out as an extra "audio_" stream; here the camera's
    // stream already carries it.
    EXPECT_EQ(journalCount("StartPublish2 audio_"), 0);
    EXPECT_EQ(journalCount("EnableCamera"), 0);
    adapter->stop();
    // Since the start never switched the camera off, the stop must not switch it on either.
    EXPECT_EQ(journalCount("EnableCamera"), 0);
    // The switch belongs to the context and not to the adapter, so it is put back by hand.
    context()->setNewScreenShare(false);
}

// A moved area only moves the grabbed rectangle; a new size also sets the encoded size; with a
// provider the library is left alone.
TEST_F(ZegoCaptureTest, UpdatedAreaMovesTheGrabbedRectangle)
{
    ZegoScreenCaptureAdapter *adapter = screen();
    adapter->setEncodedResolution(QSize(1280, 720));
    _CaptureContent content;
    content.screenSize = QSize(640, 360);
    adapter->setCaptureContent(content);
    adapter->start();
    ZEGO::TEST::clearJournal();
    // The size is the one already shared and only the position differs, so no new encoded size is
    // set.
    adapter->updateCaptureScreen(QPoint(10, 20), QSize(640, 360));
    EXPECT_TRUE(journal().contains("zego_screencapture_set_target_rect 10 20 640 360"));
    EXPECT_EQ(journalCount("SetVideoEncodeResolution"), 0);
    ZEGO::TEST::clearJournal();
    adapter->updateCaptureScreen(QPoint(10, 20), QSize(1920, 1080));
    // 1920 x 1080 is shrunk to fit the limit of 1280 x 720; the last figure is the auxiliary
    // channel.
    EXPECT_TRUE(journal().contains("SetVideoEncodeResolution 1280 720 1"));
    EXPECT_TRUE(journal().contains("zego_screencapture_set_target_rect 10 20 1920 1080"));
    adapter->stop();

    SharedWindow shared;
    WindowSnapShotProvider &provider = shared.provider;
    // The adapter is stopped at this point, so the provider becomes the source with the next
    // start().
    adapter->setExternalScreenProvider(&provider);
    adapter->start();
    ZEGO::TEST::clearJournal();
    adapter->updateCaptureScreen(QPoint(30, 40), QSize(1920, 1080));
    EXPECT_EQ(journalCount("zego_screencapture_"), 0);
    adapter->stop();
}

// A running share changes its source at once, and setting the current source again keeps it.
TEST_F(ZegoCaptureTest, ProviderSetWhileRunningTakesOverFromTheDesktopAndBack)
{
    ZegoScreenCaptureAdapter *adapter = sharingScreen();
    adapter->start();
    ASSERT_EQ(zego_screencapture_test_start_count(), 1);
    SharedWindow shared;
    WindowSnapShotProvider &provider = shared.provider;
    // The first desktop start is wiped from the journal here, so the single init and start counted
    // at the end belong to the switch back.
    ZEGO::TEST::clearJournal();
    adapter->setExternalScreenProvider(&provider);
    EXPECT_TRUE(provider.isStarted());
    // The library is stopped and also released, so switching back has to initialise it again.
    EXPECT_EQ(journalCount("zego_screencapture_stop_capture"), 1);
    EXPECT_EQ(journalCount("zego_screencapture_uninit"), 1);
    // Setting the current provider again must not stop and restart it, which would interrupt the
    // running share.
    adapter->setExternalScreenProvider(&provider);
    EXPECT_TRUE(provider.isStarted());
    adapter->setExternalScreenProvider(nullptr);
    EXPECT_FALSE(provider.isStarted());
    EXPECT_EQ(journalCount("zego_screencapture_start_capture"), 1);
    // With the desktop already the source, a second null must neither initialise nor start the
    // library again.
    adapter->setExternalScreenProvider(nullptr);
    EXPECT_EQ(journalCount("zego_screencapture_init"), 1);
    EXPECT_EQ(journalCount("zego_screencapture_start_capture"), 1);
    adapter->stop();
}

// With a snapshot provider the share shows the provider's window instead of the desktop.
TEST_F(ZegoCaptureTest, ProviderPicturesReplaceTheDesktop)
{
    enterRoom();
    SharedWindow shared;
    // The label is filled with a test picture carrying the name "window", so the viewer can tell
    // it from a picture of the desktop.
    shared.label.setPixmap(QPixmap::fromImage(mediaengine::toImage(*mediaengine::makePatternFrame("window", 1, 0, 320, 240))));
    WindowSnapShotProvider &provider = shared.provider;
    ZegoScreenCaptureAdapter *adapter = screen();
    adapter->setExternalScreenProvider(&provider);
    adapter->addPublishStream("t1_4");
    adapter->enableSendStream(true);
    ZEGO::TEST::clearJournal();
    adapter->start();
    EXPECT_EQ(journalCount("zego_screencapture_start_capture"), 0); // the library is not started
    auto viewer = mediaengine::Engine::instance().createPlayer();
    viewer->setStreamKey("t1_4");
    viewer->setRenderWindow(0x5252);
    viewer->play();
    // Only the 320 x 240 area of the shared label is searched for that name.
    EXPECT_TRUE(qortest::waitUntil([] { return userShownIn(0x5252, QRect(0, 0, 320, 240)) == "window"; }, 10000));
    adapter->stop();
    // Stopping the share also stops the provider, which would otherwise go on taking pictures for
    // nobody.
    EXPECT_FALSE(provider.isStarted());
    viewer->release();
}

namespace {

// A provider whose latest image is whatever the test sets.
struct FixedImageProvider : WindowSnapShotProvider
{
    // Reports success even for a null image or an empty size, so it is left to the adapter to
    // reject them.
    bool captureImage(uchar *&data, int &width, int &height) override
    {
        // Hands out the test's own buffer without a copy; the test keeps the pixels alive and
        // frees them.
        data = image;
        width = imageWidth;
        height = imageHeight;
        return true;
    }
    uchar *image = nullptr;
    int imageWidth = 0;
    int imageHeight = 0;
};

} // namespace

// Only an image with pixels and two positive sides reaches the SDK.
TEST_F(ZegoCaptureTest, ProviderImagesWithoutPixelsOrAreaAreDropped)
{
    ZegoExternalCaptureFactory *factory = ZegoStreamContext::externalCaptureFactory();
    ASSERT_NE(factory, nullptr);
    // The test plays the SDK's part: it creates the device in the factory the adapter uses and
    // puts its own client behind it.
    AVE::VideoCaptureDevice *device = factory->Create("screen");
    RecordingClient client;
    device->AllocateAndStart(&client);
    device->StartCapture();
    FixedImageProvider provider;
    ZegoScreenCaptureAdapter *adapter = screen();
    adapter->setExternalScreenProvider(&provider);
    adapter->start();

    // 4 x 4 pixels at four bytes each, 64 bytes, which is enough for the largest size in the
    // table.
    std::vector<uchar> pixels(4 * 4 * 4);
    struct Case
    {
        bool withPixels;
        int width, height;
        bool delivered;
    };
    // Each of the first four rows spoils one thing: zero width, zero height, a negative width, no
    // pixels. The last is valid and shows that the others were not dropped because the path was
    // dead.
    const Case cases[] = {{true, 0, 4, false}, {true, 4, 0, false}, {true, -4, 4, false},
                          {false, 4, 4, false}, {true, 4, 4, true}};
    for (const Case &c : cases) {
        client.frames.clear();
        provider.image = c.withPixels ? pixels.data() : nullptr;
        provider.imageWidth = c.width;
        provider.imageHeight = c.height;
        // Raised by hand from the test's thread, so the frame has arrived, or been dropped, by the
        // next line.
        emit provider.signal_imageAvailable();
        EXPECT_EQ(client.frames.size(), c.delivered ? 1u : 0u) << c.withPixels << " " << c.width << "x" << c.height;
    }
    // The adapter is stopped before the device lets go of the client and is destroyed, so no
    // picture is sent to a device that is gone.
    adapter->stop();
    device->StopAndDeAllocate();
    factory->Destroy(device);
}

namespace {

qint64 monotonicMs()
{
    // The timer measures no span here: started just now, its reading against the clock's fixed
    // reference is the current monotonic time, comparable with later readings.
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace

// The encoder orders pictures by their stamps: those of provider pictures follow the monotonic
// clock in milliseconds, whatever the wall clock does.
TEST_F(ZegoCaptureTest, ProviderPicturesAreStampedByTheMonotonicClock)
{
    SharedWindow shared;
    WindowSnapShotProvider &provider = shared.provider;
    ZegoExternalCaptureFactory *factory = ZegoStreamContext::externalCaptureFactory();
    ASSERT_NE(factory, nullptr);
    AVE::VideoCaptureDevice *device = factory->Create("screen");
    RecordingClient client;
    device->AllocateAndStart(&client);
    device->StartCapture();

    ZegoScreenCaptureAdapter *adapter = screen();
    adapter->setExternalScreenProvider(&provider);
    // Taken before the start, so a stamp below it cannot come from the same clock.
    const qint64 before = monotonicMs();
    adapter->start();
    // Only an expectation, so that the device is still stopped and destroyed when no picture
    // arrives; the assertion that guards front() follows after the clean-up.
    EXPECT_TRUE(qortest::waitUntil([&] { return !client.frames.empty(); }, 5000));
    const qint64 after = monotonicMs();
    adapter->stop();
    device->StopAndDeAllocate();
    factory->Destroy(device);
    ASSERT_FALSE(client.frames.empty());
    const RecordingClient::Frame &frame = client.frames.front();
    EXPECT_GE(qint64(frame.time), before);
    EXPECT_LE(qint64(frame.time), after);
    // The scale gives the units in a second: with 1000 the stamp counts milliseconds, as the two
    // bounds do.
    EXPECT_EQ(frame.scale, 1000u);
    // Rows follow each other without padding, four bytes to a pixel: a picture 320 wide has rows
    // of 1,280 bytes, and 240 of them make 307,200.
    EXPECT_EQ(frame.format.strides[0], 4 * frame.format.width);
    EXPECT_EQ(frame.length, frame.format.width * frame.format.height * 4);
    EXPECT_EQ(frame.format.pixel_format, AVE::PIXEL_FORMAT_BGRA32);
}
