/*
 * Runs ZipKit's C-style calls against real files in a temporary folder. Each test writes sources
 * or an archive there, goes through create or open, then item calls, then CloseZip, and compares
 * result codes and the files left on disk. Entries are addressed by zero-based index in the order
 * they were added. Besides the round trip, the tests pin what must not appear on disk after a
 * refused or damaged entry.
 */
#include "kits/zipkit/ZipKit.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zipkit;

namespace {

class ZipKit : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // An archive of (entry name, content) pairs; the sources are written first.
    QString makeArchive(const QString &name, const QList<QPair<QString, QByteArray>> &entries)
    {
        HZIP hz = CreateZip(path(name));
        EXPECT_NE(hz, nullptr);
        int i = 0;
        for (const auto &e : entries) {
            // Sources are numbered src0, src1 and so on, so an entry name such as "../escape" is
            // never used as a path on disk here.
            const QString source = path(QStringLiteral("src%1").arg(i++));
            EXPECT_TRUE(qortest::writeFile(source, e.second));
            EXPECT_EQ(ZipAdd(hz, e.first, source), ZR_OK);
        }
        EXPECT_EQ(CloseZip(hz), ZR_OK);
        return path(name);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ZipKit, EntriesComeBackWithTheirNamesContentsAndModeBits)
{
    const QString exe = path("tool");
    ASSERT_TRUE(qortest::writeFile(exe, "#!/bin/sh\necho hi\n"));
    // A newly written file has no execute bit, so the mode checks below can pass only if 0750
    // travelled through the archive.
    ASSERT_EQ(::chmod(QFile::encodeName(exe).constData(), 0750), 0);
    HZIP hz = CreateZip(path("a.zip"));
    ASSERT_NE(hz, nullptr);
    ASSERT_EQ(ZipAdd(hz, "bin/tool", exe), ZR_OK);
    // The 18-byte script repeated 50000 times gives 900000 very repetitive bytes, which is what
    // lets the later size comparison expect real compression.
    ASSERT_TRUE(qortest::writeFile(path("big"), qortest::readFile(exe).repeated(50000)));
    ASSERT_EQ(ZipAdd(hz, "data/big.bin", path("big")), ZR_OK);
    ASSERT_EQ(CloseZip(hz), ZR_OK);

    hz = OpenZip(path("a.zip"));
    ASSERT_NE(hz, nullptr);
    ZIPENTRY ze;
    // Index -1 asks about the archive as a whole: ze.index then holds the number of entries, here
    // 2, so the valid indexes are 0 and 1.
    ASSERT_EQ(GetZipItem(hz, -1, &ze), ZR_OK);
    EXPECT_EQ(ze.index, 2);
    ASSERT_EQ(GetZipItem(hz, 0, &ze), ZR_OK);
    EXPECT_EQ(ze.name, "bin/tool");
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(ze.attr & 07777, 0750u);
    ASSERT_EQ(GetZipItem(hz, 1, &ze), ZR_OK);
    EXPECT_EQ(ze.name, "data/big.bin");
    EXPECT_LT(ze.compressedSize, ze.uncompressedSize);
    EXPECT_EQ(GetZipItem(hz, 2, &ze), ZR_NOTFOUND);

    ASSERT_EQ(UnzipItem(hz, 0, path("out-tool")), ZR_OK);
    ASSERT_EQ(UnzipItem(hz, 1, path("out-big")), ZR_OK);
    EXPECT_EQ(CloseZip(hz), ZR_OK);
    EXPECT_EQ(qortest::readFile(path("out-tool")), qortest::readFile(exe));
    EXPECT_EQ(qortest::readFile(path("out-big")), qortest::readFile(path("big")));
    EXPECT_EQ(QFileInfo(path("out-tool")).permissions() & QFileDevice::ExeOwner, QFileDevice::ExeOwner);
}

TEST_F(ZipKit, EntriesThatWouldLeaveTheirFolderAreRefused)
{
    const char *names[] = {"../escape", "/abs/path", "a/../../b", "a\\b", "C:/x", "./a", "a//b"};
    QList<QPair<QString, QByteArray>> entries;
    for (const char *n : names)
        entries.append({QString::fromLatin1(n), "x"});
    HZIP hz = OpenZip(makeArchive("bad.zip", entries));
    ASSERT_NE(hz, nullptr);
    for (int i = 0; i < int(std::size(names)); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_FALSE(isSafeEntryName(QString::fromLatin1(names[i])));
        // The destination is a plain name inside the temporary folder, so the refusal can come
        // only from the stored entry name.
        EXPECT_EQ(UnzipItem(hz, i, path(QStringLiteral("out%1").arg(i))), ZR_UNSAFE);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out%1").arg(i))));
    }
    CloseZip(hz);
    EXPECT_TRUE(isSafeEntryName("bin/plugins/a.so"));
    // One trailing slash marks a folder and is accepted, while the empty part inside "a//b" above
    // is not.
    EXPECT_TRUE(isSafeEntryName("folder/"));
}

TEST_F(ZipKit, ADamagedEntryLeavesNoFileBehind)
{
    const QByteArray content = QByteArray("payload-").repeated(2000);
    const QString archive = makeArchive("c.zip", {{"a.txt", content}});
    QByteArray bytes = qortest::readFile(archive);
    // Flip a byte in the compressed data, just after the local header and name.
    const int dataStart = 30 + 5;
    // A zip local header has 30 fixed bytes and "a.txt" adds 5, so this changes byte 45. XOR with
    // a non-zero value guarantees a different byte.
    bytes[dataStart + 10] = char(bytes[dataStart + 10] ^ 0x5a);
    ASSERT_TRUE(qortest::writeFile(archive, bytes));
    HZIP hz = OpenZip(archive);
    ASSERT_NE(hz, nullptr);
    EXPECT_NE(UnzipItem(hz, 0, path("a.txt")), ZR_OK);
    EXPECT_FALSE(QFile::exists(path("a.txt")));
    EXPECT_FALSE(QFile::exists(path("a.txt.part")));
    CloseZip(hz);
}

TEST_F(ZipKit, BadHandlesAndMissingFiles)
{
    ZIPENTRY ze;
    EXPECT_EQ(OpenZip(path("none.zip")), nullptr);
    // This file exists and can be read, so a null handle here shows that the content is checked
    // too.
    ASSERT_TRUE(qortest::writeFile(path("not.zip"), "plain text"));
    EXPECT_EQ(OpenZip(path("not.zip")), nullptr);
    EXPECT_EQ(GetZipItem(nullptr, -1, &ze), ZR_ARGS);
    EXPECT_EQ(CloseZip(nullptr), ZR_ARGS);
    HZIP hz = CreateZip(path("d.zip"));
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(ZipAdd(hz, "x", path("missing")), ZR_NOFILE);
    CloseZip(hz);
    EXPECT_EQ(CreateZip(path("no/such/dir/e.zip")), nullptr);
}
