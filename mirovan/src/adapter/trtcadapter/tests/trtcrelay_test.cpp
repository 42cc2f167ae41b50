/*
 * Runs a two-party call end to end: this process joins the room as t1, a second process joins as
 * s1, and both are connected to one MediaRelay on a local port. The test drives the capture and
 * player adapters and then waits for the lines the peer prints about what it saw. The relay must
 * be running before the peer is started, because the peer gets the relay's port as an argument.
 */
#include "TRtcFixture.h"

#include "adapter/trtcadapter/TRtcPlayerAdapter.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace trtctest;

namespace {

class TRtcRelayTest : public TRtcFixture
{
};

int occurrences(qortest::MediaPeerProcess &peer, const QByteArray &line)
{
    peer.waitForOutput(QByteArray());
    // The line end is part of the match, so JOINED t1 is not counted inside a longer line such as
    // JOINED t10.
    return peer.output().count(line + '\n');
}

} // namespace

// Teacher (this process) and student (the peer) in one TRTC room through the relay.
TEST_F(TRtcRelayTest, TeacherAndStudentSeeEachOtherThroughTheRelay)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    qortest::MediaPeerProcess student;
    ASSERT_TRUE(student.start(QStringLiteral("trtc-peer"),
                              {QString::number(relay.port()), QStringLiteral("room1"), QStringLiteral("s1")}));

    enterRoom();
    QFrame preview;
    preview.resize(320, 180);
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    dynamic_cast<ICameraCapture *>(camera)->setPreviewFrame(&preview);
    camera->enableSendStream(true);
    camera->start();
    EXPECT_TRUE(student.waitForOutput("JOINED t1\n"));
    EXPECT_TRUE(student.waitForOutput("SEEN t1\n"));

    QFrame seat;
    seat.resize(320, 180);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&seat);
    // The user is the part of the stream id before the underscore: s1_3 must lead to s1 being
    // shown in the seat.
    player->setStream(QStringLiteral("s1_3"), 3);
    player->play();
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat.winId()) == QStringLiteral("s1"); }, 20000));

    // Camera off is seen as the main video going unavailable.
    camera->enableVideo(false);
    EXPECT_TRUE(student.waitForOutput("MAIN t1 0\n"));

    // Screen sharing is the sub stream.
    auto *screen = dynamic_cast<IScreenCapture *>(StreamContext::createScreenCaptureAdapter());
    CaptureAdapter *screenCapture = StreamContext::createScreenCaptureAdapter();
    screenCapture->enableSendStream(true);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    EXPECT_TRUE(student.waitForOutput("SUB t1 1\n"));
    screenCapture->stop();
    EXPECT_TRUE(student.waitForOutput("SUB t1 0\n"));

    // Leave and enter again.
    emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
    EXPECT_TRUE(student.waitForOutput("LEFT t1\n"));
    // The leave ends asynchronously. Entering before both flags are clear would park the join
    // behind the leave instead of starting from an idle context.
    ASSERT_TRUE(qortest::waitUntil([] { return !trtc()->isLeavingChannel() && !trtc()->isJoinedChannel(); }));
    enterRoom();
    // The peer's collected output still holds the JOINED line of the first entry, so the second
    // entry shows as a count of two.
    EXPECT_TRUE(qortest::waitUntil([&] { return occurrences(student, "JOINED t1") == 2; }));
    player.reset();
    EXPECT_TRUE(student.finish(20000));
    mediaengine::Engine::instance().disconnectRelay();
}
