#pragma once
// The process-wide source of the ACE message blocks that carry bytes through parlo: free lists of
// fixed sizes for the receive path (2048-byte socket reads, 8-byte parse-queue items), trimmed by
// half when one grows past its high water, and plain allocation for blocks of any size.
#include <cstddef>
#include <deque>
#include <mutex>

class ACE_Message_Block;

namespace parlo {

// A first-in, first-out list of blocks under its own mutex.
class BlockList
{
public:
    ~BlockList();
    // Returns the count after the push, read under the lock.
    std::size_t push(ACE_Message_Block *block);
    ACE_Message_Block *pop();
    std::size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::deque<ACE_Message_Block *> m_blocks;
};

class mbFactory
{
public:
    enum List { InputList = 0, QueueItemList = 1, SmallList = 2, SizeClassFirst = 3, ListCount = 19 };
    static constexpr std::size_t InputBlockSize = 2048;
    static constexpr std::size_t QueueItemBlockSize = 8;
    static constexpr std::size_t SmallBlockSize = 64;

    static mbFactory &Instance();

    // Null with errno ENOMEM when no block is free and none can be made.
    ACE_Message_Block *GetInputBlock();
    ACE_Message_Block *GetQueueItemBlock();
    ACE_Message_Block *GetSmallBlock();
    int ReleaseInputBlock(ACE_Message_Block *block);
    int ReleaseQueueItemBlock(ACE_Message_Block *block);
    int ReleaseSmallBlock(ACE_Message_Block *block);

    // A new block of exactly `size` bytes, never from a list; `out` is null when none can be made.
    int NewBlock(ACE_Message_Block *&out, std::size_t size);
    // Deletes a block chain (nothing for null), never into a list.
    int FreeBlock(ACE_Message_Block *block);

    int withdraw_idle_block(int list, std::size_t highWater, std::size_t lowWater, int mbSize);
    int WithdrawAll();
    // Deletes the idle blocks of every list (when the network threads stop).
    int ClearAll();

    std::size_t idleCount(int list) const;

    struct SizeClass
    {
        std::size_t mbSize;
        std::size_t highWater;
        std::size_t lowWater;
    };
    const SizeClass &sizeClass(int k) const { return m_classes[k]; }

    mbFactory();
    ~mbFactory();
    mbFactory(const mbFactory &) = delete;
    mbFactory &operator=(const mbFactory &) = delete;

private:
    ACE_Message_Block *get(int list, std::size_t size);
    int release(int list, ACE_Message_Block *block, std::size_t highWater, std::size_t lowWater, int mbSize);

    BlockList m_lists[ListCount];
    SizeClass m_classes[16];
};

} // namespace parlo
