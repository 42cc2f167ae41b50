// Profile strings with the Windows rules, over a CR LF file written as on Windows.
#include "win32/registry/ProfileString.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace {

std::u16string read(const char16_t *section, const char16_t *key, const std::u16string &file, DWORD size = 512)
{
    std::u16string buffer(size, u'\0');
    const DWORD n = GetPrivateProfileStringW(section, key, u"dflt", buffer.data(), size, file.c_str());
    return buffer.substr(0, n);
}

} // namespace

TEST(ProfileString, ReadsCaseInsensitivelyTrimmedAndUnquoted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tessaly.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Host]\r\nhost = web.example \r\nport=8080\r\nq=\"quoted\"\r\nempty=\r\nbad=x12\r\n"
               "neg=-5abc\r\nport=9\r\n[other]\r\nhost=no\r\n");
    file.close();
    const std::u16string f = path.toStdU16String();
    EXPECT_EQ(read(u"host", u"HOST", f), u"web.example");
    EXPECT_EQ(read(u"host", u"q", f), u"quoted");
    EXPECT_EQ(read(u"host", u"empty", f), u"");
    EXPECT_EQ(read(u"host", u"absent", f), u"dflt");
    EXPECT_EQ(read(u"nosection", u"host", f), u"dflt");
    EXPECT_EQ(read(u"host", u"host", f, 4), u"web");
    EXPECT_EQ(GetPrivateProfileIntW(u"host", u"port", 1, f.c_str()), 8080u);
    EXPECT_EQ(GetPrivateProfileIntW(u"host", u"bad", 1, f.c_str()), 0u);
    EXPECT_EQ(int(GetPrivateProfileIntW(u"host", u"neg", 1, f.c_str())), -5);
    EXPECT_EQ(GetPrivateProfileIntW(u"host", u"absent", 7, f.c_str()), 7u);
    EXPECT_EQ(read(u"host", u"x", u"/nonexistent/file.ini"), u"dflt");
    EXPECT_EQ(read(u"other", nullptr, f), std::u16string(u"host\0", 5));
    EXPECT_EQ(read(u"none", nullptr, f), u"");
}

TEST(ProfileString, WritesReplaceInPlaceOrAddTheSectionAtTheEnd)
{
    QTemporaryDir dir;
    const std::u16string f = dir.filePath("a.ini").toStdU16String();
    EXPECT_TRUE(WritePrivateProfileStringW(u"liveserver", u"ip", u"10.0.0.1", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"other", u"k", u"v", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"LiveServer", u"port", u"6789", f.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"liveserver", u"IP", u"10.0.0.2", f.c_str()));
    EXPECT_EQ(read(u"liveserver", u"ip", f), u"10.0.0.2");
    EXPECT_EQ(GetPrivateProfileIntW(u"liveserver", u"port", 0, f.c_str()), 6789u);
    EXPECT_FALSE(WritePrivateProfileStringW(u"liveserver", u"a=b", u"v", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringW(u"liveserver", u"k", u"v\r\n[x]", f.c_str()));
    QFile file(QString::fromStdU16String(f));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[liveserver]\r\nIP=10.0.0.2\r\nport=6789\r\n[other]\r\nk=v\r\n"));
    EXPECT_TRUE(WritePrivateProfileStringW(u"other", u"k", nullptr, f.c_str()));
    EXPECT_EQ(read(u"other", u"k", f), u"dflt");
}
