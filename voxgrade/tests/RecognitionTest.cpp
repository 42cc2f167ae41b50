// Recognition end to end through the exports: the tone-phone oracle's audio decoded through a
// grammar and through the language-model slot gives exactly the words it was made from.
#include "OraclePack.h"
#include "voxgrade.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>

using namespace voxtest;

namespace {

// The lines before ## define the word classes, the last line the network: exactly three words,
// with $SIL_LOOP around each. The words must be those of OracleWords, since the pack's dictionary
// holds no others.
const char *const ThreeWordGrammar = "$SIL = sil;\n"
                                     "$word_CORE = alpha | bravo | charlie | delta | echo | foxtrot;\n"
                                     "##\n"
                                     "NET_TREE_ID 0\n"
                                     "( $SIL_LOOP $word_CORE $SIL_LOOP $word_CORE $SIL_LOOP $word_CORE $SIL_LOOP )\n";

// The same words with line breaks inside the definition, and two networks, so that the decoder has
// to choose between two and three words.
const char *const TwoOrThreeWordGrammar = "$SIL = sil;\n"
                                          "$word_CORE = alpha |\n bravo |\n charlie |\n delta |\n echo |\n foxtrot;\n"
                                          "##\n"
                                          "NET_TREE_ID 0\n"
                                          "( $SIL_LOOP $word_CORE $SIL_LOOP $word_CORE $SIL_LOOP )\n"
                                          "( $SIL_LOOP $word_CORE $SIL_LOOP $word_CORE $SIL_LOOP $word_CORE $SIL_LOOP )\n";

// No word class is defined here: the words come from the pack's lm section, where uniformArpa()
// scores them all alike, so that the audio has to decide.
const char *const LmGrammar = "$SIL = sil;\n"
                              "##\n"
                              "NET_TREE_ID 0\n"
                              "( $SIL_LOOP $ngram_LM_LOOP_CORE $SIL_LOOP )\n";

// Drives the exports, whose engine is shared by the whole process, with audio from the same oracle
// whose model is in the pack. A test loads first, then calls RecogReset() before each new
// utterance. Google Test allows only one capture of standard output at a time, so each
// CaptureStdout() must be closed by its GetCapturedStdout() before the next begins.
class Recognition : public ::testing::Test {
protected:
    void TearDown() override
    {
        ::testing::internal::CaptureStdout();
        // RecogInitial on a loaded engine fails, so without this the next test could not load its
        // pack.
        Free();
        ::testing::internal::GetCapturedStdout();
    }
    bool load(const std::string &grammar)
    {
        pack = writeOraclePack(dir, grammar);
        ::testing::internal::CaptureStdout();
        const int r = RecogInitial(&pack[0]);
        loadLog = ::testing::internal::GetCapturedStdout();
        return r == 0 && RecogReset() == 0;
    }
    // Streams pcm in chunks, the last one flagged; the status of the call that ended it.
    int decode(const std::vector<int16_t> &pcm, int chunk, char *out)
    {
        int status = -3;
        for (size_t at = 0; at < pcm.size(); at += size_t(chunk)) {
            const int n = int(std::min(pcm.size() - at, size_t(chunk)));
            // The flag is set when the chunk reaches the end of pcm: 10,000 samples in chunks of
            // 3,200 go as three full calls and a flagged one of 400.
            status = RecogDecode(const_cast<short *>(pcm.data() + at), n, at + size_t(n) == pcm.size(), out);
            // 3 is the finished result and ends the loop; other values from 0 up, and -3, ask for
            // the next chunk. Any other negative value is a failure and ends the loop too, so the
            // caller sees the first one.
            if (status >= 0 && status != 3)
                continue;
            if (status != -3)
                break;
        }
        return status;
    }
    // Each sentence's audio in chunks of chunk samples gives its words and status 3.
    void expectSentences(const std::vector<std::vector<std::string>> &sentences, int chunk)
    {
        for (const auto &sentence : sentences) {
            // Each sentence needs a new session, since a finished one refuses more audio. A failed
            // ASSERT leaves only this helper, and the calling test goes on.
            ASSERT_EQ(RecogReset(), 0);
            std::vector<ToneOracle::Tone> tones;
            const auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
            char out[6200] = {};
            std::string expected;
            for (const auto &w : sentence)
                expected += w + " ";
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(decode(pcm, chunk, out), 3);
            ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(words(out), expected) << out;
        }
    }
    // Gives the first n-best text up to its closing quote, with the blank that ends each word:
    // "nbest":["delta echo "] gives "delta echo ". Text without the expected head comes back whole
    // in angle brackets, so it cannot match and the failure message shows it.
    std::string words(const char *out)
    {
        const std::string text(out);
        const std::string head = "\"nbest\":[\"";
        if (text.compare(0, head.size(), head) != 0)
            return "<" + text + ">";
        return text.substr(head.size(), text.find('"', head.size()) - head.size());
    }

    QTemporaryDir dir;
    std::string pack, loadLog;
    // The oracle and the vocabulary must agree with those writeOraclePack() makes for itself by
    // default, or the audio would not fit the pack's model and dictionary.
    ToneOracle oracle;
    OracleWords vocabulary;
};

} // namespace

TEST_F(Recognition, GrammarGivesTheExactWords)
{
    ASSERT_TRUE(load(ThreeWordGrammar)) << loadLog;
    // The last sentence has alpha twice running, which must come out as two words.
    const std::vector<std::vector<std::string>> sentences = {
        {"charlie", "alpha", "echo"}, {"foxtrot", "delta", "bravo"}, {"alpha", "alpha", "charlie"}};
    for (const auto &sentence : sentences) {
        ASSERT_EQ(RecogReset(), 0);
        std::vector<ToneOracle::Tone> tones;
        const auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
        char out[6200];
        std::memset(out, 0, sizeof out);
        ::testing::internal::CaptureStdout();
        const int status = decode(pcm, 3200, out);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 3) << log;
        EXPECT_EQ(words(out), sentence[0] + " " + sentence[1] + " " + sentence[2] + " ") << out;
        const std::string duration = "\"speech_duration\":";
        EXPECT_NE(std::string(out).find(duration), std::string::npos);
    }
}

TEST_F(Recognition, GrammarChoosesTheGramThatFitsTheWordCount)
{
    ASSERT_TRUE(load(TwoOrThreeWordGrammar)) << loadLog;
    expectSentences({{"delta", "echo"}, {"bravo", "foxtrot", "charlie"}}, 8000);
    // Calls of 20,000 samples go in as chunks of 8,000, 8,000 and 4,000.
    expectSentences({{"echo", "alpha", "delta"}}, 20000);
}

TEST_F(Recognition, FailedLanguageModelReadLeavesTheUtteranceUnderWayAlone)
{
    ASSERT_TRUE(load(ThreeWordGrammar)) << loadLog;
    const std::vector<std::string> sentence = {"delta", "charlie", "bravo"};
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
    // Both halves are cut at the same index, so no sample is lost or repeated between them.
    const std::vector<int16_t> head(pcm.begin(), pcm.begin() + long(pcm.size() / 2));
    const std::vector<int16_t> tail(pcm.begin() + long(pcm.size() / 2), pcm.end());
    char out[6200] = {};
    ::testing::internal::CaptureStdout();
    for (size_t at = 0; at < head.size(); at += 3200) {
        const int n = int(std::min(head.size() - at, size_t(3200)));
        EXPECT_EQ(RecogDecode(const_cast<short *>(head.data() + at), n, false, out), -3);
    }
    // This read fails in the middle of the utterance. Had it reset the session, the words already
    // heard in head would be missing from the result.
    EXPECT_EQ(ReadLM((pack + ".missing").c_str(), "$word_LM", true), -1);
    const int status = decode(tail, 3200, out);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 3);
    EXPECT_EQ(words(out), "delta charlie bravo ") << out;
}

TEST_F(Recognition, LanguageModelSlotGivesTheExactWords)
{
    ASSERT_TRUE(load(LmGrammar)) << loadLog;
    expectSentences({{"echo", "charlie", "delta", "alpha"}, {"bravo"}}, 4000);
}

TEST_F(Recognition, DecodeEdgeCases)
{
    ASSERT_TRUE(load(ThreeWordGrammar)) << loadLog;
    char out[6200];
    // No samples on a fresh session: the best text "1.00 sil" has no brackets.
    std::strcpy(out, "x");
    // A call that answers -3 still writes a result, replacing the x, whereas the -4 below leaves
    // out as it was.
    EXPECT_EQ(RecogDecode(nullptr, 0, false, out), -3);
    EXPECT_STREQ(out, "\"nbest\":[\"\"],\"speech_duration\":0.00");
    // The last chunk while no speech was found: -4, out untouched.
    const auto quiet = noise(20000, 30, 5);
    std::strcpy(out, "untouched");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RecogDecode(const_cast<short *>(quiet.data()), int(quiet.size()), true, out), -4);
    ::testing::internal::GetCapturedStdout();
    EXPECT_STREQ(out, "untouched");
    // A finished session refuses more audio until it is reset.
    EXPECT_EQ(RecogReset(), 0);
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf({"alpha", "bravo", "charlie"}), &tones);
    SetLogLevel(1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RecogDecode(const_cast<short *>(pcm.data()), int(pcm.size()), true, out), 3);
    EXPECT_EQ(RecogDecode(const_cast<short *>(pcm.data()), 1600, false, out), -2);
    const std::string progress = ::testing::internal::GetCapturedStdout();
    SetLogLevel(0);
    // The message ends in a blank, and the join adds one before the frame number.
    EXPECT_NE(progress.find("VAZI: send data begin, start frame  0\n"), std::string::npos) << progress;
    EXPECT_EQ(std::string(out).rfind("\"nbest\":[\"", 0), 0u) << out;
}

TEST_F(Recognition, SecondRecogInitialFailsAndLeavesTheEngineUnloaded)
{
    ASSERT_TRUE(load(ThreeWordGrammar)) << loadLog;
    ::testing::internal::CaptureStdout();
    // The same pack loaded a moment ago, so the -1 comes from the engine being loaded already. The
    // failure drops the first load as well, which is why RecogReset and RecogDecode then answer
    // -1.
    EXPECT_EQ(RecogInitial(&pack[0]), -1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(RecogReset(), -1);
    char out[6200] = "untouched";
    EXPECT_EQ(RecogDecode(nullptr, 0, false, out), -1);
    EXPECT_STREQ(out, "untouched");
    // And loads again from there.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RecogInitial(&pack[0]), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(RecogReset(), 0);
}

TEST_F(Recognition, FeedingPastTheFrameLimitIsRefused)
{
    ASSERT_TRUE(load(ThreeWordGrammar)) << loadLog;
    // Speech that starts 91.5 s in (the detector's limits raised past it): the session starts
    // beyond frame 9,100, and the audio after the replay is refused.
    char value[] = "200";
    ASSERT_EQ(RecogSetParam(0, value), 0);
    ASSERT_EQ(SetVADParam(0, 6, 200.0f), 0); // the wait for a start
    ASSERT_EQ(RecogReset(), 0);
    // 94 s at 16,000 samples a second. The tone starts at sample 1,464,000, which is 91.5 s, or
    // frame 9,150 at 100 frames a second.
    std::vector<int16_t> pcm = noise(16000 * 94, 100, 9);
    addTone(pcm, 16000 * 91 + 8000, int(pcm.size()), ToneOracle::channelHz(ToneOracle::channelOf(3)), 8000);
    char out[6200];
    int status = -3;
    ::testing::internal::CaptureStdout();
    // 1,504,000 samples make exactly 940 calls of 1,600, so the last one does not read past pcm. A
    // -2 also ends the loop but then fails the check, as only -5 is the refusal meant here.
    for (size_t at = 0; at < pcm.size() && status != -5 && status != -2; at += 1600)
        status = RecogDecode(pcm.data() + at, 1600, false, out);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, -5);
}

// A C host that knows only the plain header loads the library by dlopen and recognises the
// oracle's audio through the low-level order and through the one-call set.
TEST_F(Recognition, SeparateCHostRecognisesBothWays)
{
    const std::string path = writeOraclePack(dir, LmGrammar, {}, "host.pack");
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf({"foxtrot", "alpha", "echo"}), &tones);
    const QString audio = QDir(dir.path()).filePath("host.raw");
    QFile f(audio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Raw 16-bit samples without a header, two bytes each. The file is closed before the host
    // starts, so that all of them are in it.
    f.write(reinterpret_cast<const char *>(pcm.data()), qint64(pcm.size() * 2));
    f.close();
    QProcess host;
    host.start(VOXGRADE_HOST, {VOXGRADE_LIBRARY, QString::fromStdString(path), audio, "foxtrot alpha echo "});
    // start() does not wait for the launch, so a host that could not be started shows up here as
    // false, like one that runs longer than 120 s.
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray err = host.readAllStandardError();
    EXPECT_EQ(host.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(host.readAllStandardOutput().contains("voxgrade_host: all checks passed")) << err.toStdString();
}

// Labels of three-byte characters make an n-best text longer than the caller's 6,200 bytes: the
// fragment is cut where a character begins and stays one JSON fragment.
TEST_F(Recognition, LongResultTextIsCutAtACharacter)
{
    // The label takes 240 bytes. With its word, colon and blank an entry takes 247, so the 28
    // words below make 6,916 bytes, more than the 6,200 allowed.
    std::string wide;
    for (int i = 0; i < 80; ++i)
        wide += "\xE4\xB8\xAD";
    const std::string grammar = "$SIL = sil;\n$w_CORE =\nalpha:" + wide + " |\nbravo:" + wide + " ;\n##\n"
        + "NET_TREE_ID 0\n( $SIL_LOOP $w_CORE_LOOP $SIL_LOOP )\n";
    ASSERT_TRUE(load(grammar)) << loadLog;
    std::vector<std::string> sentence;
    for (int i = 0; i < 28; ++i)
        sentence.push_back(i % 2 ? "bravo" : "alpha");
    std::vector<ToneOracle::Tone> tones;
    const auto pcm = oracle.audio(vocabulary.phonesOf(sentence), &tones);
    char out[6200 + 16];
    std::memset(out, 'Z', sizeof out);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(decode(pcm, 8000, out), 3);
    ::testing::internal::GetCapturedStdout();
    // The first of the 16 bytes behind the caller's 6,200 still has its fill, so the text and its
    // terminator ended before it.
    EXPECT_EQ(out[6200], 'Z');
    const std::string text(out);
    ASSERT_LT(text.size(), 6200u);
    EXPECT_GT(text.size(), 6000u);
    EXPECT_EQ(text.rfind("\"nbest\":[\"alpha:\xE4\xB8\xAD", 0), 0u) << text.substr(0, 40);
    const size_t tail = text.find("\"],\"speech_duration\":");
    ASSERT_NE(tail, std::string::npos);
    // Every character before the tail is whole.
    for (size_t i = 0; i < tail;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xE4 >> 4 is 14, so 3 bytes. If the cut had kept only
        // two of them, i + length would lie one past tail.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ASSERT_LE(i + length, tail) << "cut inside a character at " << i;
        i += length;
    }
}
