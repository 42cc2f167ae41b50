#include "adapter/streamcontext/StreamContextSignal.h"

namespace {
StreamContextSignal *g_signal = nullptr;
}

StreamContextSignal *StreamContextSignal::instance()
{
    if (!g_signal)
        g_signal = new StreamContextSignal();
    return g_signal;
}

namespace {
// The hub exists before main runs, so receivers may connect before any engine.
const StreamContextSignal *const g_createdAtLoad = StreamContextSignal::instance();
}
