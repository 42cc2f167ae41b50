#pragma once
// The system's microphones and speakers through PulseAudio (PipeWire's PulseAudio service counts):
// sources and sinks with their names, hot-plug, and their volume and mute. The server is the one
// the environment names (PULSE_SERVER, else the user's runtime folder). Callbacks come on
// PulseAudio's own thread.
#include "pulse/PulseConnection.h"

#include <pulse/simple.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mediaengine {

class PulseAudioDevices
{
public:
    enum class Kind { Source, Sink };
    using Endpoint = pulse::PulseEndpoint;

    PulseAudioDevices();
    ~PulseAudioDevices();
    PulseAudioDevices(const PulseAudioDevices &) = delete;
    PulseAudioDevices &operator=(const PulseAudioDevices &) = delete;

    // Connects within the time; false (logged) when no server answers.
    bool open(int timeoutMs = 2000);
    void close();
    bool isOpen() const { return m_ready; }

    // Microphones exclude the sinks' monitors.
    std::vector<Endpoint> list(Kind kind) const;
    bool state(Kind kind, const std::string &name, bool &muted, int &volume) const;
    // Writes the device's volume (every channel) and mute; false when the device is unknown.
    bool setState(Kind kind, const std::string &name, bool muted, int volume);

    // A source or sink came or went, or the default changed.
    std::function<void()> onDevicesChanged;
    // A device's volume or mute as the server has it now (any writer).
    std::function<void(Kind kind, const std::string &name, bool muted, int volume)> onStateChanged;

private:
    // On the loop's thread: keeps the server's reading and tells what changed since the last.
    void apply(pulse::PulseListing listing);

    pulse::PulseConnection m_connection{"qor-media-engine"};
    std::atomic<bool> m_ready{false};
    mutable std::mutex m_mutex;
    std::vector<Endpoint> m_sources;
    std::vector<Endpoint> m_sinks;
};

// 16-bit mono PCM at 48 kHz, the engine's one audio format.
constexpr int kAudioRate = 48000;
constexpr int kAudioChunkSamples = kAudioRate / 100; // 10 ms
using AudioChunk = std::vector<std::int16_t>;

// The level 0..100 of samples: their RMS in dB full scale, -60 dB and below being 0.
int audioLevelOf(const std::int16_t *samples, std::size_t count);

// Records one source on a thread of its own: the level of the last 10 ms and the samples,
// kept for a second at most when nobody takes them.
class PulseRecorder
{
public:
    explicit PulseRecorder(const std::string &source);
    ~PulseRecorder();
    bool isOpen() const { return m_open; }
    int level() const { return m_level; }
    std::vector<AudioChunk> take();

private:
    void run();
    pa_simple *m_stream = nullptr;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_level{0};
    std::mutex m_mutex;
    std::deque<AudioChunk> m_chunks;
    std::thread m_thread;
};

// Plays 16-bit mono PCM at 48 kHz to one sink on a thread of its own; what arrives while it
// is behind by more than maxQueued samples (half a second for live sound) is dropped, so a
// stalled sink never grows the queue.
class PulsePlayback
{
public:
    explicit PulsePlayback(const std::string &sink, const std::string &what = "remote audio",
                           std::size_t maxQueued = kAudioRate / 2);
    ~PulsePlayback();
    bool isOpen() const { return m_open; }
    std::string sink() const { return m_sink; }
    void write(AudioChunk chunk);
    // Samples still queued here (not those inside the server).
    std::size_t queued() const;

private:
    void run();
    std::string m_sink;
    pa_simple *m_stream = nullptr;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<AudioChunk> m_chunks;
    std::size_t m_queued = 0;
    const std::size_t m_maxQueued;
    std::thread m_thread;
};

} // namespace mediaengine
