// The detached signature check with keys made by the test: a good signature, and each way a file
// stays untrusted (changed bytes, another key, no signature, no key, no file).
#include "win32/crypto/DetachedSignature.h"

#include "CertifiedKey.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace win32;

namespace {

void write(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

} // namespace

TEST(DetachedSignature, OnlyTheShippedKeysSignatureOverTheSameBytesIsTrusted)
{
    QTemporaryDir dir;
    const auto key = qortest::CertifiedKey::selfSigned("signer", {});
    const auto other = qortest::CertifiedKey::selfSigned("someone else", {});
    ASSERT_FALSE(key.isNull());
    // Larger than one read piece, so the digest runs over several.
    std::string program(3 * 1024 * 1024 + 17, 'x');
    program[12345] = 'y';
    const QString file = dir.filePath("setup");
    const QString pem = dir.filePath("update.pem");
    write(file, program);
    write(pem, key.publicKeyPem());
    const QByteArray good = QByteArray::fromStdString(key.sign(program));

    EXPECT_EQ(verifyDetachedSignature(file, good, pem), TRUST_SUCCESS);
    EXPECT_EQ(verifyDetachedSignature(file, QByteArray::fromStdString(other.sign(program)), pem), TRUST_E_BAD_DIGEST);
    std::string changed = program;
    changed[0] = 'z';
    EXPECT_EQ(verifyDetachedSignature(file, QByteArray::fromStdString(key.sign(changed)), pem), TRUST_E_BAD_DIGEST);
    EXPECT_EQ(verifyDetachedSignature(file, "not a signature", pem), TRUST_E_BAD_DIGEST);
    EXPECT_EQ(verifyDetachedSignature(file, QByteArray(), pem), TRUST_E_NOSIGNATURE);
    EXPECT_EQ(verifyDetachedSignature(file, good, dir.filePath("missing.pem")), CERT_E_UNTRUSTEDROOT);
    write(dir.filePath("bad.pem"), "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(verifyDetachedSignature(file, good, dir.filePath("bad.pem")), CERT_E_UNTRUSTEDROOT);
    EXPECT_EQ(verifyDetachedSignature(dir.filePath("gone"), good, pem), TRUST_E_SUBJECT_FORM_UNKNOWN);
}
