/*
 * Collects an utterance's samples in one buffer and passes them in blocks to the stream object,
 * which produces the feature rows. init fixes the dimension, and reset must follow before feed
 * accepts audio. feed then returns the rows completed since the last report, until a successful
 * call with last set closes the utterance and a reset is needed.
 */
#include "CFrontend.h"

#include <cstdio>
#include <cstring>

namespace voxgrade {

namespace {

void diag(int line, const char *text)
{
    std::printf("[%s:%d] %s", "..\\..\\asr_decoder\\frontend\\ServerFBANK\\CFrontend.cpp", line, text);
    std::fflush(stdout);
}

} // namespace

int CFrontend::init(int featureDim)
{
    // Frames are featureDim floats apart and hold three whole channel blocks; the channels are
    // bounded by the 256 bins of the half spectrum.
    if (featureDim <= 0 || featureDim % 3 != 0 || featureDim / 3 > MaxChannels) {
        diag(__LINE__, "failed to init FeatureClass instance.\n");
        return -1;
    }
    // Kind 1 rows hold three blocks, so a third of the dimension is the channel count.
    if (m_stream.create(SampleRate, 1, 0.0f, featureDim / 3) != 0) {
        diag(__LINE__, "failed to init FeatureClass instance.\n");
        return -1;
    }
    m_featureDim = featureDim;
    m_channels = featureDim / 3;
    return 0;
}

void CFrontend::reset()
{
    m_stream.clearCounters();
    m_storedSamples = m_handedSamples = m_reportedFrames = m_completeFrames = 0;
    m_finished = false;
    if (m_featureDim <= 0) {
        diag(__LINE__, "Failed to set buff.\n");
        return;
    }
    // The audio buffer is allocated once and kept for later utterances, while the feature store is
    // zeroed each time.
    if (m_audio.empty())
        m_audio.resize(AudioCapacity);
    m_features.assign(size_t(m_featureDim) * StoreFrames, 0.0f);
    m_stream.audio = m_audio.data();
    // Both capacities are in bytes, not in samples or floats.
    m_stream.audioCapacity = long(sizeof(int16_t)) * AudioCapacity;
    m_stream.features = rows();
    m_stream.featCapacity = long(sizeof(float)) * m_featureDim * WorkFrames;
}

void CFrontend::release()
{
    m_stream.destroy();
    *this = CFrontend();
}

void CFrontend::staticFrame(const int16_t *samples, float *out)
{
    CFeatureClass &fx = *m_stream.extractor;
    // The extractor is given exactly one frame of samples, so one row suffices. It must be
    // vectorSize wide, though m_channels floats are copied; on failure out keeps its content.
    std::vector<float> frame(size_t(fx.vectorSize));
    int frames = 0;
    if (fx.ExtractStaticFeatrues(samples, fx.frameSize, frame.data(), &frames) >= 0 && frames == 1)
        std::memcpy(out, frame.data(), sizeof(float) * size_t(m_channels));
}

const float *CFrontend::feed(const int16_t *pcm, int count, int *newFrames, bool last)
{
    int dummy;
    if (!newFrames)
        newFrames = &dummy;
    *newFrames = 0;
    if (!pcm || count <= 0 || m_features.empty() || m_finished)
        return nullptr;
    // A chunk that does not fit is refused whole, before any counter changes.
    if (count > AudioCapacity - m_storedSamples) {
        diag(__LINE__, "wave buff overflow.\n");
        return nullptr;
    }
    std::memcpy(m_audio.data() + m_storedSamples, pcm, sizeof(int16_t) * size_t(count));
    m_storedSamples += count;
    if (!last && m_storedSamples - m_handedSamples < BlockSamples)
        return nullptr;
    int complete = m_completeFrames;
    bool ok = true;
    // Whole blocks are handed over and the remainder waits: with two blocks and 5 samples pending,
    // 5 stay for the next call.
    while (ok && m_storedSamples - m_handedSamples >= BlockSamples) {
        ok = m_stream.extract_feature(m_audio.data() + m_handedSamples, int(sizeof(int16_t)) * BlockSamples, &complete,
                                      false) == 0;
        m_handedSamples += BlockSamples;
    }
    if (ok && last) {
        // rest may be 0; the call is still made, as it carries the end flag to the stream.
        const int rest = m_storedSamples - m_handedSamples;
        ok = m_stream.extract_feature(m_audio.data() + m_handedSamples, int(sizeof(int16_t)) * rest, &complete, true)
             == 0;
        m_handedSamples = m_storedSamples;
        m_finished = true;
    }
    if (!ok)
        return nullptr;
    m_completeFrames = complete;
    // Taken before the reported count moves on, so it points at the first new row.
    const float *first = frame(m_reportedFrames);
    *newFrames = m_completeFrames - m_reportedFrames;
    m_reportedFrames = m_completeFrames;
    return *newFrames > 0 ? first : nullptr;
}

} // namespace voxgrade
