#include "dshow/PulseAudio.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <QDebug>

#include <algorithm>

namespace dshow {

namespace {

// One short-lived connection for a query: the caller's thread waits on a threaded main loop.
class Query
{
public:
    Query()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "recorder-devices");
        pa_context_set_state_callback(m_context, &Query::stateChanged, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        pa_threaded_mainloop_lock(m_loop);
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            return;
        }
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(m_context);
            if (s == PA_CONTEXT_READY) {
                m_ready = true;
                break;
            }
            if (!PA_CONTEXT_IS_GOOD(s))
                break;
            pa_threaded_mainloop_wait(m_loop);
        }
        pa_threaded_mainloop_unlock(m_loop);
    }
    ~Query()
    {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
    }
    bool ready() const { return m_ready; }
    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

    // Runs an operation and waits for it to finish.
    void wait(pa_operation *op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_unref(op);
    }

private:
    static void stateChanged(pa_context *, void *self)
    {
        pa_threaded_mainloop_signal(static_cast<Query *>(self)->m_loop, 0);
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

struct Collect
{
    Query *query;
    std::vector<PulseSource> sources;
    bool monitors;
};

PulseSource toSource(const pa_source_info *info)
{
    PulseSource s;
    s.name = info->name ? info->name : "";
    s.description = info->description ? info->description : s.name;
    s.channels = info->sample_spec.channels;
    s.rate = int(info->sample_spec.rate);
    s.floatSamples = info->sample_spec.format == PA_SAMPLE_FLOAT32LE || info->sample_spec.format == PA_SAMPLE_FLOAT32BE;
    return s;
}

void sourceListed(pa_context *, const pa_source_info *info, int eol, void *data)
{
    auto *c = static_cast<Collect *>(data);
    if (eol || !info) {
        pa_threaded_mainloop_signal(c->query->loop(), 0);
        return;
    }
    if (c->monitors || info->monitor_of_sink == PA_INVALID_INDEX)
        c->sources.push_back(toSource(info));
}

} // namespace

std::vector<PulseSource> pulseSources()
{
    Query q;
    if (!q.ready())
        return {};
    Collect c{&q, {}, false};
    pa_threaded_mainloop_lock(q.loop());
    q.wait(pa_context_get_source_info_list(q.context(), sourceListed, &c));
    pa_threaded_mainloop_unlock(q.loop());
    return c.sources;
}

bool pulseSourceFormat(const std::string &name, PulseSource *format)
{
    Query q;
    if (!q.ready() || !format)
        return false;
    Collect c{&q, {}, true};
    pa_threaded_mainloop_lock(q.loop());
    q.wait(pa_context_get_source_info_by_name(q.context(), name.c_str(), sourceListed, &c));
    pa_threaded_mainloop_unlock(q.loop());
    if (c.sources.empty())
        return false;
    *format = c.sources.front();
    return true;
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
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // Remapped sources start late with fragments of 20 ms or more; 5 ms start at once.
    const size_t fiveMs = size_t(channels) * 2 * size_t(rate) / 200;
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
