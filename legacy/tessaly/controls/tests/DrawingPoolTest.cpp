#include "controls/DrawingPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using tessaly::DrawingPool;

// Each job runs once on every helper and on the caller, the same helpers job after job, and the
// call returns only when all of them have left it; parts taken from a counter are drawn once.
TEST(DrawingPool, EveryJobRunsOnceOnEachThreadAndTheCallWaitsForAll)
{
    DrawingPool pool(3);
    ASSERT_EQ(pool.threads(), 4);
    std::mutex lock;
    std::set<std::thread::id> seen;
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> ran{0};
        std::atomic<int> next{0};
        std::vector<int> drawn(64, 0);
        pool.run([&] {
            {
                std::lock_guard<std::mutex> guard(lock);
                seen.insert(std::this_thread::get_id());
            }
            for (int k = next++; k < int(drawn.size()); k = next++)
                ++drawn[std::size_t(k)];
            ++ran;
        });
        ASSERT_EQ(ran.load(), 4) << "round " << round;
        for (int d : drawn)
            ASSERT_EQ(d, 1) << "round " << round;
    }
    EXPECT_EQ(seen.size(), 4u) << "the helpers are kept from job to job";
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u) << "the caller works too";
}

TEST(DrawingPool, WithoutHelpersTheCallerRunsTheJobAlone)
{
    DrawingPool pool(0);
    EXPECT_EQ(pool.threads(), 1);
    int ran = 0;
    std::thread::id where;
    pool.run([&] {
        ++ran;
        where = std::this_thread::get_id();
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
}

// The job the caller leaves with an exception is still held by the helpers: the call waits.
TEST(DrawingPool, ACallerThatThrowsWaitsForTheHelpersFirst)
{
    DrawingPool pool(2);
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool thrown = false;
    int helpersDone = 0;
    EXPECT_THROW(pool.run([&] {
        if (std::this_thread::get_id() == caller) {
            std::lock_guard<std::mutex> guard(lock);
            thrown = true;
            changed.notify_all();
            throw std::runtime_error("drawing failed");
        }
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return thrown; });
        ++helpersDone;
    }),
                 std::runtime_error);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(helpersDone, 2);
}
