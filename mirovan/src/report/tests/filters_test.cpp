// The frequency gate and the burst filter at their boundaries, on a clock the test moves.
#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/BurstFilter.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportClock::set([this] { return now; });
        FrequencyFilter::instance()->clear();
    }
    void TearDown() override
    {
        FrequencyFilter::instance()->clear();
        ReportClock::set(nullptr);
    }
    bool check(const QString &key) { return FrequencyFilter::instance()->isPassCheck(key); }

    qint64 now = 1700000000000;
};

} // namespace

TEST_F(FilterTest, ARepeatWithinASecondIsRefused)
{
    EXPECT_TRUE(check("k"));
    now += 999;
    EXPECT_FALSE(check("k"));
    now += 1;
    EXPECT_TRUE(check("k"));
    EXPECT_TRUE(check("K")); // keys compare exactly
}

TEST_F(FilterTest, TheTwelfthCallInAMinuteIsRefusedAndTheNinetiethLaterBlocksForGood)
{
    for (int i = 1; i <= 11; ++i) {
        EXPECT_TRUE(check("k")) << i;
        now += 2000;
    }
    qortest::LogCapture log;
    EXPECT_FALSE(check("k")); // the 12th within one minute
    EXPECT_TRUE(log.contains("FrequencyFilter overcount:k"));
    // Watched from here: every further check counts, passed or not; the 90th blocks it for good.
    now += 60000;
    for (int i = 1; i <= 89; ++i) {
        EXPECT_TRUE(check("k")) << i;
        now += 7000;
    }
    EXPECT_FALSE(log.contains("FrequencyFilter to max count limit:k"));
    EXPECT_FALSE(check("k"));
    EXPECT_EQ(log.messages().filter("FrequencyFilter to max count limit:k").size(), 1);
    now += 120000;
    EXPECT_FALSE(check("k"));
    EXPECT_EQ(log.messages().filter("FrequencyFilter to max count limit:k").size(), 1);
    EXPECT_TRUE(check("other"));
}

// Keys carry outside texts (stream ids of other clients): each refusal is logged with the key
// escaped on its one line.
TEST_F(FilterTest, RefusalsLogTheirKeyEscapedOnOneLine)
{
    const QString key = QStringLiteral("play_s1_1\nforged");
    qortest::LogCapture log;
    EXPECT_TRUE(check(key));
    EXPECT_FALSE(check(key)); // too frequent
    for (int i = 2; i <= 11; ++i) {
        now += 2000;
        EXPECT_TRUE(check(key)) << i;
    }
    now += 2000;
    EXPECT_FALSE(check(key)); // over the count of a minute
    now += 60000;
    for (int i = 1; i <= 90; ++i) {
        check(key);
        now += 7000;
    }
    const QString escaped = QStringLiteral("play_s1_1\\nforged");
    for (const char *label : {"FrequencyFilter too freq:", "FrequencyFilter overcount:",
                              "FrequencyFilter to max count limit:"})
        EXPECT_EQ(log.messages().filter(QLatin1String(label) + escaped).size(), 1) << label;
    for (const QString &line : log.messages())
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
}

TEST_F(FilterTest, ClearForgetsBlockedKeys)
{
    for (int i = 0; i < 12; ++i) {
        check("k");
        now += 2000;
    }
    EXPECT_FALSE(check("k"));
    FrequencyFilter::instance()->clear();
    EXPECT_TRUE(check("k"));
}

TEST_F(FilterTest, TwoThousandRecentPassesAreForgotten)
{
    qortest::LogCapture log;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_TRUE(check(QString::number(i)));
        now += 1;
    }
    EXPECT_TRUE(check("0")); // the list was emptied: "0" has no pass 2 s ago any more
    EXPECT_TRUE(log.contains("FrequencyFilter::shrinkQueneByTime:to max size"));
}

TEST_F(FilterTest, BurstFilterFreezesAtTheEighthEventInTenSeconds)
{
    BurstFilter filter;
    filter.setWindow(10000);
    filter.setFreezeCount(8);
    filter.setFreezeDuration(60000);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_TRUE(filter.isPass()) << i;
        now += 1000;
    }
    EXPECT_FALSE(filter.isPass());
    const qint64 frozenAt = now;
    now = frozenAt + 60000;
    EXPECT_FALSE(filter.isPass());
    now = frozenAt + 60001;
    EXPECT_TRUE(filter.isPass());
    // Spread over more than the window, events never freeze.
    for (int i = 0; i < 20; ++i) {
        now += 2000;
        EXPECT_TRUE(filter.isPass()) << i;
    }
}
