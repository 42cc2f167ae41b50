#pragma once
// The speaker test: plays a raw PCM file (16-bit stereo, 44100 Hz) in a loop through a named
// output device, one 100 ms segment at a time, posting each segment's level to a window.
#include "SoundDevice.h"

#include "mfc/CString.h"

#include <atomic>
#include <string>
#include <thread>

namespace tessaly {

constexpr UINT WM_USER_SPEAKER_LEVEL = 2039;

class CxDSWaveOutPlay
{
public:
    virtual ~CxDSWaveOutPlay();
    // False when the file cannot be read, holds less than one segment, or no device opens
    // (the named one, else the default).
    bool playFile(const std::wstring &deviceName, const std::wstring &filePath, HWND window, UINT messageId);
    void stopPlay();

private:
    void playLoop(SoundOutputDevice &device);

    std::string m_file;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    HWND m_window = 0;
    UINT m_message = 0;
};

} // namespace tessaly
