// The message block pool: reuse in release order, reset positions, and the trim by half.
#include "AceLogCapture.h"
#include "parlo/mbFactory.h"

#include <ace/Message_Block.h>

#include <gtest/gtest.h>

#include <vector>

using parlo::mbFactory;

TEST(mbFactory, GetFromEmptyListAllocatesTheListsSize)
{
    mbFactory pool;
    ACE_Message_Block *input = pool.GetInputBlock();
    ACE_Message_Block *item = pool.GetQueueItemBlock();
    ACE_Message_Block *small = pool.GetSmallBlock();
    ASSERT_TRUE(input && item && small);
    EXPECT_EQ(input->size(), 2048u);
    EXPECT_EQ(item->size(), 8u);
    EXPECT_EQ(small->size(), 64u);
    pool.FreeBlock(input);
    pool.FreeBlock(item);
    pool.FreeBlock(small);
    pool.FreeBlock(nullptr);
    ACE_Message_Block *exact = nullptr;
    EXPECT_EQ(pool.NewBlock(exact, 5000), 0);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->size(), 5000u);
    pool.FreeBlock(exact);
}

TEST(mbFactory, BlocksComeBackInReleaseOrderWithEmptyPositions)
{
    mbFactory pool;
    std::vector<ACE_Message_Block *> blocks;
    for (int i = 0; i < 3; ++i) {
        ACE_Message_Block *b = pool.GetInputBlock();
        b->copy("abc", 3);
        b->rd_ptr(1);
        blocks.push_back(b);
    }
    for (ACE_Message_Block *b : blocks)
        pool.ReleaseInputBlock(b);
    EXPECT_EQ(pool.idleCount(mbFactory::InputList), 3u);
    for (ACE_Message_Block *expected : blocks) {
        ACE_Message_Block *b = pool.GetInputBlock();
        EXPECT_EQ(b, expected);
        EXPECT_EQ(b->length(), 0u);
        EXPECT_EQ(b->rd_ptr(), b->base());
        pool.FreeBlock(b);
    }
}

TEST(mbFactory, ReleasingToTheHighWaterTrimsToTheLowWater)
{
    const struct
    {
        int list;
        std::size_t high;
        const char *line;
    } cases[] = {
        {mbFactory::InputList, 20480, "withdraw_idle_block : mb_size = 2048, del_num = 10240, ready_num = 10240"},
        {mbFactory::QueueItemList, 40960, "withdraw_idle_block : mb_size = 0, del_num = 20480, ready_num = 20480"},
    };
    for (const auto &c : cases) {
        mbFactory pool;
        std::vector<ACE_Message_Block *> blocks;
        for (std::size_t i = 0; i < c.high; ++i)
            blocks.push_back(new ACE_Message_Block(8));
        for (std::size_t i = 0; i + 1 < c.high; ++i)
            c.list == mbFactory::InputList ? pool.ReleaseInputBlock(blocks[i]) : pool.ReleaseQueueItemBlock(blocks[i]);
        EXPECT_EQ(pool.idleCount(c.list), c.high - 1);
        AceLogCapture log;
        c.list == mbFactory::InputList ? pool.ReleaseInputBlock(blocks.back()) : pool.ReleaseQueueItemBlock(blocks.back());
        EXPECT_EQ(pool.idleCount(c.list), c.high / 2);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // The oldest went first: the newest is still there, last.
        ACE_Message_Block *first = c.list == mbFactory::InputList ? pool.GetInputBlock() : pool.GetQueueItemBlock();
        EXPECT_EQ(first, blocks[c.high / 2]);
        pool.FreeBlock(first);
    }
}

TEST(mbFactory, SizeClassTable)
{
    mbFactory pool;
    EXPECT_EQ(pool.sizeClass(0).mbSize, 256u);
    EXPECT_EQ(pool.sizeClass(0).highWater, 40960u);
    EXPECT_EQ(pool.sizeClass(0).lowWater, 20480u);
    EXPECT_EQ(pool.sizeClass(15).mbSize, 4096u);
    EXPECT_EQ(pool.sizeClass(15).highWater, 2560u);
    EXPECT_EQ(pool.sizeClass(15).lowWater, 1280u);
    AceLogCapture log;
    EXPECT_EQ(pool.WithdrawAll(), 0);
    EXPECT_TRUE(log.contains("withdraw_idle_block : mb_size = 4096, del_num = 0, ready_num = 0")) << log.text();
}
