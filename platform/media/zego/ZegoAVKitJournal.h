#pragma once
// For tests: the calls the client made on the SDK, in order, as "Name arg1 arg2" texts, and the
// answers the SDK gives to later calls.
#include "media/zego/ZegoAVKit.h"

#include <string>
#include <vector>

namespace ZEGO {
namespace TEST {

ZEGOAVKIT_API std::vector<std::string> journal();
ZEGOAVKIT_API void clearJournal();

// Answers from now on (0 is success): OnInitSDK, OnLoginChannel, the state of the next
// publications (a code replaces PublishStarted), the result of mixes.
ZEGOAVKIT_API void setInitResult(int code);
ZEGOAVKIT_API void setLoginResult(unsigned int code);
ZEGOAVKIT_API void setPublishResult(unsigned int code);
ZEGOAVKIT_API void setMixResult(unsigned int code);
// The quality cycle in ms in place of what the client set (0: the client's).
ZEGOAVKIT_API void setQualityCycle(unsigned int cycleMs);
// Delays the channel login answer until releaseLogin().
ZEGOAVKIT_API void holdLogin(bool hold);
ZEGOAVKIT_API void releaseLogin();
// Raises OnDeviceError, OnDisconnected or OnReconnected from an engine thread.
ZEGOAVKIT_API void raiseDeviceError(const char *deviceName, int code);
ZEGOAVKIT_API void raiseDisconnected();
ZEGOAVKIT_API void raiseReconnected();
// Raises OnPublishStateUpdate for the channel's current stream, OnUpdatePublishTargetState or
// OnRelayCDNStateUpdate (one target) from an engine thread.
ZEGOAVKIT_API void raisePublishState(unsigned int code, int channelIndex);
ZEGOAVKIT_API void raisePublishTargetState(int code, const char *streamId, int seq);
ZEGOAVKIT_API void raiseRelayCDNState(const char *streamId, const char *url, int state, int detail);
// The named call (such as "SetVideoBitrate") answers false from now on, until reset().
ZEGOAVKIT_API void refuse(const char *call);
// Every answer back to its default.
ZEGOAVKIT_API void reset();

} // namespace TEST
} // namespace ZEGO
