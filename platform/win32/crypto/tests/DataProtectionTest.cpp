// The data-protection calls with a key file in a temporary configuration folder: round trips,
// refused blobs (changed bytes, another user's key, other entropy), and the key file's rules.
#include "win32/crypto/DataProtection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace win32;

namespace {

class DataProtection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_CONFIG_HOME");
        useConfig("a");
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_saved); }

    void useConfig(const QString &name)
    {
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/" + name).toUtf8());
    }

    QByteArray seal(const QByteArray &plain, const QByteArray &entropy = {})
    {
        QByteArray sealed;
        EXPECT_TRUE(protectData(plain, sealed, entropy)) << GetLastError();
        return sealed;
    }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

TEST_F(DataProtection, RoundTripsAnyBytesAndCreatesAPrivateKeyFile)
{
    const QByteArray cases[] = {QByteArray(), QByteArray("a"), QByteArray("eJwBAAD//w==\0tail", 17),
                                QByteArray(70000, '\xff')};
    for (const QByteArray &plain : cases) {
        const QByteArray sealed = seal(plain);
        EXPECT_TRUE(sealed.startsWith("QDP1"));
        EXPECT_EQ(sealed.size(), plain.size() + 4 + 4 + 12 + 16);
        if (plain.size() > 8)
            EXPECT_FALSE(sealed.contains(plain));
        QByteArray back;
        ASSERT_TRUE(unprotectData(sealed, back)) << GetLastError();
        EXPECT_EQ(back, plain);
    }
    // Two seals of one text differ (a fresh nonce each time).
    EXPECT_NE(seal("same"), seal("same"));

    const QString keyFile = userKeyFilePath();
    EXPECT_EQ(keyFile, m_dir.path() + "/a/qor/crypto/user.key");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_EQ(::stat(QFile::encodeName(m_dir.path() + "/a/qor/crypto").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary file is left beside the key.
    EXPECT_EQ(QDir(m_dir.path() + "/a/qor/crypto").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DataProtection, WindowsShapedCallsCarryTheDescription)
{
    const char text[] = "user signature";
    DATA_BLOB in{sizeof text, reinterpret_cast<BYTE *>(const_cast<char *>(text))};
    DATA_BLOB sealed{0, nullptr};
    ASSERT_TRUE(CryptProtectData(&in, u"sig", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed));
    DATA_BLOB out{0, nullptr};
    char16_t *descr = nullptr;
    ASSERT_TRUE(CryptUnprotectData(&sealed, &descr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(std::u16string(descr), u"sig");
    ASSERT_EQ(out.cbData, sizeof text);
    EXPECT_EQ(std::memcmp(out.pbData, text, sizeof text), 0);
    LocalFree(descr);
    LocalFree(out.pbData);
    LocalFree(sealed.pbData);

    // Arguments Windows rejects.
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0x4, &out));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DataProtection, RefusesChangedBytesAndOtherEntropy)
{
    const QByteArray sealed = seal("a remembered secret", "salt");
    QByteArray back;
    ASSERT_TRUE(unprotectData(sealed, back, "salt"));

    // Every single byte changed, and every cut, is refused.
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray bad = sealed;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        EXPECT_FALSE(unprotectData(bad, back, "salt")) << "byte " << i;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        EXPECT_FALSE(unprotectData(sealed.left(i), back, "salt")) << "cut " << i;
    }
    EXPECT_FALSE(unprotectData(sealed, back, "other"));
    EXPECT_FALSE(unprotectData(sealed, back));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    // A description length past the blob.
    QByteArray longDescr = sealed;
    longDescr[4] = '\x7e';
    longDescr[7] = '\x7f';
    EXPECT_FALSE(unprotectData(longDescr, back, "salt"));
}

TEST_F(DataProtection, AnotherUsersKeyCannotOpenTheBlob)
{
    const QByteArray sealed = seal("only mine");
    useConfig("b");
    QByteArray back;
    EXPECT_FALSE(unprotectData(sealed, back));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    useConfig("a");
    EXPECT_TRUE(unprotectData(sealed, back));
    EXPECT_EQ(back, "only mine");
}

TEST_F(DataProtection, RefusesAnUnsafeKeyFileAndLeavesItInPlace)
{
    seal("make the key");
    const QByteArray keyFile = QFile::encodeName(userKeyFilePath());
    QFile original(userKeyFilePath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray key = original.readAll();
    original.close();

    struct Case
    {
        const char *name;
        std::function<void()> spoil;
    };
    const QByteArray elsewhere = QFile::encodeName(m_dir.path() + "/elsewhere.key");
    const Case cases[] = {
        {"group-readable", [&] { ::chmod(keyFile.constData(), 0640); }},
        {"world-readable", [&] { ::chmod(keyFile.constData(), 0604); }},
        {"group-writable", [&] { ::chmod(keyFile.constData(), 0620); }},
        {"a link", [&] {
             QFile::copy(userKeyFilePath(), QFile::decodeName(elsewhere));
             ::chmod(elsewhere.constData(), 0600);
             ::unlink(keyFile.constData());
             ::symlink(elsewhere.constData(), keyFile.constData());
         }},
        {"a folder", [&] {
             ::unlink(keyFile.constData());
             ::mkdir(keyFile.constData(), 0700);
         }},
        {"short", [&] {
             QFile f(userKeyFilePath());
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(key.left(16));
         }},
    };
    for (const Case &c : cases) {
        c.spoil();
        QByteArray sealed;
        EXPECT_FALSE(protectData("x", sealed)) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.name;
        // Restore the right key for the next case.
        ::rmdir(keyFile.constData());
        ::unlink(keyFile.constData());
        QFile f(userKeyFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(key);
        f.close();
        ::chmod(keyFile.constData(), 0600);
        EXPECT_TRUE(protectData("x", sealed)) << c.name;
    }
    if (::geteuid() == 0) {
        // Owned by another user.
        ASSERT_EQ(::chown(keyFile.constData(), 65534, 65534), 0);
        QByteArray sealed;
        EXPECT_FALSE(protectData("x", sealed));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

} // namespace
