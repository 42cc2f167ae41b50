#pragma once
// The web request that names the classroom server when the settings configure no gateway; one
// routine for every main window.
#include "mfc/CString.h"

#include <cstdint>

namespace tessaly {

// 0 with the host and port of the reply (a member the reply lacks, an empty host or a port no
// socket takes leaves its output as it was; a changed pair is stored in the settings); -1 when three attempts got no reply, -2 a status
// other than 200, -3 an empty body, -4 a body that is not a JSON object. Synchronous.
int queryLiveServer(CString &host, std::uint16_t &port);

} // namespace tessaly
