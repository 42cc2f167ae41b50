/*
 * Checks the pooled and counted allocators through the elements they hand out and the counters in
 * the global allocStats. Each test works on a pool, matrix or list of its own, but the counters
 * are shared, so the fixture resets them around every test. The pool tests follow an element from
 * a batch-sized block through the stack of free elements and back, and pin down which free element
 * comes next. The matrix and list tests check refused input and that frees balance allocations.
 */
#include "MemPool.h"

#include <gtest/gtest.h>

using namespace voxgrade;

class MemPoolTest : public ::testing::Test {
protected:
    // The tests compare absolute counts such as blocksAllocated == 1, so they must start from
    // zero.
    void SetUp() override { resetAllocStats(); }
    void TearDown() override { resetAllocStats(); }
};

TEST_F(MemPoolTest, KindsAtOrAboveTheLevelArePlainCountedAllocations)
{
    MemPool pool;
    void *e = poolAlloc(pool, 9);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(allocStats.blocksAllocated, 1);
    EXPECT_DOUBLE_EQ(allocStats.kilobytesAllocated, double(sizeof(ListEntry)) / 1024.0);
    EXPECT_EQ(countedFree(e), 0);
    // Freeing null reports 1 and must not count as a freed block, so blocksFreed stays at 1 below.
    EXPECT_EQ(countedFree(nullptr), 1);
    EXPECT_EQ(allocStats.blocksFreed, 1);
    EXPECT_EQ(poolAlloc(pool, 12), nullptr);
    EXPECT_EQ(poolAlloc(pool, -1), nullptr);
}

TEST_F(MemPoolTest, FreedElementsComeBackLastInFirstOut)
{
    MemPool pool;
    ASSERT_TRUE(pool.setBatch(0, 10));
    void *elements[10];
    for (auto &e : elements)
        e = poolAlloc(pool, 0);
    // take counts the elements handed out from the stack: 10 after ten allocations, 9 once one is
    // pushed back.
    EXPECT_EQ(pool.kinds[0].take, 10);
    const long long blocks = allocStats.blocksAllocated;
    poolFree(pool.kinds[0], elements[3]);
    EXPECT_EQ(pool.kinds[0].take, 9);
    EXPECT_EQ(poolAlloc(pool, 0), elements[3]);
    EXPECT_EQ(allocStats.blocksAllocated, blocks);
    // An eleventh live element needs a second block.
    void *eleventh = poolAlloc(pool, 0);
    ASSERT_NE(eleventh, nullptr);
    // The kind keeps its blocks in a list, so first and last differ as soon as there are two.
    EXPECT_NE(pool.kinds[0].first, pool.kinds[0].last);
    EXPECT_TRUE(poolReleaseAll(pool));
    EXPECT_EQ(allocStats.blocksFreed, allocStats.blocksAllocated);
}

TEST_F(MemPoolTest, ElementsFreedPastTheStackAreFoundByTheNextScan)
{
    MemPool pool;
    ASSERT_TRUE(pool.setBatch(0, 2));
    void *a = poolAlloc(pool, 0), *b = poolAlloc(pool, 0);
    void *c = poolAlloc(pool, 0), *d = poolAlloc(pool, 0); // second block; its stack is full
    // The stack has room again for two; the third free goes into its block with a marker.
    poolFree(pool.kinds[0], a);
    poolFree(pool.kinds[0], b);
    // With a batch of 2, take was 2 after d; freeing a and b brings it to 0, which means the stack
    // has no room left.
    EXPECT_EQ(pool.kinds[0].take, 0);
    poolFree(pool.kinds[0], c);
    poolFree(pool.kinds[0], d);
    EXPECT_EQ(pool.kinds[0].freeInBlocks, 2);
    EXPECT_EQ(poolAlloc(pool, 0), b);
    EXPECT_EQ(poolAlloc(pool, 0), a);
    const long long blocks = allocStats.blocksAllocated;
    // The stack is empty now, so this call scans the blocks and finds c and d without allocating.
    // Either order is accepted.
    void *again1 = poolAlloc(pool, 0), *again2 = poolAlloc(pool, 0);
    EXPECT_EQ(allocStats.blocksAllocated, blocks);
    EXPECT_TRUE((again1 == c && again2 == d) || (again1 == d && again2 == c));
}

// A scan goes on from where the last one stopped and comes round to the first block.
TEST_F(MemPoolTest, ScansGoOnWhereTheLastStopped)
{
    MemPool pool;
    ASSERT_TRUE(pool.setBatch(0, 2));
    PoolKind &k = pool.kinds[0];
    void *e[6];
    for (void *&x : e)
        x = poolAlloc(pool, 0); // three blocks
    poolFree(k, e[0]);
    poolFree(k, e[1]); // the stack is full again
    poolFree(k, e[2]);
    poolFree(k, e[3]); // marked in their block
    EXPECT_EQ(poolAlloc(pool, 0), e[1]);
    EXPECT_EQ(poolAlloc(pool, 0), e[0]);
    EXPECT_EQ(poolAlloc(pool, 0), e[2]); // the first scan stops after e[3]
    poolFree(k, e[0]);                   // back on the stack
    poolFree(k, e[1]);
    poolFree(k, e[4]); // both marked: e[1] before where the scan stopped, e[4] after
    EXPECT_EQ(poolAlloc(pool, 0), e[0]);
    EXPECT_EQ(poolAlloc(pool, 0), e[3]);
    const long long blocks = allocStats.blocksAllocated;
    // The scan resumes in the third block and finds e[4], then wraps round to the first block for
    // e[1]. A scan starting at the first block would give e[1] first.
    EXPECT_EQ(poolAlloc(pool, 0), e[4]);
    EXPECT_EQ(poolAlloc(pool, 0), e[1]);
    EXPECT_EQ(allocStats.blocksAllocated, blocks);
    EXPECT_EQ(poolBlocks(k), 3);
    EXPECT_EQ(poolInUse(k), 6);
}

TEST_F(MemPoolTest, PooledKindWithoutBatchFails)
{
    MemPool pool;
    EXPECT_EQ(poolAlloc(pool, 1), nullptr);
    EXPECT_FALSE(pool.setBatch(1, 0));
}

TEST_F(MemPoolTest, MatricesRejectEmptyShapesAndCountBlocks)
{
    EXPECT_EQ(allocMatrix(0, 5, 4), nullptr);
    EXPECT_EQ(allocMatrix(5, -1, 4), nullptr);
    EXPECT_EQ(allocStats.blocksAllocated, 0);
    EXPECT_EQ(allocStats.matricesAllocated, 0);
    void **m = allocMatrix(3, 4, int(sizeof(float)));
    ASSERT_NE(m, nullptr);
    // Rows lie one after another: two rows of four floats are 32 bytes.
    EXPECT_EQ(static_cast<char *>(m[2]) - static_cast<char *>(m[0]), 2 * 4 * int(sizeof(float)));
    static_cast<float *>(m[2])[3] = 1.0f;
    freeMatrix(m);
    EXPECT_EQ(allocStats.matricesAllocated, 1);
    EXPECT_EQ(allocStats.matricesFreed, 1);
    EXPECT_EQ(allocStats.blocksFreed, 1);
}

TEST_F(MemPoolTest, ListsAppendRemoveAndClear)
{
    List list;
    int a = 1, b = 2, c = 3;
    ASSERT_TRUE(listAppend(list, &a));
    ASSERT_TRUE(listAppend(list, &b));
    ASSERT_TRUE(listAppend(list, &c));
    EXPECT_EQ(list.count, 3);
    EXPECT_FALSE(listRemove(list, nullptr));
    ListEntry *last = list.last;
    EXPECT_TRUE(listRemove(list, last));
    // Removing the tail must move last back to the entry before it, or the next append would hang
    // on a freed entry.
    EXPECT_EQ(list.last->payload, &b);
    EXPECT_EQ(list.count, 2);
    ListEntry stranger{nullptr, nullptr};
    EXPECT_FALSE(listRemove(list, &stranger));
    // The payloads are local variables, so clearing the list must free the entries only.
    listClear(list, false);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(allocStats.blocksAllocated, allocStats.blocksFreed);
}
