/*
 * Runs a live call across two processes: this one publishes the teacher's camera and plays the
 * student's stream, while the started peer program gets the same two URLs. The relay starts first
 * because its port goes both to the engine and to the peer. The test passes once each side has
 * recognised the other's picture and the relay has counted frames.
 */
#include "LiveFixture.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"
#include "adapter/captureadapter/PlayerAdapter.h"

#include <memory>

using namespace livetest;

namespace {

class KmRelayTest : public LiveFixture
{
protected:
    void TearDown() override
    {
        peer.stop();
        // The relay is a local of the test body, so it is already destroyed when this runs; the
        // engine still drops its side before the base teardown.
        mediaengine::Engine::instance().disconnectRelay();
        LiveFixture::TearDown();
    }
    qortest::MediaPeerProcess peer;
};

} // namespace

// The student is a second process: teacher and student push and pull each other's RTMP streams
// through the relay.
TEST_F(KmRelayTest, TeacherAndStudentProcessesSeeEachOther)
{
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    KmStreamContext::initialize();
    ASSERT_TRUE(StreamContext::isInitialized());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));

    const QString teacherUrl = StreamContext::makeStreamId(QStringLiteral("t1"), 3);
    const QString studentUrl = StreamContext::makeStreamId(QStringLiteral("s1"), 3);
    ASSERT_TRUE(peer.start("qor-live-peer", {QString::number(relay.port()), "s1", studentUrl, teacherUrl}))
        << peer.errorOutput().toStdString();

    startCamera(dynamic_cast<KmCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter()),
                QStringLiteral("t1"), teacherUrl);
    QFrame seat;
    showFrame(seat);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&seat);
    player->setStream(studentUrl, 3);
    player->play();

    EXPECT_TRUE(qortest::waitUntil([&] { return patternIn(seat).userId == "s1"; }, 20000));
    EXPECT_TRUE(peer.waitForOutput("SEEN t1")) << peer.output().toStdString();
    EXPECT_GT(relay.forwardedFrames(), 0);
}
