#include "media/engine/PulseAudioDevices.h"

#include <pulse/pulseaudio.h>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mediaengine {

namespace {

int percentOf(const pa_cvolume &volume)
{
    const double avg = double(pa_cvolume_avg(&volume));
    return std::clamp(int(std::lround(avg * 100.0 / double(PA_VOLUME_NORM))), 0, 100);
}

pa_volume_t paVolumeOf(int percent)
{
    return pa_volume_t(std::lround(double(PA_VOLUME_NORM) * std::clamp(percent, 0, 100) / 100.0));
}

pa_sample_spec engineFormat()
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kAudioRate;
    spec.channels = 1;
    return spec;
}

} // namespace

// One listing of the server: its defaults, sources and sinks, gathered by three answers.
struct Listing
{
    PulseAudioDevices *owner = nullptr;
    int outstanding = 3;
    std::string defaultSource, defaultSink;
    std::vector<PulseAudioDevices::Endpoint> sources, sinks;
};

struct PulseCallbacks
{
    static void finish(Listing *listing)
    {
        if (--listing->outstanding > 0)
            return;
        PulseAudioDevices *self = listing->owner;
        for (auto &e : listing->sources)
            e.isDefault = e.name == listing->defaultSource;
        for (auto &e : listing->sinks)
            e.isDefault = e.name == listing->defaultSink;
        std::vector<PulseAudioDevices::Endpoint> oldSources, oldSinks;
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            first = !self->m_ready;
            oldSources.swap(self->m_sources);
            oldSinks.swap(self->m_sinks);
            self->m_sources = listing->sources;
            self->m_sinks = listing->sinks;
            self->m_defaultSource = listing->defaultSource;
            self->m_defaultSink = listing->defaultSink;
        }
        self->m_ready = true;
        pa_threaded_mainloop_signal(self->m_loop, 0);
        if (!first) {
            const auto sameSet = [](const auto &a, const auto &b) {
                return a.size() == b.size()
                       && std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
                              return x.name == y.name && x.isDefault == y.isDefault && x.description == y.description;
                          });
            };
            if (self->onDevicesChanged && (!sameSet(oldSources, listing->sources) || !sameSet(oldSinks, listing->sinks)))
                self->onDevicesChanged();
            const auto changes = [&](PulseAudioDevices::Kind kind, const auto &before, const auto &after) {
                for (const auto &now : after)
                    for (const auto &was : before)
                        if (was.name == now.name && (was.muted != now.muted || was.volume != now.volume)
                            && self->onStateChanged)
                            self->onStateChanged(kind, now.name, now.muted, now.volume);
            };
            changes(PulseAudioDevices::Kind::Source, oldSources, listing->sources);
            changes(PulseAudioDevices::Kind::Sink, oldSinks, listing->sinks);
        }
        delete listing;
    }

    static void server(pa_context *, const pa_server_info *info, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (info) {
            listing->defaultSource = info->default_source_name ? info->default_source_name : "";
            listing->defaultSink = info->default_sink_name ? info->default_sink_name : "";
        }
        finish(listing);
    }

    static void source(pa_context *, const pa_source_info *info, int eol, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (eol != 0) {
            finish(listing);
            return;
        }
        if (info->monitor_of_sink != PA_INVALID_INDEX)
            return; // a speaker's monitor is no microphone
        listing->sources.push_back({info->name, info->description ? info->description : info->name, false,
                                    info->mute != 0, percentOf(info->volume)});
    }

    static void sink(pa_context *, const pa_sink_info *info, int eol, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (eol != 0) {
            finish(listing);
            return;
        }
        listing->sinks.push_back({info->name, info->description ? info->description : info->name, false,
                                  info->mute != 0, percentOf(info->volume)});
    }

    static void event(pa_context *, pa_subscription_event_type_t, uint32_t, void *self)
    {
        static_cast<PulseAudioDevices *>(self)->refresh();
    }

    static void done(pa_context *, int, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseAudioDevices *>(self)->m_loop, 0);
    }
};

PulseAudioDevices::PulseAudioDevices() = default;

PulseAudioDevices::~PulseAudioDevices()
{
    close();
}

void PulseAudioDevices::contextState(pa_context *, void *self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioDevices *>(self)->m_loop, 0);
}

bool PulseAudioDevices::open(int timeoutMs)
{
    close();
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "qor-media-engine");
    pa_context_set_state_callback(m_context, &PulseAudioDevices::contextState, this);
    pa_context_set_subscribe_callback(m_context, &PulseCallbacks::event, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(m_loop) < 0) {
        qWarning("media engine: no PulseAudio server (%s)", pa_strerror(pa_context_errno(m_context)));
        close();
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pa_threaded_mainloop_lock(m_loop);
    pa_context_state_t state = pa_context_get_state(m_context);
    while (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) && std::chrono::steady_clock::now() < deadline) {
        pa_threaded_mainloop_unlock(m_loop);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pa_threaded_mainloop_lock(m_loop);
        state = pa_context_get_state(m_context);
    }
    if (state == PA_CONTEXT_READY) {
        pa_operation_unref(pa_context_subscribe(
            m_context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr));
        refresh();
        while (!m_ready && std::chrono::steady_clock::now() < deadline)
            pa_threaded_mainloop_wait(m_loop);
    }
    pa_threaded_mainloop_unlock(m_loop);
    if (!m_ready) {
        qWarning("media engine: no PulseAudio server answered (%s)", pa_strerror(pa_context_errno(m_context)));
        close();
        return false;
    }
    return true;
}

void PulseAudioDevices::close()
{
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.clear();
    m_sinks.clear();
}

// On the mainloop thread or under its lock.
void PulseAudioDevices::refresh()
{
    auto *listing = new Listing;
    listing->owner = this;
    pa_operation_unref(pa_context_get_server_info(m_context, &PulseCallbacks::server, listing));
    pa_operation_unref(pa_context_get_source_info_list(m_context, &PulseCallbacks::source, listing));
    pa_operation_unref(pa_context_get_sink_info_list(m_context, &PulseCallbacks::sink, listing));
}

std::vector<PulseAudioDevices::Endpoint> PulseAudioDevices::list(Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return kind == Kind::Source ? m_sources : m_sinks;
}

bool PulseAudioDevices::state(Kind kind, const std::string &name, bool &muted, int &volume) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Endpoint &e : kind == Kind::Source ? m_sources : m_sinks)
        if (e.name == name) {
            muted = e.muted;
            volume = e.volume;
            return true;
        }
    return false;
}

bool PulseAudioDevices::setState(Kind kind, const std::string &name, bool muted, int volume)
{
    if (!m_ready)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &list = kind == Kind::Source ? m_sources : m_sinks;
        auto it = std::find_if(list.begin(), list.end(), [&](const Endpoint &e) { return e.name == name; });
        if (it == list.end())
            return false;
        // Kept at once, so the server's notice of this very write is no outside change.
        it->muted = muted;
        it->volume = std::clamp(volume, 0, 100);
    }
    pa_cvolume channels;
    pa_cvolume_set(&channels, 1, paVolumeOf(volume)); // one channel: the server spreads it over all
    pa_threaded_mainloop_lock(m_loop);
    pa_operation *ops[2];
    if (kind == Kind::Source) {
        ops[0] = pa_context_set_source_volume_by_name(m_context, name.c_str(), &channels, &PulseCallbacks::done, this);
        ops[1] = pa_context_set_source_mute_by_name(m_context, name.c_str(), muted, &PulseCallbacks::done, this);
    } else {
        ops[0] = pa_context_set_sink_volume_by_name(m_context, name.c_str(), &channels, &PulseCallbacks::done, this);
        ops[1] = pa_context_set_sink_mute_by_name(m_context, name.c_str(), muted, &PulseCallbacks::done, this);
    }
    for (pa_operation *op : ops) {
        while (op && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        if (op)
            pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

int audioLevelOf(const std::int16_t *samples, std::size_t count)
{
    if (count == 0)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(count)) / 32768.0;
    if (rms <= 0)
        return 0;
    const double db = 20.0 * std::log10(rms);
    return std::clamp(int(std::lround((db + 60.0) * 100.0 / 60.0)), 0, 100);
}

PulseRecorder::PulseRecorder(const std::string &source)
{
    const pa_sample_spec spec = engineFormat();
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.fragsize = kAudioChunkSamples * 2;
    int error = 0;
    m_stream = pa_simple_new(nullptr, "qor-media-engine", PA_STREAM_RECORD, source.empty() ? nullptr : source.c_str(),
                             "microphone", &spec, nullptr, &attr, &error);
    if (!m_stream) {
        qWarning("media engine: microphone %s did not open (%s)", source.c_str(), pa_strerror(error));
        return;
    }
    m_open = true;
    m_thread = std::thread([this] { run(); });
}

PulseRecorder::~PulseRecorder()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream)
        pa_simple_free(m_stream);
}

void PulseRecorder::run()
{
    constexpr std::size_t kKeptChunks = 100; // one second
    while (!m_stop) {
        AudioChunk chunk(kAudioChunkSamples);
        int error = 0;
        if (pa_simple_read(m_stream, chunk.data(), chunk.size() * 2, &error) < 0) {
            qWarning("media engine: microphone read failed (%s)", pa_strerror(error));
            m_level = 0;
            m_open = false;
            return;
        }
        m_level = audioLevelOf(chunk.data(), chunk.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_chunks.push_back(std::move(chunk));
        while (m_chunks.size() > kKeptChunks)
            m_chunks.pop_front();
    }
}

std::vector<AudioChunk> PulseRecorder::take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<AudioChunk> chunks(std::make_move_iterator(m_chunks.begin()), std::make_move_iterator(m_chunks.end()));
    m_chunks.clear();
    return chunks;
}

PulsePlayback::PulsePlayback(const std::string &sink, const std::string &what, std::size_t maxQueued)
    : m_sink(sink), m_maxQueued(maxQueued)
{
    const pa_sample_spec spec = engineFormat();
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.tlength = kAudioChunkSamples * 2 * 8; // 80 ms in the server
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    int error = 0;
    m_stream = pa_simple_new(nullptr, "qor-media-engine", PA_STREAM_PLAYBACK, sink.empty() ? nullptr : sink.c_str(),
                             what.c_str(), &spec, nullptr, &attr, &error);
    if (!m_stream) {
        qWarning("media engine: speaker %s did not open (%s)", sink.c_str(), pa_strerror(error));
        return;
    }
    m_open = true;
    m_thread = std::thread([this] { run(); });
}

PulsePlayback::~PulsePlayback()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_stream)
        pa_simple_free(m_stream);
}

void PulsePlayback::write(AudioChunk chunk)
{
    if (!m_open || chunk.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queued + chunk.size() > m_maxQueued)
            return;
        m_queued += chunk.size();
        m_chunks.push_back(std::move(chunk));
    }
    m_wake.notify_one();
}

std::size_t PulsePlayback::queued() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued;
}

void PulsePlayback::run()
{
    for (;;) {
        AudioChunk chunk;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_chunks.empty(); });
            if (m_stop)
                return;
            chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_queued -= chunk.size();
        }
        int error = 0;
        if (pa_simple_write(m_stream, chunk.data(), chunk.size() * 2, &error) < 0) {
            qWarning("media engine: speaker write failed (%s)", pa_strerror(error));
            m_open = false;
            return;
        }
    }
}

} // namespace mediaengine
