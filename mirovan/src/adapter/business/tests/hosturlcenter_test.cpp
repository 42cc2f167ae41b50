// The service address table: lines of a key, switching, following the business line, and
// reads from another thread.
#include "adapter/business/HostUrlCenter.h"
#include "mirovan/ReportBeacons.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "tests/ContextFixture.h"
#include "tests/LogCapture.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// HostUrlCenter is a single shared instance, so the lines chosen in one test would carry over into
// the next. SetUp therefore loads the addresses, puts the keys back on their main lines and only
// then starts to collect beacons.
class HostUrls : public contexttest::ContextFixture
{
protected:
    HostUrlCenter *center = HostUrlCenter::instance();
    QList<QVariantMap> reports;
    QObject reportReceiver;
    QMetaObject::Connection reportConnection;

    void SetUp() override
    {
        ContextFixture::SetUp();
        // The beacons go out on the report lines: both are refused on this machine.
        const QByteArray reportLines = QStringLiteral(R"("reportServerUrl":"%1","reportServerUrlbackup":"%2")")
                                           .arg(contexttest::refusedUrl() + "main/", contexttest::refusedUrl() + "backup/")
                                           .toUtf8();
        // cloudboxUrl is left without a backup for the test of that case. The text ends with a
        // comma because the two report addresses are appended to it.
        start(R"({"businessServerUrl":"http://b-main/","businessServerUrlbackup":"http://b-backup/",
                  "imserverUrl":"http://im-main/","imserverUrlbackup":"http://im-backup/",
                  "virovovuServerUrl":"http://wb-main/","virovovuServerUrlbackup":"http://wb-backup/",
                  "imPageUrl":"http://page-main/","imPageUrlbackup":"http://page-backup/",
                  "cloudboxUrl":"http://box-main/",
                  "helpPageUrl":"http://help-main/","helpPageUrlbackup":"http://help-backup/",
                  "rtcReportServerUrl":"http://rtc-main/","rtcReportServerUrlbackup":"http://rtc-backup/",)"
              + reportLines + "}");
        for (const char *key : {"businessServerUrl", "imserverUrl", "virovovuServerUrl", "imPageUrl", "cloudboxUrl",
                                "helpPageUrl", "rtcReportServerUrl", "reportServerUrl"}) {
            // Two separate states are reset: which line the key is on, and the mark that can hold
            // a key on its line when the others follow the business server.
            center->changeLineManually(QString::fromLatin1(key), false);
            center->setLineIndex(QString::fromLatin1(key), false);
        }
        // A receiver on the main thread: beacons made there arrive before the call that made them
        // returns, and resends of the report thread queue behind instead of racing the test.
        reportConnection = QObject::connect(ReportManager::instance(), &ReportManager::signal_ReportMessage,
                                            &reportReceiver,
                                            [this](const QString &mUrl) { reports.append(beaconFields(mUrl)); });
    }
    // The connected function writes into this fixture, so it is cut off first and no beacon sent
    // during the base class's clean-up can reach it.
    void TearDown() override
    {
        QObject::disconnect(reportConnection);
        ContextFixture::TearDown();
    }
};

TEST_F(HostUrls, ChangeLineFlipsBetweenTheTwoLines)
{
    EXPECT_EQ(center->getUrl("businessServerUrl"), "http://b-main/");
    EXPECT_EQ(center->getAlternateUrl("businessServerUrl"), "http://b-backup/");
    LogCapture log;
    center->changeLine("businessServerUrl");
    EXPECT_TRUE(log.contains("HostUrlCenter::changeLine:businessServerUrl:change to:http://b-backup/"));
    EXPECT_EQ(center->getUrl("businessServerUrl"), "http://b-backup/");
    EXPECT_TRUE(center->isUsingBackup("businessServerUrl"));
    // The alternate is the line not in use, so it changes with each switch; the main address stays
    // the same whichever line is active.
    EXPECT_EQ(center->getAlternateUrl("businessServerUrl"), "http://b-main/");
    EXPECT_EQ(center->getMainUrl("businessServerUrl"), "http://b-main/");
    center->changeLine("businessServerUrl");
    EXPECT_EQ(center->getUrl("businessServerUrl"), "http://b-main/");

    // Settings are read at every call.
    context()->setConfigValue("businessServerUrl", "http://b-other/");
    EXPECT_EQ(center->getUrl("businessServerUrl"), "http://b-other/");
}

TEST_F(HostUrls, KeyWithoutBackupKeepsItsMainAddress)
{
    LogCapture log;
    center->changeLine("cloudboxUrl");
    // The change is logged even though the key has nowhere to go, with the main address it stays
    // on.
    EXPECT_TRUE(log.contains("HostUrlCenter::changeLine:cloudboxUrl:change to:http://box-main/"));
    EXPECT_EQ(center->getUrl("cloudboxUrl"), "http://box-main/");
    EXPECT_FALSE(center->isUsingBackup("cloudboxUrl"));
    EXPECT_EQ(center->getAlternateUrl("cloudboxUrl"), "http://box-main/");
    // An empty key and an unknown one both give an empty address.
    EXPECT_EQ(center->getUrl(""), "");
    EXPECT_EQ(center->getUrl("missingUrl"), "");
}

// The addresses come from the business server's parameters: one with a line break is still
// served as it is, but logged on one line.
TEST_F(HostUrls, ALineChangeLogsItsAddressOnOneLine)
{
    context()->setConfigValue("helpPageUrlbackup", "http://help-backup/\nforged line");
    LogCapture log;
    center->changeLine("helpPageUrl");
    EXPECT_EQ(center->getUrl("helpPageUrl"), "http://help-backup/\nforged line");
    EXPECT_TRUE(log.contains("HostUrlCenter::changeLine:helpPageUrl:change to:http://help-backup/"));
    for (const QString &line : log.messages())
        EXPECT_FALSE(line.contains('\n')) << line.toStdString();
}

TEST_F(HostUrls, OnlyChangesOfOtherKeysThanTheReportServerAreReported)
{
    // The filter is a shared instance too, so whatever earlier tests left in it is cleared before
    // beacons are counted.
    FrequencyFilter::instance()->clear();
    // Joining the messages checks text and number at once: a second report would add a line break
    // and spoil the comparison.
    const auto lineChanges = [this] {
        QStringList messages;
        for (const QVariantMap &fields : qAsConst(reports)) {
            if (fields.value("code") == "42")
                messages.append(fields.value("message").toString());
        }
        return messages.join('\n').toStdString();
    };
    reports.clear();
    center->changeLine("reportServerUrl");
    EXPECT_EQ(lineChanges(), "");
    center->changeLine("imserverUrl");
    EXPECT_EQ(lineChanges(), "imserverUrl-is-change-to:http://im-backup/");
}

TEST_F(HostUrls, FollowingKeysTakeTheBusinessLineUnlessPinned)
{
    center->changeLine("businessServerUrl");
    // helpPageUrl goes to the backup, is marked, and is then moved back to the main line by hand.
    // The business server stands on the backup, so staying on the main line proves that the mark
    // holds it.
    center->changeLine("helpPageUrl");
    center->setLineIndex("helpPageUrl", true);
    center->changeLine("rtcReportServerUrl");
    // The same mark does not hold this key: the second sync below moves it from the backup to the
    // main line like the unmarked ones.
    center->setLineIndex("rtcReportServerUrl", true);
    center->changeLine("helpPageUrl"); // pinned on its main line
    center->syncLinesWithBusinessServer();
    for (const char *key : {"imserverUrl", "virovovuServerUrl", "imPageUrl", "rtcReportServerUrl"})
        EXPECT_TRUE(center->isUsingBackup(key)) << key;
    EXPECT_FALSE(center->isUsingBackup("helpPageUrl"));
    // The report server is not among the followers: it stays on its main line although it carries
    // no mark.
    EXPECT_FALSE(center->isUsingBackup("reportServerUrl"));

    // The business line "on backup" without a backup address counts as the main line.
    context()->setConfigValue("businessServerUrlbackup", "");
    center->syncLinesWithBusinessServer();
    for (const char *key : {"imserverUrl", "virovovuServerUrl", "imPageUrl", "rtcReportServerUrl"})
        EXPECT_FALSE(center->isUsingBackup(key)) << key;
}

TEST_F(HostUrls, OtherThreadsReadTheLatestAddressesWithoutTouchingTheSettings)
{
    center->changeLine("reportServerUrl");
    context()->setConfigValue("reportServerUrlbackup", "http://r-new/");
    // The new address is read here before the reader starts, so each read of the other thread has
    // to give this one.
    EXPECT_EQ(center->getUrl("reportServerUrl"), "http://r-new/");

    // The reader runs while the main thread keeps writing the settings table.
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    // Not guarded by a lock: the reader alone appends while it runs, and the main thread looks at
    // the list only after wait() has succeeded.
    QStringList seen;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            seen.append(center->getUrl("reportServerUrl"));
            center->isUsingBackup("businessServerUrl");
            ++reads;
        }
    }));
    reader->start();
    // Ends after 200 reads, or after a million writes if the reader makes no progress. The
    // remainder by 50 rewrites the same fifty keys, so the table does not grow without end.
    for (int i = 0; reads < 200 && i < 1000000; ++i) {
        context()->setConfigValue(QStringLiteral("unrelated%1").arg(i % 50), QStringLiteral("v%1").arg(i));
        center->getUrl("businessServerUrl");
    }
    stop = true;
    ASSERT_TRUE(reader->wait(5000));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), "http://r-new/");
    // Every read must be the new address; a single empty or older value would make the count
    // smaller than the list.
    EXPECT_EQ(seen.count("http://r-new/"), seen.size());
}

} // namespace
