/*
 * Pins down the text behaviour callers rely on: CString slicing, searching, editing, tokenizing
 * and conversion, and the BSTR functions with their stored length. Most checks use small literals
 * whose indexes can be counted by hand. The BSTR test also follows ownership, freeing each string
 * it allocates.
 */
#include "mfc/Bstr.h"
#include "mfc/CString.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(CString, SlicesSearchesAndEdits)
{
    CString s(L"  Hello, World  ");
    s.Trim();
    EXPECT_EQ(s, L"Hello, World");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_EQ(s.Left(5), L"Hello");
    EXPECT_EQ(s.Right(5), L"World");
    EXPECT_EQ(s.Mid(7), L"World");
    EXPECT_EQ(s.Mid(7, 2), L"Wo");
    // Counts and start positions past the end are clamped: Left(99) gives the whole text, Mid(99)
    // an empty one, and a search from 99 finds nothing.
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Mid(99), L"");
    EXPECT_EQ(s.Find(L'o'), 4);
    // The result counts from the beginning of the text, not from the start position: searching
    // from 5 passes the "o" at 4 and returns 8.
    EXPECT_EQ(s.Find(L'o', 5), 8);
    EXPECT_EQ(s.Find(L"World"), 7);
    EXPECT_EQ(s.Find(L"x"), -1);
    EXPECT_EQ(s.Find(L"o", 99), -1);
    EXPECT_EQ(s.ReverseFind(L'o'), 8);
    EXPECT_EQ(s.FindOneOf(L",!"), 5);

    CString path(L"C:\\a\\b\\c.txt");
    EXPECT_EQ(path.Replace(L"\\", L"/"), 3);
    EXPECT_EQ(path, L"C:/a/b/c.txt");
    EXPECT_EQ(path.Replace(L'/', L'\\'), 3);
    CString x(L"aXbXc");
    EXPECT_EQ(x.Remove(L'X'), 2);
    x.Insert(1, L"--");
    EXPECT_EQ(x, L"a--bc");
    x.Delete(1, 2);
    EXPECT_EQ(x, L"abc");
    // An empty search text matches nowhere, so the text stays and the count is 0.
    EXPECT_EQ(x.Replace(L"", L"z"), 0);
}

TEST(CString, CaseCompareAndTokens)
{
    CString s(L"Tessaly.EXE");
    EXPECT_EQ(s.CompareNoCase(L"tessaly.exe"), 0);
    EXPECT_NE(s.Compare(L"tessaly.exe"), 0);
    s.MakeLower();
    EXPECT_EQ(s, L"tessaly.exe");
    s.MakeUpper();
    EXPECT_EQ(s, L"TESSALY.EXE");

    const CString list(L";a;;b c;");
    int pos = 0;
    QStringList tokens;
    // The loop must test pos, which turns -1 once no token is left. Runs of separators yield no
    // empty tokens, so ";a;;b c;" gives just "a" and "b c".
    for (CString t = list.Tokenize(L";", pos); pos != -1; t = list.Tokenize(L";", pos))
        tokens.append(t.toQString());
    EXPECT_EQ(tokens, (QStringList{"a", "b c"}));
    EXPECT_EQ(CString(L"123abc").SpanIncluding(L"0123456789"), L"123");
    EXPECT_EQ(CString(L"key=value").SpanExcluding(L"="), L"key");
}

TEST(CString, BuffersConversionsAndNulls)
{
    CString s;
    wchar_t *buffer = s.GetBuffer(16);
    std::wcscpy(buffer, L"written");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    buffer = s.GetBuffer(4);
    // GetBuffer keeps the seven characters already there, so releasing with length 3 cuts
    // "written" to "wri". Without a length, ReleaseBuffer measures up to the terminator.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, L"wri");

    const CString fromNarrow("\xE4\xB8\xAD");
    EXPECT_EQ(fromNarrow, L"\u4E2D");
    const CStringA back(fromNarrow);
    EXPECT_EQ(back, "\xE4\xB8\xAD");
    EXPECT_EQ(CString(QStringLiteral("qt")).toQString(), QStringLiteral("qt"));
    EXPECT_TRUE(CString(static_cast<const wchar_t *>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(L"a") + L"b" + CString(L"c") + L'd', L"abcd");
    EXPECT_TRUE(L"x" == CString(L"x"));
}

TEST(Bstr, CarriesItsLengthAndFreesNull)
{
    BSTR b = SysAllocString(L"picture.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 11u);
    EXPECT_EQ(SysStringByteLen(b), 11u * sizeof(OLECHAR));
    EXPECT_EQ(std::wcscmp(b, L"picture.png"), 0);
    // The pointer is passed by address because the text may move; only the value left in b may be
    // freed afterwards.
    EXPECT_TRUE(SysReAllocString(&b, L"x"));
    EXPECT_EQ(SysStringLen(b), 1u);
    SysFreeString(b);
    SysFreeString(nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    // The given length counts, not the first null: a scan would stop after 1 character, the stored
    // length says 3.
    BSTR embedded = SysAllocStringLen(L"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    SysFreeString(embedded);
    BSTR fromCString = CString(L"status").AllocSysString();
    EXPECT_EQ(SysStringLen(fromCString), 6u);
    SysFreeString(fromCString);
}

} // namespace
