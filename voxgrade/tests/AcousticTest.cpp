/*
 * Checks the acoustic network loader and block scorer against double-precision references written
 * out as plain loops. Most tests build a random AcousticSpec with dnnSpec or lstmSpec, pack it
 * into a section, load it and look at the net or at the 32 rows scoreBlock writes, which
 * dnnReference and lstmReference recompute from the loaded weights. Others cover the matrix
 * kernels, the four-lane exponential and logarithm, refused sections and the printed text.
 * Recurrent state lives outside the net, in the AmState and in LstmRef, so both have to be stepped
 * through the same frames in the same order.
 */
#include "AcousticNet.h"
#include "AcousticWriter.h"
#include "AmScore.h"
#include "GemmProduct.h"
#include "MatrixKernels.h"
#include "LoadModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>

using namespace voxgrade;
using voxpack::AcousticSpec;
using voxpack::Bytes;

namespace {

// Values are uniform between -range and range. The generator is taken by reference, so successive
// calls continue one sequence, and the order of the calls in a spec builder decides which weights
// it gets.
std::vector<float> randomValues(size_t n, std::mt19937 &gen, float range)
{
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<float> v(n);
    for (float &x : v)
        x = d(gen);
    return v;
}

// A feed-forward model over frames x dim inputs: hidden layers of the given widths, outputs states.
AcousticSpec dnnSpec(int kind, int dim, int frames, std::vector<int> hidden, int outputs, unsigned seed = 1)
{
    // Each matrix has one row and one column more than its layer's widths, for the bias: dim 6, 3
    // frames and a hidden width of 16 give 18 inputs and a first layer of 17 x 19. The outputs are
    // appended as one more layer of the same form.
    std::mt19937 gen(seed);
    AcousticSpec s;
    s.kind = kind;
    s.word0 = dim;
    s.stateCount = outputs;
    const int in = dim * frames;
    int cols = in + 1;
    hidden.push_back(outputs);
    for (int width : hidden) {
        voxpack::DnnLayerSpec l;
        l.rows = width + 1;
        l.cols = cols;
        l.weight = randomValues(size_t(l.rows) * size_t(l.cols), gen, 0.5f);
        // The bias row carries the bias unit to the next layer.
        std::fill(l.weight.end() - cols, l.weight.end(), 0.0f);
        // A row of zeros ending in 1 gives 1 for an input whose last element is 1, so the bias
        // unit is still 1 when it reaches the next layer.
        l.weight.back() = 1.0f;
        s.dnn.push_back(l);
        cols = width + 1;
    }
    s.mean = randomValues(size_t(in), gen, 0.2f);
    s.stdvar.assign(size_t(in), 0.8f);
    // The priors are plain counts 1, 2, 3, 1, ... that do not sum to 1, so the loader has to
    // normalise them.
    for (int i = 0; i < outputs; ++i)
        s.prior.push_back(1.0f + float(i % 3));
    return s;
}

AcousticSpec lstmSpec(int kind, const std::string &head, int dim, int frames, int layers, int cell, int proj,
                      int outputs, unsigned seed = 2)
{
    // The variable in is the input width of the layer being built: the spliced features for the
    // first one, the projection of the layer before for the rest. Cell input and gates share one
    // matrix of 4 * cell rows, while peep holds only three vectors of cell values, for the input,
    // forget and output gates.
    std::mt19937 gen(seed);
    AcousticSpec s;
    s.kind = kind;
    s.head = head;
    s.word0 = dim;
    s.stateCount = outputs;
    int in = dim * frames;
    for (int l = 0; l < layers; ++l) {
        voxpack::LstmLayerSpec L;
        L.cell = cell;
        L.input = in;
        L.output = proj;
        L.gifoX = randomValues(size_t(4 * cell * in), gen, 0.4f);
        L.gifoM = randomValues(size_t(4 * cell * proj), gen, 0.4f);
        L.bias = randomValues(size_t(4 * cell), gen, 0.2f);
        L.peep = randomValues(size_t(3 * cell), gen, 0.3f);
        L.rM = randomValues(size_t(proj * cell), gen, 0.5f);
        s.lstm.push_back(L);
        in = proj;
    }
    s.affine.output = outputs;
    s.affine.input = proj;
    s.affine.weight = randomValues(size_t(outputs * proj), gen, 1.0f);
    s.affine.bias = randomValues(size_t(outputs), gen, 0.5f);
    s.mean = randomValues(size_t(dim * frames), gen, 0.2f);
    s.stdvar.assign(size_t(dim * frames), 1.1f);
    for (int i = 0; i < outputs; ++i)
        s.prior.push_back(0.5f + float(i % 4));
    return s;
}

std::unique_ptr<AcousticNet> load(const Bytes &section, int skip, ModelInfo *info = nullptr)
{
    return voxtest::loadModel(section, skip, info);
}

double dsig(double x) { return 1 / (1 + std::exp(-x)); }

// The expected log priors, each count over the sum: 1, 1, 2 gives ln 0.25, ln 0.25 and ln 0.5.
std::vector<double> logPriors(const std::vector<float> &prior)
{
    double sum = 0;
    for (float p : prior)
        sum += p;
    std::vector<double> out;
    for (float p : prior)
        out.push_back(std::log(p / sum));
    return out;
}

// Scores of one input vector, in double precision, from the loaded (dequantised) weights.
std::vector<double> dnnReference(const AcousticNet &net, const float *in)
{
    std::vector<double> x(size_t(net.meanSize) + 1);
    // The stored mean is added and the stored stdvar multiplied, so the model holds an offset and
    // a factor, not values to subtract and divide by.
    for (int d = 0; d < net.meanSize; ++d)
        x[size_t(d)] = (double(net.mean[size_t(d)]) + in[d]) * net.stdvar[size_t(d)];
    x.back() = 1;
    for (int l = 0; l < net.layerCount; ++l) {
        const AmLayer &L = net.layers[size_t(l)];
        std::vector<double> y(size_t(L.rows), 0.0);
        for (int r = 0; r < L.rows; ++r)
            for (int c = 0; c < L.cols; ++c)
                y[size_t(r)] += double(L.weight[size_t(r) * size_t(L.cols) + size_t(c)]) * x[size_t(c)];
        // The sigmoid leaves out a hidden layer's last row, which has to stay the bias unit 1, and
        // the whole output layer, whose linear values go into the softmax below.
        if (l + 1 < net.layerCount)
            for (int r = 0; r + 1 < L.rows; ++r)
                y[size_t(r)] = dsig(y[size_t(r)]);
        x = y;
    }
    x.pop_back();
    // Taking the maximum out first keeps each exponent at or below 0, so the sum cannot overflow.
    // The score is the log softmax minus the log prior.
    double m = *std::max_element(x.begin(), x.end()), sum = 0;
    for (double v : x)
        sum += std::exp(v - m);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = x[i] - m - std::log(sum) - net.logPrior[i];
    return x;
}

// Cell values c and projected outputs r of each layer, carried from one frame to the next. An
// empty LstmRef stands for the start of an utterance; lstmReference fills it with zeros on first
// use.
struct LstmRef {
    std::vector<std::vector<double>> c, r;
};

// Advances the recurrence by one frame and returns that frame's scores. As st is changed by each
// call, frames have to be given in order and without gaps, even those whose scores are not
// compared.
std::vector<double> lstmReference(const AcousticNet &net, const float *in, LstmRef &st)
{
    std::vector<double> x(size_t(net.meanSize));
    for (int d = 0; d < net.meanSize; ++d)
        x[size_t(d)] = (double(net.mean[size_t(d)]) + in[d]) * net.stdvar[size_t(d)];
    if (st.c.empty())
        for (int l = 0; l < net.lstmLayerCount; ++l) {
            st.c.emplace_back(size_t(net.layers[size_t(l)].cellDim), 0.0);
            st.r.emplace_back(size_t(net.layers[size_t(l)].rows), 0.0);
        }
    for (int l = 0; l < net.lstmLayerCount; ++l) {
        const AmLayer &L = net.layers[size_t(l)];
        const int C = L.cellDim, P = L.rows, I = L.cols;
        // The array a holds four runs of C sums: cell input, input gate, forget gate, output gate.
        // They read the projection of the previous frame, which is replaced only at the end of the
        // layer.
        std::vector<double> a(size_t(4 * C));
        for (int g = 0; g < 4 * C; ++g) {
            double v = L.bias[size_t(g)];
            for (int i = 0; i < I; ++i)
                v += double(L.weight[size_t(g) * size_t(I) + size_t(i)]) * x[size_t(i)];
            for (int p = 0; p < P; ++p)
                v += double(L.gifoM[size_t(g) * size_t(P) + size_t(p)]) * st.r[size_t(l)][size_t(p)];
            a[size_t(g)] = v;
        }
        std::vector<double> h(static_cast<size_t>(C));
        auto &c = st.c[size_t(l)];
        for (int k = 0; k < C; ++k) {
            const double g = std::tanh(a[size_t(k)]);
            // The input and forget gates look at the old cell value, the output gate at the new,
            // clipped one, so these lines cannot change places. The clip at 50 is the cell_clip
            // the loader prints.
            const double i = dsig(a[size_t(C + k)] + L.peep[size_t(k)] * c[size_t(k)]);
            const double f = dsig(a[size_t(2 * C + k)] + L.peep[size_t(C + k)] * c[size_t(k)]);
            c[size_t(k)] = std::clamp(g * i + f * c[size_t(k)], -50.0, 50.0);
            const double o = dsig(a[size_t(3 * C + k)] + L.peep[size_t(2 * C + k)] * c[size_t(k)]);
            h[size_t(k)] = o * std::tanh(c[size_t(k)]);
        }
        std::vector<double> r(size_t(P), 0.0);
        for (int p = 0; p < P; ++p)
            for (int k = 0; k < C; ++k)
                r[size_t(p)] += double(L.rM[size_t(p) * size_t(C) + size_t(k)]) * h[size_t(k)];
        st.r[size_t(l)] = r;
        x = r;
    }
    // The last projection goes through tanh before the output layer; from one recurrent layer to
    // the next it is passed on unchanged.
    for (double &v : x)
        v = std::tanh(v);
    const AmLayer &out = net.layers[size_t(net.layerCount - 1)];
    std::vector<double> z(size_t(out.rows));
    for (int s = 0; s < out.rows; ++s) {
        z[size_t(s)] = out.bias[size_t(s)];
        for (int p = 0; p < out.cols; ++p)
            z[size_t(s)] += double(out.weight[size_t(s) * size_t(out.cols) + size_t(p)]) * x[size_t(p)];
    }
    // Differences from the maximum are floored at -64 in the sum and in the score alike, so before
    // the prior is taken off no output lies below -64 - ln(sum).
    double m = *std::max_element(z.begin(), z.end()), sum = 0;
    for (double v : z)
        sum += std::exp(std::max(v - m, -64.0));
    for (size_t s = 0; s < z.size(); ++s)
        z[s] = std::max(z[s] - m, -64.0) - std::log(sum) - net.logPrior[s];
    return z;
}

// Feature rows of a block window: enough rows for 32 frames and the splice.
std::vector<float> featureWindow(int dim, int rows, unsigned seed)
{
    // Without frame skip a block reads 31 rows more than its splice: 34 rows for a splice of 3
    // frames, 33 for 2.
    std::mt19937 gen(seed);
    return randomValues(size_t(dim) * size_t(rows), gen, 1.5f);
}

} // namespace

TEST(AcousticModel, FeedForwardScoresMatchTheReference)
{
    for (int kind : {0, 1}) {
        const AcousticSpec spec = dnnSpec(kind, 6, 3, {16, 12}, 9);
        ModelInfo info;
        auto net = load(voxpack::acousticSection(spec), 0, &info);
        ASSERT_NE(net, nullptr) << kind;
        EXPECT_EQ(info.modelType, kind);
        EXPECT_EQ(info.word0, 6);
        EXPECT_EQ(info.statenum, 3);
        EXPECT_EQ(info.ctc, 0);
        const auto priors = logPriors(spec.prior);
        // Compared with the priors of the spec, not of the net, because dnnReference uses
        // net.logPrior itself and would not notice a wrong one.
        for (size_t i = 0; i < priors.size(); ++i)
            EXPECT_NEAR(net->logPrior[i], priors[i], 1e-6);
        auto state = newAmState(*net);
        const auto window = featureWindow(6, 34, 9);
        std::vector<float> out(32 * 9);
        ASSERT_EQ(scoreBlock(*state, window.data(), 6, out.data()), 0);
        for (int t = 0; t < 32; t += 5) {
            // The reference runs on the loaded weights, so for kind 1 the quantisation error is on
            // both sides and the tolerance only has to cover the arithmetic. The input of frame t
            // is the 18 values from row t on.
            const auto want = dnnReference(*net, window.data() + t * 6);
            for (int s = 0; s < 9; ++s)
                EXPECT_NEAR(out[size_t(t * 9 + s)], want[size_t(s)], 2e-4) << kind << " frame " << t;
        }
    }
}

TEST(AcousticModel, QuantisedWeightsStayNearTheFloatOnes)
{
    const AcousticSpec spec = dnnSpec(0, 4, 1, {5}, 3);
    AcousticSpec fixed = spec;
    fixed.kind = 1;
    auto a = load(voxpack::acousticSection(spec), 0), b = load(voxpack::acousticSection(fixed), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The weights were drawn from -0.5 to 0.5, so the tolerance is that bound over 127, about
    // 0.0039.
    for (size_t i = 0; i < a->layers[0].weight.size(); ++i)
        EXPECT_NEAR(a->layers[0].weight[i], b->layers[0].weight[i], 0.5f / 127 + 1e-6);
    // The bias column and row are kept exactly.
    const AmLayer &l = b->layers[1];
    // Index cols - 1 is the end of row 0, a bias column value, and back() is the corner of the
    // bias row; both are compared for exact equality.
    EXPECT_EQ(l.weight[size_t(l.cols - 1)], spec.dnn[1].weight[size_t(l.cols - 1)]);
    EXPECT_EQ(l.weight.back(), 1.0f);
}

TEST(AcousticModel, FixedFeedForwardRowsHoldBytesAndFloats)
{
    // One layer of 3 x 4 in a two-layer model: rows 0 and 1 are a float, three bytes and a float;
    // row 2 a float and four floats.
    AcousticSpec spec = dnnSpec(1, 3, 1, {2}, 2);
    const Bytes fixed = voxpack::acousticSection(spec);
    spec.kind = 0;
    const Bytes plain = voxpack::acousticSection(spec);
    // Per quantised weight three bytes less; one step float per row more.
    const size_t weights = size_t(2 * 3 + 2 * 2), rows = 3 + 3;
    // Layers of 3 x 4 and 3 x 3 have 10 quantised weights and 6 rows, so the fixed section is 10 *
    // 3 - 6 * 4 = 6 bytes smaller.
    EXPECT_EQ(plain.size() - fixed.size(), weights * 3 - rows * 4);
}

TEST(AcousticModel, RecurrentScoresMatchTheReferenceAcrossBlocks)
{
    for (int kind : {2, 3}) {
        for (const char *head : {"1:1", "1:1:1"}) {
            const AcousticSpec spec = lstmSpec(kind, head, 4, 2, 2, 6, 5, 7);
            ModelInfo info;
            auto net = load(voxpack::acousticSection(spec), 0, &info);
            ASSERT_NE(net, nullptr) << kind << head;
            EXPECT_EQ(info.statenum, 1);
            EXPECT_EQ(info.ctc, 1);
            auto state = newAmState(*net);
            // Declared outside the block loop, like state, so the second block continues from the
            // cells the first one left. Clearing either between blocks would make the two sides
            // disagree.
            LstmRef ref;
            std::vector<float> out(32 * 7);
            for (unsigned block = 0; block < 2; ++block) {
                const auto window = featureWindow(4, 33, 20 + block);
                ASSERT_EQ(scoreBlock(*state, window.data(), 4, out.data()), 0);
                // Each frame is compared, since the reference has to be stepped through all of
                // them anyway and an error in the state would carry into later frames.
                for (int t = 0; t < 32; ++t) {
                    const auto want = lstmReference(*net, window.data() + t * 4, ref);
                    for (int s = 0; s < 7; ++s)
                        ASSERT_NEAR(out[size_t(t * 7 + s)], want[size_t(s)], 2e-4)
                            << kind << head << " block " << block << " frame " << t;
                }
            }
        }
    }
}

TEST(AcousticModel, ResetStartsTheRecurrenceAgain)
{
    auto net = load(voxpack::acousticSection(lstmSpec(2, "1:1", 4, 1, 1, 4, 3, 5)), 0);
    ASSERT_NE(net, nullptr);
    auto state = newAmState(*net);
    const auto window = featureWindow(4, 32, 5);
    std::vector<float> first(32 * 5), second(32 * 5), third(32 * 5);
    scoreBlock(*state, window.data(), 4, first.data());
    scoreBlock(*state, window.data(), 4, second.data());
    // The same window scores differently the second time because the state was carried over.
    // Without this check the equality after the reset would also hold for a scorer that keeps no
    // state.
    EXPECT_NE(first, second);
    resetAmState(*state);
    scoreBlock(*state, window.data(), 4, third.data());
    EXPECT_EQ(first, third);
}

// The block product and the frame-by-frame kernels against a plain sum, on widths below, at and
// past one and two vector widths, so that the four-lane part and the tail both count.
TEST(AcousticModel, ProductKernelsMatchAPlainSum)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int k : {1, 3, 4, 5, 7, 8, 9, 53}) {
        // W is m x k by rows, X is k x t with one frame per column, and the product is m x t. The
        // 37 rows are no multiple of 4 either.
        const int m = 37, t = 5;
        std::vector<float> w(size_t(m * k)), x(size_t(k * t)), a(static_cast<size_t>(m));
        for (float &v : w)
            v = d(gen);
        for (float &v : x)
            v = d(gen);
        for (float &v : a)
            v = d(gen);
        std::vector<double> want(size_t(m * t), 0.0);
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < t; ++c)
                for (int i = 0; i < k; ++i)
                    want[size_t(r * t + c)] += double(w[size_t(r * k + i)]) * x[size_t(i * t + c)];
        // The outputs start at 99 so that an element a kernel leaves unwritten, or adds to instead
        // of setting, fails the comparison. The vector column is working space of k floats for
        // matMulFrames.
        std::vector<float> y(size_t(m * t), 99.0f), column(size_t(k), 0.0f);
        gemmProduct(w.data(), m, k, x.data(), t, y.data());
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], want[i], 1e-4) << "gemmProduct, k " << k << " at " << i;
        // Filled again, or matMulFrames could pass on the values gemmProduct left behind.
        std::fill(y.begin(), y.end(), 99.0f);
        matMulFrames(w.data(), m, k, x.data(), t, y.data(), column.data());
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], want[i], 1e-4) << "matMulFrames, k " << k << " at " << i;
        // Column 0 of X as the vector: y = a + W x.
        std::vector<float> x0(static_cast<size_t>(k)), v(size_t(m), 99.0f);
        for (int i = 0; i < k; ++i)
            x0[size_t(i)] = x[size_t(i * t)];
        matVecAdd(w.data(), m, k, x0.data(), a.data(), v.data());
        for (int r = 0; r < m; ++r)
            ASSERT_NEAR(v[size_t(r)], a[size_t(r)] + want[size_t(r * t)], 1e-4) << "matVecAdd, k " << k << " row " << r;
        // Both start as copies of a: mulAddVec has to add the element products to it, mulVec has
        // to replace it. The length is min(k, m), 37 for k = 53, and elements past it must keep
        // their old value.
        std::vector<float> p(a.begin(), a.end()), q(a.begin(), a.end());
        mulAddVec(w.data(), x0.data(), p.data(), std::min(k, m));
        mulVec(w.data(), x0.data(), q.data(), std::min(k, m));
        for (int i = 0; i < m; ++i) {
            const bool inside = i < std::min(k, m);
            EXPECT_FLOAT_EQ(p[size_t(i)], inside ? a[size_t(i)] + w[size_t(i)] * x0[size_t(i)] : a[size_t(i)]) << k;
            EXPECT_FLOAT_EQ(q[size_t(i)], inside ? w[size_t(i)] * x0[size_t(i)] : a[size_t(i)]) << k;
        }
    }
}

// The four-lane exponential and logarithm against the double-precision ones, at the clamp and
// past it, and the logarithm's floor for lanes at or below zero.
TEST(AcousticModel, FourLaneExponentialAndLogarithm)
{
    // The second group of four mixes ordinary and clamped arguments, so a clamp in one lane must
    // not disturb its neighbours. The tolerance is relative, hence 0 where the expected value is
    // 0: those lanes must be exactly 0.
    struct {
        float x, exp;
    } exps[] = {{0.0f, 1.0f}, {1.0f, float(std::exp(1.0))}, {-10.0f, float(std::exp(-10.0))},
                {-87.0f, float(std::exp(-87.0))}, {20.5f, float(std::exp(20.5))},
                {-88.3762626647949f, 0.0f}, {-200.0f, 0.0f}, {88.0f, float(std::exp(88.0))}};
    for (size_t i = 0; i < std::size(exps); i += 4) {
        float in[4], out[4];
        for (int l = 0; l < 4; ++l)
            in[l] = exps[i + size_t(l)].x;
        _mm_storeu_ps(out, vexp4(_mm_loadu_ps(in)));
        for (int l = 0; l < 4; ++l)
            EXPECT_NEAR(out[l], exps[i + size_t(l)].exp, 2e-7 * exps[i + size_t(l)].exp) << "exp " << in[l];
    }
    // Here the tolerance is absolute. At ln 1e-30, about -69.1, neighbouring floats are some
    // 7.6e-6 apart, so that lane has to match the rounded value exactly.
    struct {
        float x, log;
    } logs[] = {{1.0f, 0.0f}, {0.5f, float(std::log(0.5))}, {3.7f, float(std::log(3.7))}, {1e-30f, float(std::log(1e-30))},
                {0.0f, -125.0f}, {-1.0f, -125.0f}, {123456.0f, float(std::log(123456.0))}, {1e-3f, float(std::log(1e-3))}};
    for (size_t i = 0; i < std::size(logs); i += 4) {
        float in[4], out[4];
        for (int l = 0; l < 4; ++l)
            in[l] = logs[i + size_t(l)].x;
        _mm_storeu_ps(out, vlog4(_mm_loadu_ps(in)));
        for (int l = 0; l < 4; ++l)
            EXPECT_NEAR(out[l], logs[i + size_t(l)].log, 2e-6) << "log " << in[l];
    }
}

TEST(AcousticModel, FrameSkipRepeatsEvaluatedFrames)
{
    // The evaluated count is 32 over skip + 1, rounded up: with skip 2, 32 / 3 gives 11 frames,
    // the last one serving only rows 30 and 31.
    struct {
        int skip, evaluated;
    } cases[] = {{0, 32}, {2, 11}, {3, 8}};
    for (auto c : cases) {
        EXPECT_EQ(evaluatedFrames(c.skip), c.evaluated);
        auto net = load(voxpack::acousticSection(dnnSpec(0, 3, 1, {4}, 4)), c.skip);
        ASSERT_NE(net, nullptr);
        auto state = newAmState(*net);
        const auto window = featureWindow(3, 40, 3);
        std::vector<float> out(32 * 4);
        scoreBlock(*state, window.data(), 3, out.data());
        for (int r = 0; r < 32; ++r) {
            // Integer division maps a row to the evaluated frame it repeats: with skip 2, row 31
            // takes evaluated frame 10, whose input begins at feature row 30.
            const int t = r / (c.skip + 1);
            const auto want = dnnReference(*net, window.data() + t * (c.skip + 1) * 3);
            EXPECT_NEAR(out[size_t(r * 4)], want[0], 2e-4) << c.skip << " row " << r;
        }
    }
}

TEST(AcousticModel, RecurrentOutputsFloorAtMinusSixtyFour)
{
    AcousticSpec spec = lstmSpec(2, "1:1", 2, 1, 1, 2, 2, 3);
    // With zero weights the logits are just the bias, so the scores do not depend on the random
    // window or on the recurrence.
    std::fill(spec.affine.weight.begin(), spec.affine.weight.end(), 0.0f);
    spec.affine.bias = {70.0f, 0.0f, 0.0f};
    spec.prior = {1, 1, 2};
    auto net = load(voxpack::acousticSection(spec), 0);
    ASSERT_NE(net, nullptr);
    EXPECT_NEAR(net->logPrior[0], std::log(0.25), 1e-6);
    EXPECT_NEAR(net->logPrior[2], std::log(0.5), 1e-6);
    auto state = newAmState(*net);
    const auto window = featureWindow(2, 32, 1);
    std::vector<float> out(32 * 3);
    scoreBlock(*state, window.data(), 2, out.data());
    // Outputs 1 and 2 lie 70 below the maximum and are raised to -64. Less the log prior that
    // gives about -64 + 1.39 = -62.61 for prior 0.25 and -64 + 0.69 = -63.31 for prior 0.5.
    const double sum = 1 + 2 * std::exp(-64.0);
    EXPECT_NEAR(out[1], std::log(std::exp(-64.0) / sum) - std::log(0.25), 1e-3);
    EXPECT_NEAR(out[2], std::log(std::exp(-64.0) / sum) - std::log(0.5), 1e-3);
    EXPECT_NEAR(out[0], -std::log(sum) - std::log(0.25), 1e-5);
}

TEST(AcousticModel, FeedForwardExponentialClampsOnlyWholeGroupsOfFour)
{
    // Five outputs: 0 to 3 form one group of four, output 4 is left over.
    AcousticSpec spec = dnnSpec(0, 2, 1, {3}, 5);
    voxpack::DnnLayerSpec &last = spec.dnn[1];
    // With the other weights zero, each output's logit is the value in its bias column, whatever
    // the hidden layer gives.
    std::fill(last.weight.begin(), last.weight.end(), 0.0f);
    const float logits[5] = {0.0f, -100.0f, 0.0f, 0.0f, -100.0f};
    for (int r = 0; r < 5; ++r)
        last.weight[size_t(r * last.cols + last.cols - 1)] = logits[r];
    // The fill cleared the corner of the bias row as well, so it is set back to 1.
    last.weight.back() = 1.0f;
    auto net = load(voxpack::acousticSection(spec), 0);
    ASSERT_NE(net, nullptr);
    auto state = newAmState(*net);
    const auto window = featureWindow(2, 32, 4);
    std::vector<float> out(32 * 5);
    ::testing::internal::CaptureStdout();
    scoreBlock(*state, window.data(), 2, out.data());
    ::testing::internal::GetCapturedStdout();
    // In the group the argument stops at -88.376..., where the four-lane exponential is 0 (2^-127
    // has no single-precision exponent), so the four-lane logarithm gives its floor.
    EXPECT_FLOAT_EQ(out[1] + net->logPrior[1], -125.0f);
    // The left-over value takes the plain exponential and logarithm: about -100 - ln 3.
    EXPECT_NEAR(out[4] + net->logPrior[4], -100.0 - std::log(3.0), 0.1);
    // The three outputs with logit 0 share the probability, 1/3 each. Adding the log prior back
    // undoes its subtraction and leaves the bare log softmax, about -1.0986.
    EXPECT_NEAR(out[0] + net->logPrior[0], -std::log(3.0), 1e-5);
}

namespace {

// A hand-made fixed recurrent model of one cell: every gifo_x weight is byte 4 with step s.
Bytes tinyFixedLstm(const char *head, float s, int8_t zp)
{
    // The head text takes 256 bytes, and the zero fill also ends the string, since only its
    // visible characters are copied.
    Bytes out(256, 0);
    std::memcpy(out.data(), head, std::strlen(head));
    const size_t colons = size_t(std::count(head, head + std::strlen(head), ':'));
    // Only a head of three numbers ending in 1, such as 3:0:1, puts a zero point byte after each
    // row's step. The rows written here have to agree with it, or each field after the first row
    // would be read from the wrong place.
    const bool zeroPoints = colons == 2 && head[std::strlen(head) - 1] == '1';
    auto row = [&](int cols) {
        voxpack::putF32(out, s);
        if (zeroPoints)
            out.push_back(uint8_t(zp));
        for (int c = 0; c < cols; ++c)
            out.push_back(4);
    };
    // The layer count 2 takes in the recurrent layer and the output layer; the 2 after word3 is
    // the type of the first, and the output layer follows further down with type 1.
    for (int v : {3, 1, 2, 1, 0, 2, 1, 1, 1})
        voxpack::putI32(out, v); // kind, word0, layers, states, word3, LSTM, C, I, P
    for (int r = 0; r < 4; ++r)
        row(1); // gifo_x 4 x 1
    for (int r = 0; r < 4; ++r)
        row(1); // gifo_m 4 x 1
    for (int i = 0; i < 4 + 3; ++i)
        voxpack::putF32(out, 0.1f); // bias, peepholes
    row(1);                         // r_m
    for (int v : {1, 1, 1})
        voxpack::putI32(out, v); // affine 1 x 1
    row(1);
    voxpack::putF32(out, 0.0f); // output bias
    // Mean 0 and stdvar 1 pass the single input value through unchanged.
    voxpack::putI32(out, 1);    // meanSize
    voxpack::putF32(out, 0.0f);
    voxpack::putF32(out, 1.0f);
    voxpack::putI32(out, 1); // priors
    voxpack::putF32(out, 1.0f);
    return out;
}

} // namespace

TEST(AcousticModel, FixedRecurrentStepsAndZeroPoints)
{
    auto plain = load(tinyFixedLstm("1:1", 0.5f, 0), 0);
    ASSERT_NE(plain, nullptr);
    // Without zero points the step divides: 4 / 0.5 = 8.
    EXPECT_FLOAT_EQ(plain->layers[0].weight[0], 8.0f);
    ModelInfo info;
    auto zero = load(tinyFixedLstm("3:0:1", 0.5f, -2), 0, &info);
    ASSERT_NE(zero, nullptr);
    // With zero points the step multiplies, after the zero point is taken off: (4 - (-2)) * 0.5 =
    // 3. The same byte and step give 8 in the other form, so the two must not be confused.
    EXPECT_FLOAT_EQ(zero->layers[0].weight[0], 3.0f);
    EXPECT_EQ(info.statenum, 3);
    EXPECT_EQ(info.ctc, 0);
}

TEST(AcousticModel, BadModelsAreRefused)
{
    const AcousticSpec dnn = dnnSpec(0, 6, 3, {8}, 5);
    const AcousticSpec lstm = lstmSpec(3, "1:1", 4, 2, 1, 3, 2, 4);
    struct Case {
        const char *what;
        AcousticSpec spec;
        int skip;
    };
    std::vector<Case> cases;
    // The spec is taken by value, so each change works on its own copy and the good model stays
    // intact for the next case.
    auto add = [&](const char *what, AcousticSpec s, auto change, int skip = 0) {
        change(s);
        cases.push_back({what, s, skip});
    };
    add("one-layer feed-forward", dnn, [](AcousticSpec &s) { s.dnn.pop_back(); s.prior.resize(8); });
    // Layer 0 has 9 rows, so layer 1 needs 9 columns. Its weights are cut to 6 x 7 along with
    // cols, so the section is still well formed and only the chain is broken.
    add("layers do not chain", dnn, [](AcousticSpec &s) { s.dnn[1].cols = 7; s.dnn[1].weight.resize(size_t(6 * 7)); });
    // Twelve values are still two whole frames of 6, but the first layer expects 18 inputs.
    add("input does not match the mean", dnn, [](AcousticSpec &s) { s.mean.resize(12); s.stdvar.resize(12); });
    // The mean's 18 values are no multiple of 4.
    add("mean not whole frames", dnn, [](AcousticSpec &s) { s.word0 = 4; });
    // Here the 18 values divide evenly, but into 18 frames of one value.
    add("mean over eleven frames", dnn, [](AcousticSpec &s) { s.word0 = 1; });
    add("prior count", dnn, [](AcousticSpec &s) { s.prior.pop_back(); });
    add("prior zero", dnn, [](AcousticSpec &s) { s.prior[2] = 0; });
    add("prior negative", dnn, [](AcousticSpec &s) { s.prior[0] = -1; });
    add("weight not finite", dnn, [](AcousticSpec &s) { s.dnn[0].weight[3] = NAN; });
    add("mean not finite", dnn, [](AcousticSpec &s) { s.mean[0] = INFINITY; });
    // The number alone is not what fails: a recurrent section marked kind 7 loads in
    // LoadingPrintsWhatItRead. Here a feed-forward body follows it.
    add("unknown kind", dnn, [](AcousticSpec &s) { s.kind = 7; });
    add("head of one number", lstm, [](AcousticSpec &s) { s.head = "1"; });
    // The projection gives 2 values while the output layer asks for 3; its weights grow to 4 x 3 =
    // 12 to keep the section readable.
    add("output layer does not chain", lstm, [](AcousticSpec &s) {
        s.affine.input = 3;
        s.affine.weight.resize(12);
    });
    add("zero cell", lstm, [](AcousticSpec &s) { s.lstm[0].cell = 0; });
    add("recurrent prior count", lstm, [](AcousticSpec &s) { s.prior.push_back(1); });
    // 1,100 values a frame enter the output layer: over the block buffer with 32 frames.
    AcousticSpec wide = dnnSpec(0, 3, 1, {1099}, 2);
    // 32 frames of 1,100 values make 35,200 floats, while the 8 evaluated frames of skip 3 make
    // 8,800.
    cases.push_back({"output input over the block buffer", wide, 0});
    for (const Case &c : cases)
        EXPECT_EQ(load(voxpack::acousticSection(c.spec), c.skip), nullptr) << c.what;
    // The same wide model fits with frame skip 3 (8 evaluated frames).
    EXPECT_NE(load(voxpack::acousticSection(wide), 3), nullptr);

    // Dimensions whose byte counts would overflow are refused before anything is read: the output
    // layer's two dimensions sit behind the header, the counts and one LSTM layer of C 3, I 8, P 2.
    {
        Bytes huge = voxpack::acousticSection(lstmSpec(2, "1:1", 4, 2, 1, 3, 2, 4));
        // The terms are the head text, five header words, the type and three dimensions of the
        // LSTM layer, and its 147 floats, 880 bytes in all. A change to the section layout has to
        // be followed here; the check that the type is 1 catches an offset that has drifted.
        const size_t affine = 256 + 20 + 16 + (12 * 8 + 12 * 2 + 12 + 9 + 2 * 3) * 4;
        int32_t type, big = 0x7fffffff;
        std::memcpy(&type, huge.data() + affine, 4);
        ASSERT_EQ(type, 1);
        // Both dimensions become 2^31 - 1. Their product times 4 bytes is just under 2^64, which
        // no signed 64-bit count can hold.
        std::memcpy(huge.data() + affine + 4, &big, 4);
        std::memcpy(huge.data() + affine + 8, &big, 4);
        EXPECT_EQ(load(huge, 0), nullptr);
    }

    // Every cut of a good section is refused.
    for (const AcousticSpec &good : {dnn, lstm}) {
        const Bytes whole = voxpack::acousticSection(good);
        // The whole section has to load first, so that a refusal below comes from the cut and not
        // from the model.
        ASSERT_NE(load(whole, 0), nullptr);
        // Cut lengths go 0, 7, 14, and so on. As 7 and 4 share no factor, the cuts fall at each of
        // the four offsets within a 4-byte value.
        for (size_t n = 0; n < whole.size(); n += 7)
            ASSERT_EQ(load(Bytes(whole.begin(), whole.begin() + long(n)), 0), nullptr) << n;
    }
}

// The loader's lines: the head text and its numbers, each recurrent layer's clip and first
// values, the normalisation vectors and priors; a feed-forward state says when it is made and
// released.
TEST(AcousticModel, LoadingPrintsWhatItRead)
{
    // Writes the section to a temporary file, loads it and returns what the load printed; the net
    // goes out through the pointer. A net held there before is destroyed once the load is done, so
    // anything it prints comes after the loader's lines.
    auto printed = [](const Bytes &section, std::unique_ptr<AcousticNet> *net) {
        FILE *f = std::tmpfile();
        std::fwrite(section.data(), 1, section.size(), f);
        ModelInfo info;
        ::testing::internal::CaptureStdout();
        *net = loadAcousticNet(f, 0, long(section.size()), 0, &info);
        std::fclose(f);
        return ::testing::internal::GetCapturedStdout();
    };
    std::unique_ptr<AcousticNet> net;
    AcousticSpec lstm = lstmSpec(2, "3:0:1", 4, 2, 1, 3, 2, 4);
    // With 3 cells the peepholes are three runs of 3, so indices 0, 3 and 6 are the first values
    // printed as i_c, f_c and o_c. These values and the mean's 0.125 are exact in binary and print
    // without rounding.
    lstm.lstm[0].peep = {0.25f, 0, 0, 0.5f, 0, 0, 0.75f, 0, 0};
    lstm.mean[0] = 0.125f;
    std::string out = printed(voxpack::acousticSection(lstm), &net);
    ASSERT_NE(net, nullptr) << out;
    char first[200];
    std::snprintf(first, sizeof first, "gifo_x %f\ngifo_m %f\nbias %f\n", double(lstm.lstm[0].gifoX[0]),
                  double(lstm.lstm[0].gifoM[0]), double(lstm.lstm[0].bias[0]));
    // Each piece is searched for on its own, so the order of the pieces is not checked, only the
    // text within each. The pieces end before values that are not spelled out, as after r_m and
    // stdvar.
    for (const std::string &line :
         {std::string("float lstm model\n3:0:1\nhead_params size: 3statenum: 3 ctc: 0 zeropoint: 1\n"),
          std::string("layer:0, InputDim:8, OutputDim:2 CellDim:3\ncell_clip 50.000000\n"),
          std::string(first), std::string("i_c 0.250000\nf_c 0.500000\no_c 0.750000\nr_m "),
          std::string("mean 8 8\nmeanSize:8\nmean 0.125000\nstdvar "), std::string("priorSize 4\nprior ")})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\nin\n" << out;
    // A kind outside the four is a float recurrent model, and no kind line is printed.
    {
        Bytes unknown = voxpack::acousticSection(lstmSpec(2, "1:1", 4, 2, 1, 3, 2, 4));
        const int32_t kind = 7;
        // The kind is the first word after the 256-byte head, so only it changes and the recurrent
        // body stays valid.
        std::memcpy(unknown.data() + 256, &kind, 4);
        FILE *f = std::tmpfile();
        std::fwrite(unknown.data(), 1, unknown.size(), f);
        ModelInfo info;
        ::testing::internal::CaptureStdout();
        net = loadAcousticNet(f, 0, long(unknown.size()), 0, &info);
        std::fclose(f);
        out = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(net, nullptr) << out;
        // info keeps the number as read, while the net carries 2, the kind it is treated as.
        EXPECT_EQ(info.modelType, 7);
        EXPECT_EQ(net->modelType, 2);
        // A match at position 0 shows that the head text is the first thing printed, with no kind
        // line before it.
        EXPECT_EQ(out.find("1:1\nhead_params size: 2statenum: 1 ctc: 1 zeropoint: 0\n"), 0u) << out;
    }
    // An empty head text keeps the recurrent defaults: statenum 1, ctc 1, no zero points.
    lstm.head = "";
    {
        const Bytes section = voxpack::acousticSection(lstm);
        FILE *f = std::tmpfile();
        std::fwrite(section.data(), 1, section.size(), f);
        ModelInfo info;
        ::testing::internal::CaptureStdout();
        net = loadAcousticNet(f, 0, long(section.size()), 0, &info);
        std::fclose(f);
        out = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(net, nullptr) << out;
        EXPECT_EQ(info.statenum, 1);
        EXPECT_EQ(info.ctc, 1);
        EXPECT_NE(out.find("float lstm model\n\nSplitStringToInts failure\nstatenum: 1 ctc: 1 zeropoint: 0\n"),
                  std::string::npos)
            << out;
    }

    out = printed(voxpack::acousticSection(dnnSpec(0, 6, 3, {8}, 5)), &net);
    ASSERT_NE(net, nullptr) << out;
    // The feed-forward reader names the kind once more before the layer count.
    EXPECT_EQ(out.find("float dnn model\nloadGlobalW_2d\nfloat dnn model\nnDepthL 2 \nstate 5 \n"), 0u) << out;
    ::testing::internal::CaptureStdout();
    {
        // The inner scope destroys the state while output is still captured and the net is still
        // alive, so its release line is part of the text compared below.
        auto state = newAmState(*net);
        std::vector<float> window(size_t(42 * 6)), scores(size_t(32 * 5));
        scoreBlock(*state, window.data(), 6, scores.data());
    }
    // One line each for making the state, scoring the all-zero window and releasing the state. The
    // comparison is exact, so a further line printed by any of the three fails the test.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bpNetInitd\nwarning dnnscore 0\nbpWDeleted\n");
    ::testing::internal::CaptureStdout();
    // The net prints the same release line as its state did, so a feed-forward model gives the
    // line twice over its life.
    net.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bpWDeleted\n");
}
