#include "TRtcFixture.h"

#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "report/AVQualityReporter.h"

#include "TestSupport.h"
#include "mirovan/PublishBeacons.h"

#include <algorithm>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace trtctest;

namespace {

TRtcStreamStats remote(const QString &user, int frameRate, quint32 audioBlock = 0, quint32 videoBlock = 0,
                       int streamType = 0)
{
    TRtcStreamStats record;
    record.userId = user;
    record.frameRate = frameRate;
    record.audioBlockMs = audioBlock;
    record.videoBlockMs = videoBlock;
    record.streamType = streamType;
    return record;
}

class TRtcHandlerTest : public TRtcFixture
{
protected:
    TRtcEngineEventHandler handler;
};

class TRtcCaptureTest : public TRtcFixture
{
};

} // namespace

TEST_F(TRtcHandlerTest, RelaySignalsCarryCopiesOfTheSdkTexts)
{
    QSignalSpy joined(handler.signalObject(), &TRtcSignalObject::signal_onRemoteUserEnterRoom);
    std::thread sdk([&] {
        char user[] = "student-7";
        handler.onRemoteUserEnterRoom(user);
        std::memset(user, '#', sizeof user - 1); // the SDK reuses its memory
    });
    sdk.join();
    ASSERT_TRUE(qortest::waitUntil([&] { return joined.count() == 1; }));
    EXPECT_EQ(joined.at(0).at(0).toString(), QStringLiteral("student-7"));
}

TEST_F(TRtcHandlerTest, TheLocalFirstFrameAndScreenCaptureSignalsAreDeclared)
{
    const QMetaObject &relay = TRtcSignalObject::staticMetaObject;
    for (const char *signature : {"signal_onSendFirstLocalVideoFrame(int)", "signal_onSendFirstLocalAudioFrame()",
                                  "signal_onScreenCaptureStarted()", "signal_onScreenCaptureStoped(int)"})
        EXPECT_GE(relay.indexOfSignal(signature), 0) << signature;
    // They sit after the first-frame and playout-volume signals, in that order.
    EXPECT_LT(relay.indexOfSignal("signal_onFirstAudioFrame(QString)"),
              relay.indexOfSignal("signal_onSendFirstLocalVideoFrame(int)"));
    EXPECT_LT(relay.indexOfSignal("signal_onAudioDevicePlayoutVolumeChanged(int,bool)"),
              relay.indexOfSignal("signal_onScreenCaptureStarted()"));
}

TEST_F(TRtcHandlerTest, StatisticsGiveAvailabilityEdgesOnly)
{
    QSignalSpy available(handler.signalObject(), &TRtcSignalObject::signal_videoAvailable);
    TRtcStatisticsCopy statis;
    statis.remote = {remote(QStringLiteral("e1"), 0)};
    handler.statistics(statis); // never seen and off: nothing
    EXPECT_EQ(available.count(), 0);
    statis.remote = {remote(QStringLiteral("e1"), 15), remote(QStringLiteral("e1"), 5, 0, 0, TRTCVideoStreamTypeSub)};
    handler.statistics(statis);
    handler.statistics(statis); // unchanged: nothing more
    ASSERT_EQ(available.count(), 2);
    EXPECT_EQ(available.at(0), (QList<QVariant>{QStringLiteral("e1"), 1, true}));
    EXPECT_EQ(available.at(1), (QList<QVariant>{QStringLiteral("e1"), 4, true}));
    // A room entry clears the tables: the stream is announced again.
    handler.clearTables();
    handler.statistics(statis);
    EXPECT_EQ(available.count(), 4);
}

TEST_F(TRtcHandlerTest, QualityEveryThirdReportAndStallsOfUnmutedUsers)
{
    const QString self = getMediaUserId();
    handler.networkQuality({QString(), 2}, {{QStringLiteral("q1"), 5}});
    TRtcStatisticsCopy statis;
    statis.rtt = 40;
    TRtcStreamStats local;
    local.frameRate = 15;
    statis.local = {local};
    statis.remote = {remote(QStringLiteral("q1"), 15, 1000, 1000), remote(QStringLiteral("q2"), 15, 1000, 1000)};
    handler.statistics(statis); // first: quality and stall base
    auto *reporter = AVQualityReporter::instance();
    const int localSamples = reporter->upSamples(self + QStringLiteral("_1")).size();
    ASSERT_GE(localSamples, 1);
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).last().quality, 2);
    EXPECT_EQ(reporter->downSamples(QStringLiteral("q1_1")).last().quality, 5);
    const int q1Stalls = reporter->stalls(QStringLiteral("q1_1")).size();
    const auto audioStalls = [&](const QString &stream) {
        int count = 0;
        for (const auto &stall : reporter->stalls(stream))
            count += stall.catonType == QStringLiteral("audio");
        return count;
    };
    const int q2AudioStalls = audioStalls(QStringLiteral("q2_1"));

    ClientContext::instance()->getClassController()->getDeviceController()->updateAudioMuteState(QStringLiteral("q2"), true);
    // 1500 ms more of stall on each: counted at the third report from here.
    statis.remote = {remote(QStringLiteral("q1"), 15, 2500, 1100), remote(QStringLiteral("q2"), 15, 2500, 1000)};
    handler.statistics(statis);
    handler.statistics(statis);
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).size(), localSamples);
    handler.statistics(statis);
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).size(), localSamples + 1);
    const auto q1 = reporter->stalls(QStringLiteral("q1_1"));
    ASSERT_EQ(q1.size(), q1Stalls + 1); // the audio stall; 100 ms of video is no stall
    const auto lastAudio = std::find_if(q1.rbegin(), q1.rend(), [](const CatonRecord &stall) {
        return stall.catonType == QStringLiteral("audio");
    });
    ASSERT_NE(lastAudio, q1.rend());
    EXPECT_EQ(lastAudio->endMs - lastAudio->startMs, 1500);
    // q2's audio is muted in the device state: its stall is not a fault.
    EXPECT_EQ(audioStalls(QStringLiteral("q2_1")), q2AudioStalls);
}

TEST_F(TRtcCaptureTest, CameraSwitchesBecomeTheLocalMutes)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, StreamContext::createCameraCaptureAdapter());
    EXPECT_EQ(camera->bitrate(), 600000);
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderParam 108 0 15 600 0 1")));
    TRTCTEST::clearJournal();
    camera->setEncodedParameters(600000, 15);
    EXPECT_EQ(journalCount(QStringLiteral("setVideoEncoderParam")), 0);
    camera->setEncodedResolution(QSize(1366, 768));
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderParam 114 0 15 600 0 1")));

    camera->start(); // sending not allowed: both muted
    EXPECT_TRUE(journal().endsWith(QStringLiteral("muteLocalVideo 1")));
    TRTCTEST::clearJournal();
    camera->enableSendStream(true);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("muteLocalAudio 0"), QStringLiteral("muteLocalVideo 0")}));

    // Mixing the computer's sound keeps the audio stream with the microphone at volume 0.
    camera->setMixSpeaker(true);
    TRTCTEST::clearJournal();
    camera->enableAudio(false);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("setAudioCaptureVolume 0"), QStringLiteral("muteLocalAudio 0")}));
    camera->enableAudio(true);
    EXPECT_TRUE(journal().contains(QStringLiteral("setAudioCaptureVolume 100")));

    TRTCTEST::clearJournal();
    camera->stop();
    EXPECT_TRUE(journal().contains(QStringLiteral("muteLocalVideo 1")));
    EXPECT_TRUE(journal().contains(QStringLiteral("muteLocalAudio 1")));
    EXPECT_TRUE(camera->isStopped());
}

TEST_F(TRtcCaptureTest, CameraStartAndStopReportThePublicationOncePerTransition)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    expectOnePublicationReported(camera, camera->getPublishUrl(), "trtc");
}
