#include "RtcFixture.h"

#include "MediaRelay.h"

#include <QFrame>
#include <QProcess>

#include <memory>

using namespace rtctest;

namespace {

class RtcRelayTest : public RtcFixture
{
protected:
    void TearDown() override
    {
        if (peer.state() != QProcess::NotRunning) {
            peer.closeWriteChannel();
            if (!peer.waitForFinished(10000))
                peer.kill();
        }
        mediaengine::Engine::instance().disconnectRelay();
        RtcFixture::TearDown();
    }
    QProcess peer;
};

QString userShownIn(WId window)
{
    const mediaengine::PatternInfo info =
        mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window));
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

} // namespace

// The student is a second process: both publish and play each other through the relay.
TEST_F(RtcRelayTest, TeacherAndStudentProcessesSeeEachOther)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));

    peer.setProgram(qortest::binDir() + "/qor-rtc-peer");
    peer.setArguments({QString::number(relay.port()), "s1", "s1_1", "t1_1"});
    peer.start();
    ASSERT_TRUE(peer.waitForStarted(10000));
    QByteArray output;
    ASSERT_TRUE(qortest::waitUntil([&] {
        output += peer.readAllStandardOutput();
        return output.contains("READY");
    }, 20000)) << peer.readAllStandardError().toStdString();

    enterRoom();
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->setEncodedResolution(QSize(320, 240));
    camera->addPublishStream(StreamContext::makeStreamId("t1", 3));
    camera->enableSendStream(true);
    camera->start();

    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&seat);
    player->setStream("s1_1", 3);
    player->play();

    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat.winId()) == "s1"; }, 20000));
    EXPECT_TRUE(qortest::waitUntil([&] {
        output += peer.readAllStandardOutput();
        return output.contains("SEEN t1");
    }, 20000)) << output.toStdString();
    EXPECT_GT(relay.forwardedFrames(), 0);

    // The student leaves: its stream is withdrawn and the seat waits again.
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(20000));
    EXPECT_TRUE(qortest::waitUntil([] {
        const auto streams = mediaengine::Engine::instance().publishedStreams();
        return std::find(streams.begin(), streams.end(), "s1_1") == streams.end();
    }, 20000));
}
