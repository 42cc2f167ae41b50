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

WAVEFORMATEX CxMMCapture::Normalise(WAVEFORMATEX f)
{
    if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT || f.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
            f.wFormatTag = WAVE_FORMAT_PCM;
        f.wBitsPerSample = 16;
        f.nBlockAlign = WORD(f.nChannels * 16 / 8);
        f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    }
    return f;
}

HRESULT CxMMCapture::Start()
{
    dshow::PulseSource device;
    if (!dshow::pulseSourceFormat(kLoopbackDevice, &device)) {
        Stop();
        return E_FAIL;
    }
    WAVEFORMATEX mix{};
    mix.wFormatTag = device.floatSamples ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
    mix.nChannels = WORD(device.channels);
    mix.nSamplesPerSec = DWORD(device.rate);
    mix.wBitsPerSample = device.floatSamples ? 32 : 16;
    mix.nBlockAlign = WORD(mix.nChannels * mix.wBitsPerSample / 8);
    mix.nAvgBytesPerSec = mix.nBlockAlign * mix.nSamplesPerSec;
    // The stream is opened with 16-bit samples, which is what the normalised format says.
    m_format = Normalise(mix);
    const size_t packet = size_t(m_format.nAvgBytesPerSec) * size_t(m_defaultPeriod / 2) / 10000000;
    if (!m_recorder.open(kLoopbackDevice, m_format.nChannels, int(m_format.nSamplesPerSec), packet, "loopback")) {
        Stop();
        return E_FAIL;
    }
    if (m_formatCallback)
        m_formatCallback(&m_format, m_pUser);
    recorder::logPlain("mmcap: lookback format: %dx%dx%d\r\n", m_format.nChannels, m_format.wBitsPerSample,
                       int(m_format.nSamplesPerSec));
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
    return S_OK;
}

void CxMMCapture::Run()
{
    const size_t packet = std::max<size_t>(m_format.nBlockAlign,
                                           size_t(m_format.nAvgBytesPerSec) * size_t(m_defaultPeriod / 2) / 10000000 /
                                               m_format.nBlockAlign * m_format.nBlockAlign);
    std::vector<BYTE> data(packet);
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

void CxMMCapture::Stop()
{
    m_bRunning = false;
    if (m_thread.joinable())
        m_thread.join(); // a read lasts one packet, 5 ms
    std::lock_guard<std::mutex> lock(m_lock);
    m_recorder.close();
}
