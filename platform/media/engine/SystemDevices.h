#pragma once
// The machine's own devices as the engine lists them: cameras through GStreamer (re-read every
// two seconds for hot-plug), microphones and speakers through PulseAudio (its own notices).
// Used when the engine's settings ask for system devices. Notices come in order on a thread of
// their own, never on PulseAudio's, so a listener may call back into PulseAudio.
#include "media/engine/CameraCapture.h"
#include "media/engine/MediaEngine.h"
#include "media/engine/PulseAudioDevices.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mediaengine {

class SystemDevices
{
public:
    explicit SystemDevices(bool testCamera);
    ~SystemDevices();

    // Lists what there is; true when PulseAudio answered (cameras need nothing to be opened).
    bool open();
    // Ends the watch and notice threads and PulseAudio; a notice in progress finishes first.
    // Called before the last reference goes, which a notice may hold.
    void close();
    bool hasAudio() const { return m_pulse.isOpen(); }
    std::vector<Device> list() const;
    PulseAudioDevices &pulse() { return m_pulse; }

    // The list changed (a device came or went, a default moved).
    std::function<void()> onChanged;
    // A microphone's or speaker's volume or mute as the system has it now.
    std::function<void(DeviceKind kind, const std::string &id, bool muted, int volume)> onStateChanged;

private:
    void watchCameras();
    void post(std::function<void()> notice);
    void deliverNotices();

    const bool m_testCamera;
    PulseAudioDevices m_pulse;
    mutable std::mutex m_mutex;
    std::vector<CameraInfo> m_cameras;
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stop = false;
    std::thread m_cameraWatch;
    std::deque<std::function<void()>> m_notices; // under m_stopMutex
    std::thread m_noticeThread;
};

} // namespace mediaengine
