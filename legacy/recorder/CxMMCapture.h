#pragma once
// Records what the default playback device plays (the monitor of PulseAudio's default sink) on
// a thread of its own and hands each packet to the recorder's data callback.
#include "dshow/DShow.h"
#include "dshow/PulseAudio.h"

#include <atomic>
#include <mutex>
#include <thread>

#pragma pack(push, 1)
// The system's extensible wave format: a WAVEFORMATEX with tag 0xFFFE and cbSize 22, then this.
struct WAVEFORMATEXTENSIBLE
{
    WAVEFORMATEX Format;
    union
    {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40, "the system's extensible wave format record");

inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM{0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT{0x00000003, 0x0000, 0x0010,
                                                      {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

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
    // The device's mix format made 16-bit PCM where it is float: the float tag becomes PCM, an
    // extensible float format gets the PCM subformat; any other format stays as it is.
    static WAVEFORMATEXTENSIBLE Normalise(WAVEFORMATEXTENSIBLE format);

    std::atomic<bool> m_bRunning{false};
    MMCapFormatCallback m_formatCallback = nullptr;
    std::atomic<MMCapDataCallback> m_dataCallback{nullptr};
    void *m_pUser = nullptr;

private:
    void Run();

    REFERENCE_TIME m_defaultPeriod = 100000; // 10 ms
    WAVEFORMATEXTENSIBLE m_format{};
    dshow::PulseRecorder m_recorder;
    std::mutex m_lock;
    std::thread m_thread;
};
