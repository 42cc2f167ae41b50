#pragma once
// One client connection to the PulseAudio server the environment names (PULSE_SERVER, else the
// user's runtime folder; PipeWire's PulseAudio service counts) on a threaded main loop of its
// own, and the server's sources and sinks as records. Shared by the media engine's long-lived,
// subscribed connection and the recorder's short queries.
#include <pulse/pulseaudio.h>

#include <functional>
#include <string>
#include <vector>

namespace pulse {

// A source or sink as the server describes it.
struct PulseEndpoint
{
    std::string name;        // the server's name: the device id
    std::string description; // what people read
    bool isDefault = false;
    bool muted = false;
    int volume = 0;       // 0..100 of the nominal volume
    bool monitor = false; // a sink's monitor (sources only)
    int channels = 0;
    int rate = 0;
    bool floatSamples = false;
};

// One reading of the server: its defaults and every source (monitors marked) and sink.
struct PulseListing
{
    std::string defaultSource, defaultSink;
    std::vector<PulseEndpoint> sources, sinks;
};

PulseEndpoint endpointOf(const pa_source_info &info);
PulseEndpoint endpointOf(const pa_sink_info &info);
// Volumes as 0..100 of the nominal volume and back.
int percentOf(const pa_cvolume &volume);
pa_volume_t volumeOf(int percent);

class PulseConnection
{
public:
    explicit PulseConnection(std::string clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Connects within the time, subscribing to the events of the mask; false (logged) when no
    // server is ready by then.
    bool connect(int timeoutMs, pa_subscription_mask_t events = PA_SUBSCRIPTION_MASK_NULL);
    // Stops the loop and drops the connection; no callback runs after it returns.
    void close();
    bool isReady() const { return m_ready; }
    pa_context *context() const { return m_context; }

    // Holds the loop's lock for a scope: needed for every call on the context outside the
    // loop's own thread.
    class Lock
    {
    public:
        explicit Lock(PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
    };

    // Under the lock, off the loop's thread: waits until the operation is done and drops it
    // (null, a call the server refused at once, is no wait).
    void wait(pa_operation *operation);
    // Under the lock, off the loop's thread: waits on the loop until the condition holds; the
    // listing's answers wake it, and so does signal().
    void waitUntil(const std::function<bool()> &condition);
    // Wakes a waiter; from the loop's thread.
    void signal();

    // Reads the server once: `done` runs on the loop's thread when its three answers are in,
    // then waiters are woken. Under the lock or on the loop's thread.
    void requestListing(std::function<void(PulseListing)> done);
    // Reads the server and waits for it, off the loop's thread; false when not connected.
    bool listing(PulseListing &result);
    // One source by name (the server's special names such as "@DEFAULT_MONITOR@" included);
    // false when the server knows none.
    bool source(const std::string &name, PulseEndpoint &result);

    // Every subscribed event, on the loop's thread.
    std::function<void(pa_subscription_event_type_t type, uint32_t index)> onEvent;

private:
    const std::string m_clientName;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

} // namespace pulse
