#include "Audio.h"
#include "Detector.h"

#include <gtest/gtest.h>

using voxgrade::Detector;
using namespace voxtest;

namespace {

// Feeds pcm in chunks through process and returns the last outcome.
Detector::Outcome feed(Detector &d, const std::vector<int16_t> &pcm, int chunk, bool lastAtEnd = false)
{
    Detector::Outcome o{d.state(), -1, -1};
    for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
        const int n = int(std::min(pcm.size() - at, size_t(chunk)));
        o = d.process(pcm.data() + at, n, lastAtEnd && at + size_t(n) == pcm.size());
    }
    return o;
}

// The window whose 128-sample step holds 16 kHz sample s.
int windowOf(int sample16k)
{
    return sample16k / 2 / Detector::StepSamples;
}

} // namespace

TEST(Detector, ConstructedDetectorConsumesNothingUntilReset)
{
    Detector d;
    const auto pcm = noise(16000, 8000);
    const auto o = d.process(pcm.data(), int(pcm.size()), true);
    EXPECT_EQ(o.outcome, 0);
    EXPECT_EQ(o.startPosition, -1);
    EXPECT_EQ(o.endPosition, -1);
    EXPECT_EQ(d.windowCount(), 0);
}

TEST(Detector, DigitalSilenceTimesOutAfterTheStartTimeout)
{
    Detector d;
    d.reset();
    // Window 631 is the first past the timeout; it is complete at 200 + 128 * 631 samples at 8 kHz.
    const std::vector<int16_t> before(size_t(2 * (200 + 128 * 631) - 2), 0);
    EXPECT_EQ(feed(d, before, 1600).outcome, Detector::Waiting);
    const std::vector<int16_t> more(2, 0);
    EXPECT_EQ(d.process(more.data(), 2, false).outcome, Detector::StartTimeout);
    // A timed-out detector takes no more audio.
    const int windows = d.windowCount();
    EXPECT_EQ(d.process(more.data(), 2, false).outcome, Detector::StartTimeout);
    EXPECT_EQ(d.windowCount(), windows);
}

TEST(Detector, ToneEdgesLieWithinOneWindowWithoutRolls)
{
    Detector d;
    d.setParam(0, 0); // no pre-roll
    d.setParam(1, 0); // no post-roll
    d.setParam(4, 0.5f);
    d.reset();
    auto pcm = noise(64000, 60);
    const int toneFrom = 16000, toneTo = 40000;
    addTone(pcm, toneFrom, toneTo, 1000, 8000);
    const auto o = feed(d, pcm, 1600);
    ASSERT_EQ(o.outcome, Detector::EndFound);
    // The speech decision follows the median of 11 windows, whose delay the start's five windows
    // and the end's five windows take back.
    EXPECT_NEAR(o.startPosition / Detector::StepSamples, windowOf(toneFrom), 1);
    EXPECT_NEAR(o.endPosition / Detector::StepSamples, windowOf(toneTo) + 1, 1);
}

TEST(Detector, RollsMoveTheEdgesOutward)
{
    auto pcm = noise(64000, 60);
    addTone(pcm, 16000, 40000, 700, 6000);
    Detector plain, rolled;
    plain.setParam(0, 0);
    plain.setParam(1, 0);
    rolled.setParam(0, 6);
    rolled.setParam(1, 7);
    plain.reset();
    rolled.reset();
    const auto a = feed(plain, pcm, 3200), b = feed(rolled, pcm, 3200);
    ASSERT_EQ(a.outcome, Detector::EndFound);
    ASSERT_EQ(b.outcome, Detector::EndFound);
    EXPECT_EQ(b.startPosition, a.startPosition - 6 * Detector::StepSamples);
    EXPECT_EQ(b.endPosition, a.endPosition + 7 * Detector::StepSamples);
}

TEST(Detector, LoudStartIsSpeechFromTheFirstDecision)
{
    Detector d;
    d.reset();
    const auto pcm = noise(8000, 12000);
    const auto o = feed(d, pcm, 1000);
    EXPECT_EQ(o.outcome, Detector::InSpeech);
    EXPECT_EQ(o.startPosition, 0);
}

TEST(Detector, LastChunkInSpeechEndsAtTheWindowCount)
{
    Detector d;
    d.reset();
    auto pcm = noise(32000, 60);
    addTone(pcm, 8000, 32000, 1000, 8000);
    const auto o = feed(d, pcm, 1600, true);
    EXPECT_EQ(o.outcome, Detector::EndFound);
    EXPECT_EQ(o.endPosition, d.windowCount() * Detector::StepSamples);
    EXPECT_EQ(d.state(), Detector::InSpeech);
}

TEST(Detector, TotalLimitCutsSpeechAfterTheChunkThatReachesIt)
{
    Detector d;
    d.setParam(5, 10.0f); // 625 windows, also the long-speech base
    d.reset();
    auto pcm = noise(16000 * 12, 60);
    addTone(pcm, 8000, int(pcm.size()), 1000, 8000);
    int calls = 0;
    Detector::Outcome o{};
    for (size_t at = 0; at + 256 <= pcm.size(); at += 256) {
        o = d.process(pcm.data() + at, 256, false);
        ++calls;
        if (o.outcome != Detector::Waiting && o.outcome != Detector::InSpeech)
            break;
    }
    EXPECT_EQ(o.outcome, Detector::TotalLimitReached);
    EXPECT_EQ(d.windowCount(), 625);
    EXPECT_EQ(o.endPosition, 80000);
}

TEST(Detector, SpeechWithoutLoudWindowsIsTooLongAfterThirtyWindowsPastTheLimit)
{
    Detector d;
    d.reset();
    // A quiet tone: speech against the noise, but no window level above 1600.
    auto pcm = noise(16000 * 16, 30);
    addTone(pcm, 8000, int(pcm.size()), 1000, 1200);
    const auto o = feed(d, pcm, 1600);
    ASSERT_EQ(o.outcome, Detector::TooLong);
    const int startWindow = o.startPosition / Detector::StepSamples;
    // The decision that finds it is the first with a length above 350 + 30.
    EXPECT_EQ(o.endPosition / Detector::StepSamples - 1 - startWindow, 381);
}

TEST(Detector, ThresholdTakesEffectAtTheNextReset)
{
    auto pcm = noise(48000, 60);
    addTone(pcm, 8000, 48000, 1000, 8000);
    Detector d;
    d.reset();
    const std::vector<int16_t> head(pcm.begin(), pcm.begin() + 24000);
    const std::vector<int16_t> tail(pcm.begin() + 24000, pcm.end());
    ASSERT_EQ(feed(d, head, 1600).outcome, Detector::InSpeech);
    d.setParam(2, 32000);
    EXPECT_EQ(feed(d, tail, 1600).outcome, Detector::InSpeech);
    d.reset();
    EXPECT_EQ(feed(d, pcm, 1600).outcome, Detector::Waiting);
}

TEST(Detector, HistoryBoundStopsAWaitingDetector)
{
    Detector d;
    d.setParam(6, 1000.0f); // start timeout beyond the history
    d.reset();
    const std::vector<int16_t> silence(16000, 0);
    int state = 0;
    for (int i = 0; i < 200 && state == 0; ++i)
        state = d.feedTracked(silence.data(), int(silence.size()), false);
    EXPECT_EQ(state, -4);
    EXPECT_EQ(d.windowCount(), Detector::HistoryWindows + 1);
    EXPECT_EQ(d.speechStart(), -2);
    EXPECT_EQ(d.speechEnd(), -2);
}

TEST(Detector, HistoryBoundCutsSpeech)
{
    Detector d;
    d.setParam(5, 1000.0f); // total and long-speech limits beyond the history
    d.reset();
    const auto loud = noise(16000, 12000);
    int state = 0;
    for (int i = 0; i < 200 && state == 0; ++i)
        state = d.feedTracked(loud.data(), int(loud.size()), false);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(d.speechStart(), 0);
    EXPECT_GT(d.speechEnd(), 0);
}

TEST(Detector, TrackedStateIsStickyAndLongChunksAreSplit)
{
    auto pcm = noise(40000, 60);
    addTone(pcm, 8000, 40000, 1000, 8000);
    Detector whole, pieces;
    whole.reset();
    pieces.reset();
    EXPECT_EQ(whole.feedTracked(pcm.data(), 20000, false), 0);
    EXPECT_EQ(pieces.feedTracked(pcm.data(), 16000, false), 0);
    EXPECT_EQ(pieces.feedTracked(pcm.data() + 16000, 4000, false), 0);
    EXPECT_EQ(whole.windowCount(), pieces.windowCount());
    EXPECT_EQ(whole.speechStart(), pieces.speechStart());
    EXPECT_GE(whole.speechStart(), 0);

    EXPECT_EQ(whole.feedTracked(pcm.data() + 20000, 20000, true), 1);
    const int windows = whole.windowCount();
    EXPECT_EQ(whole.feedTracked(pcm.data(), 1600, false), 1);
    EXPECT_EQ(whole.windowCount(), windows);
    EXPECT_EQ(whole.feedTracked(pcm.data(), 0, false), -1);
}

TEST(Detector, StartPositionsBecomeTenMillisecondFrames)
{
    Detector d;
    d.reset();
    auto pcm = noise(48000, 60);
    addTone(pcm, 16000, 48000, 1000, 8000);
    ASSERT_EQ(d.feedTracked(pcm.data(), int(pcm.size()), false), 0);
    const int window = d.process(pcm.data(), 0, false).startPosition / Detector::StepSamples;
    ASSERT_GT(window, 0);
    EXPECT_EQ(d.speechStart(), window * 128 / 80);
}

TEST(Detector, ParametersRejectNaNAndClampSeconds)
{
    Detector d;
    EXPECT_FALSE(d.setParam(4, std::nanf("")));
    EXPECT_EQ(d.endSilence, 50);
    EXPECT_TRUE(d.setParam(9, 1.0f));
    EXPECT_TRUE(d.setParam(6, 1.0e30f));
    EXPECT_EQ(d.startTimeout, 32767);
    EXPECT_TRUE(d.setParam(4, -3.0f));
    EXPECT_EQ(d.endSilence, 0);
    EXPECT_TRUE(d.setParam(5, 10.0f));
    EXPECT_EQ(d.totalLimit, 625);
    EXPECT_EQ(d.speechLimit, 625);
    EXPECT_FALSE(d.setDetectorDurations(1.0f, std::nanf(""), 1.0f));
    EXPECT_EQ(d.totalLimit, 625);
    EXPECT_TRUE(d.setDetectorDurations(60.0f, 60.0f, 5.0f));
    EXPECT_EQ(d.totalLimit, 3750);
    EXPECT_EQ(d.endSilence, 312);
}

TEST(Detector, FaintNoiseAfterDigitalSilenceIsNoSpeech)
{
    // Noise of a few steps must not read as speech through the rounding of the halving stages.
    Detector d;
    d.reset();
    std::vector<int16_t> pcm(16000, 0);
    const auto faint = noise(48000, 4);
    pcm.insert(pcm.end(), faint.begin(), faint.end());
    const auto o = feed(d, pcm, 1600);
    EXPECT_EQ(o.outcome, Detector::Waiting);
    EXPECT_EQ(o.startPosition, -1);
}

// Every chunk is decimated from its own first sample: an odd chunk gives its last sample too.
TEST(Detector, DecimationRestartsWithEveryChunk)
{
    struct Case {
        int chunk;
        int chunks;
        int windows;
    };
    // 328 samples at 8 kHz complete two windows (200 + 128); 164 complete none.
    const Case cases[] = {{1, 328, 2}, {2, 164, 0}, {3, 164, 2}, {5, 110, 2}, {4, 164, 2}};
    const std::vector<int16_t> pcm(8, 0);
    for (const Case &c : cases) {
        Detector d;
        d.reset();
        for (int i = 0; i < c.chunks; ++i)
            d.process(pcm.data(), c.chunk, false);
        EXPECT_EQ(d.windowCount(), c.windows) << "chunks of " << c.chunk;
    }
}

// A minimum level holds back the first decision while the signal stays below it, and a run of
// quiet windows longer than the end silence ends speech that the bands still call speech.
TEST(Detector, MinimumLevelGatesTheStartAndEndsQuietSpeech)
{
    auto quietOnly = noise(16000 * 3, 30);
    addTone(quietOnly, 8000, int(quietOnly.size()), 1000, 1200);
    Detector plain, gated;
    gated.setParam(3, 2000);
    plain.reset();
    gated.reset();
    ASSERT_EQ(feed(plain, quietOnly, 1600).outcome, Detector::InSpeech);
    const auto held = feed(gated, quietOnly, 1600);
    EXPECT_EQ(held.outcome, Detector::Waiting);
    EXPECT_EQ(held.startPosition, -1);

    // Loud speech, then the quiet tone for 3 s: far longer than 51 windows, short of the
    // long-speech rules.
    auto pcm = noise(16000 * 5, 30);
    const int loudTo = 16000 * 2;
    addTone(pcm, 8000, loudTo, 1000, 8000);
    addTone(pcm, loudTo, int(pcm.size()), 1000, 1200);
    plain.reset();
    gated.reset();
    ASSERT_EQ(feed(plain, pcm, 1600).outcome, Detector::InSpeech);
    const auto ended = feed(gated, pcm, 1600);
    ASSERT_EQ(ended.outcome, Detector::EndFound);
    // The end lies 48 windows before the window that found it, that is a few windows past the
    // loud part (the smoothed level falls within a window or two).
    EXPECT_NEAR(ended.endPosition / Detector::StepSamples, windowOf(loudTo) + 1 - 48 + 50, 3);
}
