/*
 * Repeats the meeting of teacher and student across two processes, with the teacher on this
 * process's engine and the student in a peer program, joined by a local media relay. The relay has
 * to be started first, because both sides connect to the port it reports. Pictures are checked by
 * the user id decoded from them here, and by the peer's printed output there.
 */
#include "RtcFixture.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"

#include <QFrame>

#include <memory>

using namespace rtctest;

namespace {

class RtcRelayTest : public RtcFixture
{
protected:
    // Also runs when an ASSERT has left the test early. The peer and the engine's relay link end
    // before the base fixture takes down the rest.
    void TearDown() override
    {
        peer.stop();
        mediaengine::Engine::instance().disconnectRelay();
        RtcFixture::TearDown();
    }
    qortest::MediaPeerProcess peer;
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

    // The last argument is the stream the peer plays. It must match the id made for the teacher
    // below, where type 3 gives t1_1.
    ASSERT_TRUE(peer.start("qor-rtc-peer", {QString::number(relay.port()), "s1", "s1_1", "t1_1"}))
        << peer.errorOutput().toStdString();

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
    EXPECT_TRUE(peer.waitForOutput("SEEN t1")) << peer.output().toStdString();
    EXPECT_GT(relay.forwardedFrames(), 0);

    // The student leaves: its stream is withdrawn and the seat waits again.
    ASSERT_TRUE(peer.finish(20000));
    EXPECT_TRUE(qortest::waitUntil([] {
        const auto streams = mediaengine::Engine::instance().publishedStreams();
        return std::find(streams.begin(), streams.end(), "s1_1") == streams.end();
    }, 20000));
}
