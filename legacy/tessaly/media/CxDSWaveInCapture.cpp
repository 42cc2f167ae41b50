#include "CxDSWaveInCapture.h"

#include "win/WinDef.h"
#include "win/WinUser.h"

#include <algorithm>
#include <future>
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
    // The device is opened, started, read and closed on the capture thread: Qt's audio objects
    // belong to the thread that makes them. The start waits for the outcome.
    std::promise<int> started;
    std::future<int> outcome = started.get_future();
    m_stop = false;
    // Normal priority: a raised one needs privileges a user's program lacks, and the device keeps
    // the recorded sound until the thread reads it.
    m_thread = std::thread([this, deviceName, started = std::move(started)]() mutable {
        SoundDeviceProvider &devices = SoundDeviceProvider::current();
        const auto names = devices.inputNames();
        const bool known = std::find(names.begin(), names.end(), deviceName) != names.end();
        std::unique_ptr<SoundInputDevice> device = devices.openInput(known ? deviceName : std::wstring());
        if (!device) {
            started.set_value(0);
            return;
        }
        if (!device->start()) {
            device.reset();
            // The sound system names no finer reason than a failed start.
            started.set_value(E_FAIL);
            return;
        }
        started.set_value(1);
        captureLoop(*device);
    });
    const int result = outcome.get();
    if (result != 1)
        m_thread.join();
    return result;
}

void CxDSWaveInCapture::captureLoop(SoundInputDevice &device)
{
    std::vector<char> block(kSoundSegmentBytes);
    while (!m_stop && device.read(block.data(), kSoundSegmentBytes)) {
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
    return 0;
}

} // namespace tessaly
