// Filter-bank front end: 16 kHz PCM into frames of log mel energies with their first and second
// time derivatives, one frame per 10 ms, made by its feature stream. Audio is taken in blocks of
// 1,600 samples; a frame is complete once its derivatives can no longer change (four frames
// behind until the last chunk).
#pragma once

#include "FeatureStream.h"

#include <cstdint>
#include <vector>

namespace voxgrade {

class CFrontend {
public:
    static constexpr int SampleRate = 16000;
    static constexpr int BlockSamples = 1600;
    static constexpr int AudioCapacity = 1472000;
    static constexpr int StoreFrames = 9200;
    static constexpr int LeadRows = 5;                       // rows of room in front of frame 0
    static constexpr int WorkFrames = StoreFrames - LeadRows; // 9,195
    // Rows after the last frame that the session pads with copies of it.
    static constexpr int TailRows = 5;
    static constexpr int MaxChannels = 256;

    // featureDim floats per frame: three blocks of featureDim / 3 channels. -1 for a dimension
    // that does not divide into three blocks of 1 to 256 channels.
    int init(int featureDim);
    // Before every utterance; allocates the stores once.
    void reset();
    // Appends count samples; returns the first new complete frame and their number, or null.
    const float *feed(const int16_t *pcm, int count, int *newFrames, bool last);
    void release();

    int featureDim() const { return m_featureDim; }
    int channels() const { return m_channels; }
    // Frame 0 of the feature store; LeadRows rows before it belong to the store too.
    float *rows() { return m_features.empty() ? nullptr : m_features.data() + size_t(LeadRows) * size_t(m_featureDim); }
    int framesTotal() const { return m_stream.framesTotal; }
    int completeFrames() const { return m_completeFrames; }

    // The log mel energies of one 400-sample window (static block only).
    void staticFrame(const int16_t *samples, float *out);

private:
    float *frame(int i) { return rows() + size_t(i) * size_t(m_featureDim); }

    int m_featureDim = 0;
    int m_channels = 0;
    FeatureStream m_stream;
    std::vector<int16_t> m_audio;
    std::vector<float> m_features;
    int m_storedSamples = 0;
    int m_handedSamples = 0;
    int m_reportedFrames = 0;
    int m_completeFrames = 0;
    bool m_finished = false;
};

} // namespace voxgrade
