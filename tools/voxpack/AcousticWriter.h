// Acoustic model sections in the four stored kinds: float or 8-bit feed-forward networks and
// float or 8-bit projected-LSTM networks with an affine output layer.
#pragma once

#include "PackWriter.h"

#include <string>
#include <vector>

namespace voxpack {

struct DnnLayerSpec {
    int rows = 0, cols = 0; // including the bias row and the bias column
    std::vector<float> weight;
};

struct LstmLayerSpec {
    int cell = 0, input = 0, output = 0;
    std::vector<float> gifoX, gifoM, bias, peep, rM; // 4C x I, 4C x P, 4C, 3C (i, f, o), P x C
};

struct AffineSpec {
    int output = 0, input = 0;
    std::vector<float> weight, bias;
};

struct AcousticSpec {
    int kind = 0;          // 0 float DNN, 1 fixed DNN, 2 float LSTM, 3 fixed LSTM
    std::string head;      // recurrent: "statenum:ctc[:zeropoint]"
    int word0 = 0, stateCount = 0, word3 = 0;
    std::vector<DnnLayerSpec> dnn;
    std::vector<LstmLayerSpec> lstm;
    AffineSpec affine;
    std::vector<float> mean, stdvar, prior;
};

// The whole section, its 256-byte header included (the head text at its start).
Bytes acousticSection(const AcousticSpec &spec);

void putI32(Bytes &out, int32_t v);
void putF32(Bytes &out, float v);

} // namespace voxpack
