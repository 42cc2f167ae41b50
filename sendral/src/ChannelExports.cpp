// The library's two exports; everything else stays hidden (see sendral.map).
#include "ChannelImp.h"

#include <new>

extern "C" {

ChannelInterface *createChannelInterface()
{
    try {
        return new sendral::ChannelImp();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void releaseChannelInterface(ChannelInterface *channel)
{
    delete channel;
}

} // extern "C"
