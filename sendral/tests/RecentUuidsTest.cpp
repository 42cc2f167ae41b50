// The set of received uuids behind the repeat check: what it holds after additions and drops
// of the oldest, against a plain map, through growth and the wrap of its table.
#include "RecentUuids.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>

using sendral::RecentUuids;

TEST(SendralRecentUuids, HoldsWhatWasAddedUntilTheOldestAreDropped)
{
    RecentUuids set;
    EXPECT_FALSE(set.contains("a"));
    set.add("a", 10);
    set.add("", 11);  // a record without a uuid counts as one
    set.add("b", 12);
    EXPECT_TRUE(set.contains("a"));
    EXPECT_TRUE(set.contains(""));
    EXPECT_FALSE(set.contains("ab"));
    set.dropBefore(11);
    EXPECT_FALSE(set.contains("a"));
    EXPECT_TRUE(set.contains(""));
    EXPECT_EQ(set.size(), 2u);
    set.dropBefore(100);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains("b"));
    set.add("b", 101);
    EXPECT_TRUE(set.contains("b"));
    set.clear();
    EXPECT_FALSE(set.contains("b"));
}

// Runs of colliding slots, drops from their middle and the table's wrap: a few thousand random
// steps checked against std::set at each one.
TEST(SendralRecentUuids, AgreesWithAPlainSetOverRandomAdditionsAndDrops)
{
    RecentUuids set;
    std::set<std::string> held;
    std::deque<std::pair<int64_t, std::string>> order;
    std::mt19937 random(7);
    int64_t now = 0;
    for (int step = 0; step < 20000; ++step) {
        const std::string uuid = std::to_string(random() % 3000) + "_room_user_1";
        ASSERT_EQ(set.contains(uuid), held.count(uuid) == 1) << step;
        if (!held.count(uuid)) {
            set.add(uuid, ++now);
            held.insert(uuid);
            order.emplace_back(now, uuid);
        }
        if (random() % 50 == 0) {
            const int64_t limit = now - int64_t(random() % 400);
            set.dropBefore(limit);
            while (!order.empty() && order.front().first < limit) {
                held.erase(order.front().second);
                order.pop_front();
            }
            ASSERT_EQ(set.size(), held.size()) << step;
            for (const auto &entry : order)
                ASSERT_TRUE(set.contains(entry.second)) << step << " " << entry.second;
        }
    }
}
