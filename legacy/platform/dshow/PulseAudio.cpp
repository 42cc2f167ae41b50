/*
 * Lists the server's recording sources, looks up the format of one, and records from one through
 * the blocking pa_simple interface. Each query makes its own short-lived connection, separate from
 * the recorder's stream. A PulseRecorder owns one stream at a time: open replaces it, read fills
 * the caller's buffer, and close or the destructor frees it.
 */
#include "dshow/PulseAudio.h"

#include <pulse/simple.h>

#include <QDebug>

#include <algorithm>

namespace dshow {

namespace {

// Queries are short: the server answers at once or not at all.
constexpr int kConnectTimeoutMs = 2000;

} // namespace

std::vector<PulseSource> pulseSources()
{
    pulse::PulseConnection connection("recorder-devices");
    pulse::PulseListing listing;
    if (!connection.connect(kConnectTimeoutMs) || !connection.listing(listing))
        return {};
    std::vector<PulseSource> sources;
    for (PulseSource &source : listing.sources)
        if (!source.monitor)
            sources.push_back(std::move(source));
    return sources;
}

bool pulseSourceFormat(const std::string &name, PulseSource *format)
{
    if (!format)
        return false;
    pulse::PulseConnection connection("recorder-devices");
    return connection.connect(kConnectTimeoutMs) && connection.source(name, *format);
}

PulseRecorder::~PulseRecorder()
{
    close();
}

bool PulseRecorder::open(const std::string &source, int channels, int rate, size_t fragmentBytes, const char *streamName)
{
    close();
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.channels = uint8_t(channels);
    spec.rate = uint32_t(rate);
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server's default. tlength, prebuf and minreq matter only
    // for playback.
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // Remapped sources start late with fragments of 20 ms or more; 5 ms start at once.
    const size_t fiveMs = size_t(channels) * 2 * size_t(rate) / 200;
    // Stereo at 48000 Hz gives 2 * 2 * 48000 / 200 = 960 bytes, so a request for 3840 is cut to
    // 960 and one for 480 stays.
    attr.fragsize = uint32_t(std::min(fragmentBytes, fiveMs));
    int error = 0;
    m_stream = pa_simple_new(nullptr, "recorder", PA_STREAM_RECORD, source.c_str(), streamName, &spec, nullptr, &attr,
                             &error);
    if (!m_stream)
        qWarning("recorder: cannot record from \"%s\": %s", source.c_str(), pa_strerror(error));
    return m_stream != nullptr;
}

bool PulseRecorder::read(void *data, size_t bytes)
{
    int error = 0;
    // A failed read leaves the stream allocated, so isOpen stays true until close.
    if (m_stream && pa_simple_read(m_stream, data, bytes, &error) >= 0)
        return true;
    qWarning("recorder: recording stopped: %s", pa_strerror(error));
    return false;
}

void PulseRecorder::close()
{
    if (m_stream) {
        pa_simple_free(m_stream);
        m_stream = nullptr;
    }
}

} // namespace dshow
