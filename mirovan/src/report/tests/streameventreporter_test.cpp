// The media context's event reports: each kind is held back by its own loop-period record and
// carries the current stream service.
#include "report/modules/StreamEventReporter.h"

#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "mirovan/ReportBeacons.h"

#include "tests/ContextFixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture that drives the report clock by hand and collects the fields of each report message.
class StreamEventReporterTest : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        // The filter is a process-wide singleton and each test starts at the same fake time, so
        // passes left by an earlier test would count against this one.
        FrequencyFilter::instance()->clear();
        context()->setStreamService("zego");
        ReportClock::set([this] { return now; });
        // The direct connection fills the list during the emit, so tests can check it without
        // waiting. The receiver is the manager, not the fixture, so Qt does not drop the
        // connection when the fixture dies; TearDown has to.
        connection = QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage, ReportManager::instance(),
                                      [this](const QString &mUrl) { reports.append(beaconFields(mUrl)); },
                                      Qt::DirectConnection);
    }
    void TearDown() override
    {
        QObject::disconnect(connection);
        // The clock function captures this fixture and must not outlive it.
        ReportClock::set(nullptr);
        ContextFixture::TearDown();
    }

    qint64 now = 1700000000000;
    QMetaObject::Connection connection;
    QList<QVariantMap> reports;
};

} // namespace

TEST_F(StreamEventReporterTest, ReportsCarryTheStreamServiceAndRepeatsFreeze)
{
    StreamEventReporter reporter;
    for (int i = 0; i < 5; ++i) {
        reporter.onDisconnect();
        now += 10000;
    }
    // By LoopPeriodFilterMap's rules the first call passes unjudged and the second only records
    // its time. With a period above 10000 ms, calls three to five are repeats 1, 2 and 3, so a
    // freeze count of 3 refuses the fifth.
    ASSERT_EQ(reports.size(), 4);
    EXPECT_EQ(reports[0].value("opt"), "av_disconnect");
    EXPECT_EQ(reports[0].value("code"), "1000");
    EXPECT_EQ(reports[0].value("sdk_type"), "zego");

    // Another kind passes while the disconnect kind is frozen, although the clock has not moved
    // since the loop.
    reporter.onReconnect();
    ASSERT_EQ(reports.size(), 5);
    EXPECT_EQ(reports[4].value("opt"), "av_join_ret");
    EXPECT_EQ(reports[4].value("extra"), "rejoin");
    EXPECT_EQ(reports[4].value("status"), "0");
    EXPECT_EQ(reports[4].value("sdk_type"), "zego");

    reporter.onDeviceError("1001", "zego-mic-error:microphone,3");
    ASSERT_EQ(reports.size(), 6);
    EXPECT_EQ(reports[5].value("module"), "media");
    EXPECT_EQ(reports[5].value("code"), "1001");
    EXPECT_EQ(reports[5].value("message"), "zego-mic-error:microphone,3");
    EXPECT_EQ(reports[5].value("sdk_type"), "zego");
    EXPECT_EQ(reports[5].value("origcode"), "1001");
}
