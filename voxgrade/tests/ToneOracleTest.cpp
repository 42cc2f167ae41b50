#include "AcousticNet.h"
#include "DecodingSession.h"
#include "Detector.h"
#include "HMMMap.h"
#include "LoadModel.h"
#include "PackWriter.h"
#include "ToneOracle.h"
#include "TreeWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace voxgrade;
using namespace voxtest;

namespace {

std::unique_ptr<AcousticNet> oracleModel(const ToneOracle &oracle)
{
    return loadModel(voxpack::acousticSection(oracle.model()), 0);
}

int argmax(const float *row, int n)
{
    return int(std::max_element(row, row + n) - row);
}

} // namespace

// Speech found by the detector, replayed into the front end and scored by the oracle: the best
// output of every frame inside a tone is its phone, and silence between the tones.
TEST(ToneOracle, ScoresNameThePhoneOfEachTone)
{
    ToneOracle oracle;
    auto net = oracleModel(oracle);
    ASSERT_NE(net, nullptr);
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio({{0, 4, 9, 2}, {7, 5, 1}, {3, 8, 6}}, &tones);

    Detector detector;
    detector.setParam(4, 2.0f); // the 300 ms gaps stay inside the utterance
    detector.reset();
    DecodingSession session;
    ASSERT_EQ(session.bind(*net, ToneOracle::FeatureDim, -1), 0);
    session.reset();
    // The best output of each frame, taken as its block is scored (the ring of outputs is reused).
    std::vector<int> best;
    for (size_t at = 0; at < pcm.size(); at += 3200) {
        const int n = int(std::min(pcm.size() - at, size_t(3200)));
        const bool last = at + size_t(n) == pcm.size();
        detector.feedTracked(pcm.data() + at, n, last);
        session.feedSamples(pcm.data() + at, n, last, detector.speechStart());
        for (int f = int(best.size()); f < session.networkFrames(); ++f)
            best.push_back(session.outputRow(f) ? argmax(session.outputRow(f), oracle.outputs()) : -1);
    }
    ASSERT_GE(detector.speechStart(), 0);
    auto bestAt = [&](int detectorFrame) {
        const int f = detectorFrame - session.startFrame();
        return f >= 0 && f < int(best.size()) ? best[size_t(f)] : -2;
    };
    for (const auto &t : tones) {
        // Frames wholly inside the tone (a 400-sample window at 160-sample steps).
        for (int f = t.from / 160 + 1; (f * 160 + 400) <= t.to; ++f) {
            EXPECT_EQ(bestAt(f) / ToneOracle::StatesPerPhone, t.phone + 1) << "frame " << f;
        }
    }
    // The middle of each gap between words is silence.
    for (size_t i = 1; i < tones.size(); ++i) {
        if (tones[i].from == tones[i - 1].to)
            continue;
        const int gap = (tones[i].from - 2400) / 160;
        EXPECT_GE(bestAt(gap), 0) << "gap frame " << gap;
        EXPECT_LT(bestAt(gap), ToneOracle::StatesPerPhone) << "gap frame " << gap;
    }
}

TEST(ToneOracle, DetectorEdgesLieWithinOneWindowOfTheTones)
{
    ToneOracle oracle;
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio({{1, 3, 8}, {2, 4}}, &tones, 1000);
    Detector d;
    d.setParam(0, 0);
    d.setParam(1, 0);
    d.setParam(4, 0.5f);
    d.reset();
    Detector::Outcome o{};
    for (size_t at = 0; at < pcm.size(); at += 1600)
        o = d.process(pcm.data() + at, int(std::min(pcm.size() - at, size_t(1600))), false);
    ASSERT_EQ(o.outcome, Detector::EndFound);
    // In windows: the start is the window the first tone begins in, the end one window after the
    // window the last tone ends in (the decision's median delay less the five windows taken back).
    const int samplesPerWindow = Detector::StepSamples * 2;
    EXPECT_NEAR(o.startPosition / Detector::StepSamples, tones.front().from / samplesPerWindow, 1);
    EXPECT_NEAR(o.endPosition / Detector::StepSamples, tones.back().to / samplesPerWindow + 1, 1);
}

TEST(ToneOracle, MonophoneTablesAgreeInBothEncodings)
{
    ToneOracle oracle;
    QTemporaryDir dir;
    voxpack::PackWriter w;
    std::string error;
    const int16_t silence[3] = {0, 1, 2};
    w.add({"am", voxpack::acousticSection(oracle.model()), false}, &error);
    w.add({"kaldi", voxpack::kaldiTreeSection(*voxpack::monophoneTree(oracle.monophonePdfs()), 1, 0, 0, silence), false},
          &error);
    w.add({"questions", voxpack::monophoneQuestionSection(oracle.monophonePdfs(), 3, 0, silence), false}, &error);
    const std::string pack = QDir(dir.path()).filePath("oracle.pack").toStdString();
    ASSERT_TRUE(w.write(pack, &error));
    FILE *f = std::tmpfile();
    const voxpack::Bytes list = voxpack::phoneList(oracle.phones);
    std::fwrite(list.data(), 1, list.size(), f);
    std::rewind(f);
    PhoneTable phones;
    ASSERT_GT(readPhoneTable(phones, f, int(oracle.phones.size()), long(list.size())), 0);
    std::fclose(f);
    HMMMap kaldi, questions;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(kaldi.Read((pack + ":am").c_str(), (pack + ":kaldi").c_str(), phones, 0));
    ASSERT_TRUE(questions.Read((pack + ":am").c_str(), (pack + ":questions").c_str(), phones, 0));
    ::testing::internal::GetCapturedStdout();
    for (int id = 1; id < phones.count; ++id)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(kaldi.pdfOf(0, id, 0, s), questions.pdfOf(0, id, 0, s)) << id;
    EXPECT_EQ(kaldi.pdfOf(0, ToneOracle::FirstTone + 1 + 2, 0, 1), ToneOracle::pdfOf(2, 1));
}
