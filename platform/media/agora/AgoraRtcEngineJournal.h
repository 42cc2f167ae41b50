#pragma once
// For tests: the calls the client made on the Agora SDK, in order, as "name arg1 arg2" texts, the
// engine parameters it set, the interfaces it holds, and the SDK's answers and faults to inject.
#include "media/agora/AgoraRtcEngine.h"

#include <string>
#include <vector>

namespace AGORATEST {

AGORA_API std::vector<std::string> journal();
AGORA_API void clearJournal();
// The last value given to an engine parameter, as compact JSON ("" when never set).
AGORA_API std::string parameter(const std::string &key);
// Device managers and parameter interfaces handed out and not yet released.
AGORA_API int openInterfaces();
// The next initialize, joinChannel, leaveChannel or screen capture start answers this (0: as usual).
AGORA_API void setInitializeResult(int result);
AGORA_API void setJoinResult(int result);
AGORA_API void setLeaveResult(int result);
AGORA_API void setScreenCaptureResult(int result);
// While held, leaveChannel leaves the channel but sends no onLeaveChannel.
AGORA_API void holdLeave(bool hold);
// Ends the hold and sends the held leave's onLeaveChannel.
AGORA_API void releaseLeave();
// Raised from an SDK thread.
AGORA_API void raiseError(int code, const char *message);
AGORA_API void raiseWarning(int code, const char *message);
AGORA_API void raiseConnectionLost();
// The statistics cycle in ms (0: the SDK's 2000 ms).
AGORA_API void setStatisticsCycle(int cycleMs);
// The channel the engine is in ("" when out) and its uid there.
AGORA_API std::string currentChannel();
AGORA_API unsigned int currentUid();
// Whether the echo test runs.
AGORA_API bool echoTestRunning();
// Every answer back to its default.
AGORA_API void reset();

} // namespace AGORATEST
