// The analytics kit against the loopback analytics server: staging, super properties, the
// flush, a failing server, the staging limit and an owner-only staging file.
#include "kits/analytics/SensorsAnalytics.h"

#include "TestHttpServer.h"
#include "TestSupport.h"
#include "analytics-sink/AnalyticsSink.h"

#include <QFile>
#include <QTemporaryDir>

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

class SensorsAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sink.start());
        staging = dir.filePath("staging_file");
    }
    void TearDown() override { sensors::shutdown(); }
    int stagedLines() const
    {
        QFile file(staging);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
    }

    QTemporaryDir dir;
    qortest::AnalyticsSink sink;
    QString staging;
};

} // namespace

TEST_F(SensorsAnalyticsTest, TrackedEventsReachTheServerWithTheirProperties)
{
    ASSERT_TRUE(sensors::init(staging, sink.url(), "u7", true, 200));
    EXPECT_TRUE(sensors::registerSuperProperties({{"os", "linux"}, {"uid", "u7"}}));
    EXPECT_TRUE(sensors::track("PC_Start"));
    EXPECT_TRUE(sensors::track("PC_Chat_Click", {{"os", "own"}, {"mute", "1"}}));
    EXPECT_EQ(stagedLines(), 2);
    EXPECT_TRUE(sensors::flush());
    const QList<QJsonObject> events = sink.events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).value("event").toString(), "PC_Start");
    EXPECT_EQ(events.at(0).value("distinct_id").toString(), "u7");
    EXPECT_TRUE(events.at(0).value("is_login_id").toBool());
    EXPECT_EQ(events.at(0).value("properties").toObject().value("os").toString(), "linux");
    EXPECT_EQ(events.at(1).value("properties").toObject().value("os").toString(), "own");
    EXPECT_EQ(events.at(1).value("properties").toObject().value("mute").toString(), "1");
    EXPECT_EQ(stagedLines(), 0);
    EXPECT_TRUE(sensors::flush()); // nothing staged: nothing posted
    EXPECT_EQ(sink.posts(), 1);
}

TEST_F(SensorsAnalyticsTest, AFailedPostKeepsTheEventsStaged)
{
    ASSERT_TRUE(sensors::init(staging, sink.url(), "98118", true, 200));
    sensors::track("PC_Upload");
    sink.setFailing(true);
    EXPECT_FALSE(sensors::flush());
    EXPECT_EQ(stagedLines(), 1);
    sink.setFailing(false);
    EXPECT_TRUE(sensors::flush());
    ASSERT_EQ(sink.events().size(), 1);
    EXPECT_EQ(sink.events().first().value("distinct_id").toString(), "98118");
}

TEST_F(SensorsAnalyticsTest, AtMostTheLimitIsStagedOldestDroppedFirst)
{
    ASSERT_TRUE(sensors::init(staging, sink.url(), "u1", true, 3));
    for (int i = 0; i < 5; ++i)
        sensors::track(QStringLiteral("PC_E%1").arg(i));
    EXPECT_EQ(stagedLines(), 3);
    ASSERT_TRUE(sensors::flush());
    ASSERT_EQ(sink.events().size(), 3);
    EXPECT_EQ(sink.events().first().value("event").toString(), "PC_E2");
}

TEST_F(SensorsAnalyticsTest, TheStagingFileIsTheOwnersOnly)
{
    ASSERT_TRUE(sensors::init(staging, sink.url(), "u1", true, 200));
    sensors::track("PC_Start");
    EXPECT_EQ(QFile::permissions(staging) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(SensorsAnalyticsTest, NothingRunsBeforeInitOrAfterShutdown)
{
    sensors::shutdown(); // safe without an instance
    EXPECT_FALSE(sensors::track("PC_Start"));
    EXPECT_FALSE(sensors::flush());
    EXPECT_FALSE(sensors::init(dir.filePath("missing/folder/staging_file"), sink.url(), "u1", true, 200));
    EXPECT_FALSE(sensors::isRunning());
    ASSERT_TRUE(sensors::init(staging, sink.url(), "u1", true, 200));
    sensors::shutdown();
    EXPECT_FALSE(sensors::track("PC_Start"));
}

namespace {

std::mutex loggedMutex;
QStringList logged;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard<std::mutex> lock(loggedMutex);
    logged.append(message);
}

} // namespace

// A server that never answers: an abort cuts the post short and returns only once the flush has
// ended, so the flushing thread can be joined before the kit's statics go; the events stay staged.
TEST_F(SensorsAnalyticsTest, AnAbortEndsAFlushUnderWayBeforeItReturns)
{
    qortest::TestHttpServer silent;
    silent.route("/sa", qortest::TestHttpServer::Response::hanging());
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(sensors::init(staging, silent.url("/sa?project=default"), "u1", true, 200));
    ASSERT_TRUE(sensors::track("PC_Start"));

    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    bool result = true;
    std::thread flusher([&] { result = sensors::flush(); });
    const bool posted = qortest::waitUntil([&] { return silent.requestCount("/sa") == 1; });
    sensors::abortFlush();
    // The post's failure is logged before the flush lets go of the kit: it is there already.
    QString failures;
    {
        std::lock_guard<std::mutex> lock(loggedMutex);
        failures = logged.filter("sensors::flush: post failed").join('\n');
    }
    flusher.join();
    qInstallMessageHandler(previous);

    ASSERT_TRUE(posted);
    EXPECT_TRUE(failures.contains("abort")) << failures.toStdString();
    EXPECT_FALSE(result);
    EXPECT_EQ(stagedLines(), 1);
    // The kit ran on; started again on the sink, it posts what stayed.
    EXPECT_TRUE(sensors::isRunning());
    ASSERT_TRUE(sensors::init(staging, sink.url(), "u1", true, 200));
    EXPECT_TRUE(sensors::flush());
    EXPECT_EQ(sink.events().size(), 1);
}
