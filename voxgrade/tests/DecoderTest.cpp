// The search over a grammar network of the oracle's words, driven by a scripted score table:
// each frame favours the outputs of one phone (or silence).
#include "Decoder.h"
#include "NET.h"
#include "OraclePack.h"
#include "RecogSession.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace voxgrade;
using namespace voxtest;

namespace {

// Frame f favours tone phone script[f] (-1: silence) by 900 units over every other output; the
// scores lie where a model's do, far enough below 0 that the acoustic threshold passes them all.
class ScriptedScores : public ScoreTable {
public:
    std::vector<int> script;
    int score(int pdf, int frame) override
    {
        if (frame < 0 || frame >= int(script.size()))
            return MissingRowScore;
        const int s = pdf / ToneOracle::StatesPerPhone == script[size_t(frame)] + 1 ? Good : Bad;
        frameBest = std::max(frameBest, s);
        if (pdf != silencePdf())
            frameBestSpeech = std::max(frameBestSpeech, s);
        return s;
    }
    static constexpr int Good = -1000, Bad = -1900;
    int silencePdf() const override { return -1; }
    bool hasRow(int frame) const override { return frame >= 0 && frame < int(script.size()); }
    void add(int phone, int frames) { script.insert(script.end(), size_t(frames), phone); }
};

class Search : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(models.load(writeOraclePack(dir, "")));
        net.bind(&models.hmm, &models.dict, &models.user);
        const char *grammar = "$SIL = sil;\n$w_CORE = alpha | bravo | delta;\n#\n"
                              "NET_TREE_ID 0\n( $SIL_LOOP $w_CORE $SIL_LOOP )\n"
                              "NET_TREE_ID 1\n( $SIL_LOOP $w_CORE $w_CORE $SIL_LOOP )\n";
        ASSERT_EQ(net.parseGrammar(-1, grammar), 2);
        decoder.create(&net, 3000, 30000, false);
    }
    // Silence, the words' phones ten frames each, silence.
    void speak(const std::vector<std::string> &words)
    {
        scores.add(-1, 20);
        for (const auto &w : words)
            for (int k : vocabulary.words.at(w))
                scores.add(k, 10);
        scores.add(-1, 20);
    }

    QTemporaryDir dir;
    OracleModels models;
    NET net;
    Decoder decoder;
    ScriptedScores scores;
    OracleWords vocabulary;
};

} // namespace

TEST_F(Search, FinalChunkGivesTheBestPathWithItsWords)
{
    speak({"delta"});
    int count = -1;
    const Result *r = decoder.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    ASSERT_GE(count, 1);
    ASSERT_NE(r, nullptr);
    const std::string &text = r[0].text;
    EXPECT_NE(text.find("[delta\xA1\xA3] sil delta sil "), std::string::npos) << text;
    EXPECT_GE(r[0].confidence, 0.22f);
    EXPECT_LE(r[0].confidence, 0.98f);
    char lead[16];
    std::snprintf(lead, sizeof lead, "%.2f ", double(r[0].confidence));
    EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
    // The words lie end to end in time and their scores add up to the path's.
    int sum = 0, expectedStart = 0;
    for (const ResultWord &w : r[0].words) {
        EXPECT_EQ(w.startFrame, expectedStart);
        expectedStart = w.endFrame + 1;
        sum += w.score;
    }
    EXPECT_EQ(sum, r[0].score);
    EXPECT_EQ(expectedStart, int(scores.script.size()));
    // Results with one text are merged; best first.
    for (int i = 1; i < count; ++i) {
        EXPECT_NE(r[i].text, r[0].text);
        EXPECT_LE(r[i].score, r[i - 1].score);
    }
    // Once closed, further chunks give the same array.
    int again = -1;
    EXPECT_EQ(decoder.decodeChunk(scores, 0, 1, false, &again), r);
    EXPECT_EQ(again, count);
}

TEST_F(Search, StartTreesChooseTheGrams)
{
    speak({"alpha", "bravo"});
    EXPECT_EQ(decoder.addStartTree(1, false), 1);
    EXPECT_EQ(decoder.addStartTree(1, true), 1);
    int count = -1;
    const Result *r = decoder.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    ASSERT_GE(count, 1);
    EXPECT_NE(r[0].text.find("sil alpha bravo sil "), std::string::npos) << r[0].text;
    // Tree 0 holds one word only: the same audio cannot end it as two.
    decoder.reset();
    EXPECT_EQ(decoder.addStartTree(0, false), 1);
    r = decoder.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(r[i].text.find("alpha bravo"), std::string::npos) << r[i].text;
}

TEST_F(Search, OneFrameMakesTheStartInstancesOnly)
{
    speak({"alpha"});
    int count = 0;
    EXPECT_EQ(decoder.decodeChunk(scores, 0, 1, false, &count), nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_GT(decoder.activeCount(), 0);
    // A history shorter than ten frames gives no partial text.
    EXPECT_EQ(decoder.decodeChunk(scores, 1, 5, false, &count), nullptr);
    EXPECT_TRUE(decoder.partialText().empty());
    // Streaming on: a partial result names the tree and the words so far.
    EXPECT_EQ(decoder.decodeChunk(scores, 6, 50, false, &count), nullptr);
    EXPECT_EQ(decoder.partialText().rfind("1.00 0 ", 0), std::string::npos);
    EXPECT_NE(decoder.partialText().find(" 0 [alpha] sil alpha "), std::string::npos) << decoder.partialText();
}

TEST_F(Search, ParametersAreTruncatedAndBounded)
{
    EXPECT_TRUE(decoder.setParam(2, 2.9f));
    EXPECT_EQ(decoder.param(2), 2);
    EXPECT_TRUE(decoder.setParam(12, -0.5f));
    EXPECT_EQ(decoder.param(12), 0);
    EXPECT_FALSE(decoder.setParam(20, 1.0f));
    EXPECT_FALSE(decoder.setParam(-1, 1.0f));
    EXPECT_FALSE(decoder.setParam(3, std::nanf("")));
    EXPECT_EQ(decoder.param(3), 30);
    EXPECT_EQ(decoder.mode(), 0);
    EXPECT_TRUE(decoder.setParam(9, 0.0f));
    EXPECT_EQ(decoder.mode(), 4);
    // A reset restores the model's values of the parameters it owns.
    decoder.setParam(0, 5.0f);
    decoder.reset();
    EXPECT_EQ(decoder.param(0), -600);
    EXPECT_EQ(decoder.param(1), 0);
}

// The wide look-ahead margin holds on every sixth frame and for the first 100 frames from the
// speech start on; frames before a speech start known to lie ahead take the narrow one.
TEST_F(Search, WideLookaheadMarginStartsAtTheSpeechStart)
{
    speak({"alpha", "bravo"});
    auto successorsMade = [&](int speechStart) {
        decoder.reset();
        // Narrow: only a successor whose first output scores as well as the exit; wide: any.
        decoder.setParam(14, 0.0f);
        decoder.setParam(15, 1000.0f);
        decoder.setSpeech(speechStart, -1);
        int count = 0;
        EXPECT_EQ(decoder.decodeChunk(scores, 0, 40, false, &count), nullptr);
        return decoder.entryChecks(); // successors that passed the look-ahead
    };
    const long long unknown = successorsMade(-1);
    EXPECT_GT(successorsMade(0), unknown); // the margins make a difference here
    EXPECT_EQ(successorsMade(45), unknown);
}

// A new search starts from the table's defaults; only a reset brings in the values the
// engine keeps for the model.
TEST_F(Search, CreateKeepsTheDefaultsThatAResetReplaces)
{
    struct Case {
        bool ctc;
        int created[4], afterReset[4]; // word penalty, phone penalty, bin offset, bin spread
    };
    const Case cases[] = {
        {false, {-600, 150, 5000, 5000}, {-600, 0, 5000, 5000}},
        {true, {-100, 0, 1000, 1000}, {-100, 0, 1000, 1000}},
    };
    const int indexes[4] = {0, 1, 17, 18};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ctc ? "ctc" : "hmm");
        Decoder d;
        d.create(&net, 3000, 30000, c.ctc);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.param(indexes[i]), c.created[i]) << indexes[i];
        d.setParam(1, 77.0f);
        d.reset();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.param(indexes[i]), c.afterReset[i]) << indexes[i];
    }
}

TEST(SearchConfidence, WeightedSegmentsGiveTheResultConfidence)
{
    Result r;
    r.text = "1.00 [x] sil x sil ";
    ResultWord sil{"sil", -9000, 0, 0, 9, false, false, 1.0f};
    ResultWord x{"x", -6000, 0, 10, 19, true, false, 1.0f};
    ResultWord end{"sil", -900, 0, 20, 29, false, false, 1.0f};
    r.words = {sil, x, end};
    r.computeConfidence(-850, -600, 0.22f, 0.98f);
    // One counted segment of 20 frames and score -15000 (-750 a frame): weighted alike, so the
    // confidence is e * -750 + f.
    const float e = 0.76f / 250.0f, f = 0.98f - e * -600.0f - 0.02f;
    EXPECT_NEAR(r.confidence, e * -750.0f + f, 1e-4);
    char lead[16];
    std::snprintf(lead, sizeof lead, "%.2f ", double(r.confidence));
    EXPECT_EQ(r.text, std::string(lead) + "[x] sil x sil ");
    // No counted word: nothing changes.
    Result quiet;
    quiet.text = "1.00 sil ";
    quiet.words = {sil};
    quiet.computeConfidence(-850, -600, 0.22f, 0.98f);
    EXPECT_EQ(quiet.text, "1.00 sil ");
    EXPECT_FLOAT_EQ(quiet.confidence, 1.0f);
}

TEST_F(Search, LanguageModelPathEndsWithTheSentenceEndScore)
{
    NET lmNet;
    lmNet.bind(&models.hmm, &models.dict, &models.user);
    ::testing::internal::CaptureStdout();
    const int slot = lmNet.ReadLM((writeOraclePack(dir, "", {}, "lm.pack") + ":lm").c_str(), "$ngram_LM_LOOP_CORE");
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(lmNet.buildLmSlot(slot));
    ASSERT_EQ(lmNet.parseGrammar(-1, "$SIL = sil;\n#\nNET_TREE_ID 0\n( $SIL_LOOP $ngram_LM_LOOP_CORE $SIL_LOOP )\n"), 1);
    ::testing::internal::GetCapturedStdout();
    Decoder lmDecoder;
    lmDecoder.create(&lmNet, 3000, 30000, false);
    speak({"echo", "alpha"});
    int count = -1;
    const Result *r = lmDecoder.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    ASSERT_GE(count, 1);
    EXPECT_NE(r[0].text.find(" echo alpha sil "), std::string::npos) << r[0].text;
    int lm = 0;
    for (const ResultWord &w : r[0].words)
        lm += w.lmScore;
    EXPECT_EQ(lm, r[0].lmScore);
    // The trailing silence carries its entry score and the sentence end's cost after "alpha".
    EXPECT_EQ(r[0].words.back().label, "sil");
    EXPECT_LT(r[0].words.back().lmScore, -500);
    // With no drop allowed from the state before the exit, a word of the slot leads on only once
    // that state has emptied: the two words no longer follow each other where the audio has them.
    lmDecoder.reset();
    lmDecoder.setParam(16, -1.0e8f);
    r = lmDecoder.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(r[i].text.find(" echo alpha sil "), std::string::npos) << r[i].text;
}

TEST_F(Search, TaskModeFavoursTheNextWordOfTheReference)
{
    NET refNet;
    refNet.bind(&models.hmm, &models.dict, &models.user);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(refNet.parseGrammar(-1, "$SIL = sil;\n$k0 =\nalpha:REF__0\nbravo:REF__1\ncharlie:REF__2;\n#\n"
                                      "NET_TREE_ID 0\n( $SIL_LOOP $k0_LOOP $SIL_LOOP )\n"),
              1);
    ::testing::internal::GetCapturedStdout();
    Decoder task;
    task.create(&refNet, 3000, 30000, false);
    task.setParam(9, 0);
    speak({"alpha", "bravo", "alpha", "charlie"});
    int count = -1;
    const Result *r = task.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
    ASSERT_GE(count, 1);
    std::vector<std::pair<std::string, int>> bonuses;
    for (const ResultWord &w : r[0].words)
        if (!w.label.empty() && w.label != "sil")
            bonuses.push_back({w.label, w.lmScore});
    // The first and the next reference word 2,000; going back to the start or skipping -4,000.
    const std::vector<std::pair<std::string, int>> expected = {
        {"alpha:REF__0", 2000}, {"bravo:REF__1", 2000}, {"alpha:REF__0", -4000}, {"charlie:REF__2", -4000}};
    EXPECT_EQ(bonuses, expected) << r[0].text;
}

TEST_F(Search, SteadySilenceHoldsMaxActiveDown)
{
    // A model with a blank output: silence frames favour output 0 alone.
    struct BlankScores : ScriptedScores {
        int score(int pdf, int frame) override
        {
            if (frame < 0 || frame >= int(script.size()))
                return MissingRowScore;
            const bool silent = script[size_t(frame)] < 0;
            const int s = silent ? (pdf == 0 ? Good : Bad) : ScriptedScores::score(pdf, frame);
            frameBest = std::max(frameBest, s);
            if (pdf != 0)
                frameBestSpeech = std::max(frameBestSpeech, s);
            return s;
        }
        int silencePdf() const override { return 0; }
    } blank;
    blank.add(-1, 30);
    blank.add(0, 10);
    decoder.create(&net, 3000, 30000, true);
    int count = 0;
    decoder.decodeChunk(blank, 0, 20, false, &count);
    EXPECT_LT(decoder.maxActive(), 3000);
    EXPECT_GE(decoder.maxActive(), 1);
    decoder.decodeChunk(blank, 20, 12, false, &count); // speech from frame 30
    EXPECT_EQ(decoder.maxActive(), 3000);
}

TEST_F(Search, BestPathQueriesCountSilenceAndSpeechFrames)
{
    // Silence favours the silence phone's middle and last states only, so that no phone's end
    // state (the model's end id is output 0) can take the trailing silence in place of "sil".
    struct MiddleSilence : ScriptedScores {
        int score(int pdf, int frame) override
        {
            const int s = ScriptedScores::score(pdf, frame);
            return pdf == 0 && s == Good ? Bad : s;
        }
    } silence;
    silence.add(-1, 20);
    silence.add(0, 10);
    silence.add(1, 10);
    silence.add(-1, 20);
    int count = 0;
    EXPECT_EQ(decoder.trailingSilence(), 0); // nothing decoded yet
    decoder.decodeChunk(silence, 0, 59, false, &count);
    const int trailing = decoder.trailingSilence();
    EXPECT_GE(trailing, 16) << decoder.partialText();
    EXPECT_LE(trailing, 21);
    const Result *r = decoder.decodeChunk(silence, 59, 1, true, &count);
    ASSERT_GE(count, 1);
    EXPECT_NE(r[0].text.find("sil alpha sil "), std::string::npos) << r[0].text;
    const int speech = Decoder::speechFrames(r[0]);
    EXPECT_GE(speech, 18);
    EXPECT_LE(speech, 22);
}

// Words sharing their first phone enter a language-model slot through a first node without a
// word, whose look-ahead bounds their entry: the search passes over branches by it and puts
// fewer instances together, with the same instances living and the same results.
TEST_F(Search, LookaheadOfHeadGroupsPassesOverBranchesAndChangesNoResult)
{
    OracleWords shared;
    shared.words = {{"alpha", {0, 1}}, {"alps", {0, 2, 3}}, {"altar", {0, 4, 5}}, {"amber", {0, 6}},
                    {"bravo", {2, 3, 4}}, {"brick", {2, 7}}, {"echo", {1, 5, 2}}, {"delta", {9, 0}}};
    const std::string pack = writeOraclePack(dir, "", {}, "shared.pack", "", shared);
    OracleModels sharedModels;
    ASSERT_TRUE(sharedModels.load(pack));
    NET lmNet;
    lmNet.bind(&sharedModels.hmm, &sharedModels.dict, &sharedModels.user);
    ::testing::internal::CaptureStdout();
    const int slot = lmNet.ReadLM((pack + ":lm").c_str(), "$ngram_LM_LOOP_CORE");
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(lmNet.buildLmSlot(slot));
    ASSERT_EQ(lmNet.parseGrammar(-1, "$SIL = sil;\n#\nNET_TREE_ID 0\n( $SIL_LOOP $ngram_LM_LOOP_CORE $SIL_LOOP )\n"), 1);
    ::testing::internal::GetCapturedStdout();
    ScriptedScores script;
    script.add(-1, 20);
    for (const char *w : {"alps", "echo", "amber", "brick"})
        for (int k : shared.words.at(w))
            script.add(k, 10);
    script.add(-1, 20);
    struct Run {
        std::vector<int> active;
        std::vector<std::pair<std::string, int>> results;
        long long skips = 0, checks = 0;
    };
    auto run = [&](bool readLookahead) {
        Decoder d;
        d.create(&lmNet, 3000, 30000, false);
        if (!readLookahead)
            d.setParam(10, 1.0f);
        Run out;
        int count = -1;
        const Result *r = nullptr;
        for (int f = 0; f < int(script.script.size()) && count < 0; ++f) {
            r = d.decodeChunk(script, f, 1, f + 1 == int(script.script.size()), &count);
            out.active.push_back(d.activeCount());
        }
        for (int i = 0; i < count; ++i)
            out.results.emplace_back(r[i].text, r[i].score);
        out.skips = d.lookaheadSkips();
        out.checks = d.entryChecks();
        return out;
    };
    const Run on = run(true), off = run(false);
    ASSERT_FALSE(on.results.empty());
    EXPECT_NE(on.results[0].first.find(" alps echo amber brick sil "), std::string::npos) << on.results[0].first;
    EXPECT_EQ(on.results, off.results);
    EXPECT_EQ(on.active, off.active);
    EXPECT_GT(on.skips, 0);
    EXPECT_EQ(off.skips, 0);
    EXPECT_LT(on.checks, off.checks);
}

// Within five frames of the speech end the history takes only word ends that end the grammar or
// lead back into their own position (the silence loops), never a word in the middle.
TEST_F(Search, NearTheSpeechEndOnlyEndsOfTheGrammarAreBestWordEnds)
{
    speak({"alpha", "bravo"});
    const int end = 20 + 10 * int(vocabulary.words.at("alpha").size()) + 15; // inside "bravo"
    auto run = [&](bool speechEnd) {
        Decoder d;
        d.create(&net, 3000, 30000, false);
        d.addStartTree(1, false);
        if (speechEnd)
            d.setSpeech(0, end);
        std::map<int, std::string> ends;
        int count = -1;
        for (int f = 0; f < int(scores.script.size()) && count < 0; ++f) {
            d.decodeChunk(scores, f, 1, false, &count);
            if (count < 0 && d.lastWordEnd())
                ends[f] = d.lastWordEnd();
        }
        return ends;
    };
    auto middle = [](const std::string &label) { return label == "alpha" || label == "bravo"; };
    const auto far = run(false), near = run(true);
    bool farMiddle = false;
    for (const auto &e : far)
        farMiddle = farMiddle || (e.first >= end - 5 && middle(e.second));
    ASSERT_TRUE(farMiddle) << "without a speech end a word in the middle is a best word end";
    int nearFrames = 0;
    for (const auto &e : near) {
        if (e.first < end - 5)
            continue;
        ++nearFrames;
        EXPECT_EQ(e.second, "sil") << e.first;
    }
    EXPECT_GT(nearFrames, 0);
}

// The session's stop flag ends the utterance as soon as the search is within five frames of the
// speech end; without it the search goes on while the best path is inside a word.
TEST_F(Search, StopFlagEndsTheUtteranceNearTheSpeechEnd)
{
    speak({"alpha", "bravo"});
    const int end = 20 + 10 * int(vocabulary.words.at("alpha").size()) + 15; // inside "bravo"
    auto closedAt = [&](bool stop) {
        bool flag = stop;
        Decoder d;
        d.setStopFlag(&flag);
        d.create(&net, 3000, 30000, false);
        d.addStartTree(1, false);
        d.setSpeech(0, end);
        int count = -1;
        for (int f = 0; f < int(scores.script.size()); ++f) {
            d.decodeChunk(scores, f, 1, false, &count);
            if (count >= 0)
                return f;
        }
        return -1;
    };
    EXPECT_EQ(closedAt(true), end - 5);
    const int without = closedAt(false);
    EXPECT_TRUE(without == -1 || without > end - 5) << without;
}

// Grammars put together at random from the text's pieces (fixed seed): every one parses, and a
// search over it steps and closes without fault.
TEST_F(Search, RandomGrammarsParseAndDecode)
{
    const std::vector<std::string> pieces = {"$SIL", "$w", "$x", "$v", "_LOOP", "_OPT", "_TAG1", "_JMP1", "_TAG2",
                                             "_JMP2", "_CORE", "_OFFTRUNK", " ", " ", "@g", "(", ")", "%p", "|", ";",
                                             "=", "\n", "alpha", "bravo", "sil", ":REF__1", "#", "NET_TREE_ID 0\n"};
    std::mt19937 gen(5);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 60);
    speak({"alpha", "bravo"});
    for (int round = 0; round < 150; ++round) {
        std::string text = "$SIL = sil;\n$w = alpha | bravo;\n$x = %p_OPT alpha;\n%p = al | br;\n";
        for (int n = length(gen); n > 0; --n)
            text += pieces[pick(gen)];
        text += "\n#\nNET_TREE_ID 0\n(";
        for (int n = length(gen) / 6; n > 0; --n)
            text += " " + pieces[pick(gen) % 4] + (gen() % 3 ? "" : pieces[4 + gen() % 8]);
        text += " )\n";
        NET random;
        random.bind(&models.hmm, &models.dict, &models.user);
        ::testing::internal::CaptureStdout();
        random.parseGrammar(-1, text.c_str());
        ::testing::internal::GetCapturedStdout();
        Decoder d;
        d.create(&random, 300, 30000, false);
        int count = -1;
        d.decodeChunk(scores, 0, 40, false, &count);
        d.decodeChunk(scores, 40, int(scores.script.size()) - 40, true, &count);
        ASSERT_GE(count, 0) << text;
    }
}

// Several searches over one stream: each decodes every block of the same frames.
TEST_F(Search, MultiSessionStepsEverySearchOverTheSameFrames)
{
    MultiSession session;
    ASSERT_EQ(session.bind(nullptr, *models.hmm.model(), models.hmm.modelInfo().word0, models.hmm.blankIndex(), 2), 0);
    ASSERT_EQ(session.searches(), 2);
    for (int i = 0; i < 2; ++i)
        session.search(i).create(&net, 3000, 30000, false);
    session.search(0).addStartTree(1, false); // two words
    ASSERT_EQ(session.reset(), 0);
    ToneOracle oracle;
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf({"alpha", "bravo"}), &tones);
    int status = -3;
    ::testing::internal::CaptureStdout();
    for (size_t at = 0; at < pcm.size() && status == -3; at += 3200) {
        const int n = int(std::min(pcm.size() - at, size_t(3200)));
        ASSERT_EQ(session.feed(pcm.data() + at, n, at + size_t(n) == pcm.size()), 0);
        status = session.decodeStep();
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(session.decodeStep(), -2);
    EXPECT_EQ(session.feed(pcm.data(), 160, false), -2);
    ASSERT_FALSE(session.search(0).nbest().empty());
    EXPECT_NE(session.search(0).nbest()[0].text.find("sil alpha bravo sil "), std::string::npos)
        << session.search(0).nbest()[0].text;
    for (const Result &r : session.search(1).nbest())
        EXPECT_EQ(r.text.find("alpha bravo"), std::string::npos) << r.text;
    EXPECT_EQ(session.release(), 0);
}

TEST_F(Search, AdvanceSegmentStepsOverSilenceWords)
{
    struct MiddleSilence : ScriptedScores {
        int score(int pdf, int frame) override
        {
            const int s = ScriptedScores::score(pdf, frame);
            return pdf == 0 && s == Good ? Bad : s;
        }
    } silence;
    silence.add(-1, 35);
    silence.add(0, 10);
    silence.add(1, 10);
    silence.add(-1, 5);
    auto isSilence = [](const std::string &label) { return label == "sil" || label.compare(0, 4, "sil:") == 0; };
    int position = 0, count = 0;
    EXPECT_EQ(decoder.advanceSegment(10, &position, isSilence), 0); // nothing decoded yet
    decoder.decodeChunk(silence, 0, 60, true, &count);
    ASSERT_GE(count, 1);
    // The leading silence holds three whole steps of 10 frames.
    EXPECT_EQ(decoder.advanceSegment(10, &position, isSilence), 1);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(decoder.advanceSegment(10, &position, isSilence), 0);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(decoder.advanceSegment(0, &position, isSilence), 0);
}

// The pruning bins hold each frame near maxActive instances; a limit of one still keeps one.
TEST_F(Search, PruningBinsBoundTheInstancesEachFrame)
{
    speak({"alpha", "bravo"});
    struct Row {
        int limit;
        bool words; // enough room for the spoken words to win
    };
    std::map<int, int> most;
    for (const Row &row : {Row{1, false}, Row{5, false}, Row{10, false}, Row{40, true}, Row{3000, true}}) {
        SCOPED_TRACE(row.limit);
        decoder.create(&net, row.limit, 30000, false);
        decoder.addStartTree(1, false);
        int count = -1, fewest = 1 << 30;
        const Result *r = nullptr;
        for (int f = 0; f < int(scores.script.size()) && count < 0; ++f) {
            r = decoder.decodeChunk(scores, f, 1, f + 1 == int(scores.script.size()), &count);
            if (count < 0) {
                most[row.limit] = std::max(most[row.limit], decoder.activeCount());
                fewest = std::min(fewest, decoder.activeCount());
            }
        }
        EXPECT_GE(count, 0); // closed by the last chunk at the latest
        EXPECT_GE(fewest, 1);
        if (row.limit < 3000)
            EXPECT_LE(most[row.limit], 2 * row.limit);
        if (row.words) {
            ASSERT_GE(count, 1);
            EXPECT_NE(r[0].text.find("] sil alpha bravo sil "), std::string::npos) << r[0].text;
        }
    }
    // The grammar makes more than the small limits let live.
    EXPECT_GT(most[3000], 2 * 10);
}

// Links and instances come from the decoder's own pool: a reset gives every element back, the
// next utterance reuses the blocks, and the decoder's end returns every counted allocation.
TEST_F(Search, PoolElementsAreReusedAndReturned)
{
    speak({"alpha", "bravo"});
    const long long outstanding = allocStats.blocksAllocated - allocStats.blocksFreed;
    std::string first;
    int blocks[2] = {};
    {
        Decoder d;
        d.create(&net, 3000, 30000, false);
        d.addStartTree(1, false);
        const PoolKind &links = d.pool().kinds[Decoder::LinkKind], &instances = d.pool().kinds[Decoder::InstanceKind];
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            int count = -1;
            const int half = int(scores.script.size()) / 2;
            d.decodeChunk(scores, 0, half, false, &count);
            EXPECT_GT(d.activeCount(), 0);
            EXPECT_EQ(poolInUse(instances), d.activeCount());
            EXPECT_GT(poolInUse(links), 0);
            const Result *r = d.decodeChunk(scores, half, int(scores.script.size()) - half, true, &count);
            ASSERT_GE(count, 1);
            EXPECT_EQ(poolInUse(instances), 0); // closing the utterance frees its instances
            if (round == 0) {
                first = r[0].text;
                blocks[0] = poolBlocks(links);
                blocks[1] = poolBlocks(instances);
                EXPECT_GE(blocks[0], 1);
                EXPECT_GE(blocks[1], 1);
            } else {
                EXPECT_EQ(r[0].text, first);
                EXPECT_EQ(poolBlocks(links), blocks[0]);
                EXPECT_EQ(poolBlocks(instances), blocks[1]);
            }
            d.reset();
            EXPECT_EQ(poolInUse(links), 0);
            EXPECT_EQ(poolInUse(instances), 0);
        }
    }
    EXPECT_NE(first.find("] sil alpha bravo sil "), std::string::npos) << first;
    EXPECT_EQ(allocStats.blocksAllocated - allocStats.blocksFreed, outstanding);
}

// Tiny blocks make every refill scan the blocks for freed elements by their markers: a live
// element taken for a free one would corrupt the paths, so the results must not change.
TEST_F(Search, SmallPoolBlocksGiveTheSameResults)
{
    speak({"alpha", "delta", "bravo"});
    auto decode = [&](Decoder &d) {
        d.create(&net, 3000, 30000, false);
        d.addStartTree(1, false);
        int count = -1;
        const Result *r = d.decodeChunk(scores, 0, int(scores.script.size()), true, &count);
        std::vector<std::pair<std::string, int>> texts;
        for (int i = 0; i < count; ++i)
            texts.emplace_back(r[i].text, r[i].score);
        return texts;
    };
    Decoder wide, tiny;
    ASSERT_TRUE(tiny.setPoolBatches(3, 2));
    const auto expected = decode(wide);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(decode(tiny), expected);
    EXPECT_GT(poolBlocks(tiny.pool().kinds[Decoder::InstanceKind]), 10);
    EXPECT_FALSE(tiny.setPoolBatches(8, 8)); // the pool is in use
}

// Free recognition widens its four candidate lists eightfold outside steady silence; the task
// mode expands exactly as many candidates as its capacities say.
TEST_F(Search, TaskModeKeepsTheCandidateCapacitiesItSets)
{
    speak({"alpha", "bravo"});
    // Instances after the first speech frame, where the silence loop's exit enters the words.
    auto atOnset = [&](bool taskMode, int capacity) {
        Decoder d;
        d.create(&net, 3000, 30000, false);
        d.addStartTree(1, false);
        if (taskMode)
            d.setParam(9, 1);
        for (int index = 2; index <= 5; ++index)
            d.setParam(index, float(capacity));
        int count = 0;
        for (int f = 0; f <= 20; ++f)
            d.decodeChunk(scores, f, 1, false, &count);
        return d.activeCount();
    };
    const int free1 = atOnset(false, 1), task1 = atOnset(true, 1), task8 = atOnset(true, 8);
    EXPECT_LT(task1, free1);
    EXPECT_EQ(task8, free1);
}

// Speech that has just begun after a long silence: the best path has not left its first phone, or
// has not yet reached the word's label; neither is trailing silence.
TEST_F(Search, SpeechJustBegunEndsNoSilence)
{
    for (const int speechFrames : {1, 2, 3, 4}) {
        ScriptedScores s;
        s.add(-1, 30);
        s.add(vocabulary.words.at("alpha")[0], speechFrames);
        decoder.reset();
        int count = 0;
        ASSERT_EQ(decoder.decodeChunk(s, 0, 30 + speechFrames, false, &count), nullptr);
        EXPECT_EQ(decoder.trailingSilence(), 0) << speechFrames << " frames of speech";
    }
}
