/*
 * Binds sessions to a tiny random network, feeds them a noisy tone in pieces, and checks which
 * frames come out, how they are padded and where their scores land. The tests bind first, then
 * name silence outputs and boosts where they need them, then reset and feed. The last two
 * arguments of feedSamples say whether the audio ends here and at which frame speech starts, with
 * -1 while that is unknown. That frame counts from the start of the audio, while featureRow and
 * outputRow count from startFrame().
 */
#include "AcousticNet.h"
#include "AcousticWriter.h"
#include "Audio.h"
#include "DecodingSession.h"
#include "LoadModel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <malloc.h>
#include <random>

using namespace voxgrade;
using namespace voxtest;

namespace {

constexpr int Dim = 24;   // 8 channels
constexpr int Splice = 11; // 5 frames each side
constexpr int Outputs = 5;

// The seed is fixed, so repeated calls give the same weights. An input of 24 * 11 = 264 values
// feeds 8 hidden units, and these feed 5 outputs. Both layers carry one more row and column for
// the bias, which makes them 9 x 265 and 6 x 9.
std::unique_ptr<AcousticNet> model()
{
    std::mt19937 gen(4);
    std::uniform_real_distribution<float> d(-0.05f, 0.05f);
    voxpack::AcousticSpec s;
    s.word0 = Dim;
    s.stateCount = Outputs;
    const int in = Dim * Splice;
    voxpack::DnnLayerSpec hidden{9, in + 1, {}}, out{Outputs + 1, 9, {}};
    for (auto *l : {&hidden, &out}) {
        l->weight.resize(size_t(l->rows) * size_t(l->cols));
        for (float &w : l->weight)
            w = d(gen);
        // The last row becomes 0, ..., 0, 1. It hands the bias constant on to the next layer, so
        // it must not keep its random values.
        std::fill(l->weight.end() - l->cols, l->weight.end(), 0.0f);
        l->weight.back() = 1.0f;
    }
    s.dnn = {hidden, out};
    s.mean.assign(size_t(in), -5.0f);
    s.stdvar.assign(size_t(in), 0.3f);
    s.prior.assign(Outputs, 1.0f);
    return loadModel(voxpack::acousticSection(s), 0);
}

std::vector<int16_t> speech(int samples)
{
    auto pcm = noise(samples, 300, 8);
    addTone(pcm, 0, samples, 600, 5000);
    return pcm;
}

} // namespace

TEST(DecodingSession, EarlyStartReplaysEverythingAndRepeatsRowZero)
{
    auto net = model();
    ASSERT_NE(net, nullptr);
    DecodingSession s;
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    EXPECT_EQ(s.scale, 65.0f);
    s.reset();
    const auto pcm = speech(16000);
    // With the start unknown, the samples are only held. The second call names frame 3; nine
    // frames of look-back would give -6, so the start is held at 0.
    s.feedSamples(pcm.data(), 8000, false, -1);
    EXPECT_EQ(s.framesProduced(), 0);
    s.feedSamples(pcm.data() + 8000, 8000, true, 3);
    EXPECT_EQ(s.startFrame(), 0);
    EXPECT_EQ(s.framesProduced(), (16000 - 400) / 160 + 1);
    for (int r = -5; r < 0; ++r)
        for (int d = 0; d < Dim; ++d)
            ASSERT_EQ(s.featureRow(r)[d], s.featureRow(0)[d]);
    // The last block is computed although 98 frames are no multiple of 32.
    EXPECT_EQ(s.networkFrames(), 3 + 32 * 3);
    // Scoring begins at the speech start, not at row 0: the blocks cover frames 3-34, 35-66 and
    // 67-98, and frame 2 gets no scores.
    EXPECT_NE(s.outputRow(97), nullptr);
    EXPECT_EQ(s.outputRow(2), nullptr);
    // The final padding repeats the last frame after it.
    for (int d = 0; d < Dim; ++d)
        ASSERT_EQ(s.featureRow(98)[d], s.featureRow(97)[d]);
}

TEST(DecodingSession, LateStartKeepsNineFramesOfLookBack)
{
    auto net = model();
    DecodingSession s;
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    s.reset();
    const auto pcm = speech(32000);
    s.feedSamples(pcm.data(), 16000, false, 40);
    // 40 - 9 = 31, so session frame 9 is frame 40 of the audio.
    EXPECT_EQ(s.startFrame(), 31);
    // The first block starts at session frame 9, the speech start.
    EXPECT_EQ(s.outputRow(8), nullptr);
    ASSERT_NE(s.outputRow(9), nullptr);

    // Its rows are the network's scores of the features from 5 rows before it.
    auto state = newAmState(*net);
    std::vector<float> want(size_t(BlockFrames) * Outputs);
    // The block's last frame is 9 + 31 = 40 and looks five rows ahead, so feature rows 4 to 45 are
    // read, one after another in memory.
    scoreBlock(*state, s.featureRow(9 - 5), Dim, want.data());
    for (int k = 0; k < BlockFrames; ++k)
        for (int o = 0; o < Outputs; ++o)
            ASSERT_FLOAT_EQ(s.outputRow(9 + k)[o], want[size_t(k * Outputs + o)]) << k;
    // Later blocks reuse the ring of 132 rows: frame 9's row is taken again once the ring wraps.
    s.feedSamples(pcm.data() + 16000, 16000, false, 40);
    // Blocks from 9 fill ring rows 9 ... 104; the block of frames 105 ... 136 starts the ring again.
    ASSERT_GE(s.networkFrames(), 137);
    // This compares addresses, not scores. The fourth block restarts at ring row 0, so frame 114
    // lies in row 114 - 105 = 9, which frame 9 had before. A pointer from outputRow is good only
    // until its row is reused.
    EXPECT_EQ(s.outputRow(9), s.outputRow(114));
}

TEST(DecodingSession, StartBeyondTheRingReplaysTheOldestWholeFrame)
{
    auto net = model();
    DecodingSession s;
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    s.reset();
    const auto pcm = speech(16000);
    // 12.5 s buffered; the start (frame 100, at 1 s) is known only then.
    for (int i = 0; i < 12; ++i)
        s.feedSamples(pcm.data(), 16000, false, -1);
    s.feedSamples(pcm.data(), 8000, false, 100);
    const int held = 12 * 16000 + 8000;
    // Adding 159 rounds up, because a frame whose first samples are overwritten cannot be
    // replayed. If the oldest held sample were number 161, the result would be (161 + 159) / 160 =
    // 2, the frame that begins at sample 320.
    EXPECT_EQ(s.startFrame(), (held - DecodingSession::RingSamples + 159) / 160);
    EXPECT_GT(s.framesProduced(), 0);
}

TEST(DecodingSession, StartOlderThanTheRingIsScoredFromTheFirstReplayedFrame)
{
    auto net = model();
    DecodingSession s;
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    s.reset();
    const auto pcm = speech(16000);
    for (int i = 0; i < 12; ++i)
        s.feedSamples(pcm.data(), 16000, false, -1);
    // The start lies 11 s back, before everything the ring still holds.
    s.feedSamples(pcm.data(), 8000, true, 100);
    // If the ring still held frame 100, the checks below would not reach the case meant here. As
    // the start lies before row 0, scoring has to begin at row 0.
    ASSERT_GT(s.startFrame(), 100);
    EXPECT_GE(s.networkFrames(), s.framesProduced());
    EXPECT_NE(s.outputRow(0), nullptr);
    EXPECT_NE(s.outputRow(s.framesProduced() - 1), nullptr);
}

TEST(DecodingSession, SilenceBoostGoesToTheSilenceOutputs)
{
    auto net = model();
    DecodingSession plain, boosted;
    ASSERT_EQ(plain.bind(*net, Dim, -1), 0);
    ASSERT_EQ(boosted.bind(*net, Dim, -1), 0);
    // The first argument of setSilenceBoost is a position in this list, not an output number:
    // boost 0 goes to output 3 and boost 1 to output 1. The model has outputs 0 to 4 only.
    const int16_t pdfs[3] = {3, 1, 77};
    boosted.setSilencePdfs(pdfs, 3);
    boosted.setSilenceBoost(0, 2.0f);
    boosted.setSilenceBoost(1, -1.0f);
    boosted.setSilenceBoost(2, 9.0f); // its pdf is no output: ignored
    plain.reset();
    boosted.reset();
    const auto pcm = speech(16000);
    plain.feedSamples(pcm.data(), 16000, true, 0);
    boosted.feedSamples(pcm.data(), 16000, true, 0);
    ASSERT_NE(plain.outputRow(10), nullptr);
    EXPECT_FLOAT_EQ(boosted.outputRow(10)[3], plain.outputRow(10)[3] + 2.0f);
    EXPECT_FLOAT_EQ(boosted.outputRow(10)[1], plain.outputRow(10)[1] - 1.0f);
    EXPECT_FLOAT_EQ(boosted.outputRow(10)[0], plain.outputRow(10)[0]);
}

TEST(DecodingSession, SilenceBoostStaysWithItsStatePastAStateWithoutOutput)
{
    auto net = model();
    DecodingSession plain, boosted;
    ASSERT_EQ(plain.bind(*net, Dim, -1), 0);
    ASSERT_EQ(boosted.bind(*net, Dim, -1), 0);
    // The unusable entry now comes first. If it were dropped and the others moved up, output 1
    // would get 9 and output 3 would get -1, so positions must be kept.
    const int16_t pdfs[3] = {77, 1, 3};
    boosted.setSilencePdfs(pdfs, 3);
    boosted.setSilenceBoost(0, 9.0f);
    boosted.setSilenceBoost(1, -1.0f);
    boosted.setSilenceBoost(2, 2.0f);
    plain.reset();
    boosted.reset();
    const auto pcm = speech(16000);
    plain.feedSamples(pcm.data(), 16000, true, 0);
    boosted.feedSamples(pcm.data(), 16000, true, 0);
    ASSERT_NE(plain.outputRow(10), nullptr);
    EXPECT_FLOAT_EQ(boosted.outputRow(10)[1], plain.outputRow(10)[1] - 1.0f);
    EXPECT_FLOAT_EQ(boosted.outputRow(10)[3], plain.outputRow(10)[3] + 2.0f);
}

TEST(DecodingSession, ReleaseForgetsTheModelsSilenceOutputs)
{
    auto net = model();
    DecodingSession plain, rebound;
    ASSERT_EQ(plain.bind(*net, Dim, -1), 0);
    ASSERT_EQ(rebound.bind(*net, Dim, -1), 0);
    const int16_t pdfs[1] = {4};
    rebound.setSilencePdfs(pdfs, 1);
    rebound.setSilenceBoost(0, 3.0f);
    rebound.release();
    // Bound again without naming silence outputs: no output of the new binding is boosted.
    ASSERT_EQ(rebound.bind(*net, Dim, -1), 0);
    plain.reset();
    rebound.reset();
    const auto pcm = speech(16000);
    plain.feedSamples(pcm.data(), 16000, true, 0);
    rebound.feedSamples(pcm.data(), 16000, true, 0);
    ASSERT_NE(plain.outputRow(10), nullptr);
    EXPECT_FLOAT_EQ(rebound.outputRow(10)[4], plain.outputRow(10)[4]);
}

TEST(DecodingSession, ReleaseGivesBackTheUtteranceBuffers)
{
    // uordblks counts the bytes in use inside malloc's arenas and hblkhd those in blocks mapped on
    // their own. A large buffer can land in either, so only the sum shows whether it was given
    // back.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return (long long)(m.uordblks + m.hblkhd);
    };
    auto net = model();
    DecodingSession s;
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    // The baseline is taken after bind but before reset, so it leaves out what reset allocates.
    // The limit below is the ring's size in bytes rather than zero, which tolerates small
    // differences in the heap.
    const long long bound = inUse();
    s.reset();
    s.release();
    ASSERT_EQ(s.bind(*net, Dim, -1), 0);
    // Bound again, the session holds what a first binding holds, not the sample ring of the last one.
    EXPECT_LT(inUse() - bound, (long long)(DecodingSession::RingSamples * sizeof(int16_t)));
}

TEST(DecodingSession, RefusesAFeatureDimensionTheModelCannotSplice)
{
    auto net = model();
    DecodingSession s;
    // The network takes 264 values, which is 11 frames of 24. Neither 25 nor 30 divides 264,
    // although 30 is a multiple of three just as 24 is.
    EXPECT_EQ(s.bind(*net, 25, -1), -1);
    EXPECT_EQ(s.bind(*net, 30, -1), -1);
    // After a refused bind, reset and feedSamples can still be called, and they yield no frames.
    s.reset();
    const auto pcm = speech(1600);
    s.feedSamples(pcm.data(), 1600, true, 0);
    EXPECT_EQ(s.framesProduced(), 0);
}
