#include "win32/crypto/DetachedSignature.h"

#include <QDebug>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace win32 {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

KeyPtr readPublicKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KeyPtr(nullptr, EVP_PKEY_free);
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), pem.size()), BIO_free);
    return KeyPtr(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
}

} // namespace

std::int32_t verifyDetachedSignature(const QString &path, const QByteArray &signature, const QString &publicKeyFile)
{
    if (signature.isEmpty()) {
        qWarning() << "win32::verifyDetachedSignature: no signature for" << path;
        return TRUST_E_NOSIGNATURE;
    }
    const KeyPtr key = readPublicKey(publicKeyFile);
    if (!key) {
        qWarning() << "win32::verifyDetachedSignature: no usable public key in" << publicKeyFile;
        return CERT_E_UNTRUSTEDROOT;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "win32::verifyDetachedSignature: cannot read" << path;
        return TRUST_E_SUBJECT_FORM_UNKNOWN;
    }
    ContextPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return CERT_E_UNTRUSTEDROOT;
    // In pieces: installers are large.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            qWarning() << "win32::verifyDetachedSignature: cannot read" << path;
            return TRUST_E_SUBJECT_FORM_UNKNOWN;
        }
        if (n == 0)
            break;
        if (EVP_DigestVerifyUpdate(context.get(), buffer.constData(), size_t(n)) != 1)
            return TRUST_E_BAD_DIGEST;
    }
    if (EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size()))
        != 1) {
        qWarning() << "win32::verifyDetachedSignature: the signature does not match" << path;
        return TRUST_E_BAD_DIGEST;
    }
    return TRUST_SUCCESS;
}

} // namespace win32
