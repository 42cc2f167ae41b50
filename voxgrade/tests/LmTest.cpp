#include "AcousticWriter.h"
#include "LM.h"
#include "LmWriter.h"
#include "Log.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

using namespace voxgrade;

namespace {

const char *const trigramArpa = R"(\data\
ngram 1=6
ngram 2=6
ngram 3=3

\1-grams:
-1.0 <s> -0.5
-0.7 hello -0.4
-0.9 world -0.3
-1.2 again -0.2
-0.8 </s>
-2.0 <unk>

\2-grams:
-0.3 <s> hello -0.2
-0.2 hello world -0.1
-0.6 world again -0.15
-0.4 world </s>
-0.5 again </s>
-0.9 <s> world

\3-grams:
-0.1 <s> hello world
-0.25 hello world again
-0.05 world again </s>

\end\
)";

const char *const bigramArpa = R"(\data\
ngram 1=4
ngram 2=2

\1-grams:
-1.0 <s> -0.5
-0.5 yes -0.25
-0.6 no -0.1
-0.7 </s>

\2-grams:
-0.2 <s> yes
-0.3 yes </s>

\end\
)";

// ARPA back-off scoring in double precision, with the reader's back-off penalty of 0.3.
struct ArpaReference {
    std::map<std::vector<std::string>, std::pair<double, double>> grams;
    int order = 0;
    explicit ArpaReference(const std::string &text)
    {
        std::istringstream in(text);
        std::string line;
        int k = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == 'n' || line == "\\data\\" || line == "\\end\\")
                continue;
            if (line[0] == '\\') {
                k = std::atoi(line.c_str() + 1);
                order = std::max(order, k);
                continue;
            }
            std::istringstream f(line);
            double p;
            f >> p;
            std::vector<std::string> g(static_cast<size_t>(k));
            for (auto &w : g)
                f >> w;
            double bo = 0;
            f >> bo;
            grams[g] = {p, bo};
        }
    }
    // Score of w after history (log10), and the history for the next word.
    double score(std::vector<std::string> &history, const std::string &w) const
    {
        double sum = 0;
        std::vector<std::string> h = history;
        while (true) {
            std::vector<std::string> g = h;
            g.push_back(w);
            const auto it = grams.find(g);
            if (it != grams.end()) {
                sum += it->second.first;
                history = g;
                if (int(history.size()) == order)
                    history.erase(history.begin());
                return sum;
            }
            const auto hb = grams.find(h);
            sum += (hb == grams.end() ? 0.0 : hb->second.second) - 0.3;
            h.erase(h.begin());
        }
    }
};

class LmTest : public ::testing::Test {
protected:
    std::string writeSection(const voxpack::Bytes &bytes)
    {
        const std::string path = QDir(dir.path()).filePath("lm.bin").toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    voxpack::Bytes fsn2(const char *arpa, float factor = 100.0f)
    {
        voxpack::Bytes out;
        std::string error;
        EXPECT_TRUE(voxpack::arpaToFsn2(arpa, factor, &out, &error)) << error;
        return out;
    }
    bool read(LM &lm, const voxpack::Bytes &bytes)
    {
        ::testing::internal::CaptureStdout();
        const bool ok = lm.Read(writeSection(bytes).c_str());
        log = ::testing::internal::GetCapturedStdout();
        return ok;
    }
    QTemporaryDir dir;
    std::string log;
};

int idOf(const LM &lm, const std::string &word)
{
    for (int id = 0; id < lm.vocabulary(); ++id)
        if (lm.word(id) == word)
            return id;
    return -1;
}

} // namespace

TEST_F(LmTest, ScoresFollowTheBackOffModel)
{
    for (const char *arpa : {trigramArpa, bigramArpa}) {
        LM lm;
        ASSERT_TRUE(read(lm, fsn2(arpa))) << log;
        const ArpaReference ref(arpa);
        EXPECT_EQ(lm.order(), ref.order);
        EXPECT_EQ(lm.word(lm.sentenceStart()), "<s>");
        EXPECT_EQ(lm.word(lm.sentenceEnd()), "</s>");
        EXPECT_EQ(lm.word(0), "");
        // Every word after every sequence of two words, from the sentence start.
        std::vector<std::string> vocab;
        for (int id = 1; id < lm.vocabulary(); ++id)
            if (lm.word(id) != "<s>" && lm.word(id) != "!NULL" && lm.word(id) != "<unk>")
                vocab.push_back(lm.word(id));
        for (const auto &a : vocab)
            for (const auto &b : vocab)
                for (const auto &c : vocab) {
                    LmState st;
                    lm.start(st);
                    std::vector<std::string> h = {"<s>"};
                    for (const auto &w : {a, b, c}) {
                        const double want = ref.score(h, w) * 100.0;
                        const int got = lm.score(idOf(lm, w), st);
                        // Stored values are rounded to integers, one rounding per back-off step.
                        ASSERT_NEAR(got, want, 4.0) << a << " " << b << " " << c << " at " << w;
                    }
                }
    }
}

TEST_F(LmTest, ContextMovesToTheLongestHistory)
{
    LM lm;
    ASSERT_TRUE(read(lm, fsn2(trigramArpa)));
    LmState st;
    lm.start(st);
    EXPECT_EQ(st.order, 1);
    EXPECT_EQ(st.context, lm.sentenceStart());
    lm.score(idOf(lm, "hello"), st);
    EXPECT_EQ(st.order, 2);
    lm.score(idOf(lm, "world"), st);
    // "<s> hello world" is a trigram: the context is its history "hello world".
    EXPECT_EQ(st.order, 2);
    EXPECT_EQ(lm.score(idOf(lm, "again"), st), -25);
    LmState bad;
    EXPECT_EQ(lm.score(lm.vocabulary(), bad), LM::Invalid);
    EXPECT_EQ(lm.score(-1, bad), LM::Invalid);
}

TEST_F(LmTest, SmallFactorLeavesBackOffWeights)
{
    LM a, b;
    ASSERT_TRUE(read(a, fsn2(bigramArpa, 0.001f)));
    ASSERT_TRUE(read(b, fsn2(bigramArpa, 0.01f)));
    LmState sa, sb;
    // "no" after "<s>" backs off: the unigram back-off of <s> (-0.5) plus the unigram (-0.6).
    sa.order = sb.order = 1;
    sa.context = sb.context = a.sentenceStart();
    const int no = idOf(a, "no");
    EXPECT_EQ(a.score(no, sa), int(std::trunc(std::trunc(-0.5f * 0.001f)) + std::trunc(-0.6f * 0.001f)));
    EXPECT_EQ(b.score(no, sb), int(std::trunc(-0.5f * 0.01f - 0.003f)) + int(std::trunc(-0.6f * 0.01f)));
}

TEST_F(LmTest, BadSectionsAreRefused)
{
    const voxpack::Bytes good = fsn2(trigramArpa);
    LM lm;
    ASSERT_TRUE(read(lm, good));
    const int V = lm.vocabulary();
    // Offsets: unigrams from 20, 12 bytes each; then the order-2 count and its 16-byte records.
    const size_t order2 = 20 + size_t(V) * 12;
    auto patched = [&](size_t at, const void *bytes, size_t n) {
        voxpack::Bytes b = good;
        std::memcpy(b.data() + at, bytes, n);
        return b;
    };
    const float zero = 0, nan = NAN;
    const int32_t big = 1 << 20, minusOne = -1, three = 3, one = 1;
    const size_t hash = size_t(std::find(good.begin(), good.end(), '#') - good.begin());
    struct Case {
        const char *what;
        voxpack::Bytes bytes;
        const char *message;
    } cases[] = {
        {"bad magic", patched(0, "FSN3", 4), "not FSN2 format"},
        {"factor zero", patched(8, &zero, 4), "fLMFactor"},
        {"factor not finite", patched(8, &nan, 4), "fLMFactor"},
        {"order one", patched(4, &one, 4), "order out of range"},
        {"vocabulary three", patched(16, &three, 4), "vocabulary"},
        {"vocabulary past the data", patched(16, &big, 4), "vocabulary"},
        {"unigram child range past the next table", patched(20 + 8, &big, 4), "child range"},
        {"middle word id out of range", patched(order2 + 4, &big, 4), "word id or context out of range"},
        {"middle context out of range", patched(order2 + 4 + 12, &minusOne, 4), "word id or context out of range"},
        {"middle count past the data", patched(order2, &big, 4), "order 2 table short"},
        {"no dictionary tag", patched(hash, "!", 1), "can't find tag '#'"},
        {"dictionary count over the vocabulary", patched(hash + 1, "99", 2), "dictionary count"},
    };
    // The reader's failures are plain engine log lines, shown only while logging is on.
    struct Verbose {
        Verbose() { logLevel = 1; }
        ~Verbose() { logLevel = 0; }
    };
    for (const Case &c : cases) {
        {
            const Verbose verbose;
            EXPECT_FALSE(read(lm, c.bytes)) << c.what;
        }
        EXPECT_NE(log.find(std::string("VAZI: LM::Read: ") + c.message), std::string::npos) << c.what << log;
        EXPECT_EQ(lm.vocabulary(), 0) << c.what;
        EXPECT_FALSE(read(lm, c.bytes)) << c.what;
        EXPECT_EQ(log, "") << c.what;
    }
    for (size_t n = 0; n < hash; n += 5)
        ASSERT_FALSE(read(lm, voxpack::Bytes(good.begin(), good.begin() + long(n)))) << n;
    const Verbose verbose;
    ::testing::internal::CaptureStdout();
    const std::string missing = QDir(dir.path()).filePath("missing").toStdString();
    EXPECT_FALSE(lm.Read(missing.c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("VAZI: LM::Read: can't open " + missing), std::string::npos);
}

TEST_F(LmTest, HugeStoredValuesDoNotOverflowTheSum)
{
    voxpack::Bytes b = fsn2(bigramArpa);
    LM probe;
    ASSERT_TRUE(read(probe, b));
    // Every unigram log value and back-off weight at the largest float.
    const float huge = -3.0e38f;
    for (int id = 0; id < probe.vocabulary(); ++id) {
        std::memcpy(b.data() + 20 + size_t(id) * 12, &huge, 4);
        std::memcpy(b.data() + 24 + size_t(id) * 12, &huge, 4);
    }
    LM lm;
    ASSERT_TRUE(read(lm, b));
    LmState st;
    st.order = 1;
    st.context = lm.sentenceStart();
    const int no = idOf(lm, "no");
    const int score = lm.score(no, st);
    EXPECT_GT(score, LM::Invalid);
    EXPECT_LT(score, -1000000);
}

TEST(LmWriter, RefusesTextThatIsNotAModel)
{
    voxpack::Bytes out;
    std::string error;
    EXPECT_FALSE(voxpack::arpaToFsn2("hello", 100, &out, &error));
    EXPECT_FALSE(voxpack::arpaToFsn2("\\data\\\n\\1-grams:\n-1 a\n\\end\\\n", 100, &out, &error));
    EXPECT_FALSE(voxpack::arpaToFsn2("\\1-grams:\n-1 a\n\\2-grams:\n-1 a b\n\\end\\\n", 100, &out, &error));
    EXPECT_NE(error.find("b"), std::string::npos);
}
