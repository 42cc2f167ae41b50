// Speech engine costs per second of audio. Beside each figure, a baseline from the same run:
// the detector and the front end beside one pass of decimation and absolute sums over the same
// samples; block scoring of random models of full size (feed-forward 1,320 in, 4 x 1,024, 6,000
// out; projected LSTM 3 x 1,024/512, 7,008 out) beside bare Eigen products of the same sizes,
// 32 frames at once and frame by frame; model loading beside reading the same bytes.
// "--quick" runs small models and short audio.
#include "AcousticNet.h"
#include "AcousticWriter.h"
#include "AmScore.h"
#include "CFrontend.h"
#include "Detector.h"

#include <Eigen/Dense>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace voxgrade;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void report(const char *figure, double value, const char *unit, const char *baseline, double base)
{
    std::printf("%-46s %10.3f %-12s | %-36s %10.3f | ratio %.3g\n", figure, value, unit, baseline, base,
                base > 0 ? value / base : 0.0);
}

std::vector<float> randoms(size_t n, std::mt19937 &gen, float range)
{
    std::uniform_real_distribution<float> d(-range, range);
    std::vector<float> v(n);
    for (float &x : v)
        x = d(gen);
    return v;
}

voxpack::AcousticSpec dnnSpec(int in, int hidden, int layers, int outputs)
{
    std::mt19937 gen(1);
    voxpack::AcousticSpec s;
    s.word0 = in / 11;
    s.stateCount = outputs;
    int cols = in + 1;
    for (int l = 0; l <= layers; ++l) {
        const int rows = (l == layers ? outputs : hidden) + 1;
        s.dnn.push_back({rows, cols, randoms(size_t(rows) * size_t(cols), gen, 0.05f)});
        cols = rows;
    }
    s.mean.assign(size_t(in), 0.0f);
    s.stdvar.assign(size_t(in), 1.0f);
    s.prior.assign(size_t(outputs), 1.0f);
    return s;
}

voxpack::AcousticSpec lstmSpec(int in, int cell, int proj, int layers, int outputs)
{
    std::mt19937 gen(2);
    voxpack::AcousticSpec s;
    s.kind = 2;
    s.head = "1:1";
    s.word0 = in / 11;
    s.stateCount = outputs;
    int width = in;
    for (int l = 0; l < layers; ++l) {
        voxpack::LstmLayerSpec L;
        L.cell = cell;
        L.input = width;
        L.output = proj;
        L.gifoX = randoms(size_t(4 * cell) * size_t(width), gen, 0.02f);
        L.gifoM = randoms(size_t(4 * cell) * size_t(proj), gen, 0.02f);
        L.bias = randoms(size_t(4 * cell), gen, 0.1f);
        L.peep = randoms(size_t(3 * cell), gen, 0.1f);
        L.rM = randoms(size_t(proj) * size_t(cell), gen, 0.02f);
        s.lstm.push_back(L);
        width = proj;
    }
    s.affine = {outputs, proj, randoms(size_t(outputs) * size_t(proj), gen, 0.05f), randoms(size_t(outputs), gen, 0.1f)};
    s.mean.assign(size_t(in), 0.0f);
    s.stdvar.assign(size_t(in), 1.0f);
    s.prior.assign(size_t(outputs), 1.0f);
    return s;
}

std::unique_ptr<AcousticNet> load(const voxpack::Bytes &section, double *loadSeconds, double *readSeconds)
{
    FILE *f = std::tmpfile();
    std::fwrite(section.data(), 1, section.size(), f);
    std::vector<uint8_t> copy(section.size());
    auto t = Clock::now();
    std::rewind(f);
    if (std::fread(copy.data(), 1, copy.size(), f) != copy.size())
        return nullptr;
    *readSeconds = seconds(t);
    // The loader's progress lines are kept out of the figures.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    t = Clock::now();
    auto net = loadAcousticNet(f, 0, long(section.size()), 0, nullptr);
    *loadSeconds = seconds(t);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    std::fclose(f);
    return net;
}

// The layer shapes a block multiplies: rows x cols per matrix.
std::vector<std::pair<int, int>> shapes(const AcousticNet &net)
{
    std::vector<std::pair<int, int>> out;
    for (int l = 0; l < net.layerCount; ++l) {
        const AmLayer &L = net.layers[size_t(l)];
        if (L.layerType == 2) {
            out.push_back({4 * L.cellDim, L.cols});
            out.push_back({4 * L.cellDim, L.rows});
            out.push_back({L.rows, L.cellDim});
        } else {
            out.push_back({L.rows, L.cols});
        }
    }
    return out;
}

void benchModel(const char *name, const voxpack::AcousticSpec &spec, double audioSeconds)
{
    double loadS = 0, readS = 0;
    const voxpack::Bytes section = voxpack::acousticSection(spec);
    auto net = load(section, &loadS, &readS);
    if (!net) {
        std::printf("%s: model did not load\n", name);
        return;
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s load (%.1f MB)", name, double(section.size()) / 1e6);
    report(figure, loadS * 1000, "ms", "plain read of the same bytes", readS * 1000);

    const int dim = spec.word0;
    auto state = newAmState(*net);
    std::mt19937 gen(5);
    const std::vector<float> window = randoms(size_t(dim) * 48, gen, 1.0f);
    std::vector<float> out(size_t(BlockFrames) * size_t(net->outputs()));
    const int blocks = int(std::ceil(audioSeconds * 100 / BlockFrames));
    auto t = Clock::now();
    for (int b = 0; b < blocks; ++b)
        scoreBlock(*state, window.data(), dim, out.data());
    const double scoring = seconds(t) / audioSeconds;

    using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    std::vector<RowMatrix> w, x, y, v, r;
    for (auto [rows, cols] : shapes(*net)) {
        w.push_back(RowMatrix::Random(rows, cols));
        x.push_back(RowMatrix::Random(cols, BlockFrames));
        y.push_back(RowMatrix(rows, BlockFrames));
        v.push_back(RowMatrix::Random(cols, 1));
        r.push_back(RowMatrix(rows, 1));
    }
    t = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (size_t i = 0; i < w.size(); ++i)
            y[i].noalias() = w[i] * x[i];
    const double product = seconds(t) / audioSeconds;
    t = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (int f = 0; f < BlockFrames; ++f)
            for (size_t i = 0; i < w.size(); ++i)
                r[i].noalias() = w[i] * v[i];
    const double matvec = seconds(t) / audioSeconds;
    std::snprintf(figure, sizeof figure, "%s scoreBlock per audio second", name);
    report(figure, scoring * 1000, "ms", "bare Eigen 32-frame products", product * 1000);
    report("", scoring * 1000, "ms", "bare Eigen matrix-vector per frame", matvec * 1000);
}

} // namespace

int main(int argc, char **argv)
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const double audioSeconds = quick ? 2.0 : 30.0;
    const int samples = int(audioSeconds * 16000);
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> noise(-200, 200);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(noise(gen) + ((i / 16000) % 2 ? 6000 * std::sin(2 * M_PI * 700 * double(i) / 16000) : 0));

    auto t = Clock::now();
    volatile long sink = 0;
    for (size_t i = 0; i < pcm.size(); i += 2)
        sink = sink + std::abs(pcm[i]);
    const double baseline = seconds(t) / audioSeconds;

    Detector detector;
    // Limits beyond the audio: every window is analysed.
    detector.setParam(4, 1000.0f);
    detector.setParam(6, 1000.0f);
    detector.setParam(5, 1000.0f);
    detector.reset();
    t = Clock::now();
    for (int at = 0; at + 1600 <= samples; at += 1600)
        detector.process(pcm.data() + at, 1600, false);
    report("detector per audio second", seconds(t) / audioSeconds * 1000, "ms", "decimation and absolute sums",
           baseline * 1000);

    CFrontend frontEnd;
    frontEnd.init(120);
    frontEnd.reset();
    int frames = 0;
    t = Clock::now();
    for (int at = 0; at + 1600 <= samples && at + 1600 <= 90 * 16000; at += 1600)
        frontEnd.feed(pcm.data() + at, 1600, &frames, false);
    report("front end per audio second (120 values)", seconds(t) / audioSeconds * 1000, "ms",
           "decimation and absolute sums", baseline * 1000);

    if (quick) {
        benchModel("dnn 132/3x64/200", dnnSpec(132, 64, 3, 200), audioSeconds);
        benchModel("lstmp 2x64/32/300", lstmSpec(132, 64, 32, 2, 300), audioSeconds);
    } else {
        benchModel("dnn 1320/4x1024/6000", dnnSpec(1320, 1024, 4, 6000), audioSeconds);
        benchModel("lstmp 3x1024/512/7008", lstmSpec(1320, 1024, 512, 3, 7008), audioSeconds);
    }
    std::printf("not measured: RecogDecode real-time factor (no decoding search in this build)\n");
    return 0;
}
