#include "CxDSWaveInCapture.h"

#include "win/WinDef.h"
#include "win/WinUser.h"

#include <algorithm>
#include <vector>

namespace tessaly {

CxDSWaveInCapture::~CxDSWaveInCapture()
{
    stop();
}

int CxDSWaveInCapture::start(const std::wstring &deviceName, HWND window, UINT messageId)
{
    stop();
    m_window = window;
    m_message = messageId;
    m_meter = MicLevelMeter();
    SoundDeviceProvider &devices = SoundDeviceProvider::current();
    const auto names = devices.inputNames();
    const bool known = std::find(names.begin(), names.end(), deviceName) != names.end();
    m_device = devices.openInput(known ? deviceName : std::wstring());
    if (!m_device)
        return 0;
    if (!m_device->start()) {
        m_device.reset();
        // The sound system names no finer reason than a failed start.
        return E_FAIL;
    }
    m_stop = false;
    m_thread = std::thread([this] { captureLoop(); });
    return 1;
}

void CxDSWaveInCapture::captureLoop()
{
    std::vector<char> block(kSoundSegmentBytes);
    while (!m_stop && m_device->read(block.data(), kSoundSegmentBytes)) {
        unsigned level = 0;
        bool silent = false;
        if (m_meter.measure(reinterpret_cast<const std::int16_t *>(block.data()), kSoundSegmentBytes / 2, level, silent)
            && m_window && m_message)
            PostMessage(m_window, m_message, silent ? 1 : 0, LPARAM(level));
    }
}

int CxDSWaveInCapture::stop()
{
    m_stop = true;
    // Joined, never ended from outside: a thread cut off inside the sound system leaves its
    // device and locks broken. Each read returns once a block has come, or gives up in two seconds.
    if (m_thread.joinable())
        m_thread.join();
    m_device.reset();
    return 0;
}

} // namespace tessaly
