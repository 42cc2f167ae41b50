// The front part of a decoding session: audio is held in a ring until the speech start is known,
// replayed from just before it into the front end, and the features are scored by the acoustic
// network in blocks of 32 frames into a ring of output rows that the search reads.
#pragma once

#include "AmScore.h"
#include "CFrontend.h"
#include "Decoder.h"

#include <memory>
#include <vector>

namespace voxgrade {

class DecodingSession : public ScoreTable {
public:
    static constexpr int RingSamples = 128000;
    static constexpr int OutputRingRows = 132;
    static constexpr int RowTableFrames = 9200;
    static constexpr int LookBack = 9; // frames replayed before the speech start

    // featureDim is the model's feature dimension; -1 when the front end cannot take it.
    int bind(const AcousticNet &model, int featureDim, int blankIndex);
    void reset();
    void release();
    // speechStart: the detector's start frame, negative while unknown.
    void feedSamples(const int16_t *pcm, int n, bool last, int speechStart);

    bool bound() const { return m_model != nullptr; }
    int startFrame() const { return m_startFrame; }
    int framesProduced() const { return m_framesProduced; }
    int networkFrames() const { return m_networkFrames; }
    bool lastChunk() const { return m_lastChunk; }
    // Network outputs of session frame f, or null when not computed.
    const float *outputRow(int frame) const;
    // Feature row r of the front end (from -5).
    const float *featureRow(int row) { return m_frontEnd.rows() + row * m_frontEnd.featureDim(); }
    int outputs() const { return m_outputs; }
    void setSilenceBoost(int state, float value);
    // Outputs of the silence phone's HMM states, which the boosts are added to.
    void setSilencePdfs(const int16_t *pdfs, int count);

    // Integer score of output pdf at a detector frame, cached per output for its latest frame;
    // 1234567 where the frame's row is not computed. Plain and silence-aware lookups both take the
    // detector frames the search is handed, so neither reads a row startFrame frames off.
    int score(int pdf, int frame) override;
    int silencePdf() const override { return m_blank; }
    bool hasRow(int frame) const override { return outputRow(frame - m_startFrame) != nullptr; }

    float scale = 1.0f, offset = 0.0f, silenceBias = -0.5f;

private:
    void scoreBlocks(int rel, int produced, bool last);

    const AcousticNet *m_model = nullptr;
    std::unique_ptr<AmState> m_amState;
    CFrontend m_frontEnd;
    int m_outputs = 0;
    int m_blank = -1;
    std::vector<float> m_outputRing;
    std::vector<int> m_rowTable; // ring row of each frame, -1 when not computed
    std::vector<int16_t> m_sampleRing;
    int m_ringFill = 0;
    int m_startFrame = 0;
    int m_framesProduced = 0;
    int m_networkFrames = 0;
    bool m_lastChunk = false;
    float m_silenceBoost[3] = {};
    int16_t m_silencePdfs[3] = {};
    int m_silenceStates = 0;
    struct CacheEntry {
        int16_t frame;
        int32_t score;
    };
    std::vector<CacheEntry> m_scoreCache;
};

} // namespace voxgrade
