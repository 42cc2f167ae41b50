#include "DecodingSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace voxgrade {

int DecodingSession::bind(const AcousticNet &model, int featureDim, int blankIndex)
{
    release();
    // A model input that is no whole number of feature rows cannot be spliced, so scoring would fail.
    if (m_frontEnd.init(featureDim) != 0 || model.meanSize % featureDim != 0)
        return -1;
    m_model = &model;
    m_amState = newAmState(model);
    m_outputs = model.outputs();
    m_blank = blankIndex;
    scale = 65.0f;
    offset = 11.0f;
    return 0;
}

void DecodingSession::release()
{
    m_frontEnd.release();
    freeAmState(m_amState);
    // Swapped out rather than cleared, which would keep their memory for the next binding.
    std::vector<float>().swap(m_outputRing);
    std::vector<int>().swap(m_rowTable);
    std::vector<int16_t>().swap(m_sampleRing);
    std::vector<CacheEntry>().swap(m_scoreCache);
    // The silence outputs are the released model's; a later model may have fewer outputs.
    m_silenceStates = 0;
    m_model = nullptr;
    m_outputs = 0;
    m_ringFill = m_startFrame = m_framesProduced = m_networkFrames = 0;
    scale = 1.0f;
    offset = 0.0f;
}

void DecodingSession::reset()
{
    m_frontEnd.reset();
    if (!m_model)
        return;
    // Each buffer on its own, so a reset whose allocation failed part way completes the rest next time.
    if (m_outputRing.empty())
        m_outputRing.assign(size_t(OutputRingRows) * size_t(m_outputs), 0.0f);
    if (m_sampleRing.empty())
        m_sampleRing.assign(RingSamples, 0);
    // Rows of the previous utterance are forgotten, so a look-ahead past this one's blocks finds none.
    m_rowTable.assign(RowTableFrames, -1);
    m_networkFrames = 0;
    if (m_blank >= 0)
        resetAmState(*m_amState);
    m_ringFill = m_startFrame = m_framesProduced = 0;
    m_lastChunk = false;
    m_scoreCache.assign(size_t(m_outputs), CacheEntry{-1, 0});
    frameBest = frameBestSpeech = NoScore;
}

int DecodingSession::score(int pdf, int frame)
{
    const int f = frame - m_startFrame;
    if (f < 0 || pdf < 0 || pdf >= m_outputs || size_t(pdf) >= m_scoreCache.size())
        return MissingRowScore;
    // A frame's row, once computed, stays in the row table until the reset that empties the cache.
    CacheEntry &c = m_scoreCache[size_t(pdf)];
    if (c.frame == f)
        return c.score;
    const float *row = outputRow(f);
    if (!row)
        return MissingRowScore;
    const float v = row[pdf] + (pdf == m_blank ? silenceBias : 0.0f);
    const float scaled = (v - offset) * scale;
    const int s = std::isfinite(scaled) ? int(std::trunc(std::fmax(-1.0e9f, std::fmin(scaled, 1.0e9f)))) : NoScore;
    c.frame = int16_t(f);
    c.score = s;
    frameBest = std::max(frameBest, s);
    if (pdf != m_blank)
        frameBestSpeech = std::max(frameBestSpeech, s);
    return s;
}

void DecodingSession::setSilenceBoost(int state, float value)
{
    if (state >= 0 && state < 3)
        m_silenceBoost[state] = value;
}

void DecodingSession::setSilencePdfs(const int16_t *pdfs, int count)
{
    // State j keeps boost j even when an earlier state names no output.
    m_silenceStates = pdfs ? std::min(std::max(count, 0), 3) : 0;
    for (int j = 0; j < m_silenceStates; ++j)
        m_silencePdfs[j] = pdfs[j] >= 0 && pdfs[j] < m_outputs ? pdfs[j] : int16_t(-1);
}

const float *DecodingSession::outputRow(int frame) const
{
    if (frame < 0 || size_t(frame) >= m_rowTable.size() || m_rowTable[size_t(frame)] < 0)
        return nullptr;
    return m_outputRing.data() + size_t(m_rowTable[size_t(frame)]) * size_t(m_outputs);
}

void DecodingSession::feedSamples(const int16_t *pcm, int n, bool last, int speechStart)
{
    if (!m_model || m_sampleRing.empty() || !pcm || n < 0)
        return;
    std::vector<int16_t> replay;
    const int16_t *input = pcm;
    int count = n;
    if (m_ringFill >= 0) {
        for (int i = 0; i < n; ++i)
            m_sampleRing[size_t((int64_t(m_ringFill) + i) % RingSamples)] = pcm[i];
        m_ringFill += n;
        if (speechStart < 0 || int64_t(m_ringFill) < int64_t(speechStart) * 160) {
            m_lastChunk = last;
            return;
        }
        m_startFrame = speechStart < 10 ? 0 : speechStart - LookBack;
        // The ring holds the newest samples only: replay from its oldest whole frame.
        const int oldest = std::max(0, m_ringFill - RingSamples);
        m_startFrame = std::max(m_startFrame, (oldest + 159) / 160);
        for (int64_t s = int64_t(m_startFrame) * 160; s < m_ringFill; ++s)
            replay.push_back(m_sampleRing[size_t(s % RingSamples)]);
        input = replay.data();
        count = int(replay.size());
        m_ringFill = -1;
    }
    // Speech that began before the oldest sample the ring kept is scored from the first frame replayed.
    const int rel = speechStart < 0 ? -1 : std::max(0, speechStart - m_startFrame);
    int produced = 0;
    if (count > 0 || last)
        m_frontEnd.feed(input, count, &produced, last);
    if (rel >= 0)
        scoreBlocks(rel, produced, last);
    m_framesProduced += produced;
    m_lastChunk = last;
}

void DecodingSession::scoreBlocks(int rel, int produced, bool last)
{
    const int featureDim = m_frontEnd.featureDim();
    float *featureRows = m_frontEnd.rows();
    int from = std::max(rel, m_networkFrames);
    int limit = m_framesProduced - LookBack + produced;
    if (from < 5)
        for (int r = -5; r < 0; ++r)
            std::memcpy(featureRows + r * featureDim, featureRows, sizeof(float) * size_t(featureDim));
    if (last) {
        limit = m_framesProduced + produced;
        if (limit > 0)
            for (int r = limit; r < limit + CFrontend::TailRows; ++r)
                std::memcpy(featureRows + size_t(r) * size_t(featureDim), featureRows + size_t(limit - 1) * size_t(featureDim), sizeof(float) * size_t(featureDim));
        limit += BlockFrames - 1;
    }
    // A block reads its window from 5 featureRows before it through the splice of its last frame;
    // a block that would pass the row table or the front end's store is not computed.
    const int skip = m_model->frameSkip;
    const int windowRows = (evaluatedFrames(skip) - 1) * (skip + 1) + m_model->meanSize / featureDim;
    int ringRow = from % OutputRingRows;
    while (from + BlockFrames <= limit && from + BlockFrames <= RowTableFrames
           && from - 5 + windowRows <= CFrontend::WorkFrames) {
        if (ringRow + BlockFrames > OutputRingRows)
            ringRow = 0;
        float *out = m_outputRing.data() + size_t(ringRow) * size_t(m_outputs);
        scoreBlock(*m_amState, featureRows + (from - 5) * featureDim, featureDim, out);
        for (int k = 0; k < BlockFrames; ++k) {
            m_rowTable[size_t(from + k)] = ringRow + k;
            for (int j = 0; j < m_silenceStates; ++j)
                if (m_silencePdfs[j] >= 0)
                    out[size_t(k) * size_t(m_outputs) + size_t(m_silencePdfs[j])] += m_silenceBoost[j];
        }
        m_networkFrames = from + BlockFrames;
        from += BlockFrames;
        ringRow += BlockFrames;
    }
}

} // namespace voxgrade
