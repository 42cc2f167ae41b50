#include "TRtcFixture.h"

#include "adapter/trtcadapter/TRtcCameraCaptureAdapter.h"
#include "adapter/trtcadapter/TRtcEngineEventHandler.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "report/AVQualityReporter.h"

#include "TestSupport.h"
#include "mirovan/PublishBeacons.h"

#include <kits/log4z/Log4z.h>

#include <algorithm>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace trtctest;

namespace {

// The two block values are running totals in milliseconds, not single stalls: the handler reports
// their growth between two reports, so 1000 followed by 2500 is a stall of 1500.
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

// The handler is driven directly by the tests and is separate from the engine that the fixture
// starts. As a member it is built before SetUp runs.
class TRtcHandlerTest : public TRtcFixture
{
protected:
    TRtcEngineEventHandler handler;
};

class TRtcCaptureTest : public TRtcFixture
{
};

} // namespace

// Calls the handler from a foreign thread with a buffer on that thread's stack, then overwrites
// the buffer. A relay that kept the pointer instead of copying the text could not deliver
// "student-7" reliably.
TEST_F(TRtcHandlerTest, RelaySignalsCarryCopiesOfTheSdkTexts)
{
    QSignalSpy joined(handler.signalObject(), &TRtcSignalObject::signal_onRemoteUserEnterRoom);
    std::thread sdk([&] {
        char user[] = "student-7";
        handler.onRemoteUserEnterRoom(user);
        std::memset(user, '#', sizeof user - 1); // the SDK reuses its memory
    });
    // After the join the buffer is both overwritten and gone, so the text read below can only come
    // from a copy.
    sdk.join();
    ASSERT_TRUE(qortest::waitUntil([&] { return joined.count() == 1; }));
    EXPECT_EQ(joined.at(0).at(0).toString(), QStringLiteral("student-7"));
}

TEST_F(TRtcHandlerTest, TheLocalFirstFrameAndScreenCaptureSignalsAreDeclared)
{
    // indexOfSignal looks up the exact signature text and gives -1 when there is none, so the
    // parameter types and the spelling "Stoped" are part of what is checked.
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

// Availability is remembered per user and stream, and a signal is sent only when it changes. A
// frame rate above 0 counts as available; a stream first seen at 0 is the same as one never seen.
TEST_F(TRtcHandlerTest, StatisticsGiveAvailabilityEdgesOnly)
{
    QSignalSpy available(handler.signalObject(), &TRtcSignalObject::signal_videoAvailable);
    TRtcStatisticsCopy statis;
    statis.remote = {remote(QStringLiteral("e1"), 0)};
    handler.statistics(statis); // never seen and off: nothing
    EXPECT_EQ(available.count(), 0);
    // One user with two streams gives two independent edges: the main stream is announced as kind
    // 1 and the sub stream as kind 4.
    statis.remote = {remote(QStringLiteral("e1"), 15), remote(QStringLiteral("e1"), 5, 0, 0, TRTCVideoStreamTypeSub)};
    handler.statistics(statis);
    handler.statistics(statis); // unchanged: nothing more
    ASSERT_EQ(available.count(), 2);
    EXPECT_EQ(available.at(0), (QList<QVariant>{QStringLiteral("e1"), 1, true}));
    EXPECT_EQ(available.at(1), (QList<QVariant>{QStringLiteral("e1"), 4, true}));
    // A room entry clears the tables: the stream is announced again.
    handler.clearTables();
    handler.statistics(statis);
    // Two signals from before the clearing and one more for each of the two streams make 4.
    EXPECT_EQ(available.count(), 4);
}

// An empty user id stands for the local user. Big and small frames both count as kind 1, a remote
// sub stream as kind 4, and a local sub stream is not announced.
TEST_F(TRtcHandlerTest, AFirstVideoFrameMarksItsStreamAvailable)
{
    const struct
    {
        const char *user;
        int streamType;
        bool emitted;
        int kind;
    } cases[] = {
        {"", TRTCVideoStreamTypeBig, true, 1},   {"", TRTCVideoStreamTypeSmall, true, 1},
        {"", TRTCVideoStreamTypeSub, false, 0},  {"f1", TRTCVideoStreamTypeBig, true, 1},
        {"f1", TRTCVideoStreamTypeSub, true, 4}, {"f2", TRTCVideoStreamTypeSmall, true, 1},
    };
    for (const auto &c : cases) {
        const QString user = QString::fromLatin1(c.user);
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(user).arg(c.streamType).toStdString());
        // Needed between cases: big and small share kind 1, so the second local case would find
        // its stream already available and bring no edge.
        handler.clearTables();
        QSignalSpy available(handler.signalObject(), &TRtcSignalObject::signal_videoAvailable);
        handler.firstVideoFrame(user, c.streamType);
        if (!c.emitted) {
            EXPECT_EQ(available.count(), 0);
            continue;
        }
        ASSERT_EQ(available.count(), 1);
        EXPECT_EQ(available.at(0), (QList<QVariant>{user, c.kind, true}));
        // The table now holds the stream as available: statistics saying so bring no new edge.
        TRtcStatisticsCopy statis;
        TRtcStreamStats record;
        record.frameRate = 15;
        record.streamType = c.streamType;
        if (user.isEmpty())
            statis.local = {record};
        else
            statis.remote = {remote(user, 15, 0, 0, c.streamType)};
        // The statistics must map to the same table entry as the first frame did, for local and
        // remote users alike; a different key would send a second signal here.
        handler.statistics(statis);
        EXPECT_EQ(available.count(), 1);
    }
}

// Quality samples and stalls are taken on every third statistics call. The test first runs up to
// such a call to fix a known base, then raises the stall counters and makes exactly three more
// calls.
TEST_F(TRtcHandlerTest, QualityEveryThirdReportAndStallsOfUnmutedUsers)
{
    const QString self = getMediaUserId();
    // These values are kept by the handler and show up in the next samples: 2 for the local user,
    // whose id is empty here, and 5 for q1.
    handler.networkQuality({QString(), 2}, {{QStringLiteral("q1"), 5}});
    TRtcStatisticsCopy statis;
    statis.rtt = 40;
    TRtcStreamStats local;
    local.frameRate = 15;
    statis.local = {local};
    statis.remote = {remote(QStringLiteral("q1"), 15, 1000, 1000), remote(QStringLiteral("q2"), 15, 1000, 1000)};
    auto *reporter = AVQualityReporter::instance();
    // The call count is the process's: up to the next report for quality and the stall base.
    const int q1Samples = reporter->downSamples(QStringLiteral("q1_1")).size();
    // The starting position in the cycle of three is unknown, so at most three calls are needed;
    // stopping at the first new sample leaves the cycle right after a report.
    for (int call = 0; call < 3 && reporter->downSamples(QStringLiteral("q1_1")).size() == q1Samples; ++call)
        handler.statistics(statis);
    const int localSamples = reporter->upSamples(self + QStringLiteral("_1")).size();
    ASSERT_GE(localSamples, 1);
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).last().quality, 2);
    EXPECT_EQ(reporter->downSamples(QStringLiteral("q1_1")).last().quality, 5);
    const int q1Stalls = reporter->stalls(QStringLiteral("q1_1")).size();
    // Counts audio stalls alone, so that a video stall of q2 cannot disturb the comparison made
    // after muting.
    const auto audioStalls = [&](const QString &stream) {
        int count = 0;
        for (const auto &stall : reporter->stalls(stream))
            count += stall.catonType == QStringLiteral("audio");
        return count;
    };
    const int q2AudioStalls = audioStalls(QStringLiteral("q2_1"));

    // The mute is set before the counters grow, so the same 1500 ms that count for q1 must be left
    // out for q2.
    ClientContext::instance()->getClassController()->getDeviceController()->updateAudioMuteState(QStringLiteral("q2"), true);
    // 1500 ms more of stall on each: counted at the third report from here.
    statis.remote = {remote(QStringLiteral("q1"), 15, 2500, 1100), remote(QStringLiteral("q2"), 15, 2500, 1000)};
    handler.statistics(statis);
    handler.statistics(statis);
    // Two calls after a report bring no new sample; the third, below, brings exactly one.
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).size(), localSamples);
    handler.statistics(statis);
    EXPECT_EQ(reporter->upSamples(self + QStringLiteral("_1")).size(), localSamples + 1);
    const auto q1 = reporter->stalls(QStringLiteral("q1_1"));
    ASSERT_EQ(q1.size(), q1Stalls + 1); // the audio stall; 100 ms of video is no stall
    // Searched from the end because the reporter keeps earlier stalls too, and the newest audio
    // stall is the one wanted.
    const auto lastAudio = std::find_if(q1.rbegin(), q1.rend(), [](const CatonRecord &stall) {
        return stall.catonType == QStringLiteral("audio");
    });
    ASSERT_NE(lastAudio, q1.rend());
    EXPECT_EQ(lastAudio->endMs - lastAudio->startMs, 1500);
    // q2's audio is muted in the device state: its stall is not a fault.
    EXPECT_EQ(audioStalls(QStringLiteral("q2_1")), q2AudioStalls);
}

// A stall is reported when the counter grew by more than 200 ms and less than 6000 ms since the
// last report. From 10000, a step to 10200 gives none, 10201 gives 201, 15999 gives 5999 and 16000
// gives none. A counter that falls back, as from 10000 to 9000, gives none either.
TEST_F(TRtcHandlerTest, OnlyAStallCounterGrownWithinTheStallWindowIsReported)
{
    auto *reporter = AVQualityReporter::instance();
    const struct
    {
        quint32 from;
        quint32 to;
        bool video;
        qint64 reported; // the stall's length, 0 for none
    } cases[] = {
        {10000, 10200, false, 0}, {10000, 10201, false, 201}, {10000, 15999, false, 5999},
        {10000, 16000, false, 0}, {10000, 9000, false, 0},    {10000, 10500, true, 500},
    };
    int n = 0;
    for (const auto &c : cases) {
        // A new user for each case (w1 to w6) means no counter from an earlier case serves as the
        // base.
        const QString user = QStringLiteral("w%1").arg(++n);
        const QString stream = user + QStringLiteral("_1");
        SCOPED_TRACE(stream.toStdString());
        // Stalls are looked at on the report calls only, every third call of the process.
        const auto reportWith = [&](quint32 counter) {
            TRtcStatisticsCopy statis;
            statis.remote = {c.video ? remote(user, 15, 0, counter) : remote(user, 15, counter, 0)};
            const int samples = reporter->downSamples(stream).size();
            // Repeating the same counter is harmless: the calls before the report call do not look
            // at stalls, and the loop stops at the sample that marks the report.
            for (int call = 0; call < 3 && reporter->downSamples(stream).size() == samples; ++call)
                handler.statistics(statis);
            ASSERT_EQ(reporter->downSamples(stream).size(), samples + 1);
        };
        const int before = reporter->stalls(stream).size();
        // Stores the base. Growth from 0 to 10000 lies above the 6000 ms limit, so this first
        // report adds no stall of its own.
        reportWith(c.from); // from nothing stored: far beyond the window
        ASSERT_EQ(reporter->stalls(stream).size(), before);
        reportWith(c.to);
        const auto stalls = reporter->stalls(stream);
        if (!c.reported) {
            EXPECT_EQ(stalls.size(), before);
            continue;
        }
        ASSERT_EQ(stalls.size(), before + 1);
        EXPECT_EQ(stalls.last().catonType, c.video ? QStringLiteral("video") : QStringLiteral("audio"));
        EXPECT_EQ(stalls.last().endMs - stalls.last().startMs, c.reported);
    }
}

// Follows the adapter from encoder settings through start, sending, mixing and stop. Starting
// alone publishes nothing: both mutes stay on until enableSendStream(true) lifts them, audio first
// and then video.
TEST_F(TRtcCaptureTest, CameraSwitchesBecomeTheLocalMutes)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    // A second request returns the same adapter, so callers share one camera state.
    EXPECT_EQ(camera, StreamContext::createCameraCaptureAdapter());
    EXPECT_EQ(camera->bitrate(), 600000);
    // The configured 600000 reaches the SDK call as 600, next to the frame rate of 15.
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderParam 108 0 15 600 0 1")));
    TRTCTEST::clearJournal();
    // Both values equal those already in force, so the encoder is not set again.
    camera->setEncodedParameters(600000, 15);
    EXPECT_EQ(journalCount(QStringLiteral("setVideoEncoderParam")), 0);
    camera->setEncodedResolution(QSize(1366, 768));
    // Only the resolution value differs from the earlier call: 114 for 1366x768 where 640x360 gave
    // 108. Bitrate and frame rate are carried over.
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderParam 114 0 15 600 0 1")));

    TRTCTEST::clearJournal();
    camera->start(); // sending not allowed: both muted
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("muteLocalAudio 1"), QStringLiteral("muteLocalVideo 1")}));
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

// While the capture is stopped, the preview frame and switch are only remembered and no SDK call
// is made. Starting the capture then opens the preview once, on the remembered window.
TEST_F(TRtcCaptureTest, APreviewSetUpWhileStoppedStartsWithTheCapture)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    QFrame seat;
    seat.resize(160, 90);
    TRTCTEST::clearJournal();
    camera->setPreviewFrame(&seat);
    // A null frame does not replace the one already set, as the next check shows.
    camera->setPreviewFrame(nullptr);
    EXPECT_EQ(camera->previewFrame(), &seat);
    camera->enablePreview(false);
    camera->enablePreview(true);
    for (const char *call : {"startLocalPreview", "stopLocalPreview", "updateLocalView"})
        EXPECT_EQ(journalCount(QString::fromLatin1(call)), 0) << call;

    camera->start();
    EXPECT_EQ(journalCount(QStringLiteral("startLocalPreview %1").arg(quintptr(seat.winId()))), 1);
}

// The preview runs only while the capture is started, video is on and the preview switch is on.
// restartCamera stops and starts the preview when all of this holds and a camera is chosen;
// otherwise it makes no SDK call.
TEST_F(TRtcCaptureTest, TheVideoSwitchAndACameraRestartMoveThePreview)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    QFrame seat;
    seat.resize(160, 90);
    camera->setPreviewFrame(&seat);
    camera->start();
    camera->enableSendStream(true);
    const QString startPreview = QStringLiteral("startLocalPreview %1").arg(quintptr(seat.winId()));
    const QString stopPreview = QStringLiteral("stopLocalPreview");

    TRTCTEST::clearJournal();
    camera->restartCamera(); // no camera chosen yet
    EXPECT_TRUE(journal().isEmpty());
    camera->setDeviceId(QStringLiteral("cam1"), QStringLiteral("mic1"));
    // Choosing the same devices again is recognised, so each device is set once in the SDK.
    camera->setDeviceId(QStringLiteral("cam1"), QStringLiteral("mic1"));
    EXPECT_EQ(journalCount(QStringLiteral("setCurrentCameraDevice")), 1);
    EXPECT_EQ(journalCount(QStringLiteral("setCurrentMicDevice")), 1);

    TRTCTEST::clearJournal();
    camera->restartCamera();
    EXPECT_EQ(journal(), (QStringList{stopPreview, startPreview}));

    TRTCTEST::clearJournal();
    camera->enableVideo(false);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("muteLocalVideo 1"), stopPreview}));
    camera->restartCamera(); // video off
    camera->enableVideo(false);
    // Still the two calls from switching video off: neither the restart nor the repeated switch
    // adds one.
    EXPECT_EQ(journal().size(), 2);
    TRTCTEST::clearJournal();
    camera->enableVideo(true);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("muteLocalVideo 0"), startPreview}));

    // Switching the preview off stops it; video stays published.
    TRTCTEST::clearJournal();
    camera->enablePreview(false);
    EXPECT_EQ(journal(), (QStringList{stopPreview}));
    camera->restartCamera(); // preview off
    EXPECT_EQ(journal().size(), 1);
    camera->enablePreview(true);

    camera->stop();
    TRTCTEST::clearJournal();
    // The camera, video and preview switch are all still set here; the stopped capture alone keeps
    // the restart from reaching the SDK.
    camera->restartCamera();
    EXPECT_TRUE(journal().isEmpty());
}

// Computer sound travels in the local audio stream, so with the microphone off mixing has to start
// that stream, unmute it and silence only the microphone through its volume.
TEST_F(TRtcCaptureTest, MixingWithTheMicrophoneOffKeepsTheAudioRunningAtVolumeZero)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    camera->start();
    camera->enableAudio(false);
    TRTCTEST::clearJournal();
    camera->setMixSpeaker(true);
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("startLocalAudio"), QStringLiteral("muteLocalAudio 0"),
                                      QStringLiteral("setAudioCaptureVolume 0")}));
    TRTCTEST::clearJournal();
    camera->setMixSpeaker(false);
    // Turning mixing off undoes both parts: the volume goes back to 100, so a later microphone
    // start is not silent, and the stream that ran only for the mixing is stopped.
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("setAudioCaptureVolume 100"), QStringLiteral("stopLocalAudio")}));

    // With the microphone on only the flag changes.
    camera->enableAudio(true);
    TRTCTEST::clearJournal();
    camera->setMixSpeaker(true);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(camera->isMixSpeaker());
}

TEST_F(TRtcCaptureTest, CameraStartAndStopReportThePublicationOncePerTransition)
{
    auto *camera = dynamic_cast<TRtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    expectOnePublicationReported(camera, camera->getPublishUrl(), "trtc");
}

// The counters belong to the process and not to a handler, so replacing a handler must not restart
// the cycles of 3 statistics calls and 30 volume calls.
TEST_F(TRtcHandlerTest, ASecondHandlerGoesOnWithTheProcessWideCallCounts)
{
    // Statistics: the first handler is brought to a report, the second one reports every third
    // call from there, not at its own first call.
    auto *reporter = AVQualityReporter::instance();
    const QString stream = QStringLiteral("n1_1");
    TRtcStatisticsCopy statis;
    statis.remote = {remote(QStringLiteral("n1"), 15)};
    const int before = reporter->downSamples(stream).size();
    // Ends right after a report, so the new handler's first two calls must add no sample and its
    // third must add one.
    for (int call = 0; call < 3 && reporter->downSamples(stream).size() == before; ++call)
        handler.statistics(statis);
    ASSERT_EQ(reporter->downSamples(stream).size(), before + 1);
    auto second = std::make_unique<TRtcEngineEventHandler>();
    second->statistics(statis);
    second->statistics(statis);
    EXPECT_EQ(reporter->downSamples(stream).size(), before + 1);
    second->statistics(statis);
    EXPECT_EQ(reporter->downSamples(stream).size(), before + 2);

    // Device tests, from an SDK thread: 30 calls of the first handler (with the media log off)
    // leave the shared counters within their cycle, so 30 more calls of a new handler log once;
    // counters of its own would log only at its 31st call.
    std::thread([&] {
        for (int call = 0; call < 30; ++call) {
            handler.onTestMicVolume(1);
            handler.onTestSpeakerVolume(1);
        }
    }).join();
    second = std::make_unique<TRtcEngineEventHandler>();
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    // A folder of its own keeps this run's media log apart from other log files.
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    std::thread([&] {
        for (int call = 0; call < 30; ++call) {
            // Volume 2 differs from the 1 used before, so the text counted below can come only
            // from the new handler. Any 30 calls in a row pass the logging point once, wherever
            // the shared counter stood.
            second->onTestMicVolume(2);
            second->onTestSpeakerVolume(2);
        }
    }).join();
    const std::string file = mediaLog->currentFile();
    // The logger is stopped before the file is read, so the read does not compete with further
    // writing; the file name was taken while it still ran.
    mediaLog->stop();
    const QByteArray media = qortest::readFile(QString::fromStdString(file));
    EXPECT_EQ(media.count("TRTC callback onTestMicVolume, volume=2"), 1) << media.constData();
    EXPECT_EQ(media.count("TRTC callback onTestSpeakerVolume, volume=2"), 1) << media.constData();
}
