#pragma once
// One remote user's camera and microphone state as the device controller knows it: the statuses
// last announced and the mute flags. Muting moves a normal status to muted and back; a status of
// normal or muted sets the matching mute flag.
#include <QObject>

class UserDevice : public QObject
{
public:
    UserDevice() = default;

    void setVideoMuted(bool muted);
    void setAudioMuted(bool muted, bool forAll);
    void setVideoStatus(int status);
    void setAudioStatus(int status);
    // Restoring: the flag alone, without touching the status.
    void setAudioMutedForAll(bool forAll) { audioMutedForAll = forAll; }

    int videoStatus = 1;
    int audioStatus = 1;
    bool videoMuted = false;
    bool audioMuted = false;
    bool audioMutedForAll = false;
    bool audioStateUnknown = true;
    bool videoStateUnknown = true;
};
