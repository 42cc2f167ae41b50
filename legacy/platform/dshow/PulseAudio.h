#pragma once
// The PulseAudio side of the audio devices: the sources of the default server (monitors
// excluded: they are what the loopback records) and a blocking recording stream on one.
#include "dshow/DShow.h"
#include "pulse/PulseConnection.h"

#include <string>
#include <vector>

struct pa_simple;

namespace dshow {

// A source with its name, friendly name and sample shape.
using PulseSource = pulse::PulseEndpoint;

// The capture sources; empty when no server answers.
std::vector<PulseSource> pulseSources();
// The shape of a source by name ("@DEFAULT_MONITOR@" included); false when the server does not know it.
bool pulseSourceFormat(const std::string &name, PulseSource *format);

// Records signed 16-bit samples from one source.
class PulseRecorder
{
public:
    PulseRecorder() = default;
    ~PulseRecorder();
    PulseRecorder(const PulseRecorder &) = delete;
    PulseRecorder &operator=(const PulseRecorder &) = delete;

    // fragmentBytes: the size the server hands over at once (the latency).
    bool open(const std::string &source, int channels, int rate, size_t fragmentBytes, const char *streamName);
    // Blocks until `bytes` arrived; false on an error.
    bool read(void *data, size_t bytes);
    void close();
    bool isOpen() const { return m_stream != nullptr; }

private:
    pa_simple *m_stream = nullptr;
};

} // namespace dshow
