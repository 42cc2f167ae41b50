#include "CxDSWaveOutPlay.h"

#include "SoundLevelMeter.h"

#include "mfc/WinFormat.h"
#include "win/WinUser.h"
#include "win32/debugout/DebugOut.h"

#include <QFile>

#include <algorithm>
#include <future>

namespace tessaly {

namespace {

std::unique_ptr<SoundOutputDevice> openOutputNamed(const std::wstring &deviceName)
{
    SoundDeviceProvider &devices = SoundDeviceProvider::current();
    const auto names = devices.outputNames();
    const bool known = std::find(names.begin(), names.end(), deviceName) != names.end();
    std::unique_ptr<SoundOutputDevice> device = devices.openOutput(known ? deviceName : std::wstring());
    // The sound system has one default output: no separate default for voice to try after it.
    if (!device && known)
        device = devices.openOutput(std::wstring());
    return device;
}

} // namespace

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
    // The device is opened, driven and closed on the play thread: Qt's audio objects belong to
    // the thread that makes them. The start waits for the opening's outcome.
    std::promise<bool> opened;
    std::future<bool> outcome = opened.get_future();
    m_stop = false;
    // Normal priority: a raised one needs privileges a user's program lacks, and the device's own
    // buffer carries the sound over the thread's scheduling delays.
    m_thread = std::thread([this, deviceName, opened = std::move(opened)]() mutable {
        std::unique_ptr<SoundOutputDevice> device = openOutputNamed(deviceName);
        const bool ok = device != nullptr;
        opened.set_value(ok);
        if (ok)
            playLoop(*device);
    });
    if (!outcome.get()) {
        m_thread.join();
        // Only the debugger hears of it; the log stays quiet.
        const std::wstring trace = mfc::formatWindows(
            L"Err: initDSound\r\n{\r\n wnd = %x\r\n devid = %s\r\n dur = %d\r\n sample = %d\r\n channel=%d\r\n bits = %d\r\r}\r\n",
            unsigned(window), deviceName.c_str(), 100, 44100, 2, 16);
        win32::OutputDebugStringW(reinterpret_cast<const char16_t *>(QString::fromStdWString(trace).utf16()));
        return false;
    }
    return true;
}

void CxDSWaveOutPlay::playLoop(SoundOutputDevice &device)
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
        if (!device.write(bytes, kSoundSegmentBytes))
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
}

} // namespace tessaly
