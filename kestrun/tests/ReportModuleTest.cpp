/*
 * Checks the report side in three parts: the filter that limits how often one text passes, the
 * query string built from a message, and the requests sent to a local HTTP server. Filter,
 * identity and manager are shared by the whole process, so state set in one test can reach the
 * next. The fixture therefore clears the filter on both sides of its test, and the query test
 * empties the identity it set.
 */
#include "report/ReportModule.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace kestrun;

namespace {

class FilterBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrequencyFilter::instance().clear();
        // The filter reads this counter in place of real time, so a test moves time by changing
        // it. The lambda holds the fixture's address, so TearDown has to take it out before the
        // fixture is destroyed.
        FrequencyFilter::instance().setClock([this] { return now; });
    }
    void TearDown() override
    {
        FrequencyFilter::instance().setClock(nullptr);
        FrequencyFilter::instance().clear();
    }
    qint64 now = 1000000;
};

TEST_F(FilterBounds, DistanceCountAndWindow)
{
    FrequencyFilter &f = FrequencyFilter::instance();
    struct Step
    {
        qint64 advance;
        const char *text;
        bool passes;
    } steps[] = {
        {0, "a", true},
        {999, "a", false},   // within 1000 ms of the last "a"
        {1, "a", true},      // 1000 ms after
        {0, "b", true},      // another text is counted apart
        {0, "b", false},
    };
    for (const Step &s : steps) {
        // Advances add up: "a" passes at 1000000, is refused at 1000999 and passes at 1001000. The
        // distance runs from the last "a" that passed, since a refusal that restarted it would
        // block the third step.
        now += s.advance;
        EXPECT_EQ(f.isPassCheck(QLatin1String(s.text)), s.passes) << s.text << " at " << now;
    }

    f.clear();
    now = 5000000;
    for (int i = 0; i < 11; ++i) {
        EXPECT_TRUE(f.isPassCheck("c")) << i;
        // Steps of 2000 ms stay clear of the 1000 ms distance rule, so the refusal after the loop,
        // at 5022000, can come from the count alone.
        now += 2000;
    }
    EXPECT_FALSE(f.isPassCheck("c")); // the 12th within 30 s
    // The first entry leaves the window at 30001 ms; then the text passes again.
    now = 5000000 + 30000;
    EXPECT_FALSE(f.isPassCheck("c"));
    now = 5000000 + 30001 + 2000;
    EXPECT_TRUE(f.isPassCheck("c"));
}

TEST(ReportQuery, ValuesAreEncodedOnceAndTheExtraIsCut)
{
    setReportIdentity({"g&1", "u=2", "i 3", "none", "2.3"});
    commonTipmsg m;
    m.id = 4;
    m.time = "2020-03-05 14:08:09:001";
    m.os = "windows";
    m.type = "kestrun";
    // Twelve characters plus 600 make 612, cut to 500 before encoding. The raw & and = would split
    // the query if left unencoded, and a literal %41 would read back as "A".
    m.extra = QStringLiteral("desc&x=1 %41") + QString(600, 'e');
    const QUrlQuery query(m.toQueryString(ReportProgram()));
    EXPECT_EQ(query.queryItemValue("guid", QUrl::FullyDecoded), "g&1");
    EXPECT_EQ(query.queryItemValue("uid", QUrl::FullyDecoded), "u=2");
    EXPECT_EQ(query.queryItemValue("instid", QUrl::FullyDecoded), "i 3");
    EXPECT_EQ(query.queryItemValue("type", QUrl::FullyDecoded), "kestrun");
    EXPECT_EQ(query.queryItemValue("extra", QUrl::FullyDecoded), m.extra.left(500));
    EXPECT_TRUE(query.queryItemValue("extra", QUrl::FullyDecoded).startsWith("desc&x=1 %41"));

    ReportProgram gateway{"vantor", "itype", "lid"};
    const QUrlQuery other(m.toQueryString(gateway));
    EXPECT_EQ(other.queryItemValue("lid", QUrl::FullyDecoded), "i 3");
    EXPECT_EQ(other.queryItemValue("itype", QUrl::FullyDecoded), "kestrun");
    EXPECT_FALSE(other.hasQueryItem("instid"));
    setReportIdentity({});
}

TEST(ReportBeacons, AFailingSinkGetsThreeGetsThenTheUrlIsDropped)
{
    qortest::TestHttpServer sink;
    sink.route("/bad/common.gif", qortest::TestHttpServer::Response{500});
    sink.route("/good/common.gif", qortest::TestHttpServer::Response::ok("GIF89a", "image/gif"));
    ASSERT_TRUE(sink.start());
    qortest::LogCapture log;
    ReportManager *manager = ReportManager::instance();
    manager->setReportUrl(sink.url("/bad"));
    EXPECT_EQ(manager->reportUrl(), sink.url("/bad/"));
    reportEvent("upload-dump-begin-x y");
    // The failure line is awaited first, so the count of three below is taken after the retries
    // have ended.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("ReportManager:report failed " + sink.url("/bad/common.gif?")); }, 10000));
    EXPECT_EQ(sink.requestCount("/bad/common.gif"), 3);
    const auto requests = sink.requests();
    for (const auto &r : requests) {
        EXPECT_TRUE(r.target.contains("&type=kestrun&extra=upload-dump-begin-x%20y")) << r.target.constData();
        EXPECT_TRUE(r.target.contains("&os=windows&")) << r.target.constData();
    }

    manager->setReportUrl(sink.url("/good"));
    reportEvent("good-one");
    ASSERT_TRUE(qortest::waitUntil([&] { return sink.requestCount("/good/common.gif") == 1; }));
    // An empty address keeps the last one.
    manager->setReportUrl(QString());
    EXPECT_EQ(manager->reportUrl(), sink.url("/good/"));
}

} // namespace
