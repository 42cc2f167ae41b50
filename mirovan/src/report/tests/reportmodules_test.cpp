// The report modules: recording and publishing states, playback holders, online documents,
// network quality, the quality reporter's role rules, and the report context's holders.
#include "ReportFixture.h"

#include "report/AVQualityReporter.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "report/modules/PublishStateReporter.h"
#include "report/modules/RecordStateReporter.h"
#include "report/modules/ReportNetQuality.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "report/reportmanager/PlayStateHolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

using qortest::Beacon;

namespace {

class ReportModulesTest : public reporttest::ReportFixture
{
protected:
    ReportModulesTest() : ReportFixture("rtc") {}
    void SetUp() override
    {
        ReportFixture::SetUp();
        AVQualityReporter::instance()->onLeaveClassRoom();
        AVQualityReporter::instance()->setTalkStreamId(QString());
        ReportContext::instance()->clearClassState();
        beacons.clear();
    }
    void inClass(const char *userType, const char *category) { ReportFixture::inClass(userType, "u1", category); }
    QStringList opts() const { return beacons.values("opt"); }
    QStringList subopts() const { return beacons.values("subopt"); }
    static AVQualitySampleNew sample(const QString &stream, int quality)
    {
        AVQualitySampleNew s;
        s.streamId = stream;
        s.streamUserId = stream.section('_', 0, 0);
        s.quality = quality;
        return s;
    }
    // Runs the calls that other threads queued to the main thread.
    static void runQueuedCalls() { QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall); }
};

} // namespace

TEST_F(ReportModulesTest, RecordingStatesReportOncePerTransition)
{
    RecordStateReporter record;
    {
        qortest::LogCapture log;
        record.startRecord(3);
        EXPECT_TRUE(log.contains("RecordStateReporter::startRecord:report start:3")) << log.text().toStdString();
    }
    record.startRecord(3);
    EXPECT_EQ(opts(), QStringList({"start_record"}));
    EXPECT_EQ(beacons.all().last().value("rec_mode"), "3");
    EXPECT_EQ(QUrl::fromPercentEncoding(beacons.all().last().value("extra").toUtf8()), "start-composite-server-record");
    record.stopRecord();
    record.startRecord(4);
    EXPECT_EQ(opts(), QStringList({"start_record", "record_stopped", "start_record"}));
    // The recorder's own stop notice names its mode; once stopped, nothing more.
    record.onRecordStop(1);
    record.onRecordStop(1);
    EXPECT_EQ(opts(), QStringList({"start_record", "record_stopped", "start_record", "record_stopped"}));
    EXPECT_EQ(beacons.all().last().value("rec_mode"), "1");
    EXPECT_EQ(QUrl::fromPercentEncoding(beacons.all().last().value("extra").toUtf8()), "stop-local-obs-record");
    EXPECT_EQ(record.state(), 3);

    RecordStateReporter fresh;
    beacons.clear();
    fresh.onRecordStart(1); // no start requested: nothing
    EXPECT_TRUE(beacons.all().isEmpty());
    EXPECT_EQ(fresh.state(), 0);

    // An error right after the request is a failed start; after the start an error tip.
    const struct
    {
        bool started;
        const char *opt;
        const char *status;
    } cases[] = {{false, "start_record_ret", "1"}, {true, "error", "0"}};
    for (const auto &c : cases) {
        RecordStateReporter reporter;
        reporter.startRecordReset();
        reporter.startRecord(2);
        if (c.started)
            reporter.onRecordStart(2);
        beacons.clear();
        reporter.onRecordError(7, "disk full");
        ASSERT_EQ(beacons.all().size(), 1);
        const Beacon beacon = beacons.all().first();
        EXPECT_EQ(beacon.value("opt"), c.opt);
        EXPECT_EQ(beacon.value("status"), c.status);
        EXPECT_EQ(beacon.value("rec_ecode"), "7");
        EXPECT_EQ(beacon.value("rec_emsg"), "disk full");
        EXPECT_EQ(beacon.value("rec_mode"), "2");
        reporter.stopRecord();
        EXPECT_EQ(beacons.all().size(), 1);
        EXPECT_EQ(reporter.state(), 3);
    }
    EXPECT_EQ(recordModeText(0), "no-record-mode");
    EXPECT_EQ(recordModeText(5), "no-record-mode");
    EXPECT_EQ(recordModeText(4), "obs-server-record, fullscreen");
}

TEST_F(ReportModulesTest, PublishingStatesAndTheFrozenPublishNotice)
{
    const auto reporter = ReportContext::instance()->getPublishStateReporter("rtc", "t1_1");
    EXPECT_EQ(reporter, ReportContext::instance()->getPublishStateReporter("rtc", "t1_1"));
    reporter->stopPublish();
    reporter->startPublish();
    reporter->startPublish();
    EXPECT_EQ(subopts(), QStringList({"start_publish"}));
    EXPECT_EQ(beacons.all().last().value("stream_id"), "t1_1");
    EXPECT_EQ(beacons.all().last().value("code"), "1018");
    reporter->stopPublish();
    EXPECT_EQ(subopts().last(), "stop_publish");

    beacons.clear();
    for (int i = 0; i < 5; ++i) {
        reporter->reportPublishStarted();
        now += 10000;
    }
    EXPECT_EQ(beacons.with("subopt", "on_publish_start").size(), 4);
    EXPECT_EQ(beacons.all().first().value("code"), "1019");
    reporter->onPublishError(-5);
    EXPECT_EQ(beacons.all().last().value("orig_code"), "-5");
    // The code keeps its sign, so two hyphens stand before its digit.
    EXPECT_EQ(QUrl::fromPercentEncoding(beacons.all().last().value("extra").toUtf8()), "publish-error--5-t1_1");
}

TEST_F(ReportModulesTest, PlaybackTransitionsReportOnceAndStatusChangesFreeze)
{
    reportPlayerState("start", "rtc", "s1_1", 0);
    reportPlayerState("start", "rtc", "s1_1", 0);
    reportPlayerState("started", "rtc", "s1_1", 0);
    reportPlayerState("started", "rtc", "s1_1", 0);
    reportPlayerState("stop", "rtc", "s1_1", 0);
    reportPlayerState("stop", "rtc", "s1_1", 0);
    EXPECT_EQ(subopts(), QStringList({"start_pull", "on_play_start", "stop_pull"}));
    EXPECT_EQ(beacons.all().first().value("code"), "1026");

    beacons.clear();
    reportPlayerState("buffered", "rtc", "s1_1", 0); // not buffering: nothing
    reportPlayerState("noSuchState", "rtc", "s2_1", 0);
    EXPECT_TRUE(beacons.all().isEmpty());
    reportPlayerState("buffering", "rtc", "s1_1", 0);
    now += 700;
    reportPlayerState("buffered", "rtc", "s1_1", 0);
    EXPECT_EQ(beacons.all().last().value("buffertime"), "700");

    beacons.clear();
    const auto holder = ReportContext::instance()->getPlayStateHolder("rtc", "s3_1");
    holder->onPlayUpdate(3);
    holder->onPlayUpdate(3);
    holder->onPlayUpdate(4);
    EXPECT_EQ(beacons.with("channel", "").size(), 0);
    EXPECT_EQ(beacons.all().size(), 2);
    EXPECT_EQ(beacons.all().first().value("itype"), "media");
    // Eight changes within 10 s: seven reports; the next minute none.
    const auto busy = ReportContext::instance()->getPlayStateHolder("rtc", "s4_1");
    beacons.clear();
    for (int i = 0; i < 8; ++i) {
        busy->onPlayUpdate(i);
        now += 1000;
    }
    EXPECT_EQ(beacons.all().size(), 7);
    busy->onPlayError(1);
    EXPECT_EQ(beacons.all().size(), 7);
}

TEST_F(ReportModulesTest, StreamBreaksBecomeStallTips)
{
    signIn("student", "s9");
    const qint64 start = 1700000000123;
    reportStreamBreak("Play_VideoBreakEnd", "rtc", "t1_1", start, 1500);
    reportStreamBreak("st_videoBreak", "rtc", "t1_1", start, 200);
    reportStreamBreak("other", "rtc", "t1_1", start, 200);
    ASSERT_EQ(beacons.all().size(), 2);
    const Beacon audio = beacons.all().first();
    EXPECT_EQ(audio.value("opt"), "audioBreakEnd");
    EXPECT_EQ(audio.value("caton_start_ts"), QString::number(start));
    EXPECT_EQ(audio.value("caton_end_ts"), QString::number(start + 1500));
    EXPECT_EQ(audio.value("caton_time"), "1500");
    EXPECT_EQ(audio.value("streamdownuid"), "s9");
    EXPECT_EQ(audio.value("type"), "Caton");
    EXPECT_EQ(beacons.all().last().value("opt"), "videoBreakEnd");
}

TEST_F(ReportModulesTest, HoldersAreKeptPerStreamUntilTheClassRoomIsLeft)
{
    ReportContext *report = ReportContext::instance();
    const auto first = report->getPlayStateHolder("zego", "s1_1");
    EXPECT_EQ(report->getPlayStateHolder("zego", "s1_1"), first);
    EXPECT_NE(report->getPlayStateHolder("trtc", "s1_1"), first);
    const auto replaced = report->createPlayStateHolder("zego", "s1_1");
    EXPECT_NE(replaced, first);
    EXPECT_EQ(report->getPlayStateHolder("zego", "s1_1"), replaced);
    // Leaving the class room drops the holders and clears the frequency filter.
    reportKeyTip("common", "1", "once");
    reportKeyTip("common", "1", "once");
    EXPECT_EQ(beacons.all().size(), 1);
    report->clearClassState();
    EXPECT_NE(report->getPlayStateHolder("zego", "s1_1"), replaced);
    reportKeyTip("common", "1", "once");
    EXPECT_EQ(beacons.all().size(), 2);
}

TEST_F(ReportModulesTest, OnlineDocumentResultTimeOutAndAddresses)
{
    ReportOnlineDocInfo doc;
    const QString address = QStringLiteral("http://docs.example/课件.pptx");
    doc.startOpenDoc("d1", address, 5);
    Beacon open = beacons.all().last();
    EXPECT_EQ(open.value("opt"), "open_doc");
    EXPECT_EQ(open.value("docurl"), address);
    EXPECT_EQ(open.value("doctype"), "5");
    now += 1200;
    doc.reportOpenDocResult("d1", ReportOnlineDocInfo::DocOpSuccess, "ok", 0);
    Beacon result = beacons.all().last();
    EXPECT_EQ(result.value("opt"), "open_doc_ret");
    EXPECT_EQ(result.value("duration"), "1200");
    EXPECT_EQ(result.value("status"), "0");
    // The address goes out as the percent-encoded GB2312 bytes, encoded once.
    EXPECT_TRUE(result.rawQuery.contains("&docurl=" + ReportOnlineDocInfo::gb2312Encoded(address) + "&"));
    EXPECT_TRUE(ReportOnlineDocInfo::gb2312Encoded(address).startsWith("http%3A%2F%2Fdocs.example%2F%BF%CE"));

    // A result for another document is not reported, and the time-out is stopped.
    doc.setTimeOutMs(30);
    doc.startOpenDoc("d2", address, 5);
    const int before = beacons.all().size();
    doc.reportOpenDocResult("other", ReportOnlineDocInfo::DocOpSuccess, "ok", 5);
    EXPECT_EQ(beacons.all().size(), before);

    // No result in time: one time-out report; a late result is still reported.
    doc.startOpenDoc("d3", address, 5);
    now += 20000;
    ASSERT_TRUE(qortest::waitUntil([this] { return !beacons.with("status", "2").isEmpty(); }));
    const Beacon timeout = beacons.with("status", "2").first();
    EXPECT_EQ(timeout.value("extra"), "timeout");
    EXPECT_EQ(timeout.value("duration"), "20000");
    EXPECT_EQ(timeout.value("doctype"), "0");
    doc.reportOpenDocResult("d3", ReportOnlineDocInfo::DocOpSuccess, "late", 5);
    EXPECT_EQ(beacons.all().last().value("extra"), "late");
    EXPECT_EQ(beacons.with("status", "2").size(), 1);

    ReportOnlineDocInfo::reportUploadDocResult("d4", address, "名 & 1.pptx", 3, 1, "quota");
    const Beacon upload = beacons.all().last();
    EXPECT_EQ(upload.value("opt"), "upload_doc_ret");
    EXPECT_EQ(upload.value("docname"), "名 & 1.pptx");
    EXPECT_TRUE(upload.rawQuery.contains("&docurl=" + ReportOnlineDocInfo::gb2312Encoded(address) + "&"));
}

TEST_F(ReportModulesTest, NetworkQualityAveragesAndResets)
{
    ReportNetQuality *quality = ReportNetQuality::instance();
    quality->report();
    beacons.clear();
    quality->report(); // nothing fed
    Beacon beacon = beacons.all().last();
    EXPECT_EQ(beacon.channel, "netQuality.gif");
    EXPECT_EQ(beacon.value("channel_delay_avg"), "0");
    EXPECT_EQ(beacon.value("channel_delay_max"), "0");
    EXPECT_EQ(beacon.value("mem_free"), "10000");
    EXPECT_EQ(beacon.value("sdk_type"), "rtc");
    EXPECT_EQ(beacon.value("extra"), "WS");

    quality->addChannelDelay(100);
    quality->addChannelDelay(301);
    quality->updateCPUUsage(0);
    quality->updateCPUUsage(101);
    quality->updateCPUUsage(40);
    quality->updateCPUUsage(51);
    quality->updateMemUsage(500);
    quality->setStreamQuality(2);
    context()->setConfigValue("imserverUrl", "wss://ak-im.example/");
    quality->report();
    beacon = beacons.all().last();
    EXPECT_EQ(beacon.value("channel_delay_avg"), "200");
    EXPECT_EQ(beacon.value("channel_delay_max"), "301");
    EXPECT_EQ(beacon.value("cpu_usage"), "45");
    EXPECT_EQ(beacon.value("mem_usage"), "500");
    EXPECT_EQ(beacon.value("stream_quality"), "2");
    EXPECT_EQ(beacon.value("extra"), "AK");
    const int ratio = beacon.value("memratio").toInt();
    EXPECT_GE(ratio, 0);
    EXPECT_LE(ratio, 100);

    // A 21st CPU value before a report empties the CPU figures.
    for (int i = 0; i < 21; ++i)
        quality->updateCPUUsage(50);
    quality->report();
    EXPECT_EQ(beacons.all().last().value("cpu_usage"), "0");
    EXPECT_EQ(beacons.all().last().value("stream_quality"), "2");

    // A 64-bit process's free address space (128 TB) in every one of the twenty samples held.
    const int addressSpaceMb = 128 * 1024 * 1024;
    for (int i = 0; i < 20; ++i)
        quality->updateMemFree(addressSpaceMb);
    quality->report();
    EXPECT_EQ(beacons.all().last().value("mem_free"), QString::number(addressSpaceMb));
}

TEST_F(ReportModulesTest, QualityFollowsRoleAndClassType)
{
    AVQualityReporter *reporter = AVQualityReporter::instance();
    // Nothing without a user and a class.
    reporter->updatePublishQuality("u1_1", sample("u1_1", 1));
    EXPECT_TRUE(reporter->upSamples("u1_1").isEmpty());

    // A student of a large class: only the teacher's stream.
    inClass("student", "largeClass");
    reporter->setTeacherStreamId("t1_1");
    reporter->updateRemoteVideoStats(AVQualitySample{"t1_1", "t1", 2, 500, 1, 30, 15, ""});
    reporter->updateRemoteVideoStats(AVQualitySample{"s7_1", "s7", 2, 500, 1, 30, 15, ""});
    EXPECT_EQ(reporter->remoteSamples("t1_1").size(), 1);
    EXPECT_TRUE(reporter->remoteSamples("s7_1").isEmpty());
    reporter->updatePublishQuality("u1_1", sample("u1_1", 1));
    EXPECT_TRUE(reporter->upSamples("u1_1").isEmpty());

    // A teacher of a large class: only the talking student's stream, and none without one.
    context()->clearCurentClass();
    reporter->clearCaches();
    inClass("teacher", "largeClass");
    reporter->updatePlayQuality("s7_1", sample("s7_1", 2));
    EXPECT_TRUE(reporter->downSamples("s7_1").isEmpty());
    reporter->setTalkStreamId("s7");
    reporter->updatePlayQuality("s7_1", sample("s7_1", 2));
    reporter->updatePlayQuality("s8_1", sample("s8_1", 2));
    EXPECT_EQ(reporter->downSamples("s7_1").size(), 1);
    EXPECT_TRUE(reporter->downSamples("s8_1").isEmpty());
    reporter->updatePublishQuality("u1_1", sample("u1_1", 1));
    EXPECT_EQ(reporter->upSamples("u1_1").size(), 1);
}

TEST_F(ReportModulesTest, NewFormatReportsJoinThePeriodsSamples)
{
    inClass("teacher", "1vsN");
    AVQualityReporter *reporter = AVQualityReporter::instance();
    AVQualitySampleNew a = sample("u1_1", 1);
    a.width = 640;
    a.height = 360;
    a.videoMuted = true;
    AVQualitySampleNew b = sample("u1_1", 2);
    b.width = 1280;
    b.height = 720;
    b.audioMuted = true;
    // Fed from an SDK thread, as the adapters do.
    std::thread sdk([&] {
        reporter->updatePublishQuality("u1_1", a);
        reporter->updatePublishQuality("u1_1", b);
        for (int i = 0; i < 100; ++i)
            reporter->updatePlayQuality("s2_1", sample("s2_1", 3));
        reporter->updateVideoQuality("u1", "s2", "s2_1", 1000, 4500);
    });
    sdk.join();
    runQueuedCalls();
    EXPECT_EQ(reporter->downSamples("s2_1").size(), AVQualityReporter::kMaxSamples);
    reporter->reportQuality();
    const QList<Beacon> up = beacons.with("type", "mediaupqos");
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up.first().channel, "common.gif");
    EXPECT_EQ(up.first().value("quality"), "1-2");
    // A live track reads "1", a muted one "0".
    EXPECT_EQ(up.first().value("audio_state"), "1-0");
    EXPECT_EQ(up.first().value("video_state"), "0-1");
    EXPECT_EQ(up.first().value("resolution"), "640x360-1280x720");
    EXPECT_EQ(up.first().value("sdk_type"), "rtc");
    const QList<Beacon> down = beacons.with("type", "mediadownqos");
    ASSERT_EQ(down.size(), 1);
    EXPECT_EQ(down.first().value("quality").split('-').size(), AVQualityReporter::kMaxSamples);
    const QList<Beacon> stalls = beacons.with("type", "Caton");
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_TRUE(stalls.first().value("catondata").contains("\"caton_time\": \"3500\""));

    // The next period starts empty; leaving sends what is pending once.
    beacons.clear();
    reporter->reportQuality();
    EXPECT_TRUE(beacons.all().isEmpty());
    reporter->updatePublishQuality("u1_1", a);
    reporter->onLeaveClassRoom();
    reporter->onLeaveClassRoom();
    EXPECT_EQ(beacons.with("type", "mediaupqos").size(), 1);
}

TEST_F(ReportModulesTest, SamplesFromAnSdkThreadAreJudgedOnTheMainThreadByTheClassCurrentThere)
{
    inClass("teacher", "1vsN");
    AVQualityReporter *reporter = AVQualityReporter::instance();
    const auto feedFromSdkThread = [reporter] {
        std::thread sdk([reporter] {
            reporter->updateLocalVideoStats("u1_1", 3, 500, 1, 30, 15);
            reporter->updateRemoteVideoStats(AVQualitySample{"s2_1", "s2", 2, 500, 1, 30, 15, ""});
            reporter->updatePublishQuality("u1_1", sample("u1_1", 1));
            reporter->updatePlayQuality("s2_1", sample("s2_1", 2));
            reporter->updateAudioQuality("u1", "s2", "s2_1", 1000, 1500);
            reporter->updateVideoQuality("u1", "s2", "s2_1", 1000, 1800);
        });
        sdk.join();
    };
    const auto held = [reporter] {
        return reporter->localSamples().size() + reporter->remoteSamples("s2_1").size()
               + reporter->upSamples("u1_1").size() + reporter->downSamples("s2_1").size()
               + reporter->stalls("s2_1").size();
    };
    // The user and the class belong to the main thread: the SDK thread's samples wait for it.
    feedFromSdkThread();
    EXPECT_EQ(held(), 0);
    runQueuedCalls();
    EXPECT_EQ(held(), 6);
    // A class left before they land keeps none of them.
    reporter->clearCaches();
    const int stalls = reporter->stalls("s2_1").size();
    feedFromSdkThread();
    context()->clearCurentClass();
    runQueuedCalls();
    EXPECT_EQ(held(), stalls);
}

TEST_F(ReportModulesTest, OlderFormatForOtherServicesAndANewServiceClearsTheCaches)
{
    inClass("teacher", "1vsN");
    AVQualityReporter *reporter = AVQualityReporter::instance();
    context()->setStreamService("agora");
    reporter->updateLocalVideoStats("u1_1", 3, 500, 1, 30, 15);
    reporter->updateLocalVideoStats("u1_1", 2, 400, 2, 40, 14);
    reporter->updateAudioQuality("u1", "s2", "s2_1", 1000, 1500);
    reporter->reportQuality();
    ASSERT_EQ(beacons.all().size(), 1);
    EXPECT_EQ(beacons.all().first().value("type"), "mediaupqos");
    EXPECT_EQ(beacons.all().first().value("quality"), "3-2");
    EXPECT_EQ(beacons.all().first().value("bitrate"), "500-400");
    EXPECT_EQ(beacons.all().first().value("streamuid"), "u1");

    reporter->updatePublishQuality("u1_1", sample("u1_1", 1));
    context()->setStreamService("agora");
    EXPECT_EQ(reporter->upSamples("u1_1").size(), 1);
    context()->setStreamService("trtc");
    EXPECT_TRUE(reporter->upSamples("u1_1").isEmpty());
}
