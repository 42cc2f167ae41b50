/*
 * Hands out ACE message blocks and keeps returned ones on mutex-guarded free lists for reuse. A
 * Get call pops the oldest idle block or allocates a new one; the matching Release call pushes it
 * back and, once the list reaches its high water, withdraw_idle_block() deletes down to the low
 * water. NewBlock() and FreeBlock() bypass the lists. WithdrawAll() applies the same trim to each
 * list, while ClearAll() empties them.
 */
#include "mbFactory.h"

#include <ace/Log_Msg.h>
#include <ace/Message_Block.h>

#include <cerrno>
#include <new>

namespace parlo {

namespace {

constexpr std::size_t InputHigh = 20480;
constexpr std::size_t InputLow = 10240;
constexpr std::size_t ItemHigh = 40960;
constexpr std::size_t ItemLow = 20480;
constexpr std::size_t SizeClassBytes = 10485760;

} // namespace

BlockList::~BlockList()
{
    for (ACE_Message_Block *block : m_blocks)
        block->release();
}

std::size_t BlockList::push(ACE_Message_Block *block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_blocks.push_back(block);
    return m_blocks.size();
}

ACE_Message_Block *BlockList::pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_blocks.empty())
        return nullptr;
    ACE_Message_Block *block = m_blocks.front();
    m_blocks.pop_front();
    return block;
}

std::size_t BlockList::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks.size();
}

mbFactory::mbFactory()
{
    // Each class is sized for 10 MiB of idle blocks: k = 0 gives 256 bytes with marks 40960 and
    // 20480, k = 15 gives 4096 bytes with 2560 and 1280. Class k belongs to list SizeClassFirst +
    // k.
    for (int k = 0; k < 16; ++k) {
        const std::size_t size = 256 * std::size_t(k + 1);
        m_classes[k] = {size, SizeClassBytes / size, SizeClassBytes / size / 2};
    }
}

mbFactory::~mbFactory() = default;

mbFactory &mbFactory::Instance()
{
    static mbFactory factory;
    return factory;
}

ACE_Message_Block *mbFactory::get(int list, std::size_t size)
{
    // The size matters only for a new block; a recycled one keeps its capacity, and reset()
    // rewinds its pointers without clearing old bytes.
    if (ACE_Message_Block *block = m_lists[list].pop()) {
        block->reset();
        return block;
    }
    ACE_Message_Block *block = nullptr;
    if (NewBlock(block, size) != 0 || !block)
        return nullptr;
    return block;
}

int mbFactory::release(int list, ACE_Message_Block *block, std::size_t highWater, std::size_t lowWater, int mbSize)
{
    // A null is no block to keep: in a list it would only count toward the high water.
    if (!block)
        return 0;
    // The list owns the block from here and another thread may take it at once, so the caller must
    // not touch it again.
    if (m_lists[list].push(block) >= highWater)
        withdraw_idle_block(list, highWater, lowWater, mbSize);
    return 0;
}

ACE_Message_Block *mbFactory::GetInputBlock() { return get(InputList, InputBlockSize); }
ACE_Message_Block *mbFactory::GetQueueItemBlock() { return get(QueueItemList, QueueItemBlockSize); }
ACE_Message_Block *mbFactory::GetSmallBlock() { return get(SmallList, SmallBlockSize); }

int mbFactory::ReleaseInputBlock(ACE_Message_Block *block)
{
    return release(InputList, block, InputHigh, InputLow, int(InputBlockSize));
}

int mbFactory::ReleaseQueueItemBlock(ACE_Message_Block *block)
{
    return release(QueueItemList, block, ItemHigh, ItemLow, 0);
}

int mbFactory::ReleaseSmallBlock(ACE_Message_Block *block)
{
    return release(SmallList, block, ItemHigh, ItemLow, 0);
}

int mbFactory::NewBlock(ACE_Message_Block *&out, std::size_t size)
{
    out = new (std::nothrow) ACE_Message_Block(size);
    // The object can exist without its buffer when that allocation failed; such a block is given
    // up. Callers test the pointer, because the return value is 0 either way.
    if (out && (out->data_block() == nullptr || out->size() < size)) {
        out->release();
        out = nullptr;
    }
    if (!out)
        errno = ENOMEM;
    return 0;
}

int mbFactory::FreeBlock(ACE_Message_Block *block)
{
    if (block)
        block->release();
    return 0;
}

int mbFactory::withdraw_idle_block(int list, std::size_t highWater, std::size_t lowWater, int mbSize)
{
    BlockList &blocks = m_lists[list];
    int deleted = 0;
    const std::size_t count = blocks.count();
    if (count >= highWater) {
        // With 20480 input blocks and a low water of 10240, 10240 are deleted. Other threads may
        // pop meanwhile, so the list can run empty before the counted number is reached.
        for (std::size_t i = 0; i < count - lowWater; ++i) {
            ACE_Message_Block *block = blocks.pop();
            if (!block)
                break;
            block->release();
            ++deleted;
        }
    }
    ACE_DEBUG((LM_DEBUG, "withdraw_idle_block : mb_size = %d, del_num = %d, ready_num = %d\n", mbSize, deleted,
               int(blocks.count())));
    return 0;
}

int mbFactory::WithdrawAll()
{
    // The last argument is only the size shown in the log line.
    withdraw_idle_block(InputList, InputHigh, InputLow, 0);
    withdraw_idle_block(QueueItemList, ItemHigh, ItemLow, 0);
    withdraw_idle_block(SmallList, ItemHigh, ItemLow, 0);
    for (int k = 0; k < 16; ++k)
        withdraw_idle_block(SizeClassFirst + k, m_classes[k].highWater, m_classes[k].lowWater, int(m_classes[k].mbSize));
    return 0;
}

int mbFactory::ClearAll()
{
    for (BlockList &list : m_lists) {
        while (ACE_Message_Block *block = list.pop())
            block->release();
    }
    return 0;
}

std::size_t mbFactory::idleCount(int list) const
{
    return m_lists[list].count();
}

} // namespace parlo
