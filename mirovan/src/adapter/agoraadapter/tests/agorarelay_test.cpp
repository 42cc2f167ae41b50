#include "AgoraFixture.h"

#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraPlayerAdapter.h"
#include "adapter/agoraadapter/AgoraScreenCaptureAdapter.h"

#include <media/engine/FramePattern.h>

#include "MediaPeerProcess.h"
#include "MediaRelay.h"

#include <gtest/gtest.h>

#include <memory>

using namespace agoratest;

namespace {

class AgoraRelayTest : public AgoraFixture
{
};

int occurrences(qortest::MediaPeerProcess &peer, const QByteArray &line)
{
    peer.waitForOutput(QByteArray());
    return peer.output().count(line + '\n');
}

} // namespace

// Teacher (uid 101, this process) and student (uid 202, the peer) in one channel through the relay.
TEST_F(AgoraRelayTest, TeacherAndStudentSeeEachOtherByUidThroughTheRelay)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    qortest::MediaPeerProcess student;
    ASSERT_TRUE(student.start(QStringLiteral("agora-peer"),
                              {QString::number(relay.port()), QStringLiteral("room1"), QStringLiteral("202")}));

    joinRoom();
    EXPECT_TRUE(student.waitForOutput("JOINED 101\n"));
    QFrame preview;
    preview.resize(320, 180);
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    camera->setPreviewFrame(&preview);
    camera->start();
    QFrame seat;
    seat.resize(320, 180);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&seat);
    // The student names its camera stream after its own uid; the id reaches this client by signalling.
    player->setStream(QStringLiteral("202_1"), 3);
    player->play();
    // Nothing is sent or bound before sending is allowed.
    EXPECT_EQ(static_cast<AgoraPlayerAdapter *>(player.get())->remoteUid(), 0u);
    emit StreamSession::instance()->signal_enableSendStream(true);
    EXPECT_TRUE(student.waitForOutput("SEEN 101\n"));
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat.winId()) == QStringLiteral("202"); }, 20000));
    EXPECT_EQ(static_cast<AgoraPlayerAdapter *>(player.get())->remoteUid(), 202u);

    // Audio only for the student's seat: its video stops arriving.
    player->controlPlay(2);
    EXPECT_TRUE(qortest::waitUntil([] {
        return StreamContext::getDownStreamQos(QStringLiteral("202_")).contains(QStringLiteral("\"downFps\": 0,"));
    }, 10000));

    // A shared region replaces the camera as the teacher's one video.
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    screenCapture->setEncodedResolution(QSize(1280, 720));
    screenCapture->enableSendStream(true);
    static_cast<IScreenCapture *>(screenCapture)->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    screenCapture->start();
    EXPECT_TRUE(student.waitForOutput("SIZE 101 400x300\n")) << student.output().toStdString();
    screenCapture->stop();

    // Leave and join again.
    leaveRoom();
    EXPECT_TRUE(student.waitForOutput("LEFT 101\n"));
    ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel() && !agora()->isJoinedChannel(); }));
    // Outside the channel the device tests and the echo test run.
    QFrame testFrame;
    testFrame.resize(160, 120);
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &testFrame);
    EXPECT_TRUE(qortest::waitUntil([&] {
        return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(testFrame.winId())).valid;
    }, 10000));
    struct Access : AgoraStreamContext
    {
        using AgoraStreamContext::_startEchoTest;
    };
    bool (AgoraStreamContext::*echo)(bool) = &Access::_startEchoTest;
    EXPECT_TRUE((agora()->*echo)(true));
    EXPECT_TRUE(AGORATEST::echoTestRunning());
    joinRoom();
    // The join ended the tests.
    EXPECT_FALSE(AGORATEST::echoTestRunning());
    EXPECT_TRUE(qortest::waitUntil([&] { return occurrences(student, "JOINED 101") == 2; }));
    player.reset();
    EXPECT_TRUE(student.finish(20000));
    mediaengine::Engine::instance().disconnectRelay();
}
