// A class on "zego" across two processes: the teacher here, the student a peer program, both on
// the test's signalling server (native carrier) and media relay on 127.0.0.1.
#include "ZegoClassroomClient.h"
#include "ZegoFixture.h"

#include "MediaPeerProcess.h"
#include "MediaRelay.h"
#include "SignallingServer.h"

#include <QTemporaryDir>

using namespace zegotest;

namespace {

class ZegoRelayTest : public ZegoFixture
{
protected:
    ZegoRelayTest() { startEngine = false; }
    void TearDown() override
    {
        peer.stop();
        player.reset();
        zegoclassroom::leave();
        mediaengine::Engine::instance().disconnectRelay();
        ZegoFixture::TearDown();
    }
    int count(const QByteArray &line) const { return peer.output().count(line); }

    // The peer saves its values as it ends, in TearDown: its folder outlives it.
    QTemporaryDir peerFolder;
    qortest::MediaPeerProcess peer;
    std::unique_ptr<PlayerAdapter> player;
};

} // namespace

TEST_F(ZegoRelayTest, TeacherAndStudentSeeEachOtherAndAMuteArrivesOnceOverBothCarriers)
{
    QString why;
    if (!qortest::SignallingServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    qortest::SignallingServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    qortest::MediaRelay relay;
    ASSERT_TRUE(relay.start());
    ASSERT_TRUE(mediaengine::Engine::instance().connectRelay("127.0.0.1", relay.port()));
    ASSERT_TRUE(peer.start("zego-peer", {QString::number(relay.port()), server.address(), peerFolder.path()}))
        << peer.errorOutput().toStdString();

    zegoclassroom::enterClass(context(), server.address(), "teacher", "t1");
    QFrame seat;
    seat.resize(320, 240);
    seat.show();
    player = zegoclassroom::join("teacher", "t1", "s1_1", &seat);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(zego(), nullptr);

    // Each reads the other's user id from the frames it plays.
    EXPECT_TRUE(qortest::waitUntil([&] { return userShownIn(seat.winId()) == "s1"; }, 20000));
    EXPECT_TRUE(peer.waitForOutput("SEEN t1")) << peer.output().toStdString();

    // The mute goes over the signalling carrier and the teacher's side information; the
    // student acts on it once. The unmute after it is the marker.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamSession::instance()->isSendEnabled(); }, 20000));
    StreamSession::instance()->muteAudio("s1", true, false);
    ASSERT_TRUE(peer.waitForOutput("MUTED s1 1")) << peer.output().toStdString() << peer.errorOutput().toStdString();
    StreamSession::instance()->muteAudio("s1", false, false);
    ASSERT_TRUE(peer.waitForOutput("MUTED s1 0")) << peer.output().toStdString();
    EXPECT_EQ(count("MUTED s1 1"), 1) << peer.output().toStdString();
    // The student's log shows the copy that came as side information of the teacher's stream.
    QByteArray log;
    EXPECT_TRUE(qortest::waitUntil([&] {
        log += peer.errorOutput();
        return log.contains("zego-channel:recv:t1_1,1001,{\"actorId\":\"s1\",\"api\":\"muteAudio\"");
    }, 20000)) << log.toStdString();
    // The side copy arrived by now: it did not act a second time.
    ASSERT_TRUE(peer.waitForOutput("MUTED s1 0"));
    EXPECT_EQ(count("MUTED s1 1"), 1) << peer.output().toStdString();
}
