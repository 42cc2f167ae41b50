#include "media/engine/PulseAudioDevices.h"

#include <pulse/pulseaudio.h>

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace mediaengine {

namespace {

pa_sample_spec engineFormat()
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kAudioRate;
    spec.channels = 1;
    return spec;
}

} // namespace

PulseAudioDevices::PulseAudioDevices() = default;

PulseAudioDevices::~PulseAudioDevices()
{
    close();
}

bool PulseAudioDevices::open(int timeoutMs)
{
    close();
    const auto listed = [this](pulse::PulseListing listing) { apply(std::move(listing)); };
    m_connection.onEvent = [this, listed](pa_subscription_event_type_t, uint32_t) { m_connection.requestListing(listed); };
    const auto events =
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    if (!m_connection.connect(timeoutMs, events))
        return false;
    {
        pulse::PulseConnection::Lock lock(m_connection);
        m_connection.requestListing(listed);
        m_connection.waitUntil([this] { return bool(m_ready); });
    }
    if (!m_ready) {
        qWarning("media engine: PulseAudio gave no device list");
        close();
    }
    return m_ready;
}

void PulseAudioDevices::close()
{
    m_connection.close();
    m_ready = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources.clear();
    m_sinks.clear();
}

void PulseAudioDevices::apply(pulse::PulseListing listing)
{
    // A speaker's monitor is no microphone.
    listing.sources.erase(std::remove_if(listing.sources.begin(), listing.sources.end(),
                                         [](const Endpoint &e) { return e.monitor; }),
                          listing.sources.end());
    std::vector<Endpoint> oldSources, oldSinks;
    const bool first = !m_ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        oldSources.swap(m_sources);
        oldSinks.swap(m_sinks);
        m_sources = listing.sources;
        m_sinks = listing.sinks;
    }
    m_ready = true;
    if (first)
        return;
    const auto sameSet = [](const std::vector<Endpoint> &a, const std::vector<Endpoint> &b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Endpoint &x, const Endpoint &y) {
                   return x.name == y.name && x.isDefault == y.isDefault && x.description == y.description;
               });
    };
    if (onDevicesChanged && (!sameSet(oldSources, listing.sources) || !sameSet(oldSinks, listing.sinks)))
        onDevicesChanged();
    const auto changes = [this](Kind kind, const std::vector<Endpoint> &before, const std::vector<Endpoint> &after) {
        for (const Endpoint &now : after)
            for (const Endpoint &was : before)
                if (was.name == now.name && (was.muted != now.muted || was.volume != now.volume) && onStateChanged)
                    onStateChanged(kind, now.name, now.muted, now.volume);
    };
    changes(Kind::Source, oldSources, listing.sources);
    changes(Kind::Sink, oldSinks, listing.sinks);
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
    pa_cvolume_set(&channels, 1, pulse::volumeOf(volume)); // one channel: the server spreads it over all
    pa_context *context = m_connection.context();
    pulse::PulseConnection::Lock lock(m_connection);
    if (kind == Kind::Source) {
        m_connection.wait(pa_context_set_source_volume_by_name(context, name.c_str(), &channels, nullptr, nullptr));
        m_connection.wait(pa_context_set_source_mute_by_name(context, name.c_str(), muted, nullptr, nullptr));
    } else {
        m_connection.wait(pa_context_set_sink_volume_by_name(context, name.c_str(), &channels, nullptr, nullptr));
        m_connection.wait(pa_context_set_sink_mute_by_name(context, name.c_str(), muted, nullptr, nullptr));
    }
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
