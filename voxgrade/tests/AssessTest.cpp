// Pronunciation assessment through the exports on the tone-phone oracle's assessment pack.
#include "AssessPack.h"
#include "Assess.h"
#include "Fragment.h"
#include "voxgrade.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>

using namespace voxtest;

namespace {

// Runs each assessment test against a freshly written pack, from AssessInitial in SetUp to
// AssessFree in TearDown. A test sets parameters, builds a reference text, then streams synthetic
// audio through the decoder and reads the result text as JSON. The helpers act on session 0 and
// share the member log, which holds the engine's last captured printout for failure messages. The
// order is parameters, build, decode: a build applies the parameters to the network and limits.
// The helpers capture stdout themselves, and GoogleTest allows one capture at a time, so they must
// not be called while a test is capturing.
class Assessment : public ::testing::Test {
protected:
    void SetUp() override
    {
        pack = writeAssessPack(dir);
        std::string check = pack + ":checkgrammar";
        // The export takes a mutable char pointer, so the path goes in as a local string's buffer.
        // The check grammar travels as parameter 6, apart from the four sections given to
        // AssessInitial, each named as the pack's path, a colon and the section.
        ASSERT_EQ(AssessSetParam(0, 6, &check[0]), 0);
        ::testing::internal::CaptureStdout();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // AssessFree is also reached after an initialisation that failed.
        const int r = AssessInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(), (pack + ":am").c_str(),
                                    (pack + ":tree").c_str());
        log = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << log;
    }
    // The parameter records exist from load and outlive AssessFree, so a value left by one test
    // would steer the next. This puts the tuned ones back after the engine is freed.
    void TearDown() override
    {
        ::testing::internal::CaptureStdout();
        AssessFree();
        ::testing::internal::GetCapturedStdout();
        // For several of these ids -1 selects the built-in default, as with 13, where it gives 100
        // tip frames. The ids that need another value are overridden below.
        for (int id : {3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
            std::string v = "-1";
            // Here -1 would not mean a default: it switches the accumulating mode on, so a plain
            // limit of 30 s is written instead.
            if (id == 3)
                v = "30";
            // Id 9 and those from 14 up are on-off switches in these tests, and 0 turns them off.
            // Ids 20 and 1 are the switches that rest at 1 and follow after the loop.
            if (id >= 14 || id == 9)
                v = "0";
            if (id == 7)
                v = "6";
            if (id == 4)
                v = "5";
            AssessSetParam(0, id, &v[0]);
        }
        std::string on = "1";
        AssessSetParam(0, 20, &on[0]);
        AssessSetParam(0, 1, &on[0]);
    }
    // Copies the value into a mutable string for the export and swallows what the engine prints.
    // Most settings reach the network or the limits at the next build, so tests call this before
    // build.
    void set(int id, const char *value)
    {
        std::string v = value;
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(AssessSetParam(0, id, &v[0]), 0);
        ::testing::internal::GetCapturedStdout();
    }
    // Hands back the raw status instead of asserting, so that tests can expect a refusal (-1) as
    // well as success (0). The printout replaces the previous one in log.
    int build(const std::string &text)
    {
        std::string t = text;
        ::testing::internal::CaptureStdout();
        const int r = AssessBuild(0, &t[0]);
        log = ::testing::internal::GetCapturedStdout();
        return r;
    }
    // Streams pcm in chunks until a status other than -30; the last output in out.
    int decode(const std::vector<int16_t> &pcm, std::string *out, int chunk = 1600, std::vector<int> *seen = nullptr)
    {
        // The buffer starts zeroed, so a call that writes nothing still leaves an empty string to
        // read.
        std::vector<char> text(voxgrade::AssessOutBytes + 64, 0);
        int status = -30;
        ::testing::internal::CaptureStdout();
        // A chunk of 1600 samples is 100 ms at 16 kHz, or 10 frames. The last chunk may be
        // shorter, and it alone carries the end flag, which is true when the chunk reaches the end
        // of pcm.
        for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
            const int n = int(std::min(pcm.size() - at, size_t(chunk)));
            status = AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
            if (seen)
                seen->push_back(status);
            // The status -30 asks for more audio; another value ends the reading. Stopping here
            // lets a test compare the number of calls made with the length of the audio to see
            // whether the engine ended by itself.
            if (status != -30)
                break;
        }
        log = ::testing::internal::GetCapturedStdout();
        *out = text.data();
        return status;
    }
    // Results go through parsedFragment because the text need not be strict JSON: with the log
    // switched on, the decode log closes with a comma after its last member.
    static QJsonObject parsed(const std::string &fragment) { return parsedFragment(fragment); }
    // A passage of `count` words walking the vocabulary in steps of 7, and its text.
    std::vector<std::string> passageOf(int count) const
    {
        std::vector<std::string> passage;
        for (int i = 0; i < count; ++i) {
            auto it = vocabulary.words.begin();
            // The map is sorted, so the walk is the same on every run. With 34 words, steps of 7
            // visit each word once before repeating, since 7 and 34 share no factor: index 5 gives
            // 35 % 34 = 1, the second word.
            std::advance(it, (i * 7) % int(vocabulary.words.size()));
            passage.push_back(it->first);
        }
        return passage;
    }
    static std::string textOf(const std::vector<std::string> &passage)
    {
        std::string text;
        for (const auto &w : passage)
            text += w + " ";
        return text;
    }
    // Appends trailingMs of quiet noise to the tones, at 16 samples per millisecond, so 1500 gives
    // 24,000 samples. The length of this tail against the time limits decides which end condition
    // a test meets.
    std::vector<int16_t> reading(const std::vector<std::string> &sentence, int trailingMs = 1500)
    {
        std::vector<ToneOracle::Tone> tones;
        auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
        const auto tail = noise(trailingMs * 16, 100, 23);
        pcm.insert(pcm.end(), tail.begin(), tail.end());
        return pcm;
    }

    // Words read without pauses: a left-out word has no gap to hide in.
    std::vector<int16_t> runTogether(const std::vector<std::string> &sentence) const
    {
        // Reserves three seconds plus four phones of 1600 samples per word, four being the longest
        // word in the vocabulary. Four words give 73,600 samples; their speech ends by sample
        // 33,600, which leaves at least 2.5 s of quiet behind it.
        auto pcm = noise(16000 * 3 + 1600 * 4 * int(sentence.size()), 100, 29);
        // Speech starts half a second in, and each phone then takes 100 ms directly after the one
        // before, with no gap at the word boundaries.
        int at = 8000;
        for (const auto &w : sentence)
            for (int k : vocabulary.words.at(w)) {
                addTone(pcm, at, at + 1600, ToneOracle::channelHz(ToneOracle::channelOf(k)), 8000);
                at += 1600;
            }
        return pcm;
    }

    // The folder and the pack in it are removed when the fixture is destroyed, which comes after
    // TearDown has freed the engine that was given the pack's path.
    QTemporaryDir dir;
    std::string pack, log;
    ToneOracle oracle;
    AssessWords vocabulary;
};

} // namespace

// The word entries of "nbest": text -> score.
std::map<std::string, int> wordScores(const QJsonObject &o)
{
    std::map<std::string, int> scores;
    const QString list = o["nbest"].toArray().at(0).toString();
    // Entries may be parted by commas or, where times or phones are shown, by semicolons, so both
    // are brought down to commas first. "GOLF:85,CHARLIE:0" then gives two entries.
    for (const QString &entry : list.split(';', Qt::SkipEmptyParts).join(',').split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(':');
        // Pieces without a colon, such as times, are skipped. The first score of a name wins,
        // which matters when phones are listed: in a reading of ALPHA BRAVO CHARLIE DELTA the
        // phone M appears in both BRAVO and DELTA, and BRAVO's is the one kept.
        if (parts.size() == 2 && !scores.count(parts[0].toStdString()))
            scores[parts[0].toStdString()] = parts[1].toInt();
    }
    return scores;
}

TEST_F(Assessment, CorrectReadingScoresHighAndEndsByItself)
{
    // The search settles after 500 stable frames of trailing silence, before the detector.
    set(4, "9");
    ASSERT_EQ(build("Alpha bravo, charlie delta."), 0) << log;
    std::string out;
    std::vector<int> seen;
    // The tail of 8 s lies between the two ways to end: it is longer than the 5 s (500 frames) the
    // search needs and shorter than the detector's limit of 9 s. Status 4 must therefore come from
    // the search.
    EXPECT_EQ(decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 8000), &out, 1600, &seen), 4) << log;
    // Compares the samples handed over with the samples available. If the engine had waited for
    // the end flag, the calls would cover the whole recording and this would fail.
    EXPECT_LT(seen.size() * 1600, reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 8000).size()) << "ended by the last chunk";
    const QJsonObject o = parsed(out);
    EXPECT_GE(o["total_score"].toInt(), 80) << out;
    EXPECT_EQ(o["integrity"].toInt(), 100) << out;
    EXPECT_EQ(o["new_sen_idx"].toInt(), -1);
    const auto scores = wordScores(o);
    // Exactly four entries also means that nothing extra, such as a GBG entry, got into the list
    // of a correct reading.
    EXPECT_EQ(scores.size(), 4u) << out;
    EXPECT_GT(o["speech_duration"].toDouble(), o["speech_duration_nosil"].toDouble());
}

TEST_F(Assessment, ThroughTheCHost)
{
    // The same kind of reading is passed through a separate process, which gets the library, the
    // pack, the audio and the text as arguments, so the exports are used from outside the test
    // program.
    const auto pcm = reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 8000);
    const QString audio = QDir(dir.path()).filePath("reading.raw");
    QFile f(audio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds bare 16-bit samples without a header, hence two bytes per sample. It must be
    // closed before the host starts, or buffered samples might not yet be on disk.
    f.write(reinterpret_cast<const char *>(pcm.data()), qint64(pcm.size() * 2));
    f.close();
    QProcess host;
    host.start(VOXGRADE_HOST, {VOXGRADE_LIBRARY, "assess", QString::fromStdString(pack), audio, "Alpha bravo charlie delta"});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray err = host.readAllStandardError(), printed = host.readAllStandardOutput();
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString() << printed.right(2000).toStdString();
    EXPECT_TRUE(printed.contains("voxgrade_host: all checks passed")) << err.toStdString();
}

TEST_F(Assessment, ReplacedToneLowersThatWordAndPhone)
{
    set(18, "1");
    // Parameter 18, set above, lists the phones in the result, which is what makes the score of M
    // readable further down.
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    std::string good, bad;
    decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}), &good);
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    auto words = vocabulary.phonesOf({"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    // BRAVO is spelt 2, 6, 3, so index 1 is its middle phone. Tone 0 is a valid phone of other
    // words, which makes this a substitution and not noise.
    words[1][1] = 0; // BRAVO's M read as AA
    std::vector<ToneOracle::Tone> tones;
    auto pcm = oracle.audio(words, &tones);
    const auto tail = noise(1500 * 16, 100, 23);
    pcm.insert(pcm.end(), tail.begin(), tail.end());
    decode(pcm, &bad);
    const auto g = wordScores(parsed(good)), b = wordScores(parsed(bad));
    ASSERT_TRUE(g.count("BRAVO") && g.count("M")) << good;
    // A word or phone the engine dropped from the list counts as 0. The margin of 10 points keeps
    // a small wobble in the score from passing as a real drop.
    EXPECT_LT(b.count("BRAVO") ? b.at("BRAVO") : 0, g.at("BRAVO") - 10) << bad;
    EXPECT_LT(b.count("M") ? b.at("M") : 0, 40) << bad;
    EXPECT_GE(g.at("M"), 70) << good;
    EXPECT_LT(parsed(bad)["total_score"].toInt(), parsed(good)["total_score"].toInt());
}

TEST_F(Assessment, MissingWordLowersCompletenessAndFluency)
{
    ASSERT_EQ(build("Alpha november charlie delta"), 0) << log;
    std::string full, out;
    // Both readings use the joined audio, so the left-out word is the sole difference between
    // them. With pauses between words, the missing one could be taken for a longer pause.
    decode(runTogether({"ALPHA", "NOVEMBER", "CHARLIE", "DELTA"}), &full);
    ASSERT_EQ(build("Alpha november charlie delta"), 0) << log;
    decode(runTogether({"ALPHA", "CHARLIE", "DELTA"}), &out);
    const QJsonObject f = parsed(full), o = parsed(out);
    EXPECT_EQ(f["integrity"].toInt(), 100) << full;
    EXPECT_LT(o["integrity"].toInt(), 100) << out;
    EXPECT_LT(o["cont_score"].toInt(), f["cont_score"].toInt()) << out;
    // A word that was not read stays in the list with score 0. If it were left out instead, at()
    // would throw.
    EXPECT_EQ(wordScores(o).at("NOVEMBER"), 0) << out;
}

TEST_F(Assessment, SilenceGivesNoSpeechWithTheTextWritten)
{
    set(11, "1");
    ASSERT_EQ(build("Alpha bravo"), 0) << log;
    std::string out;
    // Parameter 11 gives the reader one second to start, and the four seconds of noise outlast it,
    // so the reading ends with -4, the status for no speech.
    EXPECT_EQ(decode(noise(16000 * 4, 100, 5), &out), -4);
    const QJsonObject o = parsed(out);
    EXPECT_EQ(o["total_score"].toInt(), 1) << out;
    // The raw text is searched because parsing would lose the two decimals, and the written form
    // 0.00 is what is being checked.
    EXPECT_EQ(out.find("\"level\":0.00") != std::string::npos, true) << out;
    EXPECT_EQ(o["new_sen_idx"].toInt(), -1);
}

TEST_F(Assessment, InitialPrintsItsVersionWhateverTheLogLevel)
{
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        ::testing::internal::CaptureStdout();
        // SetUp has already initialised the engine, so it is freed before each new start. TearDown
        // then frees the one started last.
        AssessFree();
        ::testing::internal::GetCapturedStdout();
        SetLogLevel(level);
        ::testing::internal::CaptureStdout();
        const int r = AssessInitial((pack + ":prondict").c_str(), (pack + ":userdict").c_str(),
                                    (pack + ":am").c_str(), (pack + ":tree").c_str());
        // The log level is put back before the assertions, because a failed ASSERT leaves the test
        // at once and would carry level 1 into later tests.
        SetLogLevel(0);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << printed;
        // Searching backwards from position 0 can match at the very start alone, so this asks
        // whether the version line is the first thing printed.
        EXPECT_EQ(printed.rfind("assessment engine version 31400\n", 0), 0u) << printed;
    }
}

TEST_F(Assessment, LogInfoGoesIntoTheResultAsJson)
{
    set(21, "{\"user\":\"q\\\"x\"}");
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    std::string out;
    EXPECT_EQ(decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}), &out), 4);
    const QJsonObject o = parsed(out);
    const QJsonObject l = o["log"].toObject();
    // The info text is embedded as JSON and not as a quoted string: it parses as an object, and
    // the escaped quote in the user's name comes back as a single quote character.
    EXPECT_EQ(l["info"].toObject()["user"].toString(), "q\"x") << out;
    const QJsonObject d = l["decodeLog"].toObject();
    // The log shows the text after normalising: capitals, with single blanks between the words.
    EXPECT_EQ(d["input-2"].toString(), "ALPHA BRAVO CHARLIE DELTA") << out;
    EXPECT_TRUE(d["ret_status"].toString().startsWith("ret=4,")) << out;
    // The decode log goes out as it stands, the comma after its last member included.
    EXPECT_EQ(out.substr(out.size() - 4), "\",}}") << out;
}

TEST_F(Assessment, LogShowsTheNormalisedTextOfABuildThatFailed)
{
    set(21, "{}");
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    const std::string tooLong(1024, 'A');
    // A single word of 1,024 bytes is one over the limit that BuildLimits pins down, so the build
    // is refused after the text has been normalised.
    ASSERT_EQ(build(tooLong), -1) << log;
    std::string out;
    EXPECT_EQ(decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}), &out), 4) << "the earlier network stays";
    const QJsonObject d = parsed(out)["log"].toObject()["decodeLog"].toObject();
    // Two states are now apart on purpose: the decoder still scores against the earlier network,
    // while the log reports the text of the latest build attempt, even though that attempt failed.
    EXPECT_EQ(d["input-2"].toString().toStdString(), tooLong) << out.substr(0, 300);
}

TEST_F(Assessment, TheSessionLogStopsAtAMemberBoundary)
{
    set(21, "{}");
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    std::string out;
    ASSERT_EQ(decode(reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}), &out), 4);
    // Every further call after the end adds its members; the log stays whole and bounded.
    std::vector<char> text(voxgrade::AssessOutBytes, 0);
    // The calls pass a count of 0 but still a valid pointer; the true flag marks each as the end
    // of the audio.
    short none[1] = {};
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i)
        AssessDecode(0, none, 0, true, text.data());
    ::testing::internal::GetCapturedStdout();
    const std::string last = text.data();
    EXPECT_LT(last.size(), voxgrade::AssessOutBytes);
    EXPECT_TRUE(parsed(last)["log"].toObject()["decodeLog"].isObject()) << last.substr(0, 300);
    const size_t from = last.find("\"decodeLog\":{");
    ASSERT_NE(from, std::string::npos);
    // Measured from the key to the end of the text, so the 13 bytes of the key with its opening
    // brace and the two closing braces are included. That makes 15 bytes beyond the log itself,
    // which the allowance of 16 below covers.
    const size_t size = last.size() - from;
    // The log stops at whole members, so it may end a little short of its bound. The lower limit
    // proves that 200 calls were enough to reach it; without that, the upper limit would show
    // nothing.
    EXPECT_GT(size, voxgrade::SessionLogBytes - 1000) << "the log grew to its bound";
    EXPECT_LT(size, voxgrade::SessionLogBytes + 16);
}

TEST_F(Assessment, MultiSentenceFindsTheSentenceRead)
{
    set(16, "1");
    // With parameter 16 on, the bar parts alternative sentences, and the engine must work out
    // which one was read.
    ASSERT_EQ(build("Hi.|Bye"), 0) << log;
    std::string out;
    decode(reading({"BYE"}), &out);
    const QJsonObject o = parsed(out);
    // Sentences are counted from 0, so 1 is "Bye". The readings of a single text elsewhere give
    // -1.
    EXPECT_EQ(o["new_sen_idx"].toInt(), 1) << out;
    const auto scores = wordScores(o);
    // The words of the sentence not chosen are left out altogether; they are not listed with score
    // 0.
    EXPECT_EQ(scores.size(), 1u) << out;
    EXPECT_TRUE(scores.count("BYE")) << out;
}

TEST_F(Assessment, ContinuousReadingFollowsThePassageToItsEnd)
{
    set(9, "1");
    ASSERT_EQ(build("Alpha bravo charlie delta echo foxtrot. Golf hotel india."), 0) << log;
    const auto pcm = reading({"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF", "HOTEL", "INDIA"}, 7000);
    std::vector<char> text(voxgrade::AssessOutBytes, 0);
    int status = -30;
    size_t at = 0;
    ::testing::internal::CaptureStdout();
    // The step runs before the condition is tested again, so after the ending call at stands
    // behind the chunk just sent. A value below the size of pcm then proves that the passage ended
    // with audio still to come.
    for (; at < pcm.size() && status == -30; at += 1600) {
        const int n = int(std::min(pcm.size() - at, size_t(1600)));
        status = AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
    }
    log = ::testing::internal::GetCapturedStdout();
    // Status 21 marks a passage followed to its end; the reading that breaks off in the next test
    // gives 20.
    EXPECT_EQ(status, 21) << text.data();
    EXPECT_LT(at, pcm.size());
    const QJsonObject o = parsed(text.data());
    const QString list = o["nbest"].toArray().at(0).toString();
    for (const char *w : {"ALPHA:", "FOXTROT:", "INDIA:"})
        EXPECT_TRUE(list.contains(w)) << text.data();
    EXPECT_GE(o["total_score"].toInt(), 60) << text.data();
    EXPECT_EQ(o["recite_hint"].toInt(), 0);
}

TEST_F(Assessment, ContinuousReadingHintsAfterEightSecondsWithoutAWord)
{
    set(9, "1");
    ASSERT_EQ(build("Alpha bravo charlie delta echo foxtrot"), 0) << log;
    const auto pcm = reading({"ALPHA", "BRAVO"}, 16000);
    std::vector<char> text(voxgrade::AssessOutBytes, 0);
    int hints = 0, status = -30;
    ::testing::internal::CaptureStdout();
    for (size_t at = 0; at < pcm.size(); at += 1600) {
        const int n = int(std::min(pcm.size() - at, size_t(1600)));
        status = AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
        // Adds up the hint over all calls. A total of 1 means the hint is raised on one call and
        // not repeated on those after it, although the silence goes on.
        hints += parsed(text.data())["recite_hint"].toInt();
        if (status != -30)
            break;
    }
    log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(status, 20) << text.data();
    EXPECT_TRUE(parsed(text.data())["nbest"].toArray().at(0).toString().startsWith("ALPHA:")) << text.data();
}

TEST_F(Assessment, ContinuousReadingDecidesTheEndsOfAPlainReading)
{
    // The passage read, then a word outside it and silence: the time after the last read word
    // runs out on a call before the last, and the last call ends the reading by itself.
    set(4, "9");
    set(9, "1");
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    auto words = vocabulary.phonesOf({"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    // AOIFE is spelt with phones 8 and 9, which no reference word uses, so it cannot pass for a
    // word of the passage. The quiet of 6 s after it stays under the detector's 9 s set above.
    words.push_back(vocabulary.garbage.at("AOIFE"));
    std::vector<ToneOracle::Tone> tones;
    auto pcm = oracle.audio(words, &tones);
    const auto tail = noise(6000 * 16, 100, 23);
    pcm.insert(pcm.end(), tail.begin(), tail.end());
    std::vector<char> text(voxgrade::AssessOutBytes, 0);
    std::vector<std::string> outcomes; // the decision printed before each call's result text
    int status = -30;
    // Each call is captured on its own here, because the decision printed by one particular call
    // is needed, and decode would join all the printouts.
    for (size_t at = 0; at < pcm.size() && status == -30; at += 1600) {
        const int n = int(std::min(pcm.size() - at, size_t(1600)));
        ::testing::internal::CaptureStdout();
        status = AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
        log = ::testing::internal::GetCapturedStdout();
        const size_t result = log.find("\nout:");
        // Takes the last line beginning "ret:" that comes before the result text. A call that
        // printed no result, or no decision before it, adds an empty string, so outcomes keeps one
        // entry per call.
        const size_t decision = result == std::string::npos ? result : log.rfind("\nret:", result);
        outcomes.push_back(decision == std::string::npos
                               ? std::string()
                               : log.substr(decision + 1, log.find('\n', decision + 1) - decision - 1));
    }
    EXPECT_EQ(status, 21) << text.data();
    ASSERT_GE(outcomes.size(), 2u);
    EXPECT_EQ(outcomes.back(), "ret:3");
    // The search leaves out the last call. A timeout decision (ret:4) must have appeared earlier
    // without ending the reading, which went on until the last call decided ret:3. The size check
    // above keeps end() - 1 valid.
    EXPECT_NE(std::find(outcomes.begin(), outcomes.end() - 1, "ret:4"), outcomes.end() - 1);
    const QString list = parsed(text.data())["nbest"].toArray().at(0).toString();
    EXPECT_TRUE(list.startsWith("ALPHA:") && list.contains("DELTA:")) << text.data();
}

TEST_F(Assessment, ContinuousReadingShowsTheSameWordsOnCallsThatScoreNothing)
{
    set(4, "9");
    set(9, "1");
    ASSERT_EQ(build("Alpha bravo charlie delta echo foxtrot"), 0) << log;
    // Silence before the first word and after the second: calls whose result holds no word.
    const auto pcm = reading({"ALPHA", "BRAVO"}, 3000);
    std::vector<char> text(voxgrade::AssessOutBytes, 0);
    QStringList shown;
    ::testing::internal::CaptureStdout();
    for (size_t at = 0; at < pcm.size(); at += 1600) {
        const int n = int(std::min(pcm.size() - at, size_t(1600)));
        const int status =
            AssessDecode(0, const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), text.data());
        shown << parsed(text.data())["nbest"].toArray().at(0).toString();
        if (status != -30)
            break;
    }
    log = ::testing::internal::GetCapturedStdout();
    // The shown list joins the words settled earlier with those of the current call. When either
    // part is empty, a separator must not be left at the start, at the end or doubled in the
    // middle.
    for (const QString &list : shown)
        EXPECT_FALSE(list.startsWith(',') || list.endsWith(',') || list.contains(",,")) << list.toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().startsWith("ALPHA:") && shown.back().contains("BRAVO:")) << shown.back().toStdString();
}

TEST_F(Assessment, AccumulatingKeepsTheWordsOfEarlierUtterances)
{
    set(3, "-1");
    set(17, "1");
    set(20, "0");
    const std::vector<std::string> passage = passageOf(100);
    const std::string text = textOf(passage);
    ASSERT_EQ(build(text), 0) << log;
    std::string out;
    std::vector<int> seen;
    const auto pcm = reading(passage, 2000);
    // Checks the premise before the reading: unless the audio runs past 62 s, no word could carry
    // a time beyond the cut at 60 s.
    ASSERT_GT(pcm.size(), size_t(16000 * 62));
    decode(pcm, &out, 8000, &seen);
    // The detector cut the reading at 60 s; the words after it carry times past the cut.
    const QString list = parsed(out)["nbest"].toArray().at(0).toString();
    const QStringList entries = list.split(';', Qt::SkipEmptyParts);
    ASSERT_GT(entries.size(), 90) << out.substr(0, 400);
    double latest = 0;
    int read = 0;
    for (const QString &e : entries) {
        const QStringList f = e.split(',');
        // With parameter 17 on, an entry holds the word with its score, the start and the end in
        // seconds. A start above 0 is taken as the sign that the word was read.
        if (f.size() == 3 && f[1].toDouble() > 0) {
            latest = std::max(latest, f[2].toDouble());
            ++read;
        }
    }
    // A word ending after 62 s shows that the times count from the start of the whole reading. Had
    // they begun again at the cut, none could come near this value.
    EXPECT_GT(latest, 62.0) << out.substr(out.size() - 400);
    EXPECT_GT(read, 80) << out.substr(0, 600);
}

TEST_F(Assessment, AccumulatingEndsByTheTimeAfterTheLastWordWithOrWithoutACut)
{
    // The reader stops short of the passage's end and falls silent for 10 s, the detector's 30 s
    // of trailing silence far off: the reading ends as timed out after the last word (4), also
    // when the detector cut it at 60 s and the words carry times past the cut.
    set(3, "-1");
    set(17, "1");
    set(8, "3");
    set(4, "30");
    const std::vector<std::string> passage = passageOf(120);
    const std::string text = textOf(passage);
    // Twenty words stay well before the detector's cut and 105 run past it. In both cases words of
    // the passage remain unread, so reaching its end cannot be what stops the reading.
    const struct {
        int read;
        bool cut;
    } cases[] = {{20, false}, {105, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        ASSERT_EQ(build(text), 0) << log;
        const auto pcm = reading(std::vector<std::string>(passage.begin(), passage.begin() + c.read), 10000);
        // Guards the table: the audio must be longer than 63 s exactly in the case that expects a
        // cut, or the two cases would test the same thing.
        ASSERT_EQ(pcm.size() > size_t(16000 * 63), c.cut);
        std::string out;
        EXPECT_EQ(decode(pcm, &out, 8000), 4) << out.substr(out.size() - 300);
        double latest = 0;
        for (const QString &e : parsed(out)["nbest"].toArray().at(0).toString().split(';', Qt::SkipEmptyParts)) {
            const QStringList f = e.split(',');
            if (f.size() == 3 && f[1].toDouble() > 0)
                latest = std::max(latest, f[2].toDouble());
        }
        EXPECT_EQ(latest > 61.0, c.cut) << latest;
    }
}

TEST_F(Assessment, SilenceTipsBeforeTheSpeechStarts)
{
    const struct {
        const char *interval;
        int tips;
    } cases[] = {
        {"0.5", 4}, // every 50 frames of the 200
        {"0", 20},  // an interval of 0 frames: a tip on every call of 10 frames
    };
    // Two seconds make 32,000 samples, 200 frames, or exactly 20 calls of 1600. Being a whole
    // multiple, the fixed count in the loop does not read past the end.
    const auto pcm = noise(16000 * 2, 100, 9);
    for (const auto &c : cases) {
        set(13, c.interval);
        ASSERT_EQ(build("Alpha bravo"), 0) << log;
        std::vector<char> text(voxgrade::AssessOutBytes, 0);
        int tips = 0;
        ::testing::internal::CaptureStdout();
        for (size_t at = 0; at < pcm.size(); at += 1600) {
            // The end flag stays false, so the tips are counted in an open reading that has not
            // yet heard speech.
            AssessDecode(0, const_cast<short *>(pcm.data() + at), 1600, false, text.data());
            tips += parsed(text.data())["sil_tips"].toInt();
        }
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(tips, c.tips) << c.interval;
    }
}

TEST_F(Assessment, MissingPronunciationsGoToTheirFile)
{
    const std::string path = QDir(dir.path()).filePath("missing.txt").toStdString();
    set(5, path.c_str());
    // ZULU is in neither dictionary. The build succeeds all the same, and the word is written to
    // the file set by parameter 5.
    ASSERT_EQ(build("Alpha zulu"), 0) << log;
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("ZULU"));
    std::string none = "/nonexistent/dir/missing.txt";
    set(5, none.c_str());
    EXPECT_EQ(build("Alpha yankee"), 0) << "an unwritable file does not fail the build";
}

TEST_F(Assessment, MissingPronunciationsAreThoseOfTheTextJustBuilt)
{
    const std::string path = QDir(dir.path()).filePath("missing.txt").toStdString();
    set(5, path.c_str());
    // An unreadable file gives a text that matches no expected value, so a missing file is not
    // mistaken for an empty one, which is the right result when every word was found.
    auto written = [&] {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    ASSERT_EQ(build("Alpha zulu"), 0) << log;
    EXPECT_EQ(written(), QByteArray("ZULU\n"));
    // The rows build on one another: each starts from the file and the networks the row before has
    // left. The path set through session 0 serves session 1 as well, since its build replaces the
    // contents of the same file.
    const struct {
        int session;
        const char *text, *expected;
    } cases[] = {
        {0, "Alpha bravo", ""},
        {0, "Bravo yankee", "YANKEE\n"},
        {0, "bravo, YANKEE", "YANKEE\n"}, // the same words keep the network and its list
        {0, "Alpha zulu yankee", "ZULU\nYANKEE\n"},
        {1, "Alpha zulu", "ZULU\n"},
        {0, "Alpha zulu yankee", "ZULU\nYANKEE\n"}, // unchanged here, though session 1 built since
    };
    for (const auto &c : cases) {
        std::string t = c.text;
        ::testing::internal::CaptureStdout();
        // Calls the export directly because the helper build works on session 0 alone.
        const int r = AssessBuild(c.session, &t[0]);
        log = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(r, 0) << log;
        EXPECT_EQ(written(), QByteArray(c.expected)) << c.session << " " << c.text;
    }
}

TEST_F(Assessment, ChineseReadingWithACharacterList)
{
    const QString list = QDir(dir.path()).filePath("hanzi.txt");
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The characters are in ascending order of their UTF-8 bytes. 界, which the text below
    // contains, is left out on purpose. The file is closed before parameter 2 names it, because
    // the file is opened while that parameter is being set.
    f.write("世\n你\n好\n"); // sorted by bytes
    f.close();
    set(1, "0");
    set(2, list.toUtf8().constData());
    ASSERT_EQ(build("你好，世界！"), 0) << log;
    // Shows the normalising step by step: 界 is not in the list and disappears, the Chinese comma
    // and exclamation mark become full stops, and neighbouring characters are parted by blanks.
    EXPECT_NE(log.find("input-2:你 好.世.\n"), std::string::npos) << log;
    std::string out;
    decode(reading({"你", "好", "世"}), &out);
    const QJsonObject o = parsed(out);
    EXPECT_GE(o["total_score"].toInt(), 80) << out;
    EXPECT_EQ(wordScores(o).size(), 3u) << out;
}

TEST_F(Assessment, TenSecondsOfOtherTonesEndTheReading)
{
    ASSERT_EQ(build("Alpha bravo charlie delta"), 0) << log;
    // Eighteen words made of phones 8 and 9 alone, so nothing in the audio fits the reference
    // although there is speech throughout.
    std::vector<std::vector<int>> garbage(18, std::vector<int>{8, 9, 8});
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(garbage, &tones);
    std::string out;
    EXPECT_EQ(decode(pcm, &out), 5) << out;
    EXPECT_EQ(parsed(out)["total_score"].toInt(), 1) << out;
}

TEST_F(Assessment, AddedGarbageWordIsShownAsAnExtraWord)
{
    set(15, "1");
    ASSERT_EQ(build("Alpha bravo charlie"), 0) << log;
    auto words = vocabulary.phonesOf({"ALPHA", "BRAVO", "CHARLIE"});
    // Inserted at index 1, between ALPHA and BRAVO, with the phones of the garbage word PSHAW, so
    // the garbage words of the grammar have something to match.
    words.insert(words.begin() + 1, std::vector<int>{8, 9, 9});
    std::vector<ToneOracle::Tone> tones;
    auto pcm = oracle.audio(words, &tones);
    const auto tail = noise(1500 * 16, 100, 23);
    pcm.insert(pcm.end(), tail.begin(), tail.end());
    std::string out;
    decode(pcm, &out);
    const QJsonObject o = parsed(out);
    const QString list = o["nbest"].toArray().at(0).toString();
    EXPECT_TRUE(list.startsWith("ALPHA:")) << out;
    // The extra word appears at the place where it was spoken, with score 0. It does not lower the
    // completeness checked next, because all the reference words were read.
    EXPECT_TRUE(list.contains("GBG:0,BRAVO:")) << out;
    EXPECT_EQ(o["integrity"].toInt(), 100) << out;
}

TEST_F(Assessment, DecodeBeforeAnyBuildScoresNothing)
{
    std::string out;
    const int status = decode(reading({"ALPHA"}), &out, 8000);
    // Without a network the call is not refused as an error; it still writes a result that can be
    // parsed, with the lowest score of 1.
    EXPECT_NE(status, -1);
    EXPECT_EQ(parsed(out)["total_score"].toInt(), 1) << out;
}

TEST_F(Assessment, BuildLimits)
{
    EXPECT_EQ(build(""), -1);
    EXPECT_EQ(build("!!!"), -1);
    // Normalised texts of 2,047 and 2,048 bytes: "ALPHA " repeated, the last blank dropped.
    std::string text;
    while (text.size() < 2041)
        text += "ALPHA ";
    // 340 repeats make 2,040 bytes, still under 2,041, so one more is added: 341 x 6 = 2,046. The
    // two builds below then land exactly on either side of the limit.
    EXPECT_EQ(text.size(), 2046u);
    EXPECT_EQ(build(text + "A"), 0) << log;  // 2,047 bytes
    EXPECT_EQ(build(text + "AB"), -1) << log; // 2,048 bytes
    // A single word has a tighter limit of its own, 1,023 bytes, well below that of the whole
    // text.
    EXPECT_EQ(build(std::string(1023, 'A')), 0);
    EXPECT_EQ(build(std::string(1024, 'A')), -1);
    std::string v = "x";
    EXPECT_EQ(AssessBuild(-1, &v[0]), -1);
    // Two sessions exist, 0 and 1, so 2 is the first number out of range.
    EXPECT_EQ(AssessBuild(2, &v[0]), -1);
    EXPECT_EQ(AssessBuild(0, nullptr), -1);
    char out[100];
    EXPECT_EQ(AssessDecode(5, nullptr, 0, true, out), -1);
    // A null audio pointer is refused when the count says there are samples to read.
    EXPECT_EQ(AssessDecode(0, nullptr, 10, true, out), -1);
}

TEST_F(Assessment, UnchangedTextKeepsTheNetwork)
{
    ASSERT_EQ(build("Alpha bravo"), 0);
    std::string out;
    decode(reading({"ALPHA", "BRAVO"}), &out);
    // Different case and punctuation, but the same text once normalised, so the network is kept.
    // The new build must still start a fresh reading, or the end state of the first would spoil
    // the second score.
    ASSERT_EQ(build("alpha, BRAVO"), 0);
    decode(reading({"ALPHA", "BRAVO"}), &out);
    EXPECT_GE(parsed(out)["total_score"].toInt(), 80) << out;
}

TEST_F(Assessment, BuildAppliesTheModeOverridesToTheRecord)
{
    // This is the live record of session 0 and not a copy, so each check below sees what the build
    // just before it has written.
    const voxgrade::AssessParams &p = *voxgrade::assessParamsOf(0);
    set(20, "0");
    set(4, "2");
    set(11, "3");
    ASSERT_EQ(build("Alpha bravo"), 0) << log;
    // With automatic ending off, the build raises all five limits to 120 s, overriding the 2 s and
    // 3 s set above.
    for (float limit : {p.maxSpeechLong, p.maxSpeechShort, p.endSilence, p.afterLastWordTimeout, p.startTimeout})
        EXPECT_FLOAT_EQ(limit, 120.0f);
    set(20, "1");
    set(3, "-1");
    ASSERT_EQ(build("Alpha bravo"), 0) << log;
    EXPECT_TRUE(p.accumulate);
    // Setting parameter 3 to -1 gives a limit of 30 s by itself; it is the build that raises it to
    // 60 s for the accumulating mode.
    EXPECT_FLOAT_EQ(p.maxSpeechLong, 60.0f);
    EXPECT_FLOAT_EQ(p.maxSpeechShort, 60.0f);
    set(9, "1");
    ASSERT_EQ(build("Alpha bravo"), 0) << log;
    EXPECT_FALSE(p.accumulate) << "continuous reading ends the accumulating mode";
}

TEST_F(Assessment, SameWordsUnderAnotherGrammarRebuildTheNetwork)
{
    // The steps are cumulative, each keeping the settings of those before it, so their order
    // matters. The text stays the same throughout, which leaves the grammar's settings as the sole
    // reason to rebuild.
    const struct {
        int id;
        const char *value;
        bool rebuilt;
    } steps[] = {
        {7, "6", true}, // the first build of the text
        {7, "6", false},
        {7, "1", true}, // no garbage list
        {7, "1", false},
        {16, "1", true}, // one sentence of the multi-sentence grammar
        {16, "0", true},
        {1, "0", true}, // the Chinese garbage words
    };
    SetLogLevel(1);
    for (const auto &c : steps) {
        set(c.id, c.value);
        const int r = build("Alpha bravo");
        // This does not abort the test on failure, so the loop always reaches the line that puts
        // the log level back to 0.
        EXPECT_EQ(r, 0) << log;
        // The engine prints this line at log level 1 when it makes a network, so its absence shows
        // that the old one was kept.
        EXPECT_EQ(log.find("total netTree num") != std::string::npos, c.rebuilt) << c.id << " " << c.value;
    }
    SetLogLevel(0);
}

// Uses no fixture and starts no engine: parameters can be set before AssessInitial, and the
// records are there from load.
TEST(AssessParams, SettingRules)
{
    std::string v;
    auto set = [&](int session, int id, const char *value) {
        v = value;
        ::testing::internal::CaptureStdout();
        const int r = AssessSetParam(session, id, &v[0]);
        ::testing::internal::GetCapturedStdout();
        return r;
    };
    EXPECT_EQ(AssessSetParam(0, 7, nullptr), -1);
    EXPECT_EQ(set(0, 7, ""), -1);
    // 21 is the highest id accepted, as the info text below shows, so 22 and -1 are the nearest
    // values outside the range.
    EXPECT_EQ(set(0, 22, "1"), -1);
    EXPECT_EQ(set(0, -1, "1"), -1);
    // 1024 records exist from load, whatever the session count.
    EXPECT_EQ(set(5, 3, "10"), 0);
    EXPECT_EQ(set(1023, 14, "1"), 0);
    EXPECT_EQ(set(1024, 14, "1"), -1);
    EXPECT_EQ(set(-1, 14, "1"), -1);
    // Parameter 0 is the number of sessions and takes 1 to 1024. It does not decide which records
    // can be set: record 1023 was accepted before the count was raised.
    EXPECT_EQ(set(0, 0, "0"), -1);
    EXPECT_EQ(set(0, 0, "1025"), -1);
    EXPECT_EQ(set(0, 0, "1024"), 0);
    EXPECT_EQ(set(1000, 7, "1"), 0);
    // Puts the count back to 2, the number on which the tests of session ranges rely.
    EXPECT_EQ(set(0, 0, "2"), 0);
    EXPECT_EQ(set(0, 5, std::string(512, 'p').c_str()), -1);
    // The longest path is 511 bytes, which with its terminating zero makes 512. The info text
    // follows the same pattern, with 255 bytes accepted and 256 refused.
    EXPECT_EQ(set(0, 6, std::string(511, 'p').c_str()), 0);
    EXPECT_EQ(set(0, 6, ""), -1);
    EXPECT_EQ(set(0, 21, std::string(256, '1').c_str()), -1);
    EXPECT_EQ(set(0, 21, std::string(255, '1').c_str()), 0);
    // "nan" is refused, whereas a text with no number at all, such as "soon", is accepted and
    // reads as 0.
    EXPECT_EQ(set(0, 3, "nan"), -1);
    ::testing::internal::CaptureStdout();
    // A character list that cannot be opened does not fail the call. The status stays 0 and the
    // printed message is the sole sign of the problem.
    EXPECT_EQ(AssessSetParam(0, 2, const_cast<char *>("/nonexistent/list")), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("VAZI: SERIOUS  Assess::SetParam: can't open hanzi file"), std::string::npos) << printed;
    // Replaces the longest values by short ones, since the records keep their contents for the
    // tests that follow.
    EXPECT_EQ(set(0, 6, "x"), 0);
    EXPECT_EQ(set(0, 21, "x"), 0);
}

namespace {

// Builds a recognised word by hand for the scoring tests, giving each phone the word's own score
// and names that cycle through S, M, N and L. A ref of -1 marks a word outside the reference.
// strcpy checks no lengths, so the text must fit the fixed array; the longest caller keeps to 63
// characters.
voxgrade::AssessWord word(const char *text, int ref, int score, int start, int end, int phones = 3)
{
    voxgrade::AssessWord w;
    std::strcpy(w.text, text);
    w.refIndex = ref;
    w.score = score;
    w.startFrame = start;
    w.endFrame = end;
    w.phoneCount = phones;
    const char *names[] = {"S", "M", "N", "L"};
    for (int k = 0; k < phones; ++k) {
        std::strcpy(w.phones[k].name, names[k % 4]);
        w.phones[k].score = score;
    }
    return w;
}

} // namespace

TEST(AssessParams, ValueRules)
{
    std::string v;
    auto set = [&](int id, const char *value) {
        v = value;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(AssessSetParam(1, id, &v[0]), 0) << id << " " << value;
        ::testing::internal::GetCapturedStdout();
        // Returns the live record of session 1, so a later call changes what an earlier pointer
        // shows. The checks therefore read the field at once.
        return voxgrade::assessParamsOf(1);
    };
    EXPECT_EQ(set(7, "5")->garbageLevel, 1);
    EXPECT_EQ(set(7, "6")->garbageLevel, 2);
    EXPECT_EQ(set(7, "0")->garbageLevel, 1);
    EXPECT_EQ(set(7, "-1")->garbageLevel, 2);
    EXPECT_TRUE(set(3, "-1")->accumulate);
    EXPECT_FLOAT_EQ(set(3, "-1")->maxSpeechLong, 30.0f);
    EXPECT_FALSE(set(3, "12")->accumulate);
    EXPECT_FLOAT_EQ(voxgrade::assessParamsOf(1)->maxSpeechShort, 12.0f);
    EXPECT_FLOAT_EQ(set(4, "-2")->endSilence, 5.0f);
    EXPECT_FLOAT_EQ(set(11, "-2")->startTimeout, 10.0f);
    // A text without a number reads as 0, as the C conversion gives it.
    EXPECT_FLOAT_EQ(set(4, "soon")->endSilence, 0.0f);
    EXPECT_FLOAT_EQ(set(3, "long")->maxSpeechShort, 0.0f);
    EXPECT_FALSE(voxgrade::assessParamsOf(1)->accumulate);
    // At 100 frames a second 0.256 s is 25.6 frames, cut down to 25 and not rounded up. A negative
    // value gives the default of 100 frames, one second.
    EXPECT_EQ(set(13, "0.256")->silTipFrames, 25);
    EXPECT_EQ(set(13, "-1")->silTipFrames, 100);
    EXPECT_EQ(set(12, "-3")->oneWordEndFrames, 80);
    EXPECT_TRUE(set(18, "1")->showPhones);
    // The switch compares with 1 exactly; 2 leaves it off, and the same holds for 7 given to
    // parameter 20 below.
    EXPECT_FALSE(set(18, "2")->showPhones);
    EXPECT_FALSE(set(20, "7")->autoEnd);
    EXPECT_TRUE(set(20, "1")->autoEnd);
    EXPECT_EQ(voxgrade::assessParamsOf(1024), nullptr);
}

TEST(AssessScoring, CheckPenaltyCountsWeakPhones)
{
    // A check result of three entries: frames 0-9, 10-29 and 30-39, accumulated 0, -1000, -1000.
    voxgrade::Result check;
    for (auto e : {std::pair<int, int>{0, 9}, {10, 29}, {30, 39}}) {
        voxgrade::ResultWord w;
        w.startFrame = e.first;
        w.endFrame = e.second;
        w.score = e.first == 10 ? -1000 : 0;
        check.words.push_back(w);
    }
    struct Case {
        std::vector<std::pair<const char *, int>> phones;
        int acoustic;
        int expected;
    } cases[] = {
        // Clear phones, the word explains its frames as well as the check path: no change.
        {{{"S", 90}, {"M", 90}, {"N", 90}}, -1000, 90},
        // A vowel under 75 adds 1: 90 - (0.75 + 0.35 + 0.4) x 4 = 84.
        {{{"S", 90}, {"AA", 70}, {"N", 90}}, -1000, 84},
        // A tonal final under 75 adds 1 as well.
        {{{"S", 90}, {"ang_T2", 70}, {"N", 90}}, -1000, 84},
        // A weak one-letter phone is neither a vowel nor a tonal final.
        {{{"S", 90}, {"T", 70}, {"N", 90}}, -1000, 90},
        // The check path does better by 1000 over 20 frames: diff 50, v = 50 x 0.074 - 2.2 = 1.5.
        {{{"S", 90}, {"M", 90}, {"N", 90}}, -2000, 88},
        // No named phone (number 0 or beyond the table): nothing to count, the score stays.
        {{{"", 90}}, -2000, 90},
    };
    for (const Case &c : cases) {
        // The word covers frames 10 to 29, the same span as the second check entry, so its
        // acoustic sum is set against that entry's -1000. It is made with no phones, and the case
        // fills in its own.
        voxgrade::AssessWord w = word("WORD", 0, 90, 10, 29, 0);
        for (const auto &p : c.phones) {
            std::strcpy(w.phones[w.phoneCount].name, p.first);
            w.phones[w.phoneCount++].score = p.second;
        }
        w.acousticSum = c.acoustic;
        std::vector<voxgrade::AssessWord> words = {w};
        ::testing::internal::CaptureStdout();
        voxgrade::checkPathPenalty(&check, words, false);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(words[0].score, c.expected) << c.phones.back().first << " " << c.acoustic;
    }
}

TEST(AssessModes, ContinuousResultKeepsALongPassageWhole)
{
    voxgrade::ReadingState rs;
    for (int k = 0; k < 120; ++k)
        rs.text += "FOXTROT:" + std::to_string(60 + k % 40) + ",";
    // The list now ends in two commas. The result is expected to drop the last one alone and keep
    // the rest of the 120 entries uncut.
    rs.text += ",";
    rs.scoreDone = 120 * 70;
    rs.expectedWords = 120;
    rs.framesDone = 4000;
    const std::string text = voxgrade::continuousResultText(rs, 250, 1);
    const QJsonObject o = parsedFragment(text);
    EXPECT_EQ(o["nbest"].toArray().at(0).toString().toStdString(), rs.text.substr(0, rs.text.size() - 1)) << text;
    EXPECT_EQ(o["total_score"].toInt(), 69);
    EXPECT_EQ(o["recite_hint"].toInt(), 1);
    // The 4,000 frames already done and the 250 of the current part make 4,250 frames of 10 ms,
    // which is 42.5 s.
    EXPECT_DOUBLE_EQ(o["speech_duration"].toDouble(), 42.5);
}

TEST(AssessGrammar, GoodMorningAtLevelOne)
{
    voxgrade::ReadingGrammar g;
    ASSERT_TRUE(voxgrade::makeReadingGrammar("GOOD MORNING.", false, 1, true, &g));
    EXPECT_EQ(g.joined, "GOOD MORNING ");
    // The number after REF__ is the word's position in the text. At level 1 no garbage words are
    // listed, and silence itself stands as GBG. The second network offers silence alone here,
    // because the text has more than one word.
    EXPECT_EQ(g.grammar, "$k0=\nGOOD:REF__0\nMORNING:REF__1\nsil:GBG;\n$w0=\nsil;\n$SIL=\nsil;\n##\nNET_TREE_ID 0\n"
                         "( $SIL_LOOP $k0_LOOP  $SIL_LOOP )\nNET_TREE_ID 1\n( $SIL_LOOP $w0  $SIL_LOOP )");
}

TEST(AssessGrammar, OneWordOffersVariantsWhenLongerThanTwoBytes)
{
    voxgrade::ReadingGrammar g;
    ASSERT_TRUE(voxgrade::makeReadingGrammar("APPLE", false, 2, true, &g));
    EXPECT_NE(g.grammar.find("$k0=\nAPPLE:REF__0\nsil;\n"), std::string::npos) << g.grammar;
    // The x_1_ and x_2_ names are the entries that writeAssessPackTo puts into the user
    // dictionary, with the first phone replaced by 8 or 9. Their reference numbers 1 and 2 tell a
    // mispronounced variant from the word itself, which has 0.
    EXPECT_NE(g.grammar.find("$w0=\nsil\nAPPLE:REF__0\nx_1_APPLE:REF__1\nx_2_APPLE:REF__2;\n"), std::string::npos);
    EXPECT_NE(g.grammar.find("$SIL_WGT=\nAOIFE:GBG\n"), std::string::npos);
    EXPECT_NE(g.grammar.find("( $SIL $SIL_WGT_TAG1_LOOP $k0_JMP1  $SIL_LOOP )"), std::string::npos);
    ASSERT_TRUE(voxgrade::makeReadingGrammar("HI", false, 2, true, &g));
    // HI has just two bytes, so it gets no variants and the second list holds silence alone.
    EXPECT_NE(g.grammar.find("$w0=\nsil;\n"), std::string::npos);
}

TEST(AssessGrammar, SegmentsAndTheWordLimit)
{
    // Makes n numbered words with a full stop after word number dotAfter, counted from 1. A value
    // of 0 puts no stop at all, since i + 1 is never 0.
    auto words = [](int n, int dotAfter) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += "W" + std::to_string(i) + (i + 1 == dotAfter ? "." : " ");
        return t;
    };
    voxgrade::ReadingGrammar g;
    // A text of 29 words is split at the full stop into two segments, $k0 and $k1; with 30 words
    // the same stop no longer splits it.
    ASSERT_TRUE(voxgrade::makeReadingGrammar(words(29, 16), false, 2, true, &g));
    EXPECT_NE(g.grammar.find("$k1=\n"), std::string::npos);
    EXPECT_NE(g.grammar.find("$k0_LOOP $k1_LOOP  $SIL_LOOP"), std::string::npos);
    ASSERT_TRUE(voxgrade::makeReadingGrammar(words(30, 16), false, 2, true, &g));
    EXPECT_EQ(g.grammar.find("$k1=\n"), std::string::npos);
    ASSERT_TRUE(voxgrade::makeReadingGrammar(words(201, 0), false, 1, true, &g));
    EXPECT_NE(g.grammar.find("W199:REF__199\n"), std::string::npos);
    // Reference numbers run from 0 to 199, so the 201st word is cut off without making the call
    // fail.
    EXPECT_EQ(g.grammar.find("W200"), std::string::npos);
    EXPECT_EQ(g.words, 200);
}

TEST(AssessGrammar, MultiSentence)
{
    voxgrade::ReadingGrammar g;
    ASSERT_TRUE(voxgrade::makeMultiSentenceGrammar("HI.|BYE", true, &g));
    EXPECT_EQ(g.joined, "HI |BYE ");
    // The number after the two carets is the sentence, and the one before it the word's position
    // within that sentence. Both words are therefore number 0, in sentences 0 and 1.
    EXPECT_NE(g.grammar.find("$k0=\nHI:REF__0^^0\nBYE:REF__0^^1\nAOIFE:GBG\n"), std::string::npos) << g.grammar;
    EXPECT_NE(g.grammar.find("( $SIL_LOOP_TAG1 $k0_LOOP_JMP1 $SIL )"), std::string::npos);
}


TEST(AssessScoring, WorkedExample)
{
    struct Case {
        int garbageLevel;
        int pron, cont, total, integrity;
        float level;
    } cases[] = {{1, 85, 36, 50, 36, 2.5f}, {2, 40, 36, 0, 36, 1.0f}};
    // The word read has 4 of the 11 letters in the reference, and 4 / 11 gives the 36 expected for
    // completeness and fluency. Weighing by words would give 50.
    const std::vector<std::string> reference = {"GOLF", "CHARLIE"};
    for (const Case &c : cases) {
        voxgrade::AssessParams p;
        p.garbageLevel = c.garbageLevel;
        std::vector<voxgrade::AssessWord> words = {word("GOLF", 0, 85, 10, 59)};
        voxgrade::ScoringInput in;
        in.params = &p;
        in.nRef = 2;
        in.matched = 1;
        in.reference = &reference;
        ::testing::internal::CaptureStdout();
        const auto s = voxgrade::scoreWords(words, in);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(s.pron, c.pron);
        EXPECT_EQ(s.cont, c.cont);
        EXPECT_EQ(s.integrity, c.integrity);
        // Total and level are compared for garbage level 1 alone; those two fields in the other
        // row are not checked.
        if (c.garbageLevel == 1) {
            EXPECT_EQ(s.total, c.total);
            // levelOf takes a pointer because it may change the score as well, so it works on a
            // copy.
            int t = s.total;
            EXPECT_FLOAT_EQ(voxgrade::levelOf(&t), c.level);
        }
        EXPECT_EQ(s.nbest, "GOLF:85,CHARLIE:0");
    }
}

TEST(AssessScoring, ThresholdsAndWeights)
{
    const std::vector<std::string> reference = {"GOLF"};
    voxgrade::AssessParams p;
    p.garbageLevel = 1;
    voxgrade::ScoringInput in;
    in.params = &p;
    in.nRef = 1;
    in.matched = 1;
    in.reference = &reference;
    ::testing::internal::CaptureStdout();
    std::vector<voxgrade::AssessWord> w22 = {word("GOLF", 0, 22, 0, 9)}, w23 = {word("GOLF", 0, 23, 0, 9)};
    voxgrade::scoreWords(w22, in);
    voxgrade::scoreWords(w23, in);
    std::vector<voxgrade::AssessWord> w25 = {word("GOLF", 0, 25, 0, 9)}, w26 = {word("GOLF", 0, 26, 0, 9)};
    const auto s25 = voxgrade::scoreWords(w25, in), s26 = voxgrade::scoreWords(w26, in);
    ::testing::internal::GetCapturedStdout();
    // scoreWords changes the words it is given: a score of 22 turns the word into GBG, while 23
    // keeps it.
    EXPECT_STREQ(w22[0].text, "GBG");
    EXPECT_STREQ(w23[0].text, "GOLF");
    // A second threshold applies to the overall pronunciation score: 25 counts as nothing, and 26
    // passes through unchanged.
    EXPECT_EQ(s25.pron, 0);
    EXPECT_EQ(s26.pron, 26);
    struct Level {
        int total;
        float level;
        int shown;
    } levels[] = {{0, 1.0f, 1}, {29, 1.0f, 29}, {30, 1.5f, 30}, {94, 4.5f, 94}, {95, 5.0f, 95}};
    // The pairs 29 and 30, and 94 and 95, stand on either side of a step in the level. A total of
    // 0 is raised to 1, so the lowest score shown is 1.
    for (const Level &l : levels) {
        int t = l.total;
        EXPECT_FLOAT_EQ(voxgrade::levelOf(&t), l.level) << l.total;
        EXPECT_EQ(t, l.shown);
    }
}

TEST(AssessScoring, AlignmentChainsInReadingOrder)
{
    std::vector<voxgrade::AssessWord> words = {word("ALPHA", 0, 80, 0, 9), word("GBG", -1, 0, 10, 19),
                                                word("BRAVO", 1, 80, 20, 29), word("ALPHA", 0, 80, 30, 39),
                                                word("CHARLIE", 2, 80, 40, 49)};
    const std::vector<std::string> reference = {"ALPHA", "BRAVO", "CHARLIE"};
    // The second ALPHA would lead back from reference word 1 to 0, so it cannot join the chain and
    // becomes GBG. The garbage word between ALPHA and BRAVO does not break the chain, and three
    // words match.
    EXPECT_EQ(voxgrade::alignWords(words, reference, false), 3);
    EXPECT_EQ(words[0].refIndex, 0);
    EXPECT_EQ(words[2].refIndex, 1);
    EXPECT_STREQ(words[3].text, "GBG");
    EXPECT_EQ(words[4].refIndex, 2);
}

TEST(AssessScoring, WordListStopsAtAnEntryBoundary)
{
    std::vector<std::string> reference;
    std::vector<voxgrade::AssessWord> words;
    for (int i = 0; i < 200; ++i) {
        // Sixty equal letters and the running number give names of 61 to 63 characters, each
        // different, so a shortened name cannot be taken for another entry.
        const std::string text = std::string(60, char('A' + i % 26)) + std::to_string(i);
        reference.push_back(text.substr(0, 63));
        words.push_back(word(reference.back().c_str(), i, 90, i * 10, i * 10 + 9, 20));
    }
    voxgrade::AssessParams p;
    p.showTimes = p.showPhones = true;
    voxgrade::ScoringInput in;
    in.params = &p;
    in.nRef = 200;
    in.matched = 200;
    in.reference = &reference;
    ::testing::internal::CaptureStdout();
    const auto s = voxgrade::scoreWords(words, in);
    ::testing::internal::GetCapturedStdout();
    EXPECT_LT(s.nbest.size(), voxgrade::NbestBytes);
    EXPECT_NE(s.nbest.find(reference[0]), std::string::npos);
    // The last entry kept is whole: it ends with a phone score.
    const size_t colon = s.nbest.rfind(':');
    ASSERT_NE(colon, std::string::npos);
    // After the last colon there may be digits alone. A list cut in the middle of a later name or
    // time would leave other characters there.
    EXPECT_EQ(s.nbest.substr(colon + 1).find_first_not_of("0123456789"), std::string::npos) << s.nbest.substr(colon);
}

TEST(AssessModes, SentenceMatchStaysLinearOnAFullReading)
{
    std::vector<std::string> sentence;
    std::vector<voxgrade::AssessWord> words;
    for (int i = 0; i < 200; ++i) {
        // Two words alternate a hundred times each, so every word read could match many places in
        // the sentence. A search that tried the combinations one by one would not finish in
        // reasonable time.
        sentence.push_back(i % 2 ? "AB" : "CDE");
        words.push_back(word(sentence.back().c_str(), i, 80, i * 10, i * 10 + 9));
    }
    const auto m = voxgrade::matchSentence(words, sentence);
    EXPECT_EQ(m.chain.size(), 200u);
    EXPECT_EQ(m.coverage, 100);
    EXPECT_TRUE(m.reachesEnd);
    // The last word starts at 199 x 10 and ends nine frames later, at 1999.
    EXPECT_EQ(m.endFrame, 1999);
    for (size_t k = 0; k < m.chain.size(); ++k)
        ASSERT_EQ(m.chain[k], int(k));
}

TEST(AssessModes, SentenceCoverage)
{
    // Ten words of ten bytes: seven read give 70, eight give 80.
    std::vector<std::string> sentence;
    for (int i = 0; i < 10; ++i)
        sentence.push_back("WORD" + std::string(5, char('A' + i)) + "X");
    std::vector<voxgrade::AssessWord> words;
    for (int i = 0; i < 7; ++i)
        words.push_back(word(sentence[size_t(i)].c_str(), i, 80, i * 10, i * 10 + 9));
    // Coverage goes by bytes: each word has 4 + 5 + 1 = 10, so seven of ten words give 70 of 100.
    // The last word is missing, so the end is not reached.
    EXPECT_EQ(voxgrade::matchSentence(words, sentence).coverage, 70);
    EXPECT_FALSE(voxgrade::matchSentence(words, sentence).reachesEnd);
    words.push_back(word("GBG", -1, 0, 70, 79));
    // This is the sentence's last word, but its score of 40 is too low to match, so it adds
    // nothing to the coverage.
    words.push_back(word(sentence[9].c_str(), 9, 40, 80, 89));
    EXPECT_EQ(voxgrade::matchSentence(words, sentence).coverage, 70) << "a score of 50 or less does not match";
}
