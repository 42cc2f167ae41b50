/*
 * Builds small dictionaries in memory, packs them into a temporary file and checks how PRONDICT
 * and USER read them back. The fixture carries a payload through PackWriter to disk, and the
 * readers then open one section of it by a "path:section" name. Phone ids are the shared currency:
 * they are positions in phoneNames counted from 1, and the expected values are computed from that
 * same list. The later tests damage single header words or bytes, feed user dictionary lines, and
 * run the voxpack tool as a separate process to check that its output can be read too.
 */
#include "DictWriter.h"
#include "Dictionaries.h"
#include "PackWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace voxgrade;

namespace {

// The order matters: the tests expect sil, sp and * at ids 1, 2 and 3, and the literal ids 4, 5
// and 6 further down are AA, B and K. Append new phones at the end to keep these numbers.
const std::vector<std::string> phoneNames = {"sil", "sp", "*", "AA", "B", "K", "HH", "EH", "L", "OW", "S", "IY", "N"};

const voxpack::Lexicon lexicon = {
    {"\xE4\xB8\xAD", {{"S", "AA"}, {"N", "AA"}}}, // 中: two readings
    {"7", {{"S", "EH", "N"}}},
    {"a", {{"AA"}}},
    {"abc", {{"AA", "B", "K"}}},
    {"b", {{"B"}}},
    {"c", {{"K"}}},
    {"d", {{"N"}}},
    {"hello", {{"HH", "EH", "L", "OW"}}},
};

int phoneId(const std::string &name)
{
    // A name that is not in the list gives size + 1, here 14, which is no valid id, so a misspelt
    // phone makes a comparison fail instead of matching another phone.
    return 1 + int(std::find(phoneNames.begin(), phoneNames.end(), name) - phoneNames.begin());
}

std::vector<int> phonesOf(const PronBuffer &b)
{
    // Byte 0 holds the phone count and the ids start at byte 1, so the count has to be skipped at
    // both ends of the range.
    return std::vector<int>(b.bytes + 1, b.bytes + 1 + b.count());
}

std::vector<int> ids(std::initializer_list<const char *> names)
{
    std::vector<int> out;
    for (const char *n : names)
        out.push_back(phoneId(n));
    return out;
}

class DictionaryTest : public ::testing::Test {
protected:
    // Each call writes the same dict.pack in the fixture's directory, so a second call in one test
    // replaces the pack of the first. The user section is added even when it is empty.
    std::string pack(const voxpack::Bytes &prondict, const voxpack::Bytes &user = {})
    {
        voxpack::PackWriter w;
        std::string error;
        voxpack::Section d;
        d.name = "prondict";
        d.payload = prondict;
        w.add(d, &error);
        voxpack::Section u;
        u.name = "userdict";
        u.header = false;
        u.payload = user;
        w.add(u, &error);
        const std::string path = QDir(dir.path()).filePath("dict.pack").toStdString();
        EXPECT_TRUE(w.write(path, &error)) << error;
        return path;
    }
    voxpack::Bytes payload()
    {
        voxpack::Bytes out;
        std::string error;
        EXPECT_TRUE(voxpack::prondictPayload(lexicon, phoneNames, &out, &error)) << error;
        return out;
    }
    // Read reports its errors on standard output, so the output is captured into log, where the
    // tests can search it or show it on failure. The pack is written before the capture starts,
    // which keeps only Read's own lines in log.
    bool read(PRONDICT &d, const voxpack::Bytes &p)
    {
        const std::string path = pack(p) + ":prondict";
        ::testing::internal::CaptureStdout();
        const bool ok = d.Read(path.c_str());
        log = ::testing::internal::GetCapturedStdout();
        return ok;
    }
    QTemporaryDir dir;
    std::string log;
};

} // namespace

TEST_F(DictionaryTest, LooksUpWordsCharactersAndDigits)
{
    PRONDICT d;
    ASSERT_TRUE(read(d, payload())) << log;
    EXPECT_EQ(d.entries(), int(lexicon.size()));
    EXPECT_EQ(d.phones().silIndex, 1);
    EXPECT_EQ(d.phones().spIndex, 2);
    EXPECT_EQ(d.phones().starIndex, 3);
    const auto hello = d.lookup("hello", 5);
    ASSERT_EQ(hello.size(), 1u);
    // A lookup result points at raw bytes: the count first, then that many ids. For hello these
    // are 4, 7, 8, 9, 10.
    EXPECT_EQ(std::vector<int>(hello[0] + 1, hello[0] + 1 + hello[0][0]), ids({"HH", "EH", "L", "OW"}));
    EXPECT_EQ(d.lookup("\xE4\xB8\xAD", 3).size(), 2u);
    EXPECT_TRUE(d.lookup("hell", 4).empty());
    EXPECT_TRUE(d.lookup("zzz", 3).empty());
}

TEST_F(DictionaryTest, PhrasesCombineTheirParts)
{
    PRONDICT d;
    ASSERT_TRUE(read(d, payload()));
    // The flag all is the expected return value: true if each part had a pronunciation.
    // Punctuation and blanks do not count as missing, but in "axe" the letters x and e have no
    // entry, so the result is false while the phones of a stay in the list. Two readings of one
    // part double the alternatives: the character with two readings followed by 7 gives 2 x 1 = 2.
    struct Case {
        const char *text;
        bool all;
        std::vector<std::vector<int>> prons;
    } cases[] = {
        {"HELLO", true, {ids({"HH", "EH", "L", "OW"})}},
        {"\xE4\xB8\xAD" "7", true, {ids({"S", "AA", "S", "EH", "N"}), ids({"N", "AA", "S", "EH", "N"})}},
        // A run of letters that is no word is spelt; "abc" inside it is not taken as one key.
        {"abcd", true, {ids({"AA", "B", "K", "N"})}},
        {"abc", true, {ids({"AA", "B", "K"})}},
        {"a, b!", true, {ids({"AA", "B"})}},
        {"axe", false, {ids({"AA"})}},
    };
    for (const Case &c : cases) {
        PronList list;
        EXPECT_EQ(d.pronounce(c.text, list), c.all) << c.text;
        ASSERT_EQ(list.size(), c.prons.size()) << c.text;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(phonesOf(list[i]), c.prons[i]) << c.text;
    }
    // Word ends are marked after the last phone of every part.
    PronList list;
    // The literal is split because a hex escape takes in all hex digits that follow, so "\xAD7"
    // would be read as one number.
    d.pronounce("\xE4\xB8\xAD" "7", list);
    // The mark for phone k is at byte 127 + k. The first part has 2 phones and the second 3, so
    // the marks are on phones 2 and 5, and phone 3 stays 0.
    EXPECT_EQ(list[0].bytes[127 + 2], 1);
    EXPECT_EQ(list[0].bytes[127 + 5], 1);
    EXPECT_EQ(list[0].bytes[127 + 3], 0);
}

TEST_F(DictionaryTest, LongListsGrowByOneAlternativeAndLongPronsStay)
{
    const uint8_t one[] = {1, 4}, two[] = {2, 5, 6}, many[] = {120, 1};
    // With 101 alternatives already present, two new readings would give 202. Only the first
    // reading is appended instead, so the size stays 101 and the last entry ends up as just phone
    // 4.
    PronList list(101);
    PRONDICT::GetMultiPron({one, two}, list);
    EXPECT_EQ(list.size(), 101u);
    EXPECT_EQ(phonesOf(list[100]), std::vector<int>({4}));
    PronList small;
    PRONDICT::GetMultiPron({one, two}, small);
    // Below that size the lists multiply: an empty list becomes 2 alternatives, then 2 x 2 = 4.
    // The last one is the second reading taken twice, 5 6 5 6.
    PRONDICT::GetMultiPron({one, two}, small);
    EXPECT_EQ(small.size(), 4u);
    EXPECT_EQ(phonesOf(small[3]), std::vector<int>({5, 6, 5, 6}));
    // 10 phones plus 120 are 130, too many for the id bytes in front of the marks at 127, so the
    // pronunciation must keep its 10. The array many holds only two bytes despite its count of
    // 120, so the length has to be checked before phones are copied.
    PronList longList(1);
    longList[0].bytes[0] = 10;
    ::testing::internal::CaptureStdout();
    PRONDICT::GetMultiPron({many}, longList);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(longList[0].count(), 10);
}

TEST_F(DictionaryTest, BadDictionariesAreRefused)
{
    const voxpack::Bytes good = payload();
    // Returns a copy of the good payload with one 32-bit header word replaced, so each case
    // differs from a readable dictionary in a single value.
    auto word = [&](size_t at, int32_t v) {
        voxpack::Bytes b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    int32_t stringStart, stringEnd, pronBase, dataSize;
    std::memcpy(&stringStart, good.data() + 16, 4);
    std::memcpy(&stringEnd, good.data() + 20, 4);
    std::memcpy(&pronBase, good.data() + 24, 4);
    std::memcpy(&dataSize, good.data() + 48, 4);
    voxpack::Bytes unterminated = good;
    // The string area's last byte is the terminator of the last key (scrambled).
    unterminated[56 + size_t(stringEnd) - 1] = 0x11; // descrambles to a letter
    voxpack::Bytes badPhone = good;
    // The data block starts at byte 56, and the first byte at the pronunciation base is a count,
    // so + 1 reaches the first phone id. With 13 phones the value 14 is the smallest one out of
    // range; 0 is refused as well because ids start at 1.
    badPhone[56 + size_t(pronBase) + 1] = uint8_t(phoneNames.size() + 1);
    voxpack::Bytes zeroPhone = good;
    zeroPhone[56 + size_t(pronBase) + 1] = 0;
    struct Case {
        const char *what;
        voxpack::Bytes bytes;
    } cases[] = {
        {"string area past the data block", word(20, dataSize + 1)},
        {"entry table past the data block", word(40, 1000)},
        {"pronunciation base outside", word(24, dataSize + 5)},
        {"data block past the section", word(48, dataSize + 100000)},
        {"negative data size", word(48, -1)},
        {"phone count beyond the list", word(44, int32_t(phoneNames.size()) + 1)},
        {"phone count over 254", word(44, 255)},
        {"key not terminated", unterminated},
        {"phone id beyond the phone count", badPhone},
        {"phone id zero", zeroPhone},
        {"section too short", voxpack::Bytes(good.begin(), good.begin() + 40)},
    };
    for (const Case &c : cases) {
        PRONDICT d;
        EXPECT_FALSE(read(d, c.bytes)) << c.what;
        EXPECT_NE(log.find("VAZI: SERIOUS  PRONDICT::Read: "), std::string::npos) << c.what;
        // A refused dictionary must behave as an empty one, with nothing left over from a partial
        // load.
        EXPECT_EQ(d.entries(), 0) << c.what;
        EXPECT_TRUE(d.lookup("a", 1).empty()) << c.what;
    }
    PRONDICT d;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(d.Read("missing-dict"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "VAZI: SERIOUS  PRONDICT::Read: can't open missing-dict\n");
}

TEST_F(DictionaryTest, UserDictionaryLines)
{
    // Five lines, of which the one without a tab is skipped, so 4 entries remain. The line with
    // the unknown phone QQ still counts, since phones are checked when a pronunciation is parsed
    // and not when the file is read.
    const std::string text = "zed\tS EH sp N\nno tab here\nhello\tHH EH L OW\nhello\tHH AA L OW\nbad\tQQ AA\n";
    const std::string path = pack(payload(), voxpack::Bytes(text.begin(), text.end()));
    PRONDICT d;
    ASSERT_TRUE(d.Read((path + ":prondict").c_str()));
    USER user;
    ASSERT_TRUE(user.Read((path + ":userdict").c_str()));
    EXPECT_EQ(user.size(), 4);
    std::string pron;
    const int hello = user.lookup("hello", &pron);
    ASSERT_GE(hello, 0);
    EXPECT_EQ(pron, "HH EH L OW");
    EXPECT_EQ(user.lookup("no tab here", nullptr), -1);
    EXPECT_EQ(user.lookup("no", nullptr), -1);
    PronList list;
    // Starting from the index of the first hello line, the parse also collects the second one,
    // giving one alternative per line.
    EXPECT_TRUE(user.ParsePronAt(hello, d.phones(), list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(phonesOf(list[0]), ids({"HH", "EH", "L", "OW"}));
    EXPECT_EQ(phonesOf(list[1]), ids({"HH", "AA", "L", "OW"}));
    EXPECT_EQ(list[1].bytes[127 + 4], 1);
    list.clear();
    EXPECT_TRUE(user.ParsePronAt(user.lookup("zed", nullptr), d.phones(), list));
    // The sp in the zed line is dropped, leaving three phones.
    EXPECT_EQ(phonesOf(list[0]), ids({"S", "EH", "N"}));
    list.clear();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(user.ParsePronAt(user.lookup("bad", nullptr), d.phones(), list));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("USER::ParsePron: can't find the monophone QQ"),
              std::string::npos);
    EXPECT_TRUE(list.empty());
    std::string longPron;
    for (int i = 0; i < 128; ++i)
        longPron += "AA ";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(USER::ParsePron(longPron, d.phones(), list));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("USER::ParsePron: too long pron"), std::string::npos);

    USER missing;
    ::testing::internal::CaptureStdout();
    // A user dictionary is optional: a file that can't be opened is reported, but Read still
    // returns true and leaves no entries.
    EXPECT_TRUE(missing.Read("no-such-user-dict"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("USER::Read: can't open"), std::string::npos);
    EXPECT_EQ(missing.size(), 0);
}

TEST_F(DictionaryTest, PackWriterToolBuildsDictionariesFromALexicon)
{
    const QString lexicon = QDir(dir.path()).filePath("lexicon.txt");
    QFile file(lexicon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello HH EH L OW\nworld W ER L D\nhello HH AH L OW\n");
    file.close();
    const QString pack = QDir(dir.path()).filePath("tool.pack");
    QProcess tool;
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack",
               {pack, "prondict=" + lexicon + ",lexicon", "userdict=" + lexicon + ",userdict"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    PRONDICT d;
    ASSERT_TRUE(d.Read((pack.toStdString() + ":prondict").c_str()));
    EXPECT_EQ(d.lookup("hello", 5).size(), 2u);
    // Names are indexed from 1 like the ids. The lexicon file never mentions sil, so the tool puts
    // it in front by itself.
    EXPECT_STREQ(d.phones().names[1], "sil");
    USER user;
    user.Read((pack.toStdString() + ":userdict").c_str());
    PronList list;
    EXPECT_TRUE(user.ParsePronAt(user.lookup("world", nullptr), d.phones(), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].count(), 4);
    // A word without phones is no lexicon line.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening with WriteOnly alone truncates the file, so the lexicon now consists of just these
    // two lines.
    file.write("hello HH EH L OW\nlonely\n");
    file.close();
    tool.start(QString(QOR_TEST_BIN_DIR) + "/voxpack", {pack, "prondict=" + lexicon + ",lexicon"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_NE(tool.exitCode(), 0);
}
