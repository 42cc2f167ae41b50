/*
 * Drives the exported C-style calls from outside and checks their return codes, their log lines
 * and what they leave behind. The engine, its detectors, the log level and the allocation counters
 * are shared by the whole process, so the fixture ends each test with Free. Most checks follow the
 * order the calls need: Initial loads the models, ReadLM and BuildNet build on them, and calls
 * made too early return -1 without touching the caller's buffer. Packs of tiny models, written on
 * the spot and with sections left out on request, bring about the load failures. The last two
 * tests need no engine and check only the JSON text made from a recognition result.
 */
#include "Audio.h"
#include "MemPool.h"
#include "AcousticWriter.h"
#include "DictWriter.h"
#include "LmWriter.h"
#include "PackWriter.h"
#include "TreeWriter.h"
#include "ResultText.h"
#include "voxgrade.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace voxtest;

namespace {

class Exports : public ::testing::Test {
protected:
    // Runs after failed tests too, so an engine left loaded by one test can't make the next
    // Initial fail as already loaded. Level 0 is set last and is what the next test starts with.
    void TearDown() override
    {
        SetLogLevel(1);
        Free();
        SetLogLevel(0);
    }
    // Runs call with standard output captured.
    template <typename F>
    std::string captured(F call)
    {
        ::testing::internal::CaptureStdout();
        // Checks placed inside the call still count for the test, but the call must not capture
        // output itself, since captures of standard output can't be nested.
        call();
        return ::testing::internal::GetCapturedStdout();
    }
};

} // namespace

TEST_F(Exports, CallsOutOfOrderOrWithBadIdsFailAndTouchNothing)
{
    short pcm[320] = {};
    char out[ 6200];
    std::strcpy(out, "untouched");
    char text[] = "x";
    // The calls run in order while this table is being initialised; the loop below only compares
    // the stored results. RecogSetParam with id 2 is not listed because it is accepted before
    // loading. Ids 0, 1 and 3 fail here for want of an engine, not because of the text "x".
    struct {
        const char *what;
        int result;
    } cases[] = {
        {"BuildNet", BuildNet(-1, "grammar")},
        {"BuildNet tree 200", BuildNet(200, "grammar")},
        {"ReadLM", ReadLM("lm", "$ngram_LM_LOOP_CORE", true)},
        {"InitialDecoder", InitialDecoder(0, 0, 3000, 30000.0)},
        {"ResetDecoder", ResetDecoder(0)},
        {"SetCurrNetTreeID", SetCurrNetTreeID(0, 0, 0)},
        {"SetVADParam", SetVADParam(0, 0, 1.0f)},
        {"ResetVAD", ResetVAD(0)},
        {"VADDetect", VADDetect(0, pcm, 320, false)},
        {"GetVadSt", GetVadSt(0)},
        {"GetVadEd", GetVadEd(1)},
        {"RecogDecode", RecogDecode(pcm, 320, true, out)},
        {"RecogReset", RecogReset()},
        {"RecogSetParam 0", RecogSetParam(0, text)},
        {"RecogSetParam 1", RecogSetParam(1, text)},
        {"RecogSetParam 3", RecogSetParam(3, text)},
        {"InitialVAD id 2", InitialVAD(2, 1, 1, 1)},
        {"InitialVAD id -1", InitialVAD(-1, 1, 1, 1)},
        {"InitialVAD NaN", InitialVAD(0, std::nanf(""), 1, 1)},
        {"KWSSetParam", KWSSetParam(0, text)},
        {"KWSInitial", KWSInitial("a", "b", "c", "d")},
        {"KWSBuild", KWSBuild(0, text)},
        {"KWSDecode", KWSDecode(0, pcm, 320, true, out)},
        {"AssessSetParam", AssessSetParam(0, 0, text)},
        {"AssessInitial", AssessInitial("a", "b", "c", "d")},
        {"AssessBuild", AssessBuild(0, text)},
        {"AssessDecode", AssessDecode(0, pcm, 320, true, out)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, -1) << c.what;
    EXPECT_STREQ(out, "untouched");
    // Releasing what was never made succeeds.
    EXPECT_EQ(KWSFree(), 0);
    // Both report success with nothing to release, so a caller can run its cleanup without
    // tracking what was built.
    EXPECT_EQ(AssessFree(), 0);
}

TEST_F(Exports, DetectorsWorkWithoutAModel)
{
    ASSERT_EQ(InitialVAD(1, 60.0f, 60.0f, 0.5f), 0);
    EXPECT_EQ(ResetVAD(1), 0);
    EXPECT_EQ(GetVadSt(1), -1);
    EXPECT_EQ(SetVADParam(1, 0, 0.0f), 0);
    EXPECT_EQ(SetVADParam(1, 4, std::nanf("")), -1);
    // An unknown parameter number is accepted, while a NaN value or a detector id other than 0 and
    // 1 gives -1.
    EXPECT_EQ(SetVADParam(1, 42, 1.0f), 0);
    EXPECT_EQ(SetVADParam(2, 0, 1.0f), -1);
    auto pcm = noise(64000, 60);
    addTone(pcm, 16000, 40000, 1000, 8000);
    EXPECT_EQ(VADDetect(1, pcm.data(), 0, false), -1);
    EXPECT_EQ(VADDetect(1, nullptr, 100, false), -1);
    // One call of 64,000 samples is taken in pieces the detector accepts.
    EXPECT_EQ(VADDetect(1, pcm.data(), int(pcm.size()), false), 1);
    const int start = GetVadSt(1), end = GetVadEd(1);
    // The start falls on a multiple of 160 samples, so within the tolerance of 512 around 16000 it
    // can be anything from 15520 to 16480 in steps of 160. The end is allowed to come up to 4000
    // samples after 40000.
    EXPECT_EQ(start % 160, 0);
    EXPECT_NEAR(start, 16000, 2 * 256);
    EXPECT_GT(end, 40000);
    EXPECT_LT(end, 44000);
    // Detector 0 was created with the table but never reset: it ignores audio.
    EXPECT_EQ(VADDetect(0, pcm.data(), 3200, false), 0);
    EXPECT_EQ(ResetVAD(1), 0);
    // A reset also forgets the positions found before; -1 stands for no position.
    EXPECT_EQ(GetVadSt(1), -1);
    EXPECT_EQ(GetVadEd(1), -1);
}

TEST_F(Exports, SilenceGivesNoSpeech)
{
    ASSERT_EQ(InitialVAD(0, 60.0f, 60.0f, 5.0f), 0);
    ASSERT_EQ(ResetVAD(0), 0);
    const std::vector<int16_t> silence(16000, 0);
    int state = 0;
    // Feeds up to 20 x 16000 = 320000 samples of silence and stops at the first result other than
    // 0. The limit keeps the test from running forever if the detector never gives up. The
    // const_cast is needed because VADDetect takes a plain short pointer; the vector is const, so
    // the call must only read it.
    for (int i = 0; i < 20 && state == 0; ++i)
        state = VADDetect(0, const_cast<short *>(silence.data()), 16000, false);
    // Hearing no speech has its own code, -4, distinct from the -1 of a wrong call.
    EXPECT_EQ(state, -4);
    EXPECT_EQ(GetVadSt(0), -1);
    EXPECT_EQ(GetVadEd(0), -1);
}

TEST_F(Exports, AdultModelIsStoredBeforeTheEngineLoads)
{
    char one[] = "1", nan[] = "nan";
    EXPECT_EQ(RecogSetParam(2, one), 0);
    // The text "nan" converts to a real NaN, which is refused.
    EXPECT_EQ(RecogSetParam(0, nan), -1);
    QTemporaryDir dir;
    const std::string pack = QDir(dir.path()).filePath("missing.pack").toStdString();
    // RecogInitial takes a writable char pointer, so it gets this copy, and pack stays as the
    // reference for the comparisons.
    std::string path = pack;
    SetLogLevel(1);
    const std::string log = captured([&] { EXPECT_EQ(RecogInitial(&path[0]), -1); });
    // The load fails because the pack does not exist, but the log shows which section was asked
    // for. The line end in the searched text matters: without it, ":am" would also match
    // ":am_adult".
    EXPECT_NE(log.find(pack + ":am_adult\n"), std::string::npos) << log;
    EXPECT_NE(log.find("initial failed"), std::string::npos) << log;
    char zero[] = "0";
    EXPECT_EQ(RecogSetParam(2, zero), 0);
    const std::string again = captured([&] { RecogInitial(&path[0]); });
    EXPECT_NE(again.find(pack + ":am\n"), std::string::npos) << again;
    // A text without a number reads as 0, as the C conversion gives it.
    EXPECT_EQ(RecogSetParam(2, one), 0);
    char none[] = "none";
    EXPECT_EQ(RecogSetParam(2, none), 0);
    const std::string child = captured([&] { RecogInitial(&path[0]); });
    EXPECT_NE(child.find(pack + ":am\n"), std::string::npos) << child;
}

namespace {

// A recogniser's pack of small models: dictionary, user dictionary, acoustic model, monophone
// tree, bigram language model and grammar text; sections can be left out by name.
std::string writeModelPack(const QTemporaryDir &dir, const std::set<std::string> &leaveOut = {})
{
    // Ids count from 1 here as well: sil is 1 and B is 5.
    const std::vector<std::string> phones = {"sil", "sp", "*", "AA", "B"};
    voxpack::PackWriter w;
    std::string error;
    auto add = [&](voxpack::Section s) {
        // A section left out is still built and only not added, so the other sections are the same
        // in every variant.
        if (!leaveOut.count(s.name))
            EXPECT_TRUE(w.add(s, &error)) << error;
    };
    voxpack::Section dict;
    dict.name = "prondict";
    dict.date = "20240611";
    EXPECT_TRUE(voxpack::prondictPayload({{"ab", {{"AA", "B"}}}}, phones, &dict.payload, &error)) << error;
    add(dict);
    const std::string user = "ba\tB AA\n";
    add({"userdict", voxpack::Bytes(user.begin(), user.end()), false});
    voxpack::AcousticSpec am;
    am.word0 = 3;
    am.stateCount = 18;
    // The weight count of each layer is the product of its two sizes: 5 x 4 = 20 and 19 x 5 = 95.
    // Change them together.
    am.dnn = {{5, 4, std::vector<float>(20, 0.1f)}, {19, 5, std::vector<float>(95, 0.1f)}};
    am.mean.assign(3, 0.0f);
    am.stdvar.assign(3, 1.0f);
    am.prior.assign(18, 1.0f);
    add({"am", voxpack::acousticSection(am), false});
    std::vector<std::vector<int>> pdfs(phones.size() + 1);
    // Gives phone p three states in a row: sil gets 0, 1, 2 and B gets 12, 13, 14, all below the
    // 18 states of the acoustic model. Entry 0 stays empty because no phone has id 0.
    for (size_t p = 1; p <= phones.size(); ++p)
        pdfs[p] = {int(3 * p - 3), int(3 * p - 2), int(3 * p - 1)};
    // These are the three states the loop gives to phone 1, sil; they have to change with it.
    const int16_t silence[3] = {0, 1, 2};
    add({"tree", voxpack::kaldiTreeSection(*voxpack::monophoneTree(pdfs), 1, 0, 17, silence), false});
    voxpack::Bytes lm;
    EXPECT_TRUE(voxpack::arpaToFsn2("\\data\\\n\\1-grams:\n-1 <s> -0.5\n-0.5 ab -0.2\n-0.5 </s>\n\\2-grams:\n-0.2 <s> ab\n"
                                    "\\end\\\n",
                                    100, &lm, &error))
        << error;
    add({"lm", lm, false});
    const std::string grammar = "#JSGF V1.0;\n";
    voxpack::Section g{"grammar", voxpack::Bytes(grammar.begin(), grammar.end())};
    g.scramble = true;
    add(g);
    // The name is fixed, so another call with the same directory overwrites the earlier pack.
    const std::string path = QDir(dir.path()).filePath("model.pack").toStdString();
    EXPECT_TRUE(w.write(path, &error)) << error;
    return path;
}

} // namespace

TEST_F(Exports, InitialLoadsThePackOnceAndReportsItsDate)
{
    QTemporaryDir dir;
    const std::string pack = writeModelPack(dir);
    SetLogLevel(1);
    const auto initial = [&] {
        return Initial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                       (pack + ":tree").c_str());
    };
    std::string log = captured([&] { EXPECT_EQ(initial(), 0); });
    // The parts are joined by blanks and the date's part begins with one.
    EXPECT_NE(log.find(" 31400  data date: 20240611"), std::string::npos) << log;
    EXPECT_NE(log.find("VAZI: initial success"), std::string::npos) << log;
    // A second load is refused and leaves the first one in place, as the later ReadLM calls show.
    log = captured([&] { EXPECT_EQ(initial(), -1); });
    EXPECT_NE(log.find("VAZI: already initialed"), std::string::npos) << log;
    // Sessions are not bound yet: their exports are out of order and touch nothing.
    char out[6200] = "untouched";
    short pcm[160] = {};
    EXPECT_EQ(ResetDecoder(0), -1);
    EXPECT_EQ(SetCurrNetTreeID(0, 0, 0), -1);
    EXPECT_EQ(RecogReset(), -1);
    EXPECT_EQ(RecogDecode(pcm, 160, false, out), -1);
    EXPECT_STREQ(out, "untouched");
    // Session and tree numbers of 2 are refused, and so is a NaN in the last argument, even with
    // the models loaded.
    EXPECT_EQ(InitialDecoder(2, 0, 3000, 30000.0), -1);
    EXPECT_EQ(InitialDecoder(0, 2, 3000, 30000.0), -1);
    EXPECT_EQ(InitialDecoder(0, 0, 3000, std::nan("")), -1);
    // Still loaded: language models go into slots; a missing one fails and unloads nothing.
    log = captured([&] { EXPECT_EQ(ReadLM((pack + ":lm").c_str(), "$slot_LM_CORE", false), 0); });
    // "lm: " ends in a blank, and the join adds one before the index.
    EXPECT_NE(log.find("VAZI: lm:  0 $slot_LM_CORE " + pack + ":lm\n"), std::string::npos) << log;
    EXPECT_EQ(ReadLM((pack + ":missing").c_str(), "$slot_LM_CORE", false), -1);
    EXPECT_EQ(ReadLM((pack + ":lm").c_str(), std::string(300, 's').c_str(), false), -1);
    EXPECT_EQ(ReadLM((pack + ":lm").c_str(), "$slot_CORE", false), -1); // a slot name without "_LM"
    // Succeeds after three failed reads, which shows that a failed ReadLM leaves the engine
    // usable.
    EXPECT_EQ(ReadLM((pack + ":lm").c_str(), "$slot_LM_CORE", true), 0);
    // The detectors came with the engine; the one-call set reaches detector 0's durations.
    EXPECT_EQ(ResetVAD(1), 0);
    // The text "inf" converts to an infinity and is refused, whereas "soon" has no number, reads
    // as 0 and is accepted.
    char tenth[] = "0.1", bad[] = "inf";
    EXPECT_EQ(RecogSetParam(0, tenth), 0);
    EXPECT_EQ(RecogSetParam(1, tenth), 0);
    EXPECT_EQ(RecogSetParam(1, bad), -1);
    char soon[] = "soon";
    EXPECT_EQ(RecogSetParam(0, soon), 0);
    // A grammar that cannot be opened unloads the engine.
    log = captured([&] { EXPECT_EQ(BuildNet(-1, (pack + ":nogrammar").c_str()), -1); });
    EXPECT_NE(log.find("end BuildNet,failed"), std::string::npos) << log;
    // ReadLM and ResetVAD worked a moment ago and now give -1, so both the models and the
    // detectors went with the failed BuildNet. The final Initial shows that a fresh load is
    // possible without calling Free first.
    EXPECT_EQ(ReadLM((pack + ":lm").c_str(), "$slot_LM_CORE", false), -1);
    EXPECT_EQ(ResetVAD(1), -1);
    EXPECT_EQ(initial(), 0);
}

TEST_F(Exports, InitialFailuresTable)
{
    QTemporaryDir dir;
    struct Case {
        const char *leftOut;
        const char *message;
    } cases[] = {
        {"prondict", "VAZI: SERIOUS  PRONDICT::Read: can't open "},
        {"am", "VAZI: SERIOUS  HMMMap::Read: can't open the file "},
        {"tree", "VAZI: SERIOUS  HMMMap::Read: can't open the file "},
    };
    for (const Case &c : cases) {
        // Each round rewrites the same pack with one section missing. The rounds don't disturb
        // each other because a failed Initial leaves nothing loaded.
        const std::string pack = writeModelPack(dir, {c.leftOut});
        SetLogLevel(1);
        const std::string log = captured([&] {
            EXPECT_EQ(Initial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                              (pack + ":tree").c_str()),
                      -1);
        });
        EXPECT_NE(log.find(c.message), std::string::npos) << c.leftOut << log;
        EXPECT_NE(log.find("initial failed"), std::string::npos) << c.leftOut;
        EXPECT_EQ(ReadLM((pack + ":lm").c_str(), "$slot", false), -1) << c.leftOut;
    }
    // No user dictionary is no failure.
    const std::string pack = writeModelPack(dir, {"userdict"});
    EXPECT_EQ(Initial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                      (pack + ":tree").c_str()),
              0);
}

TEST_F(Exports, RecogInitialFailsWithoutItsGrammarAndReleasesEverything)
{
    QTemporaryDir dir;
    std::string pack = writeModelPack(dir, {"grammar"});
    SetLogLevel(1);
    // The single pack path is enough: the call derives the section names from it. The log shows
    // the order of its steps: the models first, then the language model, then the grammar, which
    // is the step that fails here.
    std::string log = captured([&] { EXPECT_EQ(RecogInitial(&pack[0]), -1); });
    EXPECT_NE(log.find("initial success"), std::string::npos) << log;
    EXPECT_NE(log.find("lm format=FSN2, Ngram=2"), std::string::npos) << log;
    EXPECT_NE(log.find("end BuildNet,failed"), std::string::npos) << log;
    // The failure ends in Free: recognition, spotting, assessment and the pool all go.
    EXPECT_LT(log.find("end BuildNet,failed"), log.find("begin Free -kws")) << log;
    EXPECT_NE(log.find("end Free success"), std::string::npos) << log;
    // The detectors are created along with the engine, so -1 shows that they were released too.
    EXPECT_EQ(ResetVAD(0), -1);
    // This writes to the same path as before, so the pack with the missing grammar is gone. Now
    // the language model is the missing part, and the call stops at ReadLM.
    std::string noLm = writeModelPack(dir, {"lm"});
    log = captured([&] { EXPECT_EQ(RecogInitial(&noLm[0]), -1); });
    EXPECT_NE(log.find("ReadLM Fail\n"), std::string::npos) << log;
    EXPECT_LT(log.find("ReadLM Fail\n"), log.find("begin Free -assess")) << log;
    EXPECT_NE(log.find("end Free success"), std::string::npos) << log;
}

TEST_F(Exports, QuietLevelKeepsSeriousLines)
{
    SetLogLevel(0);
    const std::string quiet = captured([] { Initial("no-such-dict", "u", "a", "t"); });
    // Compares the whole output, so a single extra line at level 0 fails the test. The "initial
    // failed" line is an ordinary one and shows up only at the higher level.
    EXPECT_EQ(quiet, "VAZI: SERIOUS  PRONDICT::Read: can't open no-such-dict\n");
    SetLogLevel(3);
    const std::string verbose = captured([] { Initial("no-such-dict", "u", "a", "t"); });
    EXPECT_NE(verbose.find("VAZI: initial failed\n"), std::string::npos) << verbose;
}

TEST_F(Exports, FreeReportsAndClearsTheCounters)
{
    // One block is allocated and released, so the first of the four counters reads 1 in both
    // lines. This relies on the counters being 0 at the start, which the Free at the end of every
    // test of this fixture provides.
    voxgrade::countedFree(voxgrade::countedAlloc(2048));
    SetLogLevel(1);
    const std::string log = captured([] { EXPECT_EQ(Free(), 0); });
    EXPECT_NE(log.find("VAZI: The Alloc count:  1 0 0 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("VAZI: The Free  count:  1 0 0 0\n"), std::string::npos) << log;
    EXPECT_EQ(voxgrade::allocStats.blocksAllocated, 0);
    // The first Free cleared the counters after printing them, so the second one reports zero
    // bytes.
    const std::string again = captured([] { Free(); });
    EXPECT_NE(again.find("VAZI: The Alloc bytes:  0.000000 M\n"), std::string::npos) << again;
}

TEST(ResultFragment, WordsAfterTheBracketWithoutSilence)
{
    // Words count only after the closing bracket and a whole word sil; "silence" does not qualify,
    // nor does a sil in front of the bracket. For the second case the sil words are dropped, the
    // rest is lowered and each word keeps its blank, giving "hello world ", and 1.234 seconds is
    // printed as 1.23. Quotes and backslashes are escaped, and a null text gives an empty result.
    struct Case {
        const char *best;
        double seconds;
        const char *fragment;
    } cases[] = {
        {"1.00 sil", 0.0, "\"nbest\":[\"\"],\"speech_duration\":0.00"},
        {"[-12.5] sil HELLO sil WORLD sil ", 1.234, "\"nbest\":[\"hello world \"],\"speech_duration\":1.23"},
        {"[x] no silence", 0.5, "\"nbest\":[\"\"],\"speech_duration\":0.50"},
        {"[x] sil A\"B\\C sil ", 0, "\"nbest\":[\"a\\\"b\\\\c \"],\"speech_duration\":0.00"},
        {"sil ONE [x]", 0, "\"nbest\":[\"\"],\"speech_duration\":0.00"},
        {nullptr, 0, "\"nbest\":[\"\"],\"speech_duration\":0.00"},
    };
    for (const Case &c : cases) {
        char out[voxgrade::ResultOutBytes];
        voxgrade::writeResultFragment(c.best, c.seconds, out, sizeof out);
        EXPECT_STREQ(out, c.fragment) << (c.best ? c.best : "null");
    }
}

TEST(ResultFragment, LongTextIsCutAtACharacterAndStaysJson)
{
    // The longest n-best text, of three-byte characters, into the caller's 6,200 bytes.
    std::string best = "[0] sil ";
    // The prefix has 8 bytes and each character adds 3, so the loop stops at exactly 42944 bytes
    // after 14312 characters.
    while (best.size() < 42948 - 4)
        best += "\xE4\xB8\xAD";
    // The 16 extra bytes are filled with Z and act as a guard: if the first one changes, the
    // function wrote past the size it was given.
    char out[voxgrade::ResultOutBytes + 16];
    std::memset(out, 'Z', sizeof out);
    voxgrade::writeResultFragment(best.c_str(), 12.5, out, voxgrade::ResultOutBytes);
    const std::string text(out);
    EXPECT_LT(text.size(), voxgrade::ResultOutBytes);
    EXPECT_EQ(out[voxgrade::ResultOutBytes], 'Z');
    const std::string tail = "\"],\"speech_duration\":12.50";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The text in front of the words, "nbest":[" with its quotes, is 10 bytes long and the tail is
    // 26. Of the 6199 usable bytes 6163 remain for words, which holds 2054 whole characters or
    // 6162 bytes.
    const std::string words = text.substr(10, text.size() - 10 - tail.size());
    // A remainder would mean that a three-byte character was cut in the middle, leaving invalid
    // UTF-8 in the JSON. The check after it makes sure the text is not cut much earlier than the
    // space requires.
    EXPECT_EQ(words.size() % 3, 0u);
    EXPECT_GT(words.size(), 6000u);
}
