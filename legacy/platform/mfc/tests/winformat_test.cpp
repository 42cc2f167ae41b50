/*
 * Holds the printf formatter to the Windows rules, for wide and narrow formats: which text width
 * each conversion takes, how many bits each integer size reads, and what malformed formats yield.
 * The last test goes through CString to show that Format and AppendFormat follow the same rules.
 */
#include "mfc/CString.h"
#include "mfc/WinFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(WinFormat, WideFormatTakesWideSAndNarrowCapitalS)
{
    EXPECT_EQ(mfc::formatWindows(L"Infor : build time %S - %S", "Jul 12 2022", "11:50:42"),
              L"Infor : build time Jul 12 2022 - 11:50:42");
    EXPECT_EQ(mfc::formatWindows(L"[%s] [%hs] [%ls] [%ws]", L"wide", "narrow", L"l", L"w"), L"[wide] [narrow] [l] [w]");
    EXPECT_EQ(mfc::formatWindows(L"%c%C%lc", L'W', 'n', L'x'), L"Wnx");
    // Each group of three UTF-8 bytes becomes one wide character, so six bytes give two.
    EXPECT_EQ(mfc::formatWindows(L"%S", "\xE4\xB8\xAD\xE6\x96\x87"), L"\u4E2D\u6587"); // UTF-8 narrow text
    // The casts give the variadic call pointers of the right type; a bare nullptr would carry no
    // text width.
    EXPECT_EQ(mfc::formatWindows(L"%s|%S", static_cast<const wchar_t *>(nullptr), static_cast<const char *>(nullptr)),
              L"(null)|(null)");
}

TEST(WinFormat, NarrowFormatTakesNarrowSAndWideCapitalS)
{
    EXPECT_EQ(mfc::formatWindows("%s=%S", "key", L"\u503C"), "key=\xE5\x80\xBC");
    EXPECT_EQ(mfc::formatWindows("%hs %ls", "a", L"b"), "a b");
}

TEST(WinFormat, IntegerSizesFollowWindows)
{
    const std::uint64_t big = 12345678901234ULL;
    EXPECT_EQ(mfc::formatWindows(L"%I64u %I64d %llu", big, std::int64_t(-5), big), L"12345678901234 -5 12345678901234");
    // A Windows long is 32 bits.
    EXPECT_EQ(mfc::formatWindows(L"%lu %ld %lx", 4294967295u, -1, 0xABCDu), L"4294967295 -1 abcd");
    EXPECT_EQ(mfc::formatWindows(L"%u %d %x %X %o", 4000000000u, -42, 255, 255, 8), L"4000000000 -42 ff FF 10");
    // The size prefix cuts the value to 16 or 8 bits: 70000 - 65536 = 4464 and 300 - 256 = 44.
    EXPECT_EQ(mfc::formatWindows(L"%hd %hu %hhd", 70000, 70000, 300), L"4464 4464 44");
    EXPECT_EQ(mfc::formatWindows(L"%Iu %zu", std::size_t(7), std::size_t(8)), L"7 8");
    EXPECT_EQ(mfc::formatWindows(L"%p", reinterpret_cast<void *>(0xABC)), L"0000000000000ABC");
}

TEST(WinFormat, WidthsPrecisionsAndFloats)
{
    EXPECT_EQ(mfc::formatWindows(L"[%5d][%-5d][%05d][%+d]", 42, 42, 42, 42), L"[   42][42   ][00042][+42]");
    // The precision in "%.2s" cuts the text to two characters. "*" takes its width from the
    // arguments first, so 4 and 7 print 7 in a field of four.
    EXPECT_EQ(mfc::formatWindows(L"[%6s][%-6s][%.2s][%*d]", L"ab", L"ab", L"abcdef", 4, 7), L"[    ab][ab    ][ab][   7]");
    EXPECT_EQ(mfc::formatWindows(L"%.2f %e %g", 3.14159, 1500.0, 0.5), L"3.14 1.500000e+03 0.5");
    EXPECT_EQ(mfc::formatWindows(L"100%%"), L"100%");
}

TEST(WinFormat, MalformedFormatsGiveDefinedText)
{
    int written = 123;
    // "%n" would normally store a count through the pointer; here it prints nothing and written
    // must keep 123.
    EXPECT_EQ(mfc::formatWindows(L"a%nb", &written), L"ab");
    EXPECT_EQ(written, 123);
    EXPECT_EQ(mfc::formatWindows(L"cut %"), L"cut %");
    // A conversion cut off after its flags and width is copied whole, not just its percent sign.
    EXPECT_EQ(mfc::formatWindows(L"cut %-08"), L"cut %-08");
    EXPECT_EQ(mfc::formatWindows(L"odd %y%k"), L"odd %y%k");
    // A huge width is capped, so the result has 4096 characters instead of close to a billion.
    EXPECT_EQ(mfc::formatWindows(L"%999999999d", 1).size(), 4096u);
    EXPECT_EQ(mfc::formatWindows(static_cast<const wchar_t *>(nullptr)), L"");
}

TEST(CStringFormat, FormatAndAppendFormatUseTheWindowsRules)
{
    CString s;
    s.Format(L"%s?random=%d", L"/pkg/setup.exe", 1234);
    EXPECT_EQ(s, L"/pkg/setup.exe?random=1234");
    // The value 2 to the power 40 needs more than 32 bits, so a formatter reading too few would
    // print something else. The text already in s is kept.
    s.AppendFormat(L" %S %I64u", "x", std::uint64_t(1) << 40);
    EXPECT_EQ(s, L"/pkg/setup.exe?random=1234 x 1099511627776");
    CStringA a;
    a.Format("%s:%d", "host", 80);
    EXPECT_EQ(a, "host:80");
}

} // namespace
