// The document recorder pushes a painted area as a stream: the played stream shows what was
// painted, frames queue and size by the rules of the image callback, servers rotate in a ring.
#include "adapter/qormediaadapter/live/KmPlayerAdapter.h"
#include "adapter/qormediaadapter/live/KmWindowCapture.h"
#include "adapter/qormediaadapter/live/tests/LiveFixture.h"
#include "record/QorDocRecorder.h"
#include "ChildTestRun.h"

#include <QFile>
#include <QNetworkConfigurationManager>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

using namespace livetest;

namespace {

// A widget of one colour, repainted on demand.
class Painted : public QWidget
{
public:
    explicit Painted(QRgb colour, QWidget *parent = nullptr) : QWidget(parent), colour(colour) {}
    QRgb colour;

protected:
    // The whole widget gets one flat colour, so a single pixel, such as the centre one, is enough
    // to tell which painting a captured frame holds.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(colour)); }
};

// Gives each test a shown 320 by 240 window and a fresh recorder that has no servers or window
// yet; startRecording supplies them, and repaint makes new frames.
class DocRecorderTest : public LiveFixture
{
protected:
    std::unique_ptr<Painted> target;
    std::unique_ptr<QorDocRecorder> recorder;

    void SetUp() override
    {
        LiveFixture::SetUp();
        target = std::make_unique<Painted>(qRgb(0x20, 0xC0, 0x40));
        target->resize(320, 240);
        target->show();
        // Showing a widget takes effect through the event loop, so the setup waits until the
        // window is visible and has a backing store before a test records it.
        ASSERT_TRUE(qortest::waitUntil([&] { return target->isVisible() && target->backingStore(); }));
        recorder = std::make_unique<QorDocRecorder>();
    }
    void TearDown() override
    {
        // The recorder was given a raw pointer to the target, so it has to go first; the base
        // fixture is torn down after both.
        recorder.reset();
        target.reset();
        LiveFixture::TearDown();
    }
    void startRecording(QWidget *area = nullptr)
    {
        recorder->setRecordServerUrls(QStringLiteral("rtmp://record.test/live ;rtmp://other.test/live"), QString());
        recorder->setRecordWindow(target.get(), area);
        recorder->setVideoParams(15, 400000);
        recorder->start(QStringLiteral("doc_1"));
    }
    void repaint(QRgb colour)
    {
        target->colour = colour;
        // QWidget::repaint paints at once, whereas update would let several colour changes merge
        // into one painting.
        target->repaint();
    }
};

TEST_F(DocRecorderTest, ThePlayedStreamShowsWhatWasPaintedAndFollowsRepaints)
{
    startRecording();
    ASSERT_TRUE(recorder->isRunning());
    EXPECT_EQ(recorder->pushUrl(), QStringLiteral("rtmp://record.test/live/doc_1")) << "the server is trimmed";
    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    KmPlayerAdapter player(nullptr, 0);
    player.setStream(recorder->pushUrl(), 1);
    player.setVideoFrame(&seat);
    player.play();
    // The colour is compared with a tolerance because it has travelled through the pushed and
    // played stream, and the wait allows for the delay on that way.
    EXPECT_TRUE(qortest::waitUntil([&] { return near(centreColour(seat), qRgb(0x20, 0xC0, 0x40)); }, 15000));
    // A second, clearly different colour proves that the stream follows the window and does not
    // just keep showing its first picture.
    repaint(qRgb(0xE0, 0x30, 0x30));
    EXPECT_TRUE(qortest::waitUntil([&] { return near(centreColour(seat), qRgb(0xE0, 0x30, 0x30)); }, 15000));
    player.stop();
    QSignalSpy stopped(recorder.get(), &DocRecorder::signal_recordStopped);
    recorder->stop();
    // The count is read without waiting, so stop has to announce the end before it returns.
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(recorder->isRunning());
}

TEST_F(DocRecorderTest, FramesQueueAtMostThreeAndTheNewestIsOfferedAgain)
{
    startRecording();
    // The test takes the capture's place as the consumer.
    KmWindowCapture::setImageSource(nullptr);
    // With the consumer detached nothing takes frames any more, so the queue rests at one frame,
    // the starting point for the counts below.
    ASSERT_TRUE(qortest::waitUntil([&] { return recorder->queuedFrames() == 1; }));
    const QRgb colours[] = {qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)};
    for (int i = 0; i < 3; ++i) {
        repaint(colours[i]);
        // Each repaint must have become a frame before the next colour is set, otherwise two
        // colours could share one frame and the counts would be off.
        ASSERT_TRUE(qortest::waitUntil([&] { return !recorder->hasPendingRepaint(); }));
        // Starting from one frame, the three repaints give 2, 3 and again 3: the last one would
        // make four, so the green frame from the setup falls out.
        EXPECT_EQ(recorder->queuedFrames(), qMin(3, i + 2));
    }
    EXPECT_EQ(recorder->queuedFrames(), 3) << "the fourth frame dropped the oldest";

    // The size is wrong on purpose, and larger than the real 320 by 240 frame, so the buffer still
    // has room once the capture has corrected width and height.
    int width = 640, height = 480;
    std::vector<uchar> pixels(size_t(640 * 480 * 4));
    uchar *data = pixels.data();
    EXPECT_FALSE(recorder->captureImage(data, width, height));
    EXPECT_EQ(QSize(width, height), QSize(320, 240)) << "the capture learns the frame size";
    // Reads row 120, column 160 of tightly packed 320-pixel rows, four bytes a pixel. The mask
    // drops the top byte, so qRgb(4, 5, 6), which is 0xFF040506, compares as 0x040506.
    const auto centre = [&] { return reinterpret_cast<const quint32 *>(data)[120 * 320 + 160] & 0xFFFFFFu; };
    // The loop begins at 1 because colours[0] is not delivered after the call that only reported
    // the size; the next two calls give colours[1] and colours[2].
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(recorder->captureImage(data, width, height));
        EXPECT_EQ(centre(), colours[i] & 0xFFFFFFu);
    }
    ASSERT_TRUE(recorder->captureImage(data, width, height));
    EXPECT_EQ(centre(), colours[2] & 0xFFFFFFu) << "the newest frame is offered again";
    EXPECT_EQ(recorder->queuedFrames(), 1);
}

TEST_F(DocRecorderTest, TheAreaIsRoundedToFourAndClippedToTheWindow)
{
    // As a child of the target the area has its geometry in window coordinates. Being a local
    // object, it is destroyed before TearDown deletes its parent, so it is not deleted twice.
    Painted area(qRgb(9, 9, 9), target.get());
    area.setGeometry(0, 0, 203, 101);
    recorder->setRecordWindow(target.get(), &area);
    // Both sides are rounded down to a multiple of four, 203 to 200 and 101 to 100, and the
    // rectangle is known before recording starts and while the area is still hidden.
    EXPECT_EQ(recorder->capturedRect(), QRect(0, 0, 200, 100));

    area.setGeometry(10, 190, 203, 61); // 50 rows inside the window
    area.show();
    startRecording(&area);
    KmWindowCapture::setImageSource(nullptr);
    // Showing and moving the area may cause more than one painting, so the test asks for at least
    // one frame, not exactly one.
    ASSERT_TRUE(qortest::waitUntil([&] { return recorder->queuedFrames() >= 1; }));
    int width = 1, height = 1;
    uchar *data = nullptr;
    EXPECT_FALSE(recorder->captureImage(data, width, height));
    // The window ends at row 240, so 50 of the 61 rows from 190 on remain, and rounding after the
    // clipping makes them 48.
    EXPECT_EQ(QSize(width, height), QSize(200, 48));
    EXPECT_FALSE(recorder->captureImage(data, width, height)) << "a caller without memory gets no frame";
    EXPECT_EQ(data, nullptr) << "the pooled frame is never lent out";
}

// A lost push connection announces the stop; online, the stream moves to the next server of the
// ring, and passing over the last one reports error 1. Offline the capture stays stopped.
TEST_F(DocRecorderTest, ALostConnectionMovesTheStreamToTheNextServerWhenOnline)
{
    QList<int> started, stopped;
    QObject listening; // ends the connections before the lists go
    QObject::connect(recorder.get(), &DocRecorder::signal_recordStarted, &listening,
                     [&](RecordMode mode) { started << mode; });
    QObject::connect(recorder.get(), &DocRecorder::signal_recordStopped, &listening,
                     [&](RecordMode mode) { stopped << mode; });
    QSignalSpy errors(recorder.get(), &DocRecorder::signal_recordError);
    // The current server is the last of the list, so the next move wraps round to the first, which
    // is the case that reports error 1.
    recorder->setRecordServerUrls(QStringLiteral("rtmp://record.test/live;rtmp://other.test/live"),
                                  QStringLiteral("rtmp://other.test/live"));
    recorder->setRecordWindow(target.get(), nullptr);
    recorder->start(QStringLiteral("doc_2"));
    // The connection has to be up before the network is cut, or there would be nothing to lose.
    ASSERT_TRUE(qortest::waitUntil([&] { return !started.isEmpty(); }, 10000));
    EXPECT_EQ(started.first(), int(ServerDocumentRecord));

    mediaengine::Control::setNetworkDown(true);
    const bool lost = qortest::waitUntil([&] { return !stopped.isEmpty(); }, 10000);
    // The network is restored before the result is asserted, because a failing ASSERT_TRUE leaves
    // the test at once and later tests would run with the network still down.
    mediaengine::Control::setNetworkDown(false);
    ASSERT_TRUE(lost);
    EXPECT_EQ(stopped.first(), int(ServerDocumentRecord));
    // The stop signal tells of the lost connection only; the recorder still counts as running,
    // whether or not it moves to another server.
    EXPECT_TRUE(recorder->isRunning());
    // This asks the real machine, not the simulated network, so which branch runs depends on where
    // the test is executed.
    if (QNetworkConfigurationManager().isOnline()) {
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().at(0).toInt(), 1);
        EXPECT_EQ(recorder->currentServer(), QStringLiteral("rtmp://record.test/live"));
        EXPECT_EQ(recorder->pushUrl(), QStringLiteral("rtmp://record.test/live/doc_2"));
    } else {
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(recorder->currentServer(), QStringLiteral("rtmp://other.test/live"));
        EXPECT_EQ(recorder->pushUrl(), QStringLiteral("rtmp://other.test/live/doc_2"));
    }
}

TEST_F(DocRecorderTest, ServersInARing)
{
    // The empty entry between the two semicolons is dropped, and since "c" is not in the list the
    // first server becomes the current one.
    recorder->setRecordServerUrls(QStringLiteral("a;;b"), QStringLiteral("c"));
    EXPECT_EQ(recorder->serverList(), (QStringList{"a", "b"}));
    EXPECT_EQ(recorder->currentServer(), QStringLiteral("a"));
    recorder->setRecordServerUrls(QStringLiteral("a;b"), QStringLiteral("b"));
    QSignalSpy changed(recorder.get(), &DocRecorder::signal_recordSeverChanged);
    // From "b", the last entry, the first change wraps to "a" and the second goes on to "b"; each
    // is announced once.
    recorder->changeRecordServerUrl();
    EXPECT_EQ(recorder->currentServer(), QStringLiteral("a"));
    recorder->changeRecordServerUrl();
    EXPECT_EQ(recorder->currentServer(), QStringLiteral("b"));
    EXPECT_EQ(changed.count(), 2);
    recorder->setRecordServerUrls(QStringLiteral("a"), QString());
    // The count also shows that setting a new list is not announced as a server change.
    recorder->changeRecordServerUrl();
    EXPECT_EQ(changed.count(), 2) << "one server does not rotate";
    recorder->stop();
    EXPECT_FALSE(recorder->isRunning()) << "a stop without a start does nothing";
}

// A microphone the capture cannot open ends the stream: stopped first, then error 2.
TEST_F(DocRecorderTest, AFailedMicrophoneStopsAndReportsErrorTwo)
{
    // All three signals write into one list, so their order relative to each other can be checked,
    // which separate spies would not show.
    QStringList events;
    QObject listening; // ends the connections before the list goes
    QObject::connect(recorder.get(), &DocRecorder::signal_recordStarted, &listening,
                     [&](RecordMode mode) { events << QStringLiteral("started %1").arg(mode); });
    QObject::connect(recorder.get(), &DocRecorder::signal_recordStopped, &listening,
                     [&](RecordMode mode) { events << QStringLiteral("stopped %1").arg(mode); });
    QObject::connect(recorder.get(), &DocRecorder::signal_recordError, &listening,
                     [&](int code, const QString &) { events << QStringLiteral("error %1").arg(code); });
    startRecording();
    ASSERT_TRUE(qortest::waitUntil([&] { return events.contains(QStringLiteral("started 2")); }, 10000));
    // Clearing here leaves only what the microphone error causes for the exact comparison at the
    // end.
    events.clear();
    mediaengine::Control::raiseDeviceError(mediaengine::DeviceKind::Microphone, std::string(), -1);
    ASSERT_TRUE(qortest::waitUntil([&] { return events.contains(QStringLiteral("error 2")); }, 10000));
    EXPECT_EQ(events, (QStringList{"stopped 2", "error 2"}));
}

// The one recorder stays for the rest of its process: the check runs in a child of its own.
TEST(DocRecorderInstanceTest, IsMadeOnFirstUseAndDeletedWithTheApplication)
{
    static const char kMarker[] = "DOCRECORDER_TEST_DELETED_MARKER";
    // The same test body runs twice: the parent starts a child process, and the child takes this
    // branch and returns before the parent's part.
    if (qortest::runningAsTestChild()) {
        // Both static calls come before instance(), so they have to work while no recorder has
        // been made.
        EXPECT_FALSE(DocRecorder::isRecording());
        DocRecorder::stopIfRecording();
        DocRecorder *recorder = DocRecorder::instance();
        EXPECT_EQ(DocRecorder::instance(), recorder);
        const QString marker = qEnvironmentVariable(kMarker);
        // The signal fires while the application shuts down, after this function has returned, so
        // the path is captured by value. Opening the file for writing is enough to create it.
        QObject::connect(recorder, &QObject::destroyed, [marker] { QFile(marker).open(QIODevice::WriteOnly); });
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("deleted"));
    // The child learns the path through its environment, so the variable has to be set before it
    // starts; it is removed again before the assertion can leave the test.
    qputenv(kMarker, marker.toLocal8Bit());
    const bool passed = qortest::runCurrentTestInChild();
    qunsetenv(kMarker);
    ASSERT_TRUE(passed);
    EXPECT_TRUE(QFile::exists(marker)) << "the recorder goes with the application object";
}

} // namespace
