// The repeat-and-freeze filter of report keys, on a clock the test moves.
#include "report/ReportClock.h"
#include "report/utils/frequencyfileter/LoopPeriodFilter.h"

#include <gtest/gtest.h>

namespace {

// Runs LoopPeriodFilterMap on a clock that reads the fixture's now, so a test reaches a limit by
// adding to now, and TearDown resets the clock because its function refers to the fixture.
class LoopPeriodFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportClock::set([this] { return now; });
    }
    void TearDown() override { ReportClock::set(nullptr); }

    qint64 now = 1700000000000;
};

} // namespace

TEST_F(LoopPeriodFilterTest, FourReportsTenSecondsApartPassTheFifthFreezesUntilTheFreezeTimeIsOver)
{
    LoopPeriodFilterMap filters;
    std::vector<bool> passed;
    for (int i = 0; i < 5; ++i) {
        passed.push_back(filters.isPass("onDisconnect", 30000, 3, 60000));
        now += 10000;
    }
    EXPECT_EQ(passed, (std::vector<bool>{true, true, true, true, false}));
    // The loop moved the clock once more after the refused fifth call, so the freeze began 10 s
    // earlier, and its last refused moment is exactly 60000 ms later.
    const qint64 frozenAt = now - 10000;
    now = frozenAt + 60000;
    EXPECT_FALSE(filters.isPass("onDisconnect", 30000, 3, 60000));
    now = frozenAt + 60001;
    EXPECT_TRUE(filters.isPass("onDisconnect", 30000, 3, 60000));
    // Another key has its own record.
    EXPECT_TRUE(filters.isPass("onReconnect", 30000, 3, 60000));
}

TEST_F(LoopPeriodFilterTest, ReportsFurtherApartThanThePeriodNeverFreeze)
{
    LoopPeriodFilterMap filters;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(filters.isPass("k", 30000, 3, 60000)) << i;
        // The step equals the period, so a gap of exactly 30000 ms already counts as apart.
        now += 30000;
    }
}
