// MD5 of byte runs, whole and in pieces, against the RFC 1321 test suite.
#include "win32/deviceid/Md5.h"

#include <QByteArray>

#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray hex(const unsigned char digest[16])
{
    return QByteArray(reinterpret_cast<const char *>(digest), 16).toHex();
}

struct Vector
{
    const char *text;
    const char *digest;
};

const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(Md5, WholeAndPiecewiseDigestsMatchTheReferenceSuite)
{
    for (const Vector &v : kSuite) {
        const std::size_t n = std::strlen(v.text);
        unsigned char whole[16];
        md5OfBuffer(v.text, n, whole);
        EXPECT_EQ(hex(whole), QByteArray(v.digest)) << v.text;

        // One byte at a time crosses every block and padding boundary.
        Md5Context context;
        for (std::size_t i = 0; i < n; ++i)
            context.update(v.text + i, 1);
        unsigned char pieces[16];
        context.finish(pieces);
        EXPECT_EQ(hex(pieces), QByteArray(v.digest)) << v.text;
    }
}

TEST(Md5, ANullPointerDigestsNothing)
{
    unsigned char digest[16];
    md5OfBuffer(nullptr, 100, digest);
    EXPECT_EQ(hex(digest), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
}
