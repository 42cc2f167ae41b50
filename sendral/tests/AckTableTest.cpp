// The acknowledgement table: each handler is taken once by its own id, in or out of order.
#include "sio/AckTable.h"

#include <gtest/gtest.h>

#include <functional>

using Table = sio::AckTable<std::function<int()>>;

namespace {

std::function<int()> answer(int n)
{
    return [n] { return n; };
}

} // namespace

TEST(SioAckTable, EachHandlerIsTakenOnceByItsIdInAnyOrder)
{
    Table table;
    for (int id = 0; id < 5; ++id)
        table.add(id, answer(100 + id));
    // In order from the front, then one out of order, then the one before it.
    ASSERT_TRUE(table.take(0));
    EXPECT_EQ(table.take(1)(), 101);
    EXPECT_EQ(table.take(3)(), 103);
    EXPECT_EQ(table.size(), 3u);  // 2, the gap of 3, and 4
    EXPECT_FALSE(table.take(3)) << "an answer twice";
    EXPECT_EQ(table.take(2)(), 102);
    EXPECT_EQ(table.size(), 1u) << "the gap leaves with the entry before it";
    for (const int64_t unknown : {-1, 0, 2, 5, 1000})
        EXPECT_FALSE(table.take(unknown)) << unknown;
    EXPECT_EQ(table.take(4)(), 104);
    EXPECT_EQ(table.size(), 0u);
}

TEST(SioAckTable, IdsNeedNotBeContiguousAndClearDropsAll)
{
    Table table;
    for (const int64_t id : {3, 7, 8, 20})
        table.add(id, answer(int(id)));
    EXPECT_FALSE(table.take(5));
    EXPECT_EQ(table.take(20)(), 20);
    EXPECT_EQ(table.take(7)(), 7);
    table.clear();
    EXPECT_FALSE(table.take(3));
    EXPECT_FALSE(table.take(8));
    table.add(21, answer(21));
    EXPECT_EQ(table.take(21)(), 21);
}
