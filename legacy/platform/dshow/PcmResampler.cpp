/*
 * Wraps one libswresample context that turns packed PCM of one shape into another. open checks
 * both formats, builds the context and remembers the formats; convert and outputBound then use
 * them to translate between bytes and frames. The context keeps state from one convert call to the
 * next, so a stream should stay on one open.
 */
#include "dshow/PcmResampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace dshow {

namespace {

AVSampleFormat sampleFormat(const WAVEFORMATEX &w)
{
    return w.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
}

} // namespace

PcmResampler::~PcmResampler()
{
    swr_free(&m_swr);
}

bool PcmResampler::supported(const WAVEFORMATEX &w)
{
    return w.wFormatTag == WAVE_FORMAT_PCM && (w.wBitsPerSample == 8 || w.wBitsPerSample == 16) &&
           w.nChannels >= 1 && w.nChannels <= 8 && w.nSamplesPerSec >= 1000 && w.nSamplesPerSec <= 384000;
}

bool PcmResampler::open(const WAVEFORMATEX &from, const WAVEFORMATEX &to)
{
    // Freed before the checks, so after a failed open m_swr is null and convert returns -1.
    swr_free(&m_swr);
    if (!supported(from) || !supported(to))
        return false;
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, from.nChannels);
    av_channel_layout_default(&outLayout, to.nChannels);
    const int rc = swr_alloc_set_opts2(&m_swr, &outLayout, sampleFormat(to), int(to.nSamplesPerSec), &inLayout,
                                       sampleFormat(from), int(from.nSamplesPerSec), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        return false;
    }
    m_from = from;
    m_to = to;
    return true;
}

size_t PcmResampler::outputBound(size_t bytes) const
{
    // Needs a successful open, as m_from starts zeroed and is a divisor here. From 44100 to 48000
    // Hz, 441 input frames give 480 + 64 = 544.
    const size_t inFrames = bytes / (m_from.nChannels * m_from.wBitsPerSample / 8);
    const size_t outFrames = size_t(double(inFrames) * m_to.nSamplesPerSec / m_from.nSamplesPerSec) + 64;
    return outFrames * m_to.nChannels * m_to.wBitsPerSample / 8;
}

long PcmResampler::convert(const BYTE *in, size_t bytes, BYTE *out, size_t capacity)
{
    if (!m_swr || !in || !out)
        return -1;
    const int inBlock = m_from.nChannels * m_from.wBitsPerSample / 8;
    const int outBlock = m_to.nChannels * m_to.wBitsPerSample / 8;
    const uint8_t *inPlanes[1] = {in};
    uint8_t *outPlanes[1] = {out};
    // Both divisions round down to whole frames, so trailing bytes of a partial input frame are
    // ignored.
    const int frames = swr_convert(m_swr, outPlanes, int(capacity / size_t(outBlock)), inPlanes, int(bytes / size_t(inBlock)));
    return frames < 0 ? -1 : long(frames) * outBlock;
}

} // namespace dshow
