// Acoustic models read from a pack section: feed-forward networks (float or 8-bit weights with
// a step per row) and projected-LSTM networks with one affine output layer (float or 8-bit).
// Every model is held as float matrices.
#pragma once

#include "MemPool.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace voxgrade {

struct ModelInfo {
    int32_t word0 = 0; // feature dimension handed to the front end
    int32_t layerCount = 0;
    int32_t stateCount = 0;
    int32_t modelType = 0; // as stored: 0 float DNN, 1 fixed DNN, 2 float LSTM, 3 fixed LSTM
    int32_t word3 = 0;
    int32_t statenum = 0;
    int32_t ctc = 0;
};

struct AmLayer {
    int32_t layerType = 0; // 0 in feed-forward models, 1 affine, 2 projected LSTM
    int32_t rows = 0;      // dimM / OutputDim / P
    int32_t cols = 0;      // dimN / InputDim
    int32_t cellDim = 0;   // C
    CountedVector<float> weight; // rows x cols (feed-forward, affine) or gifo_x 4C x I
    CountedVector<float> gifoM;  // 4C x P
    CountedVector<float> rM;     // P x C
    CountedVector<float> bias;   // affine: rows; LSTM: 4C
    CountedVector<float> peep;   // i_c, f_c, o_c: 3C
    float cellClip = 50.0f;
};

struct AcousticNet {
    AcousticNet() = default;
    AcousticNet(const AcousticNet &) = delete;
    AcousticNet &operator=(const AcousticNet &) = delete;
    // Releases the model and all it owns (freeAcousticNet); a feed-forward model says so.
    ~AcousticNet();
    int32_t meanSize = 0;
    CountedVector<float> mean, stdvar, logPrior;
    int32_t layerCount = 0;
    int32_t lstmLayerCount = 0;
    std::unique_ptr<AmLayer[]> layers;
    int32_t frameSkip = 0;
    int32_t modelType = 0; // 0 feed-forward, 2 or 3 recurrent

    bool recurrent() const { return modelType != 0; }
    // Scores per frame: the last layer's width (less the bias row of a feed-forward model).
    int outputs() const;
};

// Block geometry: 32 output frames, T evaluated frames at frame skip k.
constexpr int BlockFrames = 32;
inline int evaluatedFrames(int frameSkip) { return (BlockFrames + frameSkip) / (frameSkip + 1); }

// Reads the model of length bytes at offset of file. Null, with a "SERIOUS" line, for a section
// that ends early, dimensions that are not positive or do not chain, limits of the scoring
// buffers at frameSkip, a mean size that is not 1 to 11 frames of word0, priors that are not one
// positive count per output, non-finite values and a recurrent head text of fewer than two numbers.
std::unique_ptr<AcousticNet> loadAcousticNet(FILE *file, long offset, long length, int frameSkip, ModelInfo *info);

} // namespace voxgrade
