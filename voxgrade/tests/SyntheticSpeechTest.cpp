#include "Audio.h"
#include "voxgrade.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace voxtest;

namespace {

// Synthetic speech from espeak-ng, resampled by sox to 16 kHz 16-bit mono.
std::vector<int16_t> speak(const QString &text)
{
    QProcess speak, convert;
    speak.setStandardOutputProcess(&convert);
    speak.start("espeak-ng", {"-v", "en", "-s", "150", text, "--stdout"});
    convert.start("sox", {"-t", "wav", "-", "-r", "16000", "-b", "16", "-c", "1", "-e", "signed", "-t", "raw", "-"});
    if (!speak.waitForFinished(30000) || !convert.waitForFinished(30000))
        return {};
    const QByteArray bytes = convert.readAllStandardOutput();
    std::vector<int16_t> pcm(static_cast<size_t>(bytes.size()) / 2);
    std::memcpy(pcm.data(), bytes.constData(), pcm.size() * 2);
    return pcm;
}

} // namespace

TEST(SyntheticSpeech, DetectorFindsTheSpokenStretch)
{
    const auto spoken = speak("hello world, this is a test of the speech detector");
    ASSERT_GT(spoken.size(), 16000u) << "espeak-ng and sox are needed (scripts/packages.txt)";
    // Quiet noise throughout, as from a microphone (the synthesiser's pauses are digital zeros):
    // one second before the voice and two after it.
    auto pcm = noise(16000 + int(spoken.size()) + 32000, 40, 3);
    const size_t from = 16000, to = from + spoken.size();
    for (size_t i = 0; i < spoken.size(); ++i)
        pcm[from + i] = int16_t(std::clamp(int(pcm[from + i]) + spoken[i], -32768, 32767));
    // Where the voice really is: the first and last samples above a tenth of its peak.
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(pcm[i])));
    size_t first = from, last = to;
    while (first < to && std::abs(int(pcm[first])) < peak / 10)
        ++first;
    while (last > first && std::abs(int(pcm[last - 1])) < peak / 10)
        --last;

    ASSERT_EQ(InitialVAD(0, 60.0f, 60.0f, 0.5f), 0);
    ASSERT_EQ(ResetVAD(0), 0);
    int state = 0;
    for (size_t at = 0; at < pcm.size() && state == 0; at += 3200)
        state = VADDetect(0, pcm.data() + at, int(std::min(pcm.size() - at, size_t(3200))), at + 3200 >= pcm.size());
    EXPECT_EQ(state, 1);
    const int start = GetVadSt(0), end = GetVadEd(0);
    // The start lies before the voice by at most the pre-roll and the candidate's five windows
    // (11 windows of 256 samples); the end after it by at most the post-roll and the smoothing.
    EXPECT_LE(start, int(first));
    EXPECT_GE(start, int(first) - 12 * 256);
    EXPECT_GE(end, int(last) - 4 * 256);
    EXPECT_LE(end, int(last) + 16 * 256);
    Free();
}
