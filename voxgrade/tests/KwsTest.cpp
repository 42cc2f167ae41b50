// Keyword spotting through the exports on the oracle's assessment pack.
#include "AssessPack.h"
#include "Kws.h"
#include "Fragment.h"
#include "voxgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>

using namespace voxtest;

namespace {

// Four options but five content entries, because D has two. The results hold one place per entry
// in this order, so D owns indexes 3 and 4.
const char *const FourOptions = "{\"answer\":[\"B\"],\"options\":["
                                "{\"option\":\"A\",\"content\":[\"apple\"]},"
                                "{\"option\":\"B\",\"content\":[\"apple pie\"]},"
                                "{\"option\":\"C\",\"content\":[\"banana\"]},"
                                "{\"option\":\"D\",\"content\":[\"cherry\", \"plum\"]}]}";

// Loads the engine from a freshly written pack before a test and frees it afterwards. A test calls
// build() with a request, then decode() with audio from speech() or noise(), and reads the
// returned fragment through parsed() and selected().
class Spotting : public ::testing::Test {
protected:
    void SetUp() override { init(); }
    // Kept apart from SetUp so that a test can call KWSFree(), change a setting or the heap, and
    // load the engine again.
    void init()
    {
        pack = writeAssessPack(dir);
        std::string check = pack + ":checkgrammar";
        // The grammar check section is set before KWSInitial. The exports take a non-const char
        // pointer, hence the named string and &check[0] in place of c_str().
        ASSERT_EQ(KWSSetParam(3, &check[0]), 0);
        ::testing::internal::CaptureStdout();
        const int r = KWSInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                                 (pack + ":tree").c_str());
        log = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << log;
    }
    void TearDown() override
    {
        // Settings outlive KWSFree(), so the two that some tests change, 4 and 2, are put back
        // here; otherwise the next test would run with them.
        KWSFree();
        std::string on = "1", three = "3";
        KWSSetParam(4, &on[0]);
        KWSSetParam(2, &three[0]);
    }
    int build(const std::string &request)
    {
        // KWSBuild takes a writable buffer, so it gets a copy and the caller's request stays as it
        // was. What it prints is kept in log for the failure messages.
        std::string r = request;
        ::testing::internal::CaptureStdout();
        const int result = KWSBuild(0, &r[0]);
        log = ::testing::internal::GetCapturedStdout();
        return result;
    }
    // Streams pcm until a status other than -30; every status seen goes into seen.
    int decode(const std::vector<int16_t> &pcm, std::string *out, std::vector<int> *seen = nullptr)
    {
        // The zero fill makes the text a terminated, empty string when a call writes nothing.
        std::vector<char> text(voxgrade::KwsOutBytes + 64, 0);
        int status = -30;
        ::testing::internal::CaptureStdout();
        for (size_t at = 0; at < pcm.size(); at += 1600) {
            const int n = int(std::min(pcm.size() - at, size_t(1600)));
            // The last-chunk flag is set only when this chunk reaches the end of pcm. If an
            // earlier chunk ends the reading, the loop breaks below and the rest of the audio is
            // not fed.
            status = KWSDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
            if (seen)
                seen->push_back(status);
            if (status != -30)
                break;
        }
        log = ::testing::internal::GetCapturedStdout();
        *out = text.data();
        return status;
    }
    std::vector<int16_t> speech(const std::vector<std::string> &words, int trailingMs = 6000)
    {
        std::vector<ToneOracle::Tone> tones;
        auto pcm = oracle.audio(vocabulary.phonesOf(words), &tones);
        // 16 samples per millisecond at 16 kHz: the default 6000 ms add 96000 samples, or 60
        // chunks of quiet noise, in which the reading can end before the audio runs out.
        const auto tail = noise(trailingMs * 16, 100, 31);
        pcm.insert(pcm.end(), tail.begin(), tail.end());
        return pcm;
    }
    static QJsonObject parsed(const std::string &fragment) { return parsedFragment(fragment); }
    // Turns the nbest array into plain integers, one per content entry: 1 where the entry was
    // selected and 0 elsewhere.
    static std::vector<int> selected(const QJsonObject &o)
    {
        std::vector<int> v;
        for (const auto &x : o["nbest"].toArray())
            v.push_back(x.toInt());
        return v;
    }

    // The directory is removed when the fixture is destroyed, which comes after TearDown() has
    // freed the engine that was loaded from it.
    QTemporaryDir dir;
    std::string pack, log;
    ToneOracle oracle;
    AssessWords vocabulary;
};

} // namespace

TEST_F(Spotting, ThePlayedOptionAloneIsSelected)
{
    ASSERT_EQ(build(FourOptions), 0) << log;
    struct Case {
        std::vector<std::string> words;
        std::vector<int> nbest;
    } cases[] = {
        {{"APPLE", "PIE"}, {0, 1, 0, 0, 0}},
        {{"BANANA"}, {0, 0, 1, 0, 0}},
        {{"PLUM"}, {0, 0, 0, 0, 1}},
        {{"APPLE"}, {1, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The request is built anew before each utterance, so a reading that has ended does not
        // carry over into the next case.
        ASSERT_EQ(build(FourOptions), 0) << log;
        std::string out;
        const int status = decode(speech(c.words), &out);
        // "apple" is a prefix of "apple pie": without a spoken tag the detector ends the reading.
        EXPECT_EQ(status, 2) << out;
        const QJsonObject o = parsed(out);
        EXPECT_EQ(selected(o), c.nbest) << c.words[0] << " " << out;
        EXPECT_EQ(o["score_list"].toArray().size(), 5);
        EXPECT_GE(o["best_score"].toInt(), 60) << out;
    }
}

// Equal scores are settled by the network's own order, never by where the allocator put things:
// a reload over a heap laid out otherwise gives the same results, logs included.
TEST_F(Spotting, TiesDoNotDependOnTheHeapLayout)
{
    const std::vector<std::vector<std::string>> inputs = {{"APPLE", "PIE"}, {"APPLE"}, {"BANANA"}, {"CHERRY"}};
    auto results = [&] {
        std::vector<std::string> outs;
        for (const auto &words : inputs) {
            EXPECT_EQ(build(FourOptions), 0) << log;
            std::string out;
            decode(speech(words), &out);
            outs.push_back(out);
        }
        return outs;
    };
    const std::vector<std::string> first = results();
    KWSFree();
    // Blocks of many sizes held across the reload move the models elsewhere in the heap.
    std::vector<std::unique_ptr<char[]>> held;
    // Sizes run from 16 to 3015 bytes in a scattered but repeatable order: i = 1 gives 7919 % 3000
    // + 16 = 1935, and i = 2 gives 838 + 16 = 854.
    for (size_t i = 1; i < 4000; ++i)
        held.emplace_back(new char[(i * 7919) % 3000 + 16]);
    // Freeing every second block leaves holes between the ones still held, so the reload finds
    // gaps of many sizes.
    for (size_t i = 0; i < held.size(); i += 2)
        held[i].reset();
    init();
    const std::vector<std::string> second = results();
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(second[i], first[i]) << inputs[i][0];
}

// The same input gives the same result in a process whose allocator lays the heap out otherwise:
// the test runs itself once more with another allocator setting and compares what it wrote.
TEST_F(Spotting, TiesAreTheSameUnderAnotherAllocatorSetting)
{
    std::string results;
    for (const auto &words : std::vector<std::vector<std::string>>{{"APPLE", "PIE"}, {"APPLE"}}) {
        ASSERT_EQ(build(FourOptions), 0) << log;
        std::string out;
        decode(speech(words), &out);
        results += out + "\n";
    }
    // The variable is set only for the child process started below. There the test writes its
    // results to the named file and returns, which also keeps the child from starting a child of
    // its own.
    const QString written = qEnvironmentVariable("QOR_KWS_RESULTS");
    if (!written.isEmpty()) {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(results));
        return;
    }
    const QString path = QDir(dir.path()).filePath("other-allocator.txt");
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QOR_KWS_RESULTS", path);
    // With this threshold glibc serves requests of 4096 bytes and more by mapping pages, not from
    // the heap, so larger blocks get quite different addresses.
    env.insert("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=4096");
    other.setProcessEnvironment(env);
    // The filter limits the child to this one test. Its exit code is nonzero if an assertion fails
    // there, so a broken child is reported before the files are compared.
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=Spotting.TiesAreTheSameUnderAnotherAllocatorSetting"});
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), results);
}

TEST_F(Spotting, SpokenDCountsForB)
{
    const char *request = "{\"answer\":[\"B\"],\"options\":[{\"option\":\"B\",\"content\":[\"banana\"]},"
                          "{\"option\":\"D\",\"content\":[\"cherry\"]}]}";
    ASSERT_EQ(build(request), 0) << log;
    std::string out;
    decode(speech({"D", "BANANA"}), &out);
    // The request lists B first, so {1, 0} means that B was selected although the audio begins
    // with D; the log check below confirms that D was what was heard as the tag.
    EXPECT_EQ(selected(parsed(out)), (std::vector<int>{1, 0})) << out;
    EXPECT_NE(parsed(out)["log"].toString().indexOf("tag:D:"), -1) << out;
}

TEST_F(Spotting, OneUntaggedEntryEndsByItself)
{
    // The searches settle after 500 stable frames, before the detector's trailing silence; a
    // build without the detector before does not keep its limit of 9200.
    std::string silence = "8", off = "0", on = "1";
    // Raised from the usual 3, so that the detector waits longer for silence and the searches are
    // the first to end the reading.
    ASSERT_EQ(KWSSetParam(2, &silence[0]), 0);
    ASSERT_EQ(KWSSetParam(4, &off[0]), 0);
    // This build runs with the detector off and the next one with it on. The order matters: the
    // first leaves its limit behind, and the second has to replace it.
    ASSERT_EQ(build(FourOptions), 0) << log;
    ASSERT_EQ(KWSSetParam(4, &on[0]), 0);
    ASSERT_EQ(build("{\"answer\":[\"x\"],\"options\":[{\"option\":\"first\",\"content\":[\"banana plum\"]}]}"), 0)
        << log;
    std::string out;
    // Status 4 tells that the searches ended the reading; the detector would have given 2 and the
    // last chunk 6.
    EXPECT_EQ(decode(speech({"BANANA", "PLUM"}), &out), 4) << out;
    EXPECT_EQ(selected(parsed(out)), (std::vector<int>{1})) << out;
}

TEST_F(Spotting, WithoutTheDetectorOnlyTheLastChunkEnds)
{
    KWSFree();
    std::string off = "0";
    ASSERT_EQ(KWSSetParam(4, &off[0]), 0);
    init();
    ASSERT_EQ(build(FourOptions), 0) << log;
    std::string out;
    std::vector<int> seen;
    const int status = decode(speech({"BANANA"}), &out, &seen);
    EXPECT_EQ(status, 6) << out;
    // Writing i + 1 < size() leaves out the final status and also holds for an empty list, where
    // size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        ASSERT_EQ(seen[i], -30) << i;
    EXPECT_EQ(selected(parsed(out)), (std::vector<int>{0, 0, 1, 0, 0})) << out;
}

TEST_F(Spotting, SilenceIsNoSpeech)
{
    ASSERT_EQ(build(FourOptions), 0) << log;
    std::string out;
    EXPECT_EQ(decode(noise(16000 * 12, 100, 3), &out), -4);
    // Called for the check inside it: the fragment has to be valid JSON even when there was no
    // speech.
    parsed(out);
    // After a scored reading of the same request, silence in one call shows none of its scores.
    ASSERT_EQ(build(FourOptions), 0) << log;
    // This reading leaves real scores behind, which the silent one after it must not show.
    decode(speech({"BANANA"}), &out);
    ASSERT_EQ(selected(parsed(out)), (std::vector<int>{0, 0, 1, 0, 0})) << out;
    ASSERT_EQ(build(FourOptions), 0) << log;
    std::vector<int16_t> silence = noise(16000 * 12, 100, 3);
    std::vector<char> text(voxgrade::KwsOutBytes + 64, 0);
    ::testing::internal::CaptureStdout();
    // All 192000 samples go in as one chunk marked last, so no earlier call could have cleared the
    // old scores.
    EXPECT_EQ(KWSDecode(0, silence.data(), int(silence.size()), true, text.data()), -4);
    ::testing::internal::GetCapturedStdout();
    out = text.data();
    const QJsonObject o = parsed(out);
    EXPECT_EQ(selected(o), (std::vector<int>{0, 0, 0, 0, 0})) << out;
    // Without speech the scores read 1, not 0, and best_score does the same.
    for (const auto &score : o["score_list"].toArray())
        EXPECT_EQ(score.toInt(), 1) << out;
    EXPECT_EQ(o["best_score"].toInt(), 1) << out;
}

TEST_F(Spotting, BadRequests)
{
    // Gives a well-formed request with one option and the wanted number of entries; options(2) has
    // the content ["apple","apple"]. Only the count can then be the reason for a refusal.
    auto options = [](int entries) {
        std::string r = "{\"answer\":[\"A\"],\"options\":[{\"option\":\"A\",\"content\":[";
        for (int i = 0; i < entries; ++i)
            r += std::string(i ? "," : "") + "\"apple\"";
        return r + "]}]}";
    };
    const std::string cases[] = {
        "",
        "[]",
        "{\"options\":[]}",
        "{\"answer\":[],\"options\":[]}",
        "{\"answer\":\"A\",\"options\":[]}",
        "{\"answer\":[\"A\"],\"options\":[\"x\"]}",
        "{\"answer\":[\"A\"],\"options\":[{\"content\":[\"apple\"]}]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\"A\",\"content\":\"apple\"}]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\"A\",\"content\":[[\"apple\"]]}]}",
        "{\"answer\":[\"" + std::string(32, 'A') + "\"],\"options\":[]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\";\",\"content\":[\"apple\"]}]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\"|\",\"content\":[\"apple\"]}]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\"%\",\"content\":[\"apple\"]}]}",
        "{\"answer\":[\"A\"],\"options\":[{\"option\":\"A\",\"content\":[\"!!\"]}]}",
        options(17),
        options(16) + std::string(2048, ' '),
    };
    for (const std::string &c : cases)
        EXPECT_EQ(build(c), -1) << c;
    // The same 16 entries without the trailing blanks are accepted, so the last two cases above
    // fail on the entry count and on the request length. An empty options list is fine as long as
    // there is an answer.
    EXPECT_EQ(build(options(16)), 0) << log;
    EXPECT_EQ(build("{\"answer\":[\"A\"],\"options\":[]}"), 0) << log;
    std::string out;
    decode(speech({"APPLE"}, 500), &out);
    const QJsonObject o = parsed(out);
    EXPECT_TRUE(o["nbest"].toArray().isEmpty()) << out;
    EXPECT_TRUE(o["score_list"].toArray().isEmpty()) << out;
    std::string r = "x";
    EXPECT_EQ(KWSBuild(-1, &r[0]), -1);
    EXPECT_EQ(KWSBuild(2, &r[0]), -1);
    char text[100];
    EXPECT_EQ(KWSDecode(7, nullptr, 0, true, text), -1);
}

TEST_F(Spotting, LongResultsKeepTheLogAndTheTextBounded)
{
    std::string content;
    // The first word is "plum" (size 0), and from then on the size is 4, 10, 16 and so on, which
    // leaves remainder 1, so "apple" follows each time. The loop stops at 82 characters: one
    // "plum" and thirteen "apple".
    while (content.size() + 10 < 88)
        content += std::string(content.empty() ? "" : " ") + (content.size() % 3 ? "apple" : "plum");
    std::string request = "{\"answer\":[\"A\"],\"options\":[";
    for (int k = 0; k < 16; ++k)
        request += std::string(k ? "," : "") + "{\"option\":\"" + char('A' + k) + "\",\"content\":[\"" + content + "\"]}";
    request += "]}";
    ASSERT_EQ(build(request), 0) << log;
    std::string out;
    decode(speech({"APPLE", "PLUM", "APPLE", "APPLE", "PLUM", "APPLE"}, 3000), &out);
    // Strictly less, so the closing zero still fits within KwsOutBytes; the extra 64 bytes in
    // decode() are not needed for it.
    EXPECT_LT(out.size(), voxgrade::KwsOutBytes);
    const QJsonObject o = parsed(out);
    EXPECT_EQ(o["nbest"].toArray().size(), 16);
    // The lower bound makes sure the log really grew long, without which the upper bound would
    // prove little. That one counts UTF-8 bytes, since the limit is in bytes and not characters.
    EXPECT_GT(o["log"].toString().size(), 2000) << out;
    EXPECT_LT(o["log"].toString().toUtf8().size(), int(voxgrade::KwsLogBytes));
}

TEST(KwsParams, SettingRules)
{
    std::string v;
    // The value is copied into v, which lives outside the lambda, because KWSSetParam takes a
    // writable pointer.
    auto set = [&](int id, const char *value) {
        v = value;
        return KWSSetParam(id, &v[0]);
    };
    EXPECT_EQ(KWSSetParam(1, nullptr), -1);
    EXPECT_EQ(set(1, ""), -1);
    EXPECT_EQ(set(7, "1"), -1);
    EXPECT_EQ(set(1, "0"), 0);
    // A negative number and text that is no number are accepted for settings 1 and 2, whereas
    // setting 0 below refuses values out of its range.
    EXPECT_EQ(set(2, "-3"), 0);
    EXPECT_EQ(set(1, "soon"), 0);
    EXPECT_EQ(set(2, "nan"), 0);
    EXPECT_EQ(set(0, "0"), -1);
    EXPECT_EQ(set(0, "1025"), -1);
    EXPECT_EQ(set(0, "2"), 0);
    EXPECT_EQ(set(3, std::string(512, 'p').c_str()), -1);
    ::testing::internal::CaptureStdout();
    // A list that can't be opened still returns 0; the printed line is the only sign of it.
    EXPECT_EQ(set(6, "/nonexistent/list"), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("VAZI: SERIOUS  KWS::SetParam: can't open hanzi file"), std::string::npos);
}

TEST(KwsGrammar, SlotsTagsAndTrees)
{
    const std::string tags[2] = {"A", ""}, texts[2] = {"apple pie", "banana"};
    std::string normalised[2], grammar;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(voxgrade::makeKwsGrammar(tags, texts, 2, true, normalised, &grammar));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(normalised[0], "APPLE PIE ");
    // The REF numbers count the words within one entry and start again at 0 for the next, as
    // BANANA:REF__0 shows. The comparison covers only the text before the first AOIFE.
    EXPECT_EQ(grammar.substr(0, grammar.find("AOIFE")), "$k0_0=\nA:TAG\nAPPLE:REF__0\nPIE:REF__1\n");
    // The second entry has an empty tag, yet its rule opens with A:TAG like the first.
    EXPECT_NE(grammar.find("$k1_0=\nA:TAG\nBANANA:REF__0\nsil;\n$SIL=\nsil;\n##\n"), std::string::npos) << grammar;
    EXPECT_NE(grammar.find("NET_TREE_ID 0\n( $SIL_LOOP $k0_0_LOOP $SIL_LOOP )\nNET_TREE_ID 1\n( $SIL_LOOP $k1_0_LOOP $SIL_LOOP )\n"),
              std::string::npos)
        << grammar;
}
