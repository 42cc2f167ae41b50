#pragma once
// The process's message socket: a local server on a thread of its own that takes the requests of
// other processes, queues them for the windows' threads and writes back the replies to sends.
#include "win32/msg/Wire.h"

#include <QString>

namespace win32::msgdetail {

class Endpoint
{
public:
    // Starts the socket on first use; empty when it cannot listen (the windows of this process
    // then stay unreachable from others).
    static QString socketPath();
};

} // namespace win32::msgdetail
