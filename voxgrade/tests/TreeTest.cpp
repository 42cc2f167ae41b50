/*
 * Builds small packs in a temporary directory, loads them through HMMMap::Read, and checks the
 * lookups, the sharing of definitions and the refusal of damaged sections. The fixture fills a
 * phone table before each test, and its load helper writes a fixed tiny acoustic model next to the
 * map section under test. Sections come from the voxpack writers; the failure tests then patch or
 * cut those bytes and look for the expected text in the captured output. Byte offsets in the tests
 * follow the layout that the reader in HMMMap.cpp walks, so the two must change together.
 */
#include "AcousticWriter.h"
#include "HMMMap.h"
#include "PackWriter.h"
#include "TreeWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace voxgrade;
using voxpack::Bytes;

namespace {

// Phones 1 ... 6: sil, sp, *, AA, B, K.
const std::vector<std::string> phoneNames = {"sil", "sp", "*", "AA", "B", "K"};
// These must follow the order of phoneNames, since the phone table numbers the names from 1. Index
// 2 has no constant because no test names it.
constexpr int Sil = 1, Star = 3, AA = 4, B = 5, K = 6;
// The monophone maps use pdfs 0 to 17, which leaves 18 and 19 free for the split leaves of the
// triphone test. 20 is the smallest pdf that must be refused.
constexpr int Outputs = 20;
const int16_t silenceOutputs[3] = {0, 1, 2};

// pdf of (phone, state) for the monophone maps; phone 0 has none.
std::vector<std::vector<int>> monophonePdfs()
{
    // One extra row keeps the phone number usable as the index; row 0 stays empty. AA, phone 4,
    // gets 3 * 3 + s, that is 9, 10 and 11.
    std::vector<std::vector<int>> pdfs(phoneNames.size() + 1);
    for (int phone = 1; phone <= int(phoneNames.size()); ++phone)
        for (int s = 0; s < 3; ++s)
            pdfs[size_t(phone)].push_back(phone == Sil ? s : 3 * (phone - 1) + s);
    return pdfs;
}

// Smallest acoustic model the loader accepts here. The weight counts must match the layer shapes,
// 5 * 4 = 20 and 21 * 5 = 105, and stateCount sets the limit the map's pdfs are checked against.
Bytes dnnSection()
{
    voxpack::AcousticSpec s;
    s.kind = 0;
    s.word0 = 3;
    s.stateCount = Outputs;
    s.dnn = {{5, 4, std::vector<float>(20, 0.1f)}, {Outputs + 1, 5, std::vector<float>(size_t(5 * (Outputs + 1)), 0.2f)}};
    s.mean.assign(3, 0.0f);
    s.stdvar.assign(3, 1.0f);
    s.prior.assign(Outputs, 1.0f);
    return voxpack::acousticSection(s);
}

// Each test gets its own phone table and directory. load rewrites the same m.pack on every call,
// so the file on disk is the one from the latest load.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader takes a FILE and a byte length, so the list goes through a temporary file.
        // The rewind is needed because writing leaves the position at the end.
        FILE *f = std::tmpfile();
        const Bytes list = voxpack::phoneList(phoneNames);
        std::fwrite(list.data(), 1, list.size(), f);
        std::rewind(f);
        // The result is one more than the number of names, as index 0 counts as an entry although
        // it names no phone.
        ASSERT_EQ(readPhoneTable(phones, f, int(phoneNames.size()), long(list.size())), int(phoneNames.size()) + 1);
        std::fclose(f);
    }
    // Loads a map section beside the test model; stdout is kept in log.
    bool load(HMMMap &map, const Bytes &treeSection)
    {
        voxpack::PackWriter w;
        std::string error;
        voxpack::Section am{"am", dnnSection(), false};
        voxpack::Section tree{"tree", treeSection, false};
        w.add(am, &error);
        w.add(tree, &error);
        const std::string pack = QDir(dir.path()).filePath("m.pack").toStdString();
        // Non-fatal on purpose of the return type: gtest's ASSERT macros need a function returning
        // void, and this one returns bool.
        EXPECT_TRUE(w.write(pack, &error));
        ::testing::internal::CaptureStdout();
        // A section is addressed as the pack's path, a colon and the section name. Stdout is
        // captured only around this call, so log holds the messages of this load alone.
        const bool ok = map.Read((pack + ":am").c_str(), (pack + ":tree").c_str(), phones, 0);
        log = ::testing::internal::GetCapturedStdout();
        return ok;
    }
    PhoneTable phones;
    QTemporaryDir dir;
    std::string log;
};

} // namespace

TEST_F(TreeTest, MonophoneMapsAgreeInBothEncodings)
{
    const auto pdfs = monophonePdfs();
    HMMMap tree, questions;
    // The tree has context width 1 and central position 0, so only the centre phone and the state
    // reach it. 99 is the end id.
    ASSERT_TRUE(load(tree, voxpack::kaldiTreeSection(*voxpack::monophoneTree(pdfs), 1, 0, 99, silenceOutputs))) << log;
    EXPECT_TRUE(tree.hasTree());
    ASSERT_TRUE(load(questions, voxpack::monophoneQuestionSection(pdfs, 3, 99, silenceOutputs))) << log;
    EXPECT_FALSE(questions.hasTree());
    EXPECT_EQ(tree.statesPerPhone(), 3);
    for (int phone = 1; phone <= K; ++phone)
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(tree.pdfOf(AA, phone, B, s), pdfs[size_t(phone)][size_t(s)]) << phone << " " << s;
            EXPECT_EQ(questions.pdfOf(AA, phone, B, s), pdfs[size_t(phone)][size_t(s)]) << phone << " " << s;
        }
    // The three calls just miss the valid range: centre 0, state 3 where states run from 0 to 2,
    // and a phone one past the last.
    EXPECT_EQ(tree.pdfOf(AA, 0, B, 0), -1);
    EXPECT_EQ(tree.pdfOf(AA, AA, B, 3), -1);
    EXPECT_EQ(tree.pdfOf(AA, K + 1, B, 0), -1);
}

TEST_F(TreeTest, TriphoneSplitsOnTheLeftNeighbour)
{
    using namespace voxpack;
    // Centre AA: state 0 splits on the left phone being B or K; other states and phones constant.
    std::vector<std::shared_ptr<TreeNode>> byPhone(size_t(K) + 1);
    // Slot 0 stays null and is written as an absent child. Phone 5 gets 12, 13 and 14, which is
    // where the 13 expected for B in state 1 comes from.
    for (int phone = 1; phone <= K; ++phone)
        byPhone[size_t(phone)] = table(-1, {constant(3 * phone - 3), constant(3 * phone - 2), constant(3 * phone - 1)});
    // Key -1 is the state, 0 the left phone, 1 the centre and 2 the right phone. The yes-set is
    // given as 6, 5, out of order; the lookup searches it by halving, so it has to be sorted by
    // then.
    byPhone[AA] = table(-1, {split(0, {K, B}, constant(19), constant(18)), constant(13), split(2, {}, constant(0), constant(14))});
    HMMMap map;
    ASSERT_TRUE(load(map, kaldiTreeSection(*table(1, byPhone), 3, 1, 99, silenceOutputs))) << log;
    EXPECT_EQ(map.pdfOf(B, AA, K, 0), 19);
    EXPECT_EQ(map.pdfOf(K, AA, K, 0), 19);
    EXPECT_EQ(map.pdfOf(Sil, AA, K, 0), 18);
    // An empty yes-set always takes the no child.
    EXPECT_EQ(map.pdfOf(B, AA, K, 2), 14);
    EXPECT_EQ(map.pdfOf(B, B, K, 1), 13);

    // Two triphones with the same pdfs share one definition; a third does not.
    const int before = map.definitions();
    uint32_t packed = 1;
    // With B or K on the left the pdfs are 19, 13, 14, and with Sil they are 18, 13, 14. Hence a
    // and b are one object, and c is the second new definition.
    const HmmDef *a = map.hmmFor(B, AA, K, 0, &packed);
    const HmmDef *b = map.hmmFor(K, AA, B, 0, &packed);
    const HmmDef *c = map.hmmFor(Sil, AA, B, 0, &packed);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(map.definitions(), before + 2);
    // The feed-forward topology appends the end id after three states.
    EXPECT_EQ(a->lastState, 3);
    EXPECT_EQ(a->pdf[3], 99);
    EXPECT_EQ(a->pdf[0], 19);
    // The boundary phone defers the definition to the network.
    EXPECT_EQ(map.hmmFor(Star, AA, K, 0, &packed), nullptr);
    // Left, centre and right take the top three bytes, here 0x03040600. The low byte stays zero.
    EXPECT_EQ(packed, (uint32_t(Star) << 24) | (uint32_t(AA) << 16) | (uint32_t(K) << 8));
    // Silence has one shared definition, and mode 2 names it by its phone.
    const HmmDef *sil = map.hmmFor(AA, Sil, B, 0, &packed);
    ASSERT_NE(sil, nullptr);
    // The neighbours differ from the call before, yet the same pointer must come back, because
    // silence ignores its context.
    EXPECT_EQ(sil, map.hmmFor(K, Sil, K, 0, &packed));
    EXPECT_EQ(sil->pdf[1], 1);
    EXPECT_EQ(map.hmmFor(K, Sil, K, 2, &packed), nullptr);
    EXPECT_EQ(packed, uint32_t(Sil) << 16);
}

TEST_F(TreeTest, DefinitionsAreCountedAllocations)
{
    // The same section is loaded twice, so the blocks freed by clearing the bare map can serve as
    // the baseline for the second one.
    const Bytes section = voxpack::kaldiTreeSection(*voxpack::monophoneTree(monophonePdfs()), 1, 0, 99, silenceOutputs);
    // What clearing frees of the model itself, without definitions.
    HMMMap bare;
    ASSERT_TRUE(load(bare, section)) << log;
    long long freed = allocStats.blocksFreed;
    bare.clear();
    const long long modelBlocks = allocStats.blocksFreed - freed;

    HMMMap map;
    ASSERT_TRUE(load(map, section)) << log;
    // Both counters are read after the load, so the blocks the loader itself takes and returns
    // stay out of the differences.
    const long long allocated = allocStats.blocksAllocated;
    freed = allocStats.blocksFreed;
    uint32_t packed;
    ASSERT_NE(map.hmmFor(B, AA, K, 0, &packed), nullptr);
    ASSERT_NE(map.hmmFor(K, AA, B, 0, &packed), nullptr); // same pdfs: shared
    ASSERT_NE(map.hmmFor(AA, K, AA, 0, &packed), nullptr);
    ASSERT_NE(map.hmmFor(AA, Sil, AA, 0, &packed), nullptr);
    // Four requests but three blocks: one shared by the two AA contexts, one for K and one for
    // silence.
    EXPECT_EQ(allocStats.blocksAllocated - allocated, 3);
    map.clear();
    EXPECT_EQ(allocStats.blocksFreed - freed, modelBlocks + 3);
}

TEST_F(TreeTest, TablesWithoutAnAnswerGiveNone)
{
    using namespace voxpack;
    // The table has five slots, 0 to 4, so B, phone 5, lies past its end while AA is the last
    // slot.
    std::vector<std::shared_ptr<TreeNode>> byPhone(size_t(AA) + 1);
    byPhone[AA] = table(-1, {constant(4), nullptr, constant(5)});
    HMMMap map;
    ASSERT_TRUE(load(map, kaldiTreeSection(*table(0, byPhone), 1, 0, 99, silenceOutputs))) << log;
    EXPECT_EQ(map.pdfOf(0, AA, 0, 0), 4);
    EXPECT_EQ(map.pdfOf(0, AA, 0, 1), -1); // null child
    EXPECT_EQ(map.pdfOf(0, B, 0, 0), -1);  // beyond the table
    uint32_t packed;
    // State 0 has pdf 4, but state 1 has none. A definition needs a pdf for each state, so the
    // whole request gives null.
    EXPECT_EQ(map.hmmFor(K, AA, K, 0, &packed), nullptr);
}

TEST_F(TreeTest, BadTreesAreRefused)
{
    using namespace voxpack;
    const auto pdfs = monophonePdfs();
    const Bytes good = kaldiTreeSection(*monophoneTree(pdfs), 1, 0, 99, silenceOutputs);
    // Replaces the first occurrence. "ContextDependency" therefore hits the opening token and not
    // the tail of "EndContextDependency", and "TE" hits the outermost table.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string s(good.begin(), good.end());
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
        return Bytes(s.begin(), s.end());
    };
    auto beyond = monophonePdfs();
    beyond[AA][1] = Outputs;
    // 300 nested one-entry tables exceed the reader's limit of 200 levels.
    std::shared_ptr<TreeNode> deep = constant(1);
    for (int i = 0; i < 300; ++i)
        deep = table(-1, {deep});
    // The first two outputs are valid, so the refusal has to come from the check of the third.
    const int16_t badSilence[3] = {0, 1, Outputs};
    struct Case {
        const char *what;
        Bytes section;
        const char *message;
    } cases[] = {
        {"wrong object token", replaced("ContextDependency", "ContextDependencz"), "kaldi-tree: failed to read token"},
        {"no space after ToPdf", replaced("ToPdf ", "ToPdf\n"), "kaldi-tree: expected space after token"},
        {"other token than ToPdf", replaced("ToPdf", "ToPdg"), "kaldi-tree: Got unexpected token"},
        {"unexpected character", replaced("TE", "XE"), "kaldi-tree: return null map"},
        {"null root", replaced("TE", "NULL"), "kaldi-tree: return null map"},
        {"no end token", replaced("EndContextDependency", "EndContextDependencz"), "kaldi-tree: failed to read token"},
        {"pdf beyond the outputs", kaldiTreeSection(*monophoneTree(beyond), 1, 0, 99, silenceOutputs),
         "a pdf beyond the model's outputs"},
        {"silence output beyond the outputs", kaldiTreeSection(*monophoneTree(pdfs), 1, 0, 99, badSilence),
         "silence output beyond"},
        {"nesting too deep", kaldiTreeSection(*deep, 1, 0, 99, silenceOutputs), "kaldi-tree: return null map"},
        {"unsupported context", kaldiTreeSection(*monophoneTree(pdfs), 2, 1, 99, silenceOutputs), "not supported"},
        {"split with a null child", kaldiTreeSection(*split(0, {1}, constant(1), nullptr), 1, 0, 99, silenceOutputs),
         "kaldi-tree: return null map"},
        {"tree marker with zeros", [] { Bytes b(300, 0); b[0] = 2; return b; }(), "kaldi-tree:"},
        {"questions: pdf beyond the outputs", monophoneQuestionSection(beyond, 3, 99, silenceOutputs),
         "a pdf beyond the model's outputs"},
    };
    // Both the severity prefix and the reason must be logged. The lookup afterwards shows that a
    // refused load leaves an empty map, not a partial one.
    for (const Case &c : cases) {
        HMMMap map;
        EXPECT_FALSE(load(map, c.section)) << c.what;
        EXPECT_NE(log.find(std::string("VAZI: SERIOUS  ")), std::string::npos) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(map.pdfOf(AA, AA, AA, 0), -1) << c.what;
    }
    // Only the blank after the last token may go.
    for (size_t n = 256; n + 1 < good.size(); n += 3) {
        HMMMap map;
        ASSERT_FALSE(load(map, Bytes(good.begin(), good.begin() + long(n)))) << n;
    }
}

TEST_F(TreeTest, BadQuestionTablesAreRefused)
{
    const Bytes good = voxpack::monophoneQuestionSection(monophonePdfs(), 3, 99, silenceOutputs);
    // Overwrites four bytes at an absolute offset into the section, header included. half does the
    // same for the 16-bit node fields.
    auto word = [&](size_t at, int32_t v) {
        Bytes b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto half = [&](size_t at, int16_t v) {
        Bytes b = good;
        std::memcpy(b.data() + at, &v, 2);
        return b;
    };
    // The roots directly follow the 56-byte table header because this section has no questions and
    // no sets, which would otherwise lie between. Seven phone entries with three states of four
    // bytes put the nodes at 312 + 84 = 396.
    const size_t roots = 256 + 56, nodes = roots + (phoneNames.size() + 1) * 3 * 4;
    // Nodes take six bytes and lie in phone and state order, so AA's first is 396 + 4 * 3 * 6 =
    // 468. Its question is at +0 and its first answer at +2.
    const size_t aaNode = nodes + size_t(AA) * 3 * 6;
    struct Case {
        const char *what;
        Bytes section;
        const char *message;
    } cases[] = {
        {"root outside the node table", word(roots + size_t(AA) * 3 * 4, 1000), "root node outside"},
        {"negative root", word(roots + size_t(B) * 3 * 4, -1), "root node outside"},
        {"question outside its table", half(aaNode, 3), "question outside its table"},
        {"node outside the node table", half(aaNode + 2, -1000), "node outside the node table"},
        {"counts past the section", word(256 + 52, 1 << 20), "question table"},
        {"question count past the section", word(256, 1 << 20), "question tables short"},
        {"header only", Bytes(good.begin(), good.begin() + 256 + 40), "question table header short"},
    };
    // Messages are matched by a fragment. "question table" fits both the range refusal and the
    // short-table refusal, so that row does not pin down which check fires.
    for (const Case &c : cases) {
        HMMMap map;
        EXPECT_FALSE(load(map, c.section)) << c.what;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
    }
}

TEST_F(TreeTest, ReaderFailuresSayWhatTheyExpectedAndWhere)
{
    using namespace voxpack;
    const Bytes good = kaldiTreeSection(*monophoneTree(monophonePdfs()), 1, 0, 99, silenceOutputs);
    // The monophone section serves the integer and token cases; the vector case needs a split,
    // whose yes-set is stored as an integer vector.
    const Bytes splitTree = kaldiTreeSection(*split(0, {1}, constant(1), constant(2)), 1, 0, 99, silenceOutputs);
    auto at = [](const Bytes &b, const std::string &token) {
        const std::string s(b.begin(), b.end());
        const size_t where = s.find(token);
        EXPECT_NE(where, std::string::npos) << token;
        return where;
    };
    auto changed = [](Bytes b, size_t where, uint8_t value) {
        b[where] = value;
        return b;
    };
    auto cut = [](const Bytes &b, size_t length) { return Bytes(b.begin(), b.begin() + long(length)); };
    auto renamed = [&](const Bytes &b, const std::string &from, const std::string &to) {
        std::string s(b.begin(), b.end());
        s.replace(at(b, from), from.size(), to);
        return Bytes(s.begin(), s.end());
    };
    // width skips the 17 letters and the blank to the size byte of the context width. vector skips
    // "SE " and the five-byte key to the vector's size byte. From here on the local constant hides
    // voxpack::constant.
    const size_t constant = at(good, "CE "), width = at(good, "ContextDependency ") + 18, vector = at(splitTree, "SE ") + 3 + 5, end = at(good, "EndContextDependency");
    struct Case {
        const char *what;
        Bytes section;
        std::string message;
        long relative; // the section's byte the message names, -1 when it names none
    } cases[] = {
        {"integer of another size", changed(good, constant + 3, 5),
         "ReadBasicType: did not get expected integer type, 5 vs. 4.  You can change this code to successfully read it "
         "later, if needed.",
         -1},
        {"integer cut short", cut(good, width + 3), "Read failure in ReadBasicType, file position is ", long(width + 3)},
        {"vector of another element size", changed(splitTree, vector, 8),
         "ReadIntegerVector: expected to see type of size 4, saw instead 8, at file position ", long(vector)},
        {"expected token missing", cut(good, end),
         "Failed to read token [started at file position ", long(end)},
        {"expected token missing names it", cut(good, end), "], expected EndContextDependency", -1},
        {"expected token differs", renamed(good, "EndContextDependency", "EndContextDependencz"),
         "Expected token \"EndContextDependency\", got instead \"EndContextDependencz\".", -1},
    };
    for (const Case &c : cases) {
        HMMMap map;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(load(map, c.section)) << c.what;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        const size_t found = errors.find(c.message);
        // Fatal, since found is used below to locate the number.
        ASSERT_NE(found, std::string::npos) << c.what << "\n" << errors;
        if (c.relative < 0)
            continue;
        // Positions are those of the pack file, where the section begins at its offset.
        QFile pack(QDir(dir.path()).filePath("m.pack"));
        ASSERT_TRUE(pack.open(QIODevice::ReadOnly));
        const QByteArray bytes = pack.readAll();
        // The section's place in the pack is found by searching for its bytes, which avoids
        // relying on the pack's own layout.
        const long offset = long(bytes.indexOf(QByteArray(reinterpret_cast<const char *>(c.section.data()), int(c.section.size()))));
        ASSERT_GE(offset, 0) << c.what;
        // The message text ends right before the number, so atol starts on its first digit and
        // stops at whatever follows it.
        EXPECT_EQ(std::atol(errors.c_str() + found + c.message.size()), offset + c.relative) << c.what << "\n" << errors;
    }
}
