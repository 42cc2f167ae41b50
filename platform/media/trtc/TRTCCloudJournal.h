#pragma once
// For tests: the calls the client made on the TRTC SDK, in order, as "name arg1 arg2" texts, and
// the SDK's answers and faults to inject.
#include "media/trtc/TRTCCloud.h"

#include <string>
#include <vector>

namespace TRTCTEST {

LITEAV_API std::vector<std::string> journal();
LITEAV_API void clearJournal();
// The next enterRoom answers this (0: success, the elapsed ms) instead.
LITEAV_API void setEnterResult(int result);
// While held, exitRoom leaves the room but sends no onExitRoom.
LITEAV_API void holdExit(bool hold);
// Ends the hold and sends the held exit's onExitRoom.
LITEAV_API void releaseExit();
// Raised from an SDK thread.
LITEAV_API void raiseError(int code, const char *message);
LITEAV_API void raiseWarning(int code, const char *message);
LITEAV_API void raiseConnectionLost();
// The statistics cycle in ms (0: the SDK's 2000 ms).
LITEAV_API void setStatisticsCycle(int cycleMs);
// The room the cloud entered ("" when out), as read from the business information.
LITEAV_API std::string currentRoom();
// The next startPublishCDNStream answers this error code (0: the relay starts).
LITEAV_API void setPublishCDNResult(int code);
// The stream key the CDN relay publishes under ("" when none).
LITEAV_API std::string cdnStream();
// What the last callExperimentalAPI of the api set, as "key=value" texts in key order;
// empty when none was taken.
LITEAV_API std::vector<std::string> experimental(const std::string &api);
// The calls made on live players, as journal() gives the cloud's.
LITEAV_API std::vector<std::string> playerJournal();
// Every answer back to its default.
LITEAV_API void reset();

} // namespace TRTCTEST
