#pragma once
// The frame of a media test peer: a second classroom client in its own process that publishes
// its own stream and plays another through the media relay, in whichever QorMedia mode.
#include "MediaPeerLoop.h"

#include <media/qormedia/QorMediaSdk.h>

namespace mediapeer {

// Checks the four arguments "<relay port> <user id> <own stream> <played stream>", starts the SDK
// for the user and joins the relay on 127.0.0.1. Returns 0 when ready, else the exit code, with
// the usage (usage names the last two arguments) or the failure written to standard error.
int start(int argc, char **argv, const char *name, const char *usage);

} // namespace mediapeer
