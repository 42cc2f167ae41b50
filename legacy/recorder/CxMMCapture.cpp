/*
 * Captures the default sink's monitor as 16-bit PCM and delivers it packet by packet. Start asks
 * PulseAudio for the source's format, normalises it, opens the recorder, reports the format and
 * then launches the thread that loops in Run. Stop clears m_bRunning, joins that thread and closes
 * the recorder. The format callback runs inside Start, before the thread exists, so a receiver
 * knows the format ahead of the first packet.
 */
#include "CxMMCapture.h"

#include "RecorderLog.h"

#include <vector>

namespace {
constexpr char kLoopbackDevice[] = "@DEFAULT_MONITOR@";
}

CxMMCapture::~CxMMCapture()
{
    Stop();
}

WAVEFORMATEXTENSIBLE CxMMCapture::Normalise(WAVEFORMATEXTENSIBLE f)
{
    WAVEFORMATEX &w = f.Format;
    constexpr WORD kExtensibleBytes = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    if (w.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        w.wFormatTag = WAVE_FORMAT_PCM;
    } else if (w.wFormatTag == WAVE_FORMAT_EXTENSIBLE && w.cbSize >= kExtensibleBytes && // else no subformat to read
               f.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) {
        f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        f.Samples.wValidBitsPerSample = 16;
    } else {
        return f;
    }
    // The sizes follow the new width: stereo float at 48000 Hz goes from 8 to 4 bytes a frame and
    // from 384000 to 192000 bytes a second.
    w.wBitsPerSample = 16;
    w.nBlockAlign = WORD(w.nChannels * 16 / 8);
    w.nAvgBytesPerSec = w.nBlockAlign * w.nSamplesPerSec;
    return f;
}

HRESULT CxMMCapture::Start()
{
    dshow::PulseSource device;
    if (!dshow::pulseSourceFormat(kLoopbackDevice, &device)) {
        Stop();
        return E_FAIL;
    }
    WAVEFORMATEXTENSIBLE mix{};
    mix.Format.wFormatTag = device.floatSamples ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    mix.Format.nChannels = WORD(device.channels);
    mix.Format.nSamplesPerSec = DWORD(device.rate);
    mix.Format.wBitsPerSample = device.floatSamples ? 32 : 16;
    mix.Format.nBlockAlign = WORD(mix.Format.nChannels * mix.Format.wBitsPerSample / 8);
    mix.Format.nAvgBytesPerSec = mix.Format.nBlockAlign * mix.Format.nSamplesPerSec;
    // The stream is opened with 16-bit samples, which is what the normalised format says.
    m_format = Normalise(mix);
    const WAVEFORMATEX &format = m_format.Format;
    // Half the period in bytes, the period being in 100 ns units: 192000 bytes a second * 50000 /
    // 10000000 = 960.
    const size_t packet = size_t(format.nAvgBytesPerSec) * size_t(m_defaultPeriod / 2) / 10000000;
    if (!m_recorder.open(kLoopbackDevice, format.nChannels, int(format.nSamplesPerSec), packet, "loopback")) {
        Stop();
        return E_FAIL;
    }
    if (m_formatCallback)
        m_formatCallback(&format, m_pUser);
    recorder::logPlain("mmcap: lookback format: %dx%dx%d\r\n", format.nChannels, format.wBitsPerSample,
                       int(format.nSamplesPerSec));
    // Set here rather than by the thread, so that a Stop right after Start cannot be undone by it.
    m_bRunning = true;
    // Assigning over a joinable std::thread ends the program, so a second Start needs a Stop
    // before it.
    m_thread = std::thread([this] { Run(); });
    return S_OK;
}

void CxMMCapture::Run()
{
    const WAVEFORMATEX &format = m_format.Format;
    // Whole frames, and at least one: stereo at 44100 Hz gives 882 bytes, cut to 880 so that a
    // packet does not end inside a 4-byte frame.
    const size_t packet = std::max<size_t>(format.nBlockAlign, size_t(format.nAvgBytesPerSec) *
                                                                   size_t(m_defaultPeriod / 2) / 10000000 /
                                                                   format.nBlockAlign * format.nBlockAlign);
    std::vector<BYTE> data(packet);
    // The blocking read of half a period paces the loop as the periodic timer does on Windows.
    while (m_bRunning) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bRunning || !m_recorder.isOpen())
            break;
        if (!m_recorder.read(data.data(), data.size()))
            break;
        if (MMCapDataCallback callback = m_dataCallback)
            callback(data.data(), int(data.size()), m_pUser);
    }
}

// Must not be called from the data callback: the capture thread would join itself. The lock is
// taken after the join because Run holds it through a read and the callback.
void CxMMCapture::Stop()
{
    m_bRunning = false;
    if (m_thread.joinable())
        m_thread.join(); // a read lasts one packet, 5 ms
    std::lock_guard<std::mutex> lock(m_lock);
    m_recorder.close();
}
