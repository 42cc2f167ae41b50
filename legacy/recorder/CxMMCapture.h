#pragma once
// Records what the default playback device plays (the monitor of PulseAudio's default sink) on
// a thread of its own and hands each packet to the recorder's data callback.
#include "dshow/DShow.h"
#include "dshow/PulseAudio.h"

#include <atomic>
#include <mutex>
#include <thread>

using MMCapFormatCallback = void (*)(const WAVEFORMATEX *format, void *user);
using MMCapDataCallback = void (*)(const BYTE *data, int length, void *user);

class CxMMCapture
{
public:
    CxMMCapture() = default;
    virtual ~CxMMCapture();
    CxMMCapture(const CxMMCapture &) = delete;
    CxMMCapture &operator=(const CxMMCapture &) = delete;

    // 0, or the failing result.
    HRESULT Start();
    void Stop();
    // The device's mix format made 16-bit PCM where it is float.
    static WAVEFORMATEX Normalise(WAVEFORMATEX format);

    std::atomic<bool> m_bRunning{false};
    MMCapFormatCallback m_formatCallback = nullptr;
    std::atomic<MMCapDataCallback> m_dataCallback{nullptr};
    void *m_pUser = nullptr;

private:
    void Run();

    REFERENCE_TIME m_defaultPeriod = 100000; // 10 ms
    WAVEFORMATEX m_format{};
    dshow::PulseRecorder m_recorder;
    std::mutex m_lock;
    std::thread m_thread;
};
