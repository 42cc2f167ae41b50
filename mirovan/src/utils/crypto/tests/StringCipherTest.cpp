#include "utils/crypto/StringCipherSetting.h"

#include "ClientContext.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

const quint8 *bytes(const QByteArray &a)
{
    return reinterpret_cast<const quint8 *>(a.constData());
}

} // namespace

TEST(StringCipher, BlockFunctionsMatchFips197Example)
{
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QByteArray out(16, '\0');
    aesEncryptBlock(bytes(plain), bytes(key), reinterpret_cast<quint8 *>(out.data()));
    EXPECT_EQ(out.toHex(), cipher.toHex());
    aesDecryptBlock(bytes(cipher), bytes(key), reinterpret_cast<quint8 *>(out.data()));
    EXPECT_EQ(out.toHex(), plain.toHex());
}

TEST(StringCipher, TextIsZeroPaddedToWholeBlocks)
{
    const struct {
        QString text;
        int cipherSize;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 16},
        {QStringLiteral("0123456789abcdef"), 16},
        {QStringLiteral("0123456789abcdefg"), 32},
        {QStringLiteral("课堂"), 16}, // 6 UTF-8 bytes
    };
    for (const auto &c : cases) {
        const QByteArray cipher = aesEncryptQString(c.text);
        EXPECT_EQ(cipher.size(), c.cipherSize) << c.text.toStdString();
        EXPECT_EQ(aesDecryptQString(cipher), c.text) << c.text.toStdString();
    }
    EXPECT_EQ(aesDecryptQString(QByteArray()), QString());
}

TEST(StringCipher, LastBlockCarriesZeroBytesAfterTheText)
{
    const QByteArray key = defaultStringCipherKey();
    const QByteArray cipher = aesEncryptQString(QStringLiteral("0123456789abcdefg"), key);
    ASSERT_EQ(cipher.size(), 32);
    QByteArray last(16, '\x7f');
    aesDecryptBlock(bytes(cipher) + 16, bytes(key), reinterpret_cast<quint8 *>(last.data()));
    EXPECT_EQ(last, QByteArray("g") + QByteArray(15, '\0'));
}

TEST(StringCipher, EcbEncryptsEachBlockAlone)
{
    const QByteArray key = defaultStringCipherKey();
    const QByteArray block = aesEncryptQString(QStringLiteral("0123456789abcdef"), key);
    EXPECT_EQ(aesEncryptQString(QStringLiteral("0123456789abcdef0123456789abcdef"), key), block + block);
}

TEST(StringCipher, MultiByteTextRoundTrips)
{
    const QString text = QStringLiteral("上课了 ünïcødé 😀 \t end");
    EXPECT_EQ(aesDecryptQString(aesEncryptQString(text)), text);
}

TEST(StringCipher, DecryptedBytesKeepInnerNulsAndMarkBadSequences)
{
    const QByteArray key = defaultStringCipherKey();
    const struct {
        QString text;
        QString back;
    } cases[] = {
        {QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {QString::fromUtf16(u"\0lead", 5), QString::fromUtf16(u"\0lead", 5)},
        {QString::fromUtf16(u"end\0\0", 5), QStringLiteral("end")}, // ending NULs are padding
    };
    for (const auto &c : cases)
        EXPECT_EQ(aesDecryptQString(aesEncryptQString(c.text, key), key), c.back) << c.text.size();

    // Bytes that are no UTF-8 become replacement characters, the rest of the text stays.
    QByteArray plain("x\xff\0y", 4);
    plain.append(QByteArray(16 - plain.size(), '\0'));
    QByteArray cipher(16, '\0');
    aesEncryptBlock(bytes(plain), bytes(key), reinterpret_cast<quint8 *>(cipher.data()));
    EXPECT_EQ(aesDecryptQString(cipher, key), QString::fromUtf16(u"x\ufffd\0y", 4));
}

TEST(StringCipher, TrailingIncompleteBlockIsIgnored)
{
    const QByteArray cipher = aesEncryptQString(QStringLiteral("abc"));
    EXPECT_EQ(aesDecryptQString(cipher + QByteArray("\x01\x02\x03\x04", 4)), QStringLiteral("abc"));
    EXPECT_EQ(aesDecryptQString(QByteArray("\x01\x02\x03", 3)), QString());
}

TEST(StringCipher, KeySelectsTheCipher)
{
    const QByteArray other = QByteArrayLiteral("0123456789abcdef");
    const QByteArray cipher = aesEncryptQString(QStringLiteral("hello"), other);
    EXPECT_NE(cipher, aesEncryptQString(QStringLiteral("hello")));
    EXPECT_EQ(aesDecryptQString(cipher, other), QStringLiteral("hello"));
    EXPECT_NE(aesDecryptQString(cipher), QStringLiteral("hello"));
}

TEST(StringCipher, KeySettingIsHexDigitsOrSixteenBytes)
{
    EXPECT_EQ(defaultStringCipherKey().toHex(), QByteArray("d41f0c9e73b25a86e0c17f3b9a4d2e65"));
    EXPECT_EQ(stringCipherKeyFromText(QStringLiteral("D41F0C9E73B25A86E0C17F3B9A4D2E65")), defaultStringCipherKey());
    EXPECT_EQ(stringCipherKeyFromText(QStringLiteral("0123456789abcdef")), QByteArray("0123456789abcdef"));
    EXPECT_TRUE(stringCipherKeyFromText(QString()).isEmpty());
    EXPECT_TRUE(stringCipherKeyFromText(QStringLiteral("short")).isEmpty());
    EXPECT_TRUE(stringCipherKeyFromText(QStringLiteral("g41f0c9e73b25a86e0c17f3b9a4d2e65")).isEmpty());
    // Without a client context the built-in key is in force.
    EXPECT_EQ(stringCipherKey(), defaultStringCipherKey());
}

TEST(StringCipher, ConcurrentCallsGiveTheSameBytes)
{
    const QString text = QStringLiteral("[DEBUG][2024-03-05T09:07:01][a.cpp 1][7]line\n");
    const QByteArray expected = aesEncryptQString(text);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (aesEncryptQString(text) != expected || aesDecryptQString(expected) != text)
                    ++mismatches[t];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(StringCipher, ClientContextSettingReplacesTheBuiltInKey)
{
    QTemporaryDir dir;
    qputenv("QOR_APP_DIR", dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    ASSERT_TRUE(qortest::writeFile(dir.filePath(QStringLiteral("app.ini")), R"({"stringCipherKey":"0123456789abcdef"})"));
    ASSERT_TRUE(ClientContext::initialize());
    EXPECT_EQ(stringCipherKey(), QByteArray("0123456789abcdef"));
    EXPECT_EQ(aesEncryptQString(QStringLiteral("x")), aesEncryptQString(QStringLiteral("x"), "0123456789abcdef"));
    // A value that is no key leaves the built-in one in force.
    ClientContext::instance()->setConfigValue(QStringLiteral("stringCipherKey"), QStringLiteral("0123456789abcde"));
    EXPECT_EQ(stringCipherKey(), defaultStringCipherKey());
    ClientContext::uninitialize();
}
