/*
 * Runs a PulseAudio client context on its own threaded loop and turns the server's callbacks into
 * blocking calls and records. Callers off the loop's thread take the lock, send a request and
 * sleep on the loop; a callback on the loop's thread stores the answer and signals, and the
 * sleeper checks its condition again. A listing joins three separate requests in one heap record
 * that deletes itself after the last answer. The connection has to be ready before the blocking
 * reads do anything, and closing stops the thread before the context and loop are released.
 */
#include "pulse/PulseConnection.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace pulse {

namespace {

// One listing on its way: the three answers it waits for.
struct PendingListing
{
    PulseConnection *connection = nullptr;
    int outstanding = 3;
    PulseListing listing;
    std::function<void(PulseListing)> done;

    // Called once per request, not per device. With three requests out, the first two calls only
    // count down (3 to 2, 2 to 1) and the third delivers.
    void finish()
    {
        if (--outstanding > 0)
            return;
        // Defaults are matched by name only here, so the code does not depend on whether the
        // server's answer or the lists came first.
        for (PulseEndpoint &e : listing.sources)
            e.isDefault = e.name == listing.defaultSource;
        for (PulseEndpoint &e : listing.sinks)
            e.isDefault = e.name == listing.defaultSink;
        // The listing is handed over before the signal, so a woken waiter already finds its
        // result. The record lives on the heap and nothing may touch it after the delete.
        if (done)
            done(std::move(listing));
        connection->signal();
        delete this;
    }

    static void server(pa_context *, const pa_server_info *info, void *data)
    {
        // The strings belong to the library and are copied here. A null info, a failed request,
        // still counts as an answer, or the listing would never complete.
        auto *self = static_cast<PendingListing *>(data);
        if (info) {
            self->listing.defaultSource = info->default_source_name ? info->default_source_name : "";
            self->listing.defaultSink = info->default_sink_name ? info->default_sink_name : "";
        }
        self->finish();
    }
    // The sources' and sinks' answers: one call per device, then the end of the list.
    template <class Info, std::vector<PulseEndpoint> PulseListing::*devices>
    static void device(pa_context *, const Info *info, int eol, void *data)
    {
        auto *self = static_cast<PendingListing *>(data);
        // A positive eol ends the list and a negative one reports an error; either way this
        // request is finished, and devices already received stay in the listing.
        if (eol != 0 || !info) {
            self->finish();
            return;
        }
        (self->listing.*devices).push_back(endpointOf(*info));
    }
};

struct FoundSource
{
    bool found = false;
    PulseEndpoint endpoint;
};

// An unknown name arrives as a negative eol, leaving found false. No signal is needed here,
// because the operation's own state change wakes wait().
void sourceFound(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *result = static_cast<FoundSource *>(data);
    if (eol == 0 && info) {
        result->found = true;
        result->endpoint = endpointOf(*info);
    }
}

void wake(pa_context *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void operationChanged(pa_operation *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

} // namespace

// Channels are averaged first: 40% and 60% give 50. Volumes amplified above the nominal one read
// as 100.
int percentOf(const pa_cvolume &volume)
{
    const double average = double(pa_cvolume_avg(&volume));
    return std::clamp(int(std::lround(average * 100.0 / double(PA_VOLUME_NORM))), 0, 100);
}

pa_volume_t volumeOf(int percent)
{
    return pa_volume_t(std::lround(double(PA_VOLUME_NORM) * std::clamp(percent, 0, 100) / 100.0));
}

namespace {

// What sources and sinks describe alike.
template <class Info>
PulseEndpoint deviceOf(const Info &info)
{
    PulseEndpoint e;
    e.name = info.name ? info.name : "";
    // A device without a description shows its name, so the text is empty only when both are
    // missing.
    e.description = info.description ? info.description : e.name;
    e.muted = info.mute != 0;
    e.volume = percentOf(info.volume);
    e.channels = info.sample_spec.channels;
    e.rate = int(info.sample_spec.rate);
    e.floatSamples = info.sample_spec.format == PA_SAMPLE_FLOAT32LE || info.sample_spec.format == PA_SAMPLE_FLOAT32BE;
    return e;
}

} // namespace

PulseEndpoint endpointOf(const pa_source_info &info)
{
    PulseEndpoint e = deviceOf(info);
    // An ordinary source carries the invalid index here; a monitor carries the index of its sink.
    e.monitor = info.monitor_of_sink != PA_INVALID_INDEX;
    return e;
}

PulseEndpoint endpointOf(const pa_sink_info &info)
{
    return deviceOf(info);
}

PulseConnection::PulseConnection(std::string clientName) : m_clientName(std::move(clientName)) {}

PulseConnection::~PulseConnection()
{
    close();
}

// May be called again, as it first drops the earlier connection. Call it without the lock and off
// the loop's thread, since close() joins that thread. Assign onEvent beforehand, because the
// loop's thread reads it once running.
bool PulseConnection::connect(int timeoutMs, pa_subscription_mask_t events)
{
    close();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        qWarning("%s: no PulseAudio main loop", m_clientName.c_str());
        return false;
    }
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), m_clientName.c_str());
    pa_context_set_state_callback(m_context, &wake, m_loop);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self) {
            auto *connection = static_cast<PulseConnection *>(self);
            if (connection->onEvent)
                connection->onEvent(type, index);
        },
        this);
    // Everything up to the start runs without the lock, as no loop thread exists yet. The flag
    // keeps the library from launching a server when none is running.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        qWarning("%s: no PulseAudio server (%s)", m_clientName.c_str(), pa_strerror(pa_context_errno(m_context)));
        close();
        return false;
    }
    // The loop has no timed wait: the state is polled up to the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pa_threaded_mainloop_lock(m_loop);
    pa_context_state_t state = pa_context_get_state(m_context);
    while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && std::chrono::steady_clock::now() < deadline) {
        // The lock is released during the sleep so that the loop's thread can carry on the
        // handshake.
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pa_threaded_mainloop_lock(m_loop);
        state = pa_context_get_state(m_context);
    }
    m_ready = state == PA_CONTEXT_READY;
    // wait() needs the lock still held here. The subscription request is finished before connect()
    // returns.
    if (m_ready && events != PA_SUBSCRIPTION_MASK_NULL)
        wait(pa_context_subscribe(m_context, events, nullptr, nullptr));
    pa_threaded_mainloop_unlock(m_loop);
    if (!m_ready) {
        // The error is read before close() releases the context.
        qWarning("%s: no PulseAudio server answered (%s)", m_clientName.c_str(),
                 pa_strerror(pa_context_errno(m_context)));
        close();
    }
    return m_ready;
}

void PulseConnection::close()
{
    // Stopping joins the loop's thread, so the rest needs no lock; holding it here would deadlock.
    // The context goes before the loop it runs on. Null checks let this serve a half-built
    // connection and repeated calls.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    m_ready = false;
}

PulseConnection::Lock::Lock(PulseConnection &connection) : m_loop(connection.m_loop)
{
    // Without a loop, before connect() or after close(), the lock does nothing.
    if (m_loop)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_loop)
        pa_threaded_mainloop_unlock(m_loop);
}

void PulseConnection::wait(pa_operation *operation)
{
    if (!operation)
        return;
    // The callback supplies the signal that ends the sleep. The state is tested in a loop because
    // signals for other events wake this waiter too; sleeping releases the lock, which lets the
    // answer in. A cancelled operation also ends the wait.
    pa_operation_set_state_callback(operation, &operationChanged, m_loop);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(operation);
}

void PulseConnection::waitUntil(const std::function<bool()> &condition)
{
    // A failed connection answers nothing more: its state change ends the wait.
    while (!condition() && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        pa_threaded_mainloop_wait(m_loop);
}

void PulseConnection::signal()
{
    if (m_loop)
        pa_threaded_mainloop_signal(m_loop, 0);
}

// The lock keeps answers from arriving until the count below is corrected; otherwise a callback
// could delete the record while it is still in use here.
void PulseConnection::requestListing(std::function<void(PulseListing)> done)
{
    auto *pending = new PendingListing;
    pending->connection = this;
    pending->done = std::move(done);
    // A request the context refuses at once gets no answer: it counts as answered.
    const auto sent = [pending](pa_operation *operation) {
        // Only this side's reference is dropped; the context keeps a running operation alive.
        if (operation)
            pa_operation_unref(operation);
        return operation != nullptr;
    };
    const bool connected = m_context != nullptr; // none: an empty listing at once
    const bool server = connected && sent(pa_context_get_server_info(m_context, &PendingListing::server, pending));
    const bool sources = connected
        && sent(pa_context_get_source_info_list(m_context, &PendingListing::device<pa_source_info, &PulseListing::sources>,
                                                pending));
    const bool sinks = connected
        && sent(pa_context_get_sink_info_list(m_context, &PendingListing::device<pa_sink_info, &PulseListing::sinks>,
                                              pending));
    // If only the sinks' request is refused, 3 becomes 2 and the second answer delivers, with no
    // sinks listed. If all are refused, the count is put back to 1 so that finish() delivers at
    // once, on the caller's thread.
    pending->outstanding -= int(!server) + int(!sources) + int(!sinks);
    if (pending->outstanding == 0) {
        pending->outstanding = 1;
        pending->finish();
    }
}

bool PulseConnection::listing(PulseListing &result)
{
    if (!m_ready)
        return false;
    bool answered = false;
    Lock lock(*this);
    requestListing([&](PulseListing listing) {
        result = std::move(listing);
        answered = true;
    });
    // The callback writes to this frame's variables while the wait has released the lock. If the
    // connection fails first, answered stays false.
    waitUntil([&] { return answered; });
    return answered;
}

bool PulseConnection::source(const std::string &name, PulseEndpoint &result)
{
    if (!m_ready)
        return false;
    // The record can live on the stack because wait() returns only once the operation has ended.
    // An unknown name leaves the caller's result untouched.
    FoundSource found;
    Lock lock(*this);
    wait(pa_context_get_source_info_by_name(m_context, name.c_str(), &sourceFound, &found));
    if (found.found)
        result = found.endpoint;
    return found.found;
}

} // namespace pulse
