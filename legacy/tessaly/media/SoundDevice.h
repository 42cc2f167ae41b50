#pragma once
// Sound devices of the speaker and microphone tests, by name: 16-bit stereo PCM at 44100 Hz.
// The provider in use is Qt Multimedia's unless a test installs its own.
#include <memory>
#include <string>
#include <vector>

namespace tessaly {

class SoundOutputDevice
{
public:
    virtual ~SoundOutputDevice() = default;
    // Plays the bytes; returns once the device has room again. False when the device failed.
    virtual bool write(const char *bytes, int count) = 0;
};

class SoundInputDevice
{
public:
    virtual ~SoundInputDevice() = default;
    // Starts capturing; false when the opened device will not start.
    virtual bool start() = 0;
    // Fills `count` bytes (waiting for them); false when the device failed or stopped.
    virtual bool read(char *bytes, int count) = 0;
};

class SoundDeviceProvider
{
public:
    virtual ~SoundDeviceProvider() = default;
    virtual std::vector<std::wstring> outputNames() = 0;
    virtual std::vector<std::wstring> inputNames() = 0;
    // An empty name is the default device; null when it cannot be opened. An input is opened
    // stopped.
    virtual std::unique_ptr<SoundOutputDevice> openOutput(const std::wstring &name) = 0;
    virtual std::unique_ptr<SoundInputDevice> openInput(const std::wstring &name) = 0;

    static SoundDeviceProvider &current();
    // For tests; null restores Qt Multimedia's.
    static void install(std::unique_ptr<SoundDeviceProvider> provider);
};

constexpr int kSoundBytesPerSecond = 176400;
constexpr int kSoundSegmentBytes = kSoundBytesPerSecond * 100 / 1000; // 17640, 100 ms

} // namespace tessaly
