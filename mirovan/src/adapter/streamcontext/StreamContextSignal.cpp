#include "adapter/streamcontext/StreamContextSignal.h"

StreamContextSignal *StreamContextSignal::instance()
{
    static StreamContextSignal *const relay = new StreamContextSignal();
    return relay;
}
