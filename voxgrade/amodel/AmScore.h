// Scoring of feature blocks with a loaded acoustic model: 32 output frames a block, every
// (frameSkip + 1)-th frame evaluated and its scores repeated. A score is the log posterior of a
// state less its log prior. Recurrent models carry their LSTM state from block to block.
#pragma once

#include "AcousticNet.h"

#include <memory>
#include <vector>

namespace voxgrade {

struct AmState {
    AmState() = default;
    AmState(const AmState &) = delete;
    AmState &operator=(const AmState &) = delete;
    ~AmState();
    const AcousticNet *model = nullptr;
    bool feedForward = false; // said when released, without looking at a model that may be gone
    std::vector<CountedVector<float>> cell, output; // per LSTM layer: c (C) and r (P)
    CountedVector<float> a, b, gates, scratch, hidden, projected;
    CountedVector<float> column; // one frame's layer input, gathered for its dot products
    CountedVector<float> block; // the last hidden activations, between the two scoring stages
};

std::unique_ptr<AmState> newAmState(const AcousticNet &model);
int resetAmState(AmState &state);
// Releases the state and all it owns (the feed-forward family says so on the console).
void freeAmState(std::unique_ptr<AmState> &state);

// window: rows of featureDim floats; evaluated frame t takes meanSize floats from row
// t * (frameSkip + 1). out: 32 rows of model.outputs() scores. -1 for a feature dimension that
// does not divide the model's input.
int scoreBlock(AmState &state, const float *window, int featureDim, float *out);

float amSigmoid(float x);
float amTanh(float x);

} // namespace voxgrade
