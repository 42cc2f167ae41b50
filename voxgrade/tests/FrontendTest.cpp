/*
 * Runs synthetic noise and tones through the front end and compares the feature rows with values
 * computed here from the definitions, or with frame counts worked out by hand. The streaming tests
 * call init(), then reset(), then feed() chunk after chunk, and read the rows from rows();
 * staticFrame() is used after init() alone. Windows of 400 samples start every 160, so n samples
 * hold (n - 400) / 160 + 1 frames. A row has 120 values: 40 log energies, then their first and
 * second derivatives.
 */
#include "Audio.h"
#include "CFeatureClass.h"
#include "CFrontend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>

using voxgrade::CFrontend;
using namespace voxtest;

namespace {

constexpr int Dim = 120; // 40 channels

// Log mel energies of one window straight from the definitions, in double precision: Hamming
// window, 512-point DFT, triangular filters evenly spaced on the mel scale up to 8 kHz.
std::vector<double> referenceFrame(const int16_t *s, int channels)
{
    const int n = 512;
    auto mel = [](double hz) { return 1127.0 * std::log(1.0 + hz / 700.0); };
    const double top = mel(8000.0);
    std::vector<double> centre(size_t(channels) + 2);
    // Filter c rises from point c - 1, peaks at c and falls to c + 1, so 40 channels need 42
    // points, the outer two at 0 and 8000 Hz.
    for (int c = 0; c <= channels + 1; ++c)
        centre[size_t(c)] = top * c / (channels + 1);
    std::vector<double> out(size_t(channels), 0.0);
    // Bins 0 and 256 lie on the outer ends of the first and last filters, where the weight is
    // zero, so leaving them out changes no sum.
    for (int bin = 1; bin < 256; ++bin) {
        std::complex<double> sum = 0;
        for (int i = 0; i < 400; ++i)
            sum += s[i] * (0.54 - 0.46 * std::cos(2 * M_PI * i / 399)) * std::polar(1.0, -2 * M_PI * bin * i / n);
        const double e = std::norm(sum);
        const double m = mel(bin * 31.25);
        for (int c = 1; c <= channels; ++c) {
            double w = 0;
            if (m > centre[size_t(c) - 1] && m <= centre[size_t(c)])
                w = (m - centre[size_t(c) - 1]) / (centre[size_t(c)] - centre[size_t(c) - 1]);
            else if (m > centre[size_t(c)] && m < centre[size_t(c) + 1])
                w = (centre[size_t(c) + 1] - m) / (centre[size_t(c) + 1] - centre[size_t(c)]);
            out[size_t(c) - 1] += w * e;
        }
    }
    // Energies below 1 are raised to 1, so the smallest result is log 1 = 0; the silence test
    // relies on the same floor in the front end.
    for (double &v : out)
        v = std::log(std::max(v, 1.0));
    return out;
}

// Feeds pcm in chunks, the last one marked; returns the complete frames reported in all.
int feedAll(CFrontend &fe, const std::vector<int16_t> &pcm, int chunk)
{
    int total = 0;
    for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
        const int n = int(std::min(pcm.size() - at, size_t(chunk)));
        int frames = 0;
        // 9000 samples in chunks of 333 take 28 calls: 27 full ones reach 8991 and the last, the
        // only one marked, carries 9.
        fe.feed(pcm.data() + at, n, &frames, at + size_t(n) == pcm.size());
        total += frames;
    }
    return total;
}

} // namespace

TEST(Frontend, StaticFrameMatchesTheDoublePrecisionReference)
{
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    auto pcm = noise(400, 3000, 11);
    addTone(pcm, 0, 400, 440, 5000);
    addTone(pcm, 0, 400, 2500, 2000);
    std::vector<float> got(40);
    fe.staticFrame(pcm.data(), got.data());
    const auto want = referenceFrame(pcm.data(), 40);
    for (int c = 0; c < 40; ++c)
        EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 2e-3) << "channel " << c;
}

TEST(Frontend, BlocksCompleteFramesFourBehindUntilTheLastChunk)
{
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    fe.reset();
    const auto pcm = noise(4000, 2000);
    int frames = -1;
    // 1599 samples already hold eight windows, but no row is returned until a block of 1600 is
    // full.
    EXPECT_EQ(fe.feed(pcm.data(), 1599, &frames, false), nullptr);
    EXPECT_EQ(frames, 0);
    const float *first = fe.feed(pcm.data() + 1599, 1, &frames, false);
    // Derivatives look two frames ahead, so second derivatives need four later frames: of the 8
    // windows in 1600 samples, 8 - 4 = 4 rows are complete.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(first, fe.rows());
    EXPECT_EQ(fe.framesTotal(), 8);
    first = fe.feed(pcm.data() + 1600, 1600, &frames, false);
    // 3200 samples hold 18 windows, 14 of them complete; less the 4 reported before, that leaves
    // 10, which start at row 4.
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(first, fe.rows() + 4 * Dim);
    // The last chunk completes every extracted frame: (4000 - 400) / 160 + 1.
    fe.feed(pcm.data() + 3200, 800, &frames, true);
    EXPECT_EQ(frames, 23 - 14);
    EXPECT_EQ(fe.completeFrames(), 23);
}

TEST(Frontend, AShortLastChunkStillCompletesTheWaitingFrames)
{
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    fe.reset();
    const auto pcm = noise(1610, 2000);
    int frames = 0;
    fe.feed(pcm.data(), 1600, &frames, false);
    ASSERT_EQ(frames, 4);
    // 320 samples wait and 10 more come: no new window, but frames 4 to 7 become final.
    fe.feed(pcm.data() + 1600, 10, &frames, true);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(fe.completeFrames(), 8);
}

TEST(Frontend, FinalChunkLengths)
{
    // A second window needs 400 + 160 = 560 samples, so 559 still give one frame; 1000 give 600 /
    // 160 + 1 = 4 in integer arithmetic.
    struct {
        int samples, frames;
    } cases[] = {{399, 0}, {400, 1}, {559, 1}, {560, 2}, {1000, 4}};
    for (auto c : cases) {
        CFrontend fe;
        ASSERT_EQ(fe.init(Dim), 0);
        fe.reset();
        const auto pcm = noise(c.samples, 2000);
        int frames = -1;
        fe.feed(pcm.data(), c.samples, &frames, true);
        EXPECT_EQ(frames, c.frames) << c.samples;
    }
}

TEST(Frontend, DerivativesRegressOverReplicatedEdges)
{
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    fe.reset();
    auto pcm = noise(1000, 500, 3);
    addTone(pcm, 300, 1000, 1000, 6000);
    int frames = 0;
    fe.feed(pcm.data(), 1000, &frames, true);
    ASSERT_EQ(frames, 4);
    const float *r = fe.rows();
    auto at = [&](int t, int block, int c) {
        // Row numbers outside 0 to 3 take the nearest edge row, so at t = 0 both earlier
        // neighbours are row 0 itself.
        t = std::max(0, std::min(t, 3));
        return double(r[t * Dim + block * 40 + c]);
    };
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 40; c += 13) {
            // The divisor is 2 * (1 + 4) = 10, from the squared distances of two frames on each
            // side. At t = 0 this gives (s1 - s0 + 2 * (s2 - s0)) / 10.
            const double d = (at(t + 1, 0, c) - at(t - 1, 0, c) + 2 * (at(t + 2, 0, c) - at(t - 2, 0, c))) / 10;
            EXPECT_NEAR(at(t, 1, c), d, 1e-4) << t << " " << c;
            const double a = (at(t + 1, 1, c) - at(t - 1, 1, c) + 2 * (at(t + 2, 1, c) - at(t - 2, 1, c))) / 10;
            EXPECT_NEAR(at(t, 2, c), a, 1e-4) << t << " " << c;
        }
}

TEST(Frontend, SilenceIsZeroEverywhere)
{
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    fe.reset();
    const std::vector<int16_t> silence(3200, 0);
    int frames = 0;
    fe.feed(silence.data(), 3200, &frames, true);
    ASSERT_EQ(frames, 18);
    for (int i = 0; i < frames * Dim; ++i)
        ASSERT_EQ(fe.rows()[i], 0.0f) << i;
}

TEST(Frontend, ChunkSizesDoNotChangeTheFrames)
{
    auto pcm = noise(9000, 1500, 5);
    addTone(pcm, 2000, 7000, 800, 7000);
    CFrontend whole, pieces;
    ASSERT_EQ(whole.init(Dim), 0);
    ASSERT_EQ(pieces.init(Dim), 0);
    whole.reset();
    pieces.reset();
    // 333 is a multiple of neither the 160-sample step nor the 1600-sample block, so windows and
    // blocks straddle the chunk borders.
    const int a = feedAll(whole, pcm, 9000), b = feedAll(pieces, pcm, 333);
    ASSERT_EQ(a, b);
    ASSERT_EQ(a, (9000 - 400) / 160 + 1);
    for (int i = 0; i < a * Dim; ++i)
        ASSERT_FLOAT_EQ(whole.rows()[i], pieces.rows()[i]) << i;
}

TEST(Frontend, RefusesBadDimensionsEmptyChunksAndOverflow)
{
    for (int dim : {0, -3, 121, 3 * 257}) {
        CFrontend fe;
        EXPECT_EQ(fe.init(dim), -1) << dim;
    }
    CFrontend fe;
    ASSERT_EQ(fe.init(Dim), 0);
    int frames = -1;
    const auto pcm = noise(16000, 100);
    // Not reset yet: no stores, nothing taken.
    EXPECT_EQ(fe.feed(pcm.data(), 1600, &frames, false), nullptr);
    fe.reset();
    EXPECT_EQ(fe.feed(pcm.data(), 0, &frames, true), nullptr);
    EXPECT_EQ(frames, 0);
    // 92 s of audio fill the audio store; the feature store, kept to 9,190 frames, refuses first.
    int refusedAt = -1;
    for (int i = 0; i < 93 && refusedAt < 0; ++i) {
        fe.feed(pcm.data(), 16000, &frames, false);
        // A full second completes new rows whenever it is taken, so a count of 0 means refusal.
        // After k seconds there are 100k - 2 frames: 9098 after 91, while the 92nd would need
        // 9198, over 9190; counted from 0 that is index 91.
        if (frames == 0)
            refusedAt = i;
    }
    EXPECT_EQ(refusedAt, 91);
    EXPECT_LE(fe.framesTotal(), CFrontend::WorkFrames - CFrontend::TailRows);
    // Reset makes the front end usable again.
    fe.reset();
    fe.feed(pcm.data(), 1600, &frames, false);
    EXPECT_EQ(frames, 4);
}

TEST(Frontend, DiagnosticsNameTheirSourceAndText)
{
    const std::string frontendSource = "[..\\..\\asr_decoder\\frontend\\ServerFBANK\\CFrontend.cpp:";
    const std::string extractorSource = "[..\\..\\asr_decoder\\frontend\\ServerFBANK\\CFeatureClass.cpp:";
    const struct {
        const char *name;
        std::function<void()> act;
        std::string source, text;
    } cases[] = {
        {"reset before init", [] { CFrontend().reset(); }, frontendSource, "] Failed to set buff.\n"},
        {"bad dimension", [] { CFrontend().init(121); }, frontendSource, "] failed to init FeatureClass instance.\n"},
        {"feature kind", [] { voxgrade::CFeatureClass(16000, 2, 0.0f, 40); }, extractorSource,
         "] unsupported feat type."},
        {"no channels", [] { voxgrade::CFeatureClass(16000, 1, 0.0f, 0).init(); }, extractorSource,
         "] Illegal params passed into InitFBank.\n"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        c.act();
        const std::string out = testing::internal::GetCapturedStdout();
        // rfind from position 0 matches only at the start. The prefix stops at the colon, so what
        // is printed between it and the closing bracket is not compared.
        EXPECT_EQ(out.rfind(c.source, 0), 0u) << c.name << ": " << out;
        // Each message is the last thing printed, and ends exactly as given.
        EXPECT_TRUE(out.size() >= c.text.size() && out.compare(out.size() - c.text.size(), c.text.size(), c.text) == 0)
            << c.name << ": " << out;
    }
}
