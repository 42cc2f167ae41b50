// A teacher in a class on the QorMedia engine: publishing, playing, quality and stalls reach
// the report servers as beacons.
#include "RtcFixture.h"

#include "adapter/business/HostUrlCenter.h"
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"
#include "report/AVQualityReporter.h"
#include "report/ReportContext.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "TestSupport.h"
#include "report-sink/ReportSink.h"

#include <QFrame>

#include <memory>
#include <thread>

using namespace rtctest;
using qortest::Beacon;

namespace {

class RtcReportsTest : public RtcFixture
{
protected:
    // The base fixture goes first because the context configured here comes from it. Both report
    // lines are pointed at the local sink, so beacons are caught whichever line is used.
    void SetUp() override
    {
        RtcFixture::SetUp();
        ASSERT_TRUE(sink.start());
        context()->setConfigValue("reportServerUrl", sink.lineUrl(0));
        context()->setConfigValue("reportServerUrlbackup", sink.lineUrl(1));
        HostUrlCenter::instance()->changeLineManually("reportServerUrl", false);
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"status", 1}});
        context()->setStreamService("rtc");
        // These two objects are shared by the whole process, so what an earlier test left in them
        // would otherwise carry over into this one.
        FrequencyFilter::instance()->clear();
        ReportContext::instance()->clearClassState();
    }
    // Searches everything received so far, so a beacon that came before the wait began is found
    // too. For the same reason it cannot tell a second beacon of the same kind from the first.
    bool arrived(const char *key, const char *value) const
    {
        for (const Beacon &beacon : sink.beacons())
            if (beacon.value(key) == value)
                return true;
        return false;
    }

    // The teacher's camera publishing "t1_1" once its start beacon has come; null when none came.
    RtcCameraCaptureAdapter *publishingCamera()
    {
        auto *camera = static_cast<RtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
        camera->setDeviceId("camera-0", "microphone-0");
        camera->addPublishStream("t1_1");
        camera->start();
        camera->enableSendStream(true);
        const bool started = sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "start_publish"); });
        // An ASSERT needs a function returning void, so failure is passed on as null and each test
        // asserts on the pointer.
        return started ? camera : nullptr;
    }

    qortest::ReportSink sink;
};

} // namespace

TEST_F(RtcReportsTest, PublishPullQualityAndStallBeaconsReachTheReportServer)
{
    RtcCameraCaptureAdapter *camera = publishingCamera();
    ASSERT_NE(camera, nullptr) << "no start_publish beacon";

    QFrame frame;
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&frame);
    // Nobody publishes this stream; the start_pull beacon reports the request to play, not a
    // picture.
    player->setStream("s9_1", 3);
    player->play();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "start_pull"); }));

    // The engine's statistics arrive on an SDK thread; the 30 s report sends them.
    QorMediaSdk::CaptureStatistics up{};
    up.videoKbps = 300.5f;
    up.frameRate = 15.0f;
    std::thread sdk([&] {
        rtc()->updatePublishQos(&up, camera);
        // A stall from 1000 to 2500 should appear in the beacon as a caton_time of 1500.
        AVQualityReporter::instance()->updateVideoQuality("t1", "s9", "s9_1", 1000, 2500);
    });
    // Joining only means that the calls have returned, and ends the use of the captured locals.
    // The publish sample may be stored later, hence the wait that follows.
    sdk.join();
    // Reporting before the sample is stored would send a beacon without it. The 300.5 kbps given
    // above is stored cut to 300.
    ASSERT_TRUE(qortest::waitUntil([] {
        for (const AVQualitySampleNew &sample : AVQualityReporter::instance()->upSamples("t1_1"))
            if (sample.videoKbps == 300)
                return true;
        return false;
    }));
    // Called directly so that the test need not wait for the periodic report.
    AVQualityReporter::instance()->reportQuality();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) {
        return arrived("type", "mediaupqos") && arrived("type", "Caton");
    }));
    for (const Beacon &beacon : sink.beacons()) {
        if (beacon.value("subopt") == "start_publish") {
            EXPECT_EQ(beacon.channel, "critical.gif");
            EXPECT_EQ(beacon.value("sdk_type"), "rtc");
            EXPECT_EQ(beacon.value("stream_id"), "t1_1");
            EXPECT_EQ(beacon.value("uid"), "t1");
        }
        if (beacon.value("type") == "mediaupqos") {
            EXPECT_EQ(beacon.channel, "common.gif");
            EXPECT_EQ(beacon.value("streamid"), "t1_1");
            // The field joins several samples with dashes, and the running capture can add its
            // own, so the value is looked for among them.
            EXPECT_TRUE(beacon.value("vkbps").split('-').contains("300"));
        }
        if (beacon.value("type") == "Caton")
            EXPECT_TRUE(beacon.value("catondata").contains("\"caton_time\": \"1500\""));
    }
    player->stop();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "stop_pull"); }));
    // Taking away the stream id ends the publishing by itself; the capture is not stopped here.
    camera->removePublishStream("t1_1");
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "stop_publish"); }));
}

TEST_F(RtcReportsTest, StoppingAPublishingCaptureReportsThePublishStop)
{
    RtcCameraCaptureAdapter *camera = publishingCamera();
    ASSERT_NE(camera, nullptr) << "no start_publish beacon";

    // The stream id is still registered at this point, unlike in the test above, and the stop
    // beacon has to name it.
    camera->stop();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "stop_publish"); }));
    for (const Beacon &beacon : sink.beacons()) {
        if (beacon.value("subopt") == "stop_publish")
            EXPECT_EQ(beacon.value("stream_id"), "t1_1");
    }
}

TEST_F(RtcReportsTest, PlayingAPublishedStreamReportsThatItStarted)
{
    RtcCameraCaptureAdapter *camera = publishingCamera();
    ASSERT_NE(camera, nullptr) << "no start_publish beacon";

    // The engine's play status comes on an SDK thread and is reported on the main thread.
    QFrame frame;
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setVideoFrame(&frame);
    // Unlike s9_1 in the first test, this stream is really being published by the camera above, so
    // the engine can report that playing began.
    player->setStream("t1_1", 3);
    player->play();
    ASSERT_TRUE(sink.waitFor([this](const QList<Beacon> &) { return arrived("subopt", "on_play_start"); }));
    for (const Beacon &beacon : sink.beacons()) {
        if (beacon.value("subopt") == "on_play_start") {
            EXPECT_EQ(beacon.value("sdk_type"), "rtc");
            EXPECT_EQ(beacon.value("stream_id"), "t1_1");
        }
    }
}
