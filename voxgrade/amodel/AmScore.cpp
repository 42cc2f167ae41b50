#include "AmScore.h"

#include "GemmProduct.h"
#include "MatrixKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace voxgrade {

namespace {

void writeRepeated(const float *scores, int outputs, int t, int skip, float *out)
{
    for (int r = t * (skip + 1); r <= t * (skip + 1) + skip && r < BlockFrames; ++r)
        std::copy(scores, scores + outputs, out + size_t(r) * size_t(outputs));
}

void logSoftmax(float *v, int n)
{
    const float m = *std::max_element(v, v + n);
    const int grouped = n - n % 4;
    const __m128 top = _mm_set1_ps(m);
    for (int i = 0; i < grouped; i += 4)
        _mm_storeu_ps(v + i, vexp4(_mm_sub_ps(_mm_loadu_ps(v + i), top)));
    for (int i = grouped; i < n; ++i)
        v[i] = float(std::exp(double(v[i] - m)));
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    const float inv = 1.0f / sum;
    const __m128 scale = _mm_set1_ps(inv);
    for (int i = 0; i < grouped; i += 4)
        _mm_storeu_ps(v + i, vlog4(_mm_mul_ps(_mm_loadu_ps(v + i), scale)));
    for (int i = grouped; i < n; ++i) {
        const float p = v[i] * inv;
        // A remaining value whose exponential underflowed to 0 gets the four-lane floor, not -inf,
        // which would poison every path score through it.
        v[i] = p <= 0 ? -125.0f : float(std::log(double(p)));
    }
}

// Normalised inputs of the block, feature-major, with a bias row of ones when bias is set.
void normaliseInput(const AcousticNet &net, const float *window, int featureDim, int evaluated, bool bias, float *x)
{
    const int skip = net.frameSkip;
    for (int t = 0; t < evaluated; ++t) {
        const float *in = window + size_t(t) * size_t(skip + 1) * size_t(featureDim);
        for (int d = 0; d < net.meanSize; ++d)
            x[size_t(d) * size_t(evaluated) + size_t(t)] = (net.mean[size_t(d)] + in[d]) * net.stdvar[size_t(d)];
        if (bias)
            x[size_t(net.meanSize) * size_t(evaluated) + size_t(t)] = 1.0f;
    }
}

// The hidden layers of the feed-forward family; the last hidden activations (feature-major, T
// frames, bias row included) go to block. Their rows per frame.
int dnnscoreFeedForward(AmState &s, const float *window, int featureDim, float *block)
{
    const AcousticNet &net = *s.model;
    std::printf("warning dnnscore %d\n", net.modelType);
    const int T = evaluatedFrames(net.frameSkip);
    float *x = s.a.data(), *y = s.b.data();
    normaliseInput(net, window, featureDim, T, true, x);
    int width = net.meanSize + 1;
    for (int l = 0; l + 1 < net.layerCount; ++l) {
        const AmLayer &layer = net.layers[size_t(l)];
        matMulFrames(layer.weight.data(), layer.rows, layer.cols, x, T, y, s.column.data());
        for (size_t i = 0; i < size_t(layer.rows - 1) * size_t(T); ++i)
            y[i] = amSigmoid(y[i]);
        std::swap(x, y);
        width = layer.rows;
    }
    std::copy(x, x + size_t(width) * size_t(T), block);
    return width;
}

// The output layer of the feed-forward family: log-softmax of all rows but the bias row, less
// the log priors, each evaluated frame repeated over its output rows.
void outputScoresFeedForward(AmState &s, const float *block, float *out)
{
    const AcousticNet &net = *s.model;
    const int T = evaluatedFrames(net.frameSkip);
    const AmLayer &last = net.layers[size_t(net.layerCount - 1)];
    float *y = s.b.data();
    matMulFrames(last.weight.data(), last.rows, last.cols, block, T, y, s.column.data());
    const int outputs = last.rows - 1;
    float *z = s.scratch.data();
    for (int t = 0; t < T; ++t) {
        for (int i = 0; i < outputs; ++i)
            z[i] = y[size_t(i) * size_t(T) + size_t(t)];
        logSoftmax(z, outputs);
        for (int i = 0; i < outputs; ++i)
            z[i] -= net.logPrior[size_t(i)];
        writeRepeated(z, outputs, t, net.frameSkip, out);
    }
}

// The LSTM layers of the recurrent family, frame by frame with the state carried over; the last
// layer's outputs (feature-major, T frames) go to block. Their rows per frame.
int dnnscoreRecurrent(AmState &s, const float *window, int featureDim, float *block)
{
    const AcousticNet &net = *s.model;
    const int T = evaluatedFrames(net.frameSkip);
    float *a = s.a.data(), *b = s.b.data(), *z = s.gates.data();
    normaliseInput(net, window, featureDim, T, false, a);
    int lstm = 0;
    int width = net.meanSize;
    for (int l = 0; l + 1 < net.layerCount; ++l) {
        const AmLayer &layer = net.layers[size_t(l)];
        if (layer.layerType != 2)
            continue;
        const int C = layer.cellDim, P = layer.rows, G = 4 * C;
        gemmProduct(layer.weight.data(), G, layer.cols, a, T, b);
        for (int t = 0; t < T; ++t)
            for (int g = 0; g < G; ++g)
                z[size_t(t) * size_t(G) + size_t(g)] = layer.bias[size_t(g)] + b[size_t(g) * size_t(T) + size_t(t)];
        float *c = s.cell[size_t(lstm)].data(), *r = s.output[size_t(lstm)].data();
        const float *ic = layer.peep.data(), *fc = ic + C, *oc = fc + C;
        float *h = s.hidden.data(), *next = s.projected.data();
        for (int t = 0; t < T; ++t) {
            float *gate = z + size_t(t) * size_t(G);
            matVecAdd(layer.gifoM.data(), G, P, r, gate, gate);
            float *ag = gate, *ai = gate + C, *af = gate + 2 * C, *ao = gate + 3 * C;
            // The peepholes see the previous cell.
            mulAddVec(ic, c, ai, C);
            mulAddVec(fc, c, af, C);
            for (int k = 0; k < C; ++k) {
                ag[k] = amTanh(ag[k]) * amSigmoid(ai[k]);
                af[k] = amSigmoid(af[k]);
            }
            mulVec(af, c, af, C);
            for (int k = 0; k < C; ++k) {
                c[k] = std::clamp(ag[k] + af[k], -layer.cellClip, layer.cellClip);
                const float o = amSigmoid(ao[k] + oc[k] * c[k]);
                h[k] = o * amTanh(c[k]);
            }
            matMulFrames(layer.rM.data(), P, C, h, 1, next, s.column.data());
            std::copy(next, next + P, r);
            for (int p = 0; p < P; ++p)
                a[size_t(p) * size_t(T) + size_t(t)] = next[p];
        }
        width = P;
        if (++lstm == net.lstmLayerCount)
            for (size_t i = 0; i < size_t(P) * size_t(T); ++i)
                a[i] = amTanh(a[i]);
    }
    std::copy(a, a + size_t(width) * size_t(T), block);
    return width;
}

// The affine output layer of the recurrent family: softmax with its exponent floored at -64,
// log probabilities floored at -125, less the log priors, each evaluated frame repeated.
void outputScoresRecurrent(AmState &s, const float *block, int width, float *out)
{
    const AcousticNet &net = *s.model;
    const int T = evaluatedFrames(net.frameSkip);
    const AmLayer &last = net.layers[size_t(net.layerCount - 1)];
    const int S = last.rows;
    float *b = s.b.data();
    gemmProduct(last.weight.data(), S, width, block, T, b);
    float *v = s.scratch.data();
    for (int t = 0; t < T; ++t) {
        float m = -1e20f;
        for (int i = 0; i < S; ++i) {
            v[i] = last.bias[size_t(i)] + b[size_t(i) * size_t(T) + size_t(t)];
            m = std::max(m, v[i]);
        }
        float sum = 0;
        for (int i = 0; i < S; ++i) {
            const float d = std::max(v[i] - m, -64.0f);
            v[i] = float(std::exp(double(d)));
            sum += v[i];
        }
        for (int i = 0; i < S; ++i) {
            const float p = v[i] / sum;
            v[i] = (p <= 1e-37f ? -125.0f : float(std::log(double(p)))) - net.logPrior[size_t(i)];
        }
        writeRepeated(v, S, t, net.frameSkip, out);
    }
}

// The hidden layers of either family into block; the rows per frame written there.
int dnnscore(AmState &s, const float *window, int featureDim, float *block)
{
    return s.model->recurrent() ? dnnscoreRecurrent(s, window, featureDim, block)
                                : dnnscoreFeedForward(s, window, featureDim, block);
}

// The output layer of either family from block (width rows per frame) into the 32 output rows.
void outputScores(AmState &s, const float *block, int width, float *out)
{
    if (s.model->recurrent())
        outputScoresRecurrent(s, block, width, out);
    else
        outputScoresFeedForward(s, block, out);
}

} // namespace

float amSigmoid(float x)
{
    const float e = float(std::exp(-double(x)));
    return 1.0f / (1.0f + e);
}

float amTanh(float x)
{
    const float e = float(std::exp(-std::fabs(double(x))));
    const float e2 = e * e;
    const double v = x > 0 ? 2.0 / (double(e2) + 1.0) - 1.0 : 1.0 - 2.0 / (double(e2) + 1.0);
    return float(v);
}

AmState::~AmState()
{
    if (feedForward)
        std::printf("bpWDeleted\n");
}

void freeAmState(std::unique_ptr<AmState> &state)
{
    state.reset();
}

std::unique_ptr<AmState> newAmState(const AcousticNet &model)
{
    auto s = std::make_unique<AmState>();
    s->model = &model;
    const size_t T = size_t(evaluatedFrames(model.frameSkip));
    size_t widest = size_t(model.meanSize) + 1;
    size_t gates = 0;
    for (int l = 0; l < model.layerCount; ++l) {
        const AmLayer &layer = model.layers[size_t(l)];
        widest = std::max({widest, size_t(layer.rows), size_t(layer.cols), size_t(4) * size_t(layer.cellDim)});
        if (layer.layerType == 2) {
            s->cell.emplace_back(size_t(layer.cellDim), 0.0f);
            s->output.emplace_back(size_t(layer.rows), 0.0f);
            gates = std::max(gates, size_t(4) * size_t(layer.cellDim));
        }
    }
    s->a.assign(widest * (T + 1), 0.0f);
    s->b.assign(widest * (T + 1), 0.0f);
    s->block.assign(widest * T, 0.0f);
    s->gates.assign(gates * T, 0.0f);
    s->scratch.assign(widest, 0.0f);
    s->hidden.assign(widest, 0.0f);
    s->projected.assign(widest, 0.0f);
    s->column.assign(widest, 0.0f);
    s->feedForward = !model.recurrent();
    if (s->feedForward)
        std::printf("bpNetInitd\n");
    return s;
}

int resetAmState(AmState &state)
{
    for (auto &c : state.cell)
        std::fill(c.begin(), c.end(), 0.0f);
    for (auto &r : state.output)
        std::fill(r.begin(), r.end(), 0.0f);
    return 0;
}

int scoreBlock(AmState &state, const float *window, int featureDim, float *out)
{
    // The caller's window holds whole feature rows; an input of part rows would read past them.
    if (!state.model || !window || !out || featureDim <= 0 || state.model->meanSize % featureDim != 0)
        return -1;
    float *block = state.block.data();
    const int width = dnnscore(state, window, featureDim, block);
    outputScores(state, block, width, out);
    return 0;
}

} // namespace voxgrade
