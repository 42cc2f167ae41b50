#include "utils/crypto/StringCipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBlock = 16;
const char kDefaultKeyHex[] = "d41f0c9e73b25a86e0c17f3b9a4d2e65";

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Runs AES-128-ECB without padding over whole blocks; every call has its own context and key
// schedule, so concurrent callers share nothing.
bool runEcb(bool encrypt, const quint8 *key, const quint8 *in, int length, quint8 *out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    int written = 0;
    if (length > 0 && EVP_CipherUpdate(ctx.get(), out, &written, in, length) != 1)
        return false;
    int tail = 0;
    return EVP_CipherFinal_ex(ctx.get(), out + written, &tail) == 1 && written + tail == length;
}

const QByteArray &validKey(const QByteArray &key, QByteArray &fallback)
{
    if (key.size() == kBlock)
        return key;
    fallback = defaultStringCipherKey();
    return fallback;
}

} // namespace

void aesEncryptBlock(const quint8 *in, const quint8 *key, quint8 *out)
{
    runEcb(true, key, in, kBlock, out);
}

void aesDecryptBlock(const quint8 *in, const quint8 *key, quint8 *out)
{
    runEcb(false, key, in, kBlock, out);
}

struct StringEncryptor::Context
{
    CipherCtx ctx;
};

StringEncryptor::StringEncryptor(const QByteArray &key)
    : m_context(std::make_unique<Context>())
{
    QByteArray fallback;
    const QByteArray &k = validKey(key, fallback);
    m_context->ctx.reset(EVP_CIPHER_CTX_new());
    if (m_context->ctx &&
        EVP_CipherInit_ex(m_context->ctx.get(), EVP_aes_128_ecb(), nullptr,
                          reinterpret_cast<const quint8 *>(k.constData()), nullptr, 1) == 1)
        EVP_CIPHER_CTX_set_padding(m_context->ctx.get(), 0);
    else
        m_context->ctx.reset();
}

StringEncryptor::~StringEncryptor() = default;

QByteArray StringEncryptor::encrypt(const QString &text) const
{
    QByteArray plain = text.toUtf8();
    const int padded = (plain.size() + kBlock - 1) / kBlock * kBlock;
    plain.append(QByteArray(padded - plain.size(), '\0'));
    QByteArray cipher(padded, '\0');
    // Without padding, ECB over whole blocks leaves nothing buffered in the context between calls.
    int written = 0;
    if (!m_context->ctx || (padded > 0 &&
                            (EVP_CipherUpdate(m_context->ctx.get(), reinterpret_cast<quint8 *>(cipher.data()), &written,
                                              reinterpret_cast<const quint8 *>(plain.constData()), padded) != 1 ||
                             written != padded)))
        cipher.fill('\0');
    return cipher;
}

QByteArray aesEncryptQString(const QString &text, const QByteArray &key)
{
    return StringEncryptor(key).encrypt(text);
}

QString aesDecryptQString(const QByteArray &data, const QByteArray &key)
{
    QByteArray fallback;
    const QByteArray &k = validKey(key, fallback);
    const int whole = data.size() / kBlock * kBlock; // a trailing incomplete block is ignored
    QByteArray plain(whole, Qt::Uninitialized);
    if (!runEcb(false, reinterpret_cast<const quint8 *>(k.constData()), reinterpret_cast<const quint8 *>(data.constData()),
                whole, reinterpret_cast<quint8 *>(plain.data())))
        return QString();
    int end = plain.size();
    while (end > 0 && plain.at(end - 1) == '\0')
        --end;
    // With the length: Qt's QByteArray overload would end the text at its first inner NUL.
    return QString::fromUtf8(plain.constData(), end);
}

QByteArray defaultStringCipherKey()
{
    return QByteArray::fromHex(kDefaultKeyHex);
}

QByteArray stringCipherKeyFromText(const QString &value)
{
    const auto isHexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    if (value.size() == 2 * kBlock && std::all_of(value.cbegin(), value.cend(), isHexDigit))
        return QByteArray::fromHex(value.toLatin1());
    const QByteArray bytes = value.toUtf8();
    return bytes.size() == kBlock ? bytes : QByteArray();
}
