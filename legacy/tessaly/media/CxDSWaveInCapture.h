#pragma once
// The microphone test: records 100 ms blocks from a named input device and posts each block's
// level to a window (wParam 1 after more than five seconds without sound).
#include "SoundDevice.h"
#include "SoundLevelMeter.h"

#include "mfc/CString.h"

#include <atomic>
#include <thread>

namespace tessaly {

constexpr UINT WM_USER_MIC_LEVEL = 2038;

class CxDSWaveInCapture
{
public:
    ~CxDSWaveInCapture();
    // 1 when capturing; a negative error code when the opened device will not start; 0 when no
    // device opens.
    int start(const std::wstring &deviceName, HWND window, UINT messageId);
    int stop();

private:
    void captureLoop(SoundInputDevice &device);

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    HWND m_window = 0;
    UINT m_message = 0;
    MicLevelMeter m_meter;
};

} // namespace tessaly
