#include "SPacketBodyBase.h"

#include "mbFactory.h"

#include <ace/Message_Block.h>

namespace parlo {

SPacketBodyBase::~SPacketBodyBase()
{
    mbFactory::Instance().FreeBlock(block);
}

const char *SPacketBodyBase::data() const
{
    return block ? block->rd_ptr() : nullptr;
}

std::size_t SPacketBodyBase::size() const
{
    return block ? block->length() : 0;
}

} // namespace parlo
