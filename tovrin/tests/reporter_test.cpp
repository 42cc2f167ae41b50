#include "TestHttpServer.h"
#include "TestSupport.h"
#include "data_report/DataReporter.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(DataReporter, SendsTheQueryAndWaitsOnlyForPendingReports)
{
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    // Three answers that come late, one after another.
    server.route("/common.gif", qortest::TestHttpServer::Response::slow("GIF89a", 2, 100));
    data_report::DataReporter *reporter = data_report::DataReporter::instance();
    reporter->initialize(server.url("/common.gif?dropped=1"), "mirovan", "7", "g", "1.0.0.1", "auto");

    qortest::LogCapture log;
    reporter->reportKeyEvent(1, 0, "upgrade success");
    reporter->reportKeyEvent(1, 7, "upgrade operation failed");
    reporter->reportKeyEvent(0, 5, "a+b&c=d #e");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(reporter->unInitialize());
    // Done when the third answer came, long before the 30 s limit.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_TRUE(log.contains("DataReporter::unInitialize wait for report complete"));
    EXPECT_EQ(log.messages().filter("DataReporter::onReportFinished").size(), 3);

    QStringList queries;
    for (const qortest::TestHttpServer::Request &r : server.requests())
        queries.append(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
    queries.sort();
    EXPECT_EQ(queries.value(0), "opt=update&event=0&errcode=5&description=a%2Bb%26c%3Dd%20%23e&guid=g&product_name=mirovan"
                                "&product_tn=7&mode=auto&currentVersion=1.0.0.1");
    EXPECT_EQ(queries.value(1), "opt=update&event=1&errcode=0&description=upgrade%20success&guid=g&product_name=mirovan"
                                "&product_tn=7&mode=auto&currentVersion=1.0.0.1");

    // Nothing pending: no wait at all.
    qortest::LogCapture quiet;
    EXPECT_TRUE(reporter->unInitialize());
    EXPECT_EQ(quiet.messages(), QStringList{"\"DataReporter::unInitialize complete\""});
}

TEST(DataReporter, LogsTheAnsweredAddressWhole)
{
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/common.gif", qortest::TestHttpServer::Response::ok("GIF89a"));
    data_report::DataReporter *reporter = data_report::DataReporter::instance();
    reporter->initialize(server.url("/common.gif"), "mirovan", "7", "g", "1.0.0.1", "auto");

    qortest::LogCapture log;
    // Encoded, the description carries a percent sign and a digit ("%2B"), which the address keeps.
    reporter->reportKeyEvent(1, 0, "a+b&c");
    EXPECT_TRUE(reporter->unInitialize());
    const QStringList finished = log.messagesWith("DataReporter::onReportFinished");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().contains("&description=a%2Bb%26c&")) << finished.first().toStdString();
    EXPECT_TRUE(finished.first().endsWith("&currentVersion=1.0.0.1, errcode=0\"")) << finished.first().toStdString();
}

TEST(DataReporter, AReportAnsweredWhileNobodyWaitsIsDroppedFromThePending)
{
    qortest::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.route("/common.gif", qortest::TestHttpServer::Response::ok("GIF89a"));
    data_report::DataReporter *reporter = data_report::DataReporter::instance();
    reporter->initialize(server.url("/common.gif"), "mirovan", "7", "", "1.0.0.1", "silent");

    qortest::LogCapture log;
    reporter->reportKeyEvent(2, 0, "upgrade success");
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("DataReporter::onReportFinished"); }));
    // A silent run without a device id still names the key.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().target.contains("&guid=&product_name=mirovan&"));

    qortest::LogCapture quiet;
    EXPECT_TRUE(reporter->unInitialize());
    EXPECT_EQ(quiet.messages(), QStringList{"\"DataReporter::unInitialize complete\""});
}

TEST(DataReporter, AFailedReportFinishesWithItsNetworkError)
{
    // A port that was free a moment ago: nobody listens there.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/common.gif").arg(closed.serverPort());
    closed.close();
    const struct
    {
        const char *name;
        QString url;
    } cases[] = {
        {"no address", QString()},
        {"a refused connection", refused},
        {"not a web address", QStringLiteral("nothing here")},
    };
    data_report::DataReporter *reporter = data_report::DataReporter::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reporter->initialize(c.url, "mirovan", "7", "g", "1.0.0.1", "auto");
        qortest::LogCapture log;
        reporter->reportKeyEvent(0, 4, "updateinfo download error");
        EXPECT_TRUE(reporter->unInitialize());
        // Only an answered report is logged as finished; one left for the time-out would not be.
        const QStringList finished = log.messagesWith("DataReporter::onReportFinished");
        ASSERT_EQ(finished.size(), 1) << log.text().toStdString();
        EXPECT_FALSE(finished.first().endsWith(", errcode=0\"")) << finished.first().toStdString();
        EXPECT_TRUE(log.messages().last().contains("DataReporter::unInitialize complete"));
    }
}
