/*
 * Builds small model packs in a temporary directory, or overwrites slots of a good pack's
 * directory, and checks what the reading side makes of them. An address is a pack path, a colon
 * and a section name; a path without a section is a plain file. Offsets and lengths include a
 * section's 256-byte header, so its payload begins 256 bytes after the offset. A successful open
 * hands over a FILE that the test closes, while a refusal leaves null and -1. The tests at the end
 * turn to the descrambler and the phone table, which need no pack.
 */
#include "PackReader.h"
#include "PackWriter.h"
#include "voxgrade/PackLayout.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace voxgrade;

namespace {

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// reader opens it. An existing file is replaced, which lets a test reuse one name.
void writeBytes(const std::string &path, const voxpack::Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

voxpack::Section section(const std::string &name, size_t bytes, uint8_t fill)
{
    voxpack::Section s;
    s.name = name;
    s.payload.assign(bytes, fill);
    return s;
}

// Overwrites directory slot k with text.
void setSlot(voxpack::Bytes &pack, int k, const std::string &text)
{
    // Clearing the slot first keeps the end of a longer old entry from showing behind a shorter
    // text. The copy stops at the slot's width, so a long text cannot run into slot k + 1.
    uint8_t *slot = pack.data() + pack::DirectoryOffset + k * pack::SlotBytes;
    std::memset(slot, 0, pack::SlotBytes);
    std::memcpy(slot, text.data(), std::min(text.size(), size_t(pack::SlotBytes)));
}

class PackReaderTest : public ::testing::Test {
protected:
    std::string path(const char *name) const { return QDir(dir.path()).filePath(name).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PackReaderTest, SectionAddressGivesTheDirectoryOffsetAndLength)
{
    voxpack::PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add(section("grammar", 64700, 0x11), &error));
    ASSERT_TRUE(writer.add(section("lm", 944, 0x5a), &error));
    const std::string file = path("model.pack");
    ASSERT_TRUE(writer.write(file, &error)) << error;

    FILE *f = nullptr;
    long offset = 0, length = 0;
    ASSERT_TRUE(openPackSection((file + ":lm").c_str(), &f, &offset, &length));
    // 256 + 5,000 directory bytes, then the grammar section with its header.
    EXPECT_EQ(offset, 5256 + 256 + 64700);
    EXPECT_EQ(length, 1200);
    unsigned char payload[944];
    ASSERT_EQ(std::fseek(f, offset + 256, SEEK_SET), 0);
    ASSERT_EQ(std::fread(payload, 1, sizeof payload, f), sizeof payload);
    EXPECT_EQ(payload[0], 0x5a);
    EXPECT_EQ(payload[943], 0x5a);
    // lm was added last and nothing follows its payload, so the file ends at 5,256 + 64,956 +
    // 1,200 = 71,412 bytes.
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
    EXPECT_EQ(sectionDataDate((file + ":lm").c_str()), 20261219);
}

// A section's information block needs a whole 256-byte header and at least one byte behind it.
TEST_F(PackReaderTest, DataDateNeedsASectionLongerThanItsHeader)
{
    struct Case {
        const char *name;
        size_t payload;
        const char *date;
        int expected;
    };
    // One payload byte makes a section of 257 bytes, enough for its date to be given; no payload
    // makes 256, and the answer is -1 although a date was set. A date that is no number gives -1
    // too.
    const Case cases[] = {
        {"one", 1, "20261219", 20261219},
        {"empty", 0, "20261219", -1},
        {"undef", 8, "undef", -1},
        {"nodate", 8, "", -1},
    };
    voxpack::PackWriter writer;
    std::string error;
    for (const Case &c : cases) {
        voxpack::Section s = section(c.name, c.payload, 0x22);
        s.date = c.date;
        ASSERT_TRUE(writer.add(s, &error)) << error;
    }
    const std::string file = path("dates.pack");
    ASSERT_TRUE(writer.write(file, &error)) << error;
    for (const Case &c : cases)
        EXPECT_EQ(sectionDataDate((file + ":" + c.name).c_str()), c.expected) << c.name;
}

TEST_F(PackReaderTest, ModelInfoGivesTheDateTextOrACodeOfWhatFailed)
{
    struct Case {
        const char *name;
        size_t payload;
        const char *date;
        int code;
        const char *text;
    };
    // Unlike sectionDataDate, this returns the date as text, and its codes tell failures apart: -2
    // for a section with nothing behind its header, -1 when the section or the file cannot be
    // opened.
    const Case cases[] = {
        {"dated", 4, "20240611", 0, "20240611"},
        {"nodate", 4, "", 0, "undef"},
        {"headeronly", 0, "20240611", -2, ""},
    };
    voxpack::PackWriter writer;
    std::string error;
    for (const Case &c : cases) {
        voxpack::Section s = section(c.name, c.payload, 0x33);
        s.date = c.date;
        ASSERT_TRUE(writer.add(s, &error)) << error;
    }
    const std::string file = path("info.pack");
    ASSERT_TRUE(writer.write(file, &error)) << error;
    for (const Case &c : cases) {
        std::string text;
        EXPECT_EQ(readModelInfo((file + ":" + c.name).c_str(), &text), c.code) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    std::string text;
    EXPECT_EQ(readModelInfo((file + ":absent").c_str(), &text), -1);
    EXPECT_EQ(readModelInfo(path("missing.pack").c_str(), &text), -1);
}

TEST_F(PackReaderTest, PackPathMaySplitAtItsLastColon)
{
    // The directory's own name holds a colon. A split at that one would look for a pack whose path
    // ends before "/drive.pack"; only the last colon separates the section name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("C:"));
    voxpack::PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add(section("am", 10, 1), &error));
    const std::string file = path("C:/drive.pack");
    ASSERT_TRUE(writer.write(file, &error)) << error;
    FILE *f = nullptr;
    long offset = 0, length = 0;
    ASSERT_TRUE(openPackSection((file + ":am").c_str(), &f, &offset, &length));
    EXPECT_EQ(length, 266);
    std::fclose(f);
    // The same file named without its section is a section address that fails.
    EXPECT_FALSE(openPackSection(file.c_str(), &f, &offset, &length));
    // f still held the handle closed above, so the refused call itself must have set it to null.
    EXPECT_EQ(f, nullptr);
}

TEST_F(PackReaderTest, PlainFileIsItsWholeLength)
{
    const std::string file = path("plain.bin");
    writeBytes(file, voxpack::Bytes(5000, 7));
    FILE *f = nullptr;
    long offset = -5, length = -5;
    // With the directory made current the name needs no path, and so holds no colon whatever the
    // temporary path looks like.
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(openPackSection("plain.bin", &f, &offset, &length));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 5000);
    std::fclose(f);
}

TEST_F(PackReaderTest, BadDirectoriesAreRefused)
{
    voxpack::PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add(section("am", 100, 1), &error));
    ASSERT_TRUE(writer.add(section("lm", 100, 2), &error));
    const voxpack::Bytes good = writer.bytes();
    // am lies at 5,256 and lm at 5,612, each 100 + 256 = 356 bytes long, so size is 5,968. An
    // offset of 5,969, or a length of 357 from 5,612, is therefore just one too many.
    const long size = long(good.size());
    // slot is the directory slot to overwrite, or -1 to leave the directory alone; name is the
    // section then asked for. In the second and third cases lm's own entry in slot 1 is still
    // good, but slot 0 ends the search before it.
    struct Case {
        const char *what;
        int slot;
        std::string text;
        const char *name;
    } cases[] = {
        {"name absent", -1, "", "tree"},
        {"listed after an empty slot", 0, "", "lm"},
        {"token over 51 characters", 0, std::string(52, 'n') + " 5256 356", "lm"},
        {"offset past the end", 1, "lm " + std::to_string(size + 1) + " 0", "lm"},
        {"length past the end", 1, "lm 5612 " + std::to_string(size - 5612 + 1), "lm"},
        {"offset not a number", 1, "lm x12 100", "lm"},
        {"negative length", 1, "lm 5612 -5", "lm"},
        {"number overflows", 1, "lm 99999999999999999999 5", "lm"},
        {"two tokens only", 1, "lm 5612", "lm"},
    };
    for (const Case &c : cases) {
        voxpack::Bytes bad = good;
        if (c.slot >= 0)
            setSlot(bad, c.slot, c.text);
        const std::string file = path("bad.pack");
        writeBytes(file, bad);
        // Any non-null value will do, as it is never used as a file; it shows that a refusal
        // writes the null itself.
        FILE *f = reinterpret_cast<FILE *>(1);
        long offset = 0, length = 0;
        EXPECT_FALSE(openPackSection((file + ":" + c.name).c_str(), &f, &offset, &length)) << c.what;
        EXPECT_EQ(f, nullptr) << c.what;
        EXPECT_EQ(offset, -1) << c.what;
        EXPECT_EQ(length, -1) << c.what;
    }
    // The untouched pack opens, and a file too short for a directory is no pack.
    const std::string file = path("good.pack");
    writeBytes(file, good);
    FILE *f = nullptr;
    long offset = 0, length = 0;
    ASSERT_TRUE(openPackSection((file + ":lm").c_str(), &f, &offset, &length));
    std::fclose(f);
    writeBytes(file, voxpack::Bytes(good.begin(), good.begin() + 200));
    EXPECT_FALSE(openPackSection((file + ":lm").c_str(), &f, &offset, &length));
    EXPECT_FALSE(openPackSection((path("missing.pack") + ":lm").c_str(), &f, &offset, &length));
    EXPECT_FALSE(openPackSection(nullptr, &f, &offset, &length));
    EXPECT_FALSE(openPackSection((file + ":").c_str(), &f, &offset, &length));
    EXPECT_FALSE(openPackSection((std::string(300, 'p') + ":lm").c_str(), &f, &offset, &length));
}

TEST_F(PackReaderTest, AnIncompleteSlotOfAnotherSectionIsPassedOver)
{
    voxpack::PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add(section("am", 100, 1), &error));
    ASSERT_TRUE(writer.add(section("lm", 100, 2), &error));
    voxpack::Bytes bytes = writer.bytes();
    // The length is missing. Asking for such a section itself fails, as the case with two tokens
    // shows for lm, but a slot of another name is skipped and the search goes on to slot 1.
    setSlot(bytes, 0, "am 5256");
    const std::string file = path("short-slot.pack");
    writeBytes(file, bytes);
    FILE *f = nullptr;
    long offset = 0, length = 0;
    ASSERT_TRUE(openPackSection((file + ":lm").c_str(), &f, &offset, &length));
    EXPECT_EQ(offset, 5256 + 356);
    EXPECT_EQ(length, 356);
    std::fclose(f);
}

// A slot's tokens are read as "%s %s %s" reads them: any run of white space separates them.
TEST_F(PackReaderTest, SlotTokensMaySeparateByAnyWhiteSpace)
{
    voxpack::PackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.add(section("am", 100, 1), &error));
    ASSERT_TRUE(writer.add(section("lm", 100, 2), &error));
    const voxpack::Bytes good = writer.bytes();
    const char *const separators[] = {" ", "\t", "\v", "\f", "\r\n", " \v\t "};
    for (const char *sep : separators) {
        voxpack::Bytes bytes = good;
        // The separator also stands before the name and after the length, so leading and trailing
        // white space must be accepted as well.
        setSlot(bytes, 1, std::string(sep) + "lm" + sep + "5612" + sep + "356" + sep);
        const std::string file = path("spaces.pack");
        writeBytes(file, bytes);
        FILE *f = nullptr;
        long offset = 0, length = 0;
        ASSERT_TRUE(openPackSection((file + ":lm").c_str(), &f, &offset, &length)) << int(sep[0]);
        EXPECT_EQ(offset, 5612);
        EXPECT_EQ(length, 356);
        std::fclose(f);
    }
}

TEST(Descrambler, RestoresEveryByteOfTheForwardStep)
{
    voxpack::Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    voxpack::Bytes scrambled = all;
    voxpack::scramble(scrambled);
    // Without this check, a pair of steps that both did nothing would pass.
    EXPECT_NE(scrambled, all);
    descrambleBytes(scrambled.data(), scrambled.size());
    EXPECT_EQ(scrambled, all);
}

TEST(PhoneTableRead, NamesCountsAndLimits)
{
    // count includes the null entry 0, so names start at index 1 and an index of 0 means not
    // found. In the first case sil, a and sp take 1, 2 and 3, which makes count 4. A refused list
    // gives count 0, and sil goes back to 0 even when it was read before the list ended early.
    struct Case {
        const char *what;
        std::vector<std::string> names;
        int nameCount;
        int count;
        int sil, sp, star;
    } cases[] = {
        {"empty names skipped", {"sil", "", "a", "sp"}, 3, 4, 1, 3, 0},
        {"stops at the count", {"sil", "a", "sp", "*"}, 2, 3, 1, 0, 0},
        {"ends early", {"sil", "a"}, 3, 0, 0, 0, 0},
        {"name of 29", {std::string(29, 'x')}, 1, 2, 0, 0, 0},
        {"name of 30", {std::string(30, 'x')}, 1, 0, 0, 0, 0},
        {"count over 254", {"a"}, 255, 0, 0, 0, 0},
        {"count zero", {"a"}, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const voxpack::Bytes list = voxpack::phoneList(c.names);
        FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(list.data(), 1, list.size(), f);
        std::rewind(f);
        PhoneTable table;
        EXPECT_EQ(readPhoneTable(table, f, c.nameCount, long(list.size())), c.count) << c.what;
        EXPECT_EQ(table.count, c.count) << c.what;
        EXPECT_EQ(table.silIndex, c.sil) << c.what;
        EXPECT_EQ(table.spIndex, c.sp) << c.what;
        EXPECT_EQ(table.starIndex, c.star) << c.what;
        if (c.count > 0) {
            EXPECT_EQ(table.names[0], nullptr);
            std::vector<std::string> kept;
            for (const std::string &n : c.names)
                if (!n.empty())
                    kept.push_back(n);
            for (int i = 1; i < c.count; ++i)
                EXPECT_EQ(table.names[i], kept[size_t(i - 1)]) << c.what;
        }
        std::fclose(f);
    }
}

TEST(PhoneTableRead, StopsAtTheSectionEnd)
{
    const voxpack::Bytes list = voxpack::phoneList({"sil", "a", "b"});
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(list.data(), 1, list.size(), f);
    std::rewind(f);
    PhoneTable table;
    // The file holds the whole list, five letters and what separates them; the limit of 6 bytes,
    // not the end of the file, keeps the third name from being read.
    EXPECT_EQ(readPhoneTable(table, f, 3, 6), 0);
    std::fclose(f);
}
