#include "CxDSWaveOutPlay.h"

#include "SoundLevelMeter.h"

#include "mfc/WinFormat.h"
#include "win/WinUser.h"
#include "win32/debugout/DebugOut.h"

#include <QFile>

#include <algorithm>

namespace tessaly {

CxDSWaveOutPlay::~CxDSWaveOutPlay()
{
    stopPlay();
}

bool CxDSWaveOutPlay::playFile(const std::wstring &deviceName, const std::wstring &filePath, HWND window,
                               UINT messageId)
{
    stopPlay();
    m_window = window;
    m_message = messageId;
    QFile file(QString::fromStdWString(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_file = file.readAll().toStdString();
    // Only whole segments are played: a file without one has nothing to play.
    if (m_file.size() < size_t(kSoundSegmentBytes))
        return false;
    SoundDeviceProvider &devices = SoundDeviceProvider::current();
    const auto names = devices.outputNames();
    const bool known = std::find(names.begin(), names.end(), deviceName) != names.end();
    m_device = devices.openOutput(known ? deviceName : std::wstring());
    if (!m_device && known)
        m_device = devices.openOutput(std::wstring());
    if (!m_device) {
        // Only the debugger hears of it; the log stays quiet.
        const std::wstring trace = mfc::formatWindows(
            L"Err: initDSound\r\n{\r\n wnd = %x\r\n devid = %s\r\n dur = %d\r\n sample = %d\r\n channel=%d\r\n bits = %d\r\r}\r\n",
            unsigned(window), deviceName.c_str(), 100, 44100, 2, 16);
        win32::OutputDebugStringW(reinterpret_cast<const char16_t *>(QString::fromStdWString(trace).utf16()));
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { playLoop(); });
    return true;
}

void CxDSWaveOutPlay::playLoop()
{
    std::size_t segment = 0;
    while (!m_stop) {
        if (m_file.size() < (segment + 1) * size_t(kSoundSegmentBytes))
            segment = 0; // loop to the start; a last part shorter than a segment is skipped
        const char *bytes = m_file.data() + segment * size_t(kSoundSegmentBytes);
        const unsigned level =
            speakerLevel(reinterpret_cast<const std::int16_t *>(bytes), kSoundSegmentBytes / 2);
        if (m_window && m_message)
            PostMessage(m_window, m_message, 0, LPARAM(level));
        if (!m_device->write(bytes, kSoundSegmentBytes))
            break;
        ++segment;
    }
}

void CxDSWaveOutPlay::stopPlay()
{
    m_stop = true;
    // Joined, never ended from outside: a thread cut off inside the sound system leaves its
    // device and locks broken. Each write returns within a segment's time, so the loop sees the stop.
    if (m_thread.joinable())
        m_thread.join();
    m_device.reset();
}

} // namespace tessaly
