/*
 * Wraps one OpenSSL cipher context that is set up anew on each call. The init method checks and
 * stores mode, direction, key and vector; the two padded operations check the direction, mode and
 * length and then share run. Calls do not chain into each other, because run starts from the
 * stored vector every time.
 */
#include "AesCipher.h"

#include <openssl/evp.h>

#include <cstring>

namespace parlo {

AesCipher::AesCipher() : m_ctx(EVP_CIPHER_CTX_new()) {}

AesCipher::~AesCipher()
{
    // OPENSSL_cleanse is used because a plain memset on a dying object may be optimised away.
    OPENSSL_cleanse(m_key, sizeof(m_key));
    EVP_CIPHER_CTX_free(m_ctx);
}

int AesCipher::init(int blockMode, int direction, const unsigned char *key, int keyLengthCode,
                    const unsigned char *iv)
{
    if (blockMode < ECB || blockMode > CFB1)
        return -1;
    if (direction != Encrypt && direction != Decrypt)
        return -2;
    if (keyLengthCode < Key128 || keyLengthCode > Key256)
        return -3;
    if (!key)
        return -4;
    m_mode = blockMode;
    m_direction = direction;
    // Codes 0, 1 and 2 give 16, 24 and 32 bytes, the last filling m_key exactly.
    m_keyBytes = 16 + 8 * keyLengthCode;
    std::memcpy(m_key, key, std::size_t(m_keyBytes));
    if (iv)
        std::memcpy(m_iv, iv, sizeof(m_iv));
    else
        std::memset(m_iv, 0, sizeof(m_iv));
    return 0;
}

int AesCipher::run(const unsigned char *in, int length, unsigned char *out)
{
    const EVP_CIPHER *cipher = nullptr;
    // CFB1 would fall into the CBC branch; both callers turn it away first.
    if (m_mode == ECB)
        cipher = m_keyBytes == 16 ? EVP_aes_128_ecb() : m_keyBytes == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    else
        cipher = m_keyBytes == 16 ? EVP_aes_128_cbc() : m_keyBytes == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    const int encrypt = m_direction == Encrypt ? 1 : 0;
    if (!m_ctx || EVP_CipherInit_ex(m_ctx, cipher, nullptr, m_key, m_mode == ECB ? nullptr : m_iv, encrypt) != 1)
        return -7;
    EVP_CIPHER_CTX_set_padding(m_ctx, 1);
    int written = 0;
    int last = 0;
    // When encrypting 20 bytes, the update writes 16 and the final step another 16, so out needs
    // room for 32.
    if (EVP_CipherUpdate(m_ctx, out, &written, in, length) != 1 || EVP_CipherFinal_ex(m_ctx, out + written, &last) != 1)
        return -7;
    return written + last;
}

int AesCipher::encryptPadded(const unsigned char *in, int length, unsigned char *out)
{
    if (m_direction != Encrypt)
        return -5;
    if (m_mode == CFB1)
        return -1;
    if (length <= 0)
        return 0;
    return run(in, length, out);
}

int AesCipher::decryptPadded(const unsigned char *in, int length, unsigned char *out)
{
    // The initial -1 marks an object whose init never succeeded, told apart here from one set up
    // to encrypt.
    if (m_direction < 0)
        return -5;
    if (m_direction != Decrypt)
        return -6;
    if (m_mode == CFB1)
        return -1;
    if (length <= 0)
        return 0;
    if (length % 16 != 0)
        return -7;
    return run(in, length, out);
}

} // namespace parlo
