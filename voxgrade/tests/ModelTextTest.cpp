// The pack writer's text forms: an acoustic model and a Kaldi context tree written as text give
// the same sections as the writer's own structures, bad texts are refused, and the tool makes a
// pack of both.
#include "ModelText.h"
#include "PackReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace voxpack;

namespace {

// A feed-forward model: 2 inputs, one hidden unit, 2 outputs (bias rows and columns included).
const char *const DnnText = "-  0 2 2 2 0   # head, type, word0, layers, states, word3\n"
                            "2 3  0.5 -0.25 0.125  0 0 1\n"
                            "3 2  1 0.5  -1 0.25  0 1\n"
                            "2  0.1 0.2  0.9 0.8\n"
                            "2  1 3\n";

// The same numbers as DnnText, in the same order. Each matrix is given as rows, columns and
// row-major weights, so the 2 by 3 one holds the hidden unit's row and then the bias row 0 0 1.
// Only kind varies between callers; it selects the float (0) or fixed (1) form.
AcousticSpec dnnSpec(int kind)
{
    AcousticSpec s;
    s.kind = kind;
    s.word0 = 2;
    s.stateCount = 2;
    s.dnn = {{2, 3, {0.5f, -0.25f, 0.125f, 0, 0, 1}}, {3, 2, {1, 0.5f, -1, 0.25f, 0, 1}}};
    s.mean = {0.1f, 0.2f};
    s.stdvar = {0.9f, 0.8f};
    s.prior = {1, 3};
    return s;
}

// One projected LSTM layer (C = I = P = 1) and an affine layer of two outputs.
const char *const LstmText = "1:0 2 1 2 2 0\n"
                             "2 1 1 1  1 2 3 4  5 6 7 8  0.1 0.2 0.3 0.4  0.5 0.6 0.7  0.9\n"
                             "1 2 1  0.25 -0.5  0.01 0.02\n"
                             "1 0 1  2 1 1\n";

// Mirrors LstmText value by value. The text announces two layers because the affine layer counts
// as one, while the structure keeps it apart from the lstm list. With all sizes 1, the four-value
// groups have one number per gate and input, and a change to LstmText needs the same change here.
AcousticSpec lstmSpec()
{
    AcousticSpec s;
    s.kind = 2;
    s.head = "1:0";
    s.word0 = 1;
    s.stateCount = 2;
    LstmLayerSpec l;
    l.cell = l.input = l.output = 1;
    l.gifoX = {1, 2, 3, 4};
    l.gifoM = {5, 6, 7, 8};
    l.bias = {0.1f, 0.2f, 0.3f, 0.4f};
    l.peep = {0.5f, 0.6f, 0.7f};
    l.rM = {0.9f};
    s.lstm = {l};
    s.affine = {2, 1, {0.25f, -0.5f}, {0.01f, 0.02f}};
    s.mean = {0};
    s.stdvar = {1};
    s.prior = {1, 1};
    return s;
}

// The header gives width 3 and position 1. Line breaks fall in the middle of nodes on purpose of
// the format: only the order of the words counts, and NULL stands for an absent table entry.
const char *const TreeText = "ContextDependency 3 1 ToPdf\n"
                             "TE 1 3 ( NULL\n"
                             "  TE -1 2 ( SE 0 [ 1 2 ]\n{ CE 5 CE 4 } CE 3 )\n"
                             "  CE 7 )\n"
                             "EndContextDependency\n";

// A NULL entry in the text becomes a null child, which keeps the later children at their own
// index: constant(7) stays entry 2 of the outer table.
std::shared_ptr<TreeNode> treeOfText()
{
    return table(1, {nullptr, table(-1, {split(0, {1, 2}, constant(5), constant(4)), constant(3)}), constant(7)});
}

// Must agree with the 1:2:3 at the end of the tool's kalditree argument below, since both sections
// are compared byte for byte.
const int16_t Silence[3] = {1, 2, 3};

} // namespace

TEST(ModelText, AcousticTextGivesTheSectionOfTheSameModel)
{
    // The fixed case reuses DnnText with character 3, the model type, changed from 0 to 1;
    // shifting the start of that text would make the replacement hit something else.
    struct Case {
        const char *name;
        std::string text;
        AcousticSpec spec;
    } cases[] = {
        {"float feed-forward", DnnText, dnnSpec(0)},
        {"fixed feed-forward", std::string(DnnText).replace(3, 1, "1"), dnnSpec(1)},
        {"float recurrent", LstmText, lstmSpec()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AcousticSpec read;
        std::string error;
        ASSERT_TRUE(acousticFromText(c.text, &read, &error)) << error;
        // Compares the encoded sections, so a misread value shows up wherever it reaches the
        // bytes.
        EXPECT_EQ(acousticSection(read), acousticSection(c.spec));
    }
}

TEST(ModelText, TreeTextGivesTheSectionOfTheSameTree)
{
    int n = 0, p = 0;
    std::shared_ptr<TreeNode> root;
    std::string error;
    ASSERT_TRUE(kaldiTreeFromText(TreeText, &n, &p, &root, &error)) << error;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(kaldiTreeSection(*root, n, p, 99, Silence), kaldiTreeSection(*treeOfText(), 3, 1, 99, Silence));
}

TEST(ModelText, BadTextsAreRefusedWithTheirPlace)
{
    // The replacements rely on character positions in DnnText: character 7 is the layer count. In
    // the last text the header announces a single layer and that one is recurrent, so no affine
    // layer follows.
    const std::string acoustic[] = {
        "",
        "- 4 2 2 2 0",                                  // no such model type
        std::string(DnnText).replace(7, 1, "3"),         // three layers announced, two given
        std::string(DnnText) + "5",                      // words after the prior
        std::string(DnnText).replace(std::string(DnnText).find("0.125"), 5, "x"), // a weight that is no number
        "1:0 2 1 1 2 0 2 1 1 1 1 2 3 4 5 6 7 8 0 0 0 0 0 0 0 0 1 0 1 1 1 1", // no affine layer last
    };
    for (const std::string &text : acoustic) {
        AcousticSpec spec;
        std::string error;
        EXPECT_FALSE(acousticFromText(text, &spec, &error)) << text;
        // Every refusal, even of the empty text, must say at which word reading stopped.
        EXPECT_NE(error.find("(at word "), std::string::npos) << error;
    }
    // Among the later cases, a table announces two entries and gives one, a split's set lacks its
    // closing bracket, the end word is left out, and XE is no known node.
    const std::string trees[] = {
        "",
        "ContextDependency 3 3 ToPdf CE 1 EndContextDependency",  // position outside the width
        "ContextDependency 1 0 ToPdf NULL EndContextDependency",  // no map
        "ContextDependency 1 0 ToPdf TE 0 2 ( CE 1 ) EndContextDependency",
        "ContextDependency 1 0 ToPdf SE 0 [ 1 { CE 1 CE 2 } EndContextDependency",
        "ContextDependency 1 0 ToPdf CE 1",
        "ContextDependency 1 0 ToPdf XE 1 EndContextDependency",
    };
    for (const std::string &text : trees) {
        int n = 0, p = 0;
        std::shared_ptr<TreeNode> root;
        std::string error;
        EXPECT_FALSE(kaldiTreeFromText(text, &n, &p, &root, &error)) << text;
    }
}

TEST(ModelText, TheToolExplainsItselfAndPacksBothTextForms)
{
    QProcess tool;
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack", {"--help"});
    // The exit code and output are read only after the process has ended, with 30 seconds as the
    // limit.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QByteArray help = tool.readAllStandardOutput();
    for (const char *word : {"acoustictext", "kalditree:E:S0:S1:S2", "lexicon", "scramble", "Exit status"})
        EXPECT_TRUE(help.contains(word)) << word;

    QTemporaryDir dir;
    const QString am = dir.filePath("am.txt"), tree = dir.filePath("tree.txt"), pack = dir.filePath("text.pack");
    // Each QFile goes out of scope at the end of its pass, which flushes and closes it before the
    // tool reads the text.
    for (const auto &[path, text] : {std::pair<QString, const char *>{am, DnnText}, {tree, TreeText}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack",
               {pack, "am=" + am + ",acoustictext", "tree=" + tree + ",kalditree:99:1:2:3"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Reads one section back from the finished pack. A section that cannot be opened gives empty
    // bytes, and a short read shrinks the result to what was read, so both fail the comparison
    // instead of passing as padded data.
    const auto sectionBytes = [&](const char *name) {
        FILE *file = nullptr;
        long offset = 0, length = 0;
        Bytes bytes;
        if (!voxgrade::openPackSection((pack.toStdString() + ":" + name).c_str(), &file, &offset, &length))
            return bytes;
        bytes.resize(size_t(length));
        std::fseek(file, offset, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return bytes;
    };
    EXPECT_EQ(sectionBytes("am"), acousticSection(dnnSpec(0)));
    // The tool's 99:1:2:3 must end up as the 99 and the three Silence values used here.
    EXPECT_EQ(sectionBytes("tree"), kaldiTreeSection(*treeOfText(), 3, 1, 99, Silence));

    // A wrong tree header and a text that does not convert.
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack", {pack, "tree=" + tree + ",kalditree:99:1"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    // The form wants E:S0:S1:S2 and got only 99:1, which ends with status 2. The next run has a
    // well-formed argument but a tree text where an acoustic one is due, and ends with status 1.
    EXPECT_EQ(tool.exitCode(), 2);
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack", {pack, "am=" + tree + ",acoustictext"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("acoustic text:"));
}
