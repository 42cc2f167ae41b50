/*
 * Keeps mute flags and statuses in step both ways: a mute setter also swaps status 1 and 2, and a
 * status setter derives the flag. Mute setters also end the unknown state, which status setters
 * leave alone.
 */
#include "controller/devicecontroller/UserDevice.h"

namespace {

// Any other status passes through unchanged: muting at 4 leaves 4, and only the caller's flag
// records the mute.
int mutedStatus(int status, bool muted)
{
    if (muted && status == 1)
        return 2;
    if (!muted && status == 2)
        return 1;
    return status;
}

} // namespace

void UserDevice::setVideoMuted(bool muted)
{
    videoMuted = muted;
    videoStateUnknown = false;
    videoStatus = mutedStatus(videoStatus, muted);
}

void UserDevice::setAudioMuted(bool muted, bool forAll)
{
    audioMuted = muted;
    audioMutedForAll = forAll;
    audioStateUnknown = false;
    audioStatus = mutedStatus(audioStatus, muted);
}

void UserDevice::setVideoStatus(int status)
{
    videoStatus = status;
    if (status == 1 || status == 2)
        videoMuted = status == 2;
}

void UserDevice::setAudioStatus(int status)
{
    audioStatus = status;
    if (status == 1 || status == 2)
        audioMuted = status == 2;
}
