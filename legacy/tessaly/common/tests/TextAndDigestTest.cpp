// Base64, the text conversions, URL encoding and MD5 against their published tables.
#include "common/Base64.h"
#include "common/MD5.h"
#include "common/TextHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace tessaly;

namespace {

// Decodes into a buffer with 16 bytes to spare and cuts the result to the count base64Decode
// returns, so a wrong count shows up as a wrong string.
std::string decode(const std::string &text)
{
    std::vector<unsigned char> out(size_t(base64DecodedSize(int(text.size())) + 16));
    const int count = base64Decode(text.c_str(), int(text.size()), out.data());
    return std::string(reinterpret_cast<const char *>(out.data()), size_t(count));
}

} // namespace

TEST(Base64, EncodesEveryLastGroupToFourCharacters)
{
    // One byte left over gives two characters and "==", two bytes give three and "=", and a full
    // group of three gives four without padding.
    const struct { std::string bytes; std::string text; } cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"", ""},
    };
    for (const auto &c : cases) {
        // The old content shows that the encoder replaces the string and does not append, for
        // empty input too.
        std::string out = "stale";
        EXPECT_EQ(base64Encode(reinterpret_cast<const unsigned char *>(c.bytes.data()), int(c.bytes.size()), out),
                  int(c.text.size()));
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(decode(c.text), c.bytes);
    }
}

TEST(Base64, DecodingStopsAtPaddingAndReadsForeignCharactersAsZero)
{
    // The first "=" ends the decoding, so the valid group "Zm9v" behind it is not read.
    EXPECT_EQ(decode("Zm8=Zm9v"), "fo");
    // A line feed in place of "Z" (value 25) reads as "A" (value 0).
    EXPECT_EQ(decode("\nm9v"), decode("Am9v"));
    EXPECT_EQ(base64DecodedSize(8), 6);
}

TEST(Base64, RemoveCharZeroesTheFreedTail)
{
    char text[] = "a\nb\nc";
    // The return value is the new length; the two places freed at the end are both set to zero,
    // not just the first.
    EXPECT_EQ(removeChar(text, '\n'), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text[3], '\0');
    EXPECT_EQ(text[4], '\0');
}

TEST(TextHelpers, Base64OfUtf8RoundTripsAndIgnoresLineFeeds)
{
    const std::wstring text = L"老师 Wang \u00e9";
    const std::wstring encoded = encodeBase64Utf8(text);
    EXPECT_EQ(decodeBase64Utf8(encoded), text);
    std::wstring broken = encoded;
    broken.insert(4, L"\n");
    // Position 9 is the end of the second group of four, counted with the line feed just inserted:
    // 4 + 1 + 4.
    broken.insert(9, L"\n");
    EXPECT_EQ(decodeBase64Utf8(broken), text);
    EXPECT_EQ(decodeBase64Utf8(L""), L"");
}

TEST(TextHelpers, UrlEncodeKeepsOnlyLettersAndDigits)
{
    EXPECT_EQ(urlEncode("a b&c"), "a+b%26c");
    // Even "-", "_", "." and "~", which URLs may carry as they are, are escaped, with upper-case
    // hex digits.
    EXPECT_EQ(urlEncode("A-z_0.9~"), "A%2Dz%5F0%2E9%7E");
    EXPECT_EQ(urlEncode("\xe8\x80\x81"), "%E8%80%81");
}

TEST(TextHelpers, ConversionsCarryUtf8)
{
    EXPECT_EQ(wideToUtf8(L"\u8001x"), "\xe8\x80\x81x");
    EXPECT_EQ(utf8ToWide("\xe8\x80\x81x"), L"\u8001x");
    // Two bytes of length, then UTF-8: three bytes for U+8001 and one for "x", 6 in all.
    EXPECT_EQ(protoStringSize(L"\u8001x"), 6);
    // 40000 characters of two bytes make 80000, more than a two-byte length can tell. The text is
    // cut to 65534 and not 65535, which would split a character.
    EXPECT_EQ(protoStringSize(std::wstring(40000, L'\u00e9')), 2 + 65534); // what the writer keeps
    // The caller owns the buffer and must free it with delete[], as this pointer does.
    std::unique_ptr<wchar_t[]> buffer(utf8ToWideBuffer("ab"));
    EXPECT_EQ(std::wstring(buffer.get()), L"ab");
    EXPECT_EQ(toUtf8String(nullptr), "");
}

TEST(MD5, Rfc1321SuiteInLowerCase)
{
    const struct { std::string text; std::string digest; } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : suite) {
        MD5 digest(c.text);
        EXPECT_EQ(digest.hexDigest(), c.digest) << c.text;
        // Asked a second time on purpose: reading the digest must not change it.
        EXPECT_EQ(digest.hexDigest(), c.digest);
    }
}

TEST(MD5, StreamIsReadInBlocksAndClosed)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("f.bin").toStdString();
    std::string content;
    for (int i = 0; i < 5000; ++i)
        content += char(i * 7);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is opened for reading.
    std::ofstream(path, std::ios::binary) << content;
    std::ifstream stream(path, std::ios::binary);
    MD5 fromFile(stream);
    EXPECT_FALSE(stream.is_open());
    MD5 pieces;
    pieces.update(content.data(), 1000);
    // 1000 is no multiple of MD5's 64-byte block (15 * 64 = 960), so 40 bytes must be carried over
    // from the first update to this one.
    pieces.update(content.data() + 1000, content.size() - 1000);
    EXPECT_EQ(fromFile.hexDigest(), pieces.hexDigest());
    EXPECT_EQ(fromFile.hexDigest(), MD5(content).hexDigest());

    std::ifstream missing(dir.filePath("none").toStdString());
    // A stream that never opened digests like empty input; the value is that of "" in the suite
    // above.
    EXPECT_EQ(MD5(missing).hexDigest(), "d41d8cd98f00b204e9800998ecf8427e");
}
