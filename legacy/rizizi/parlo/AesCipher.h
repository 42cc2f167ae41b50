#pragma once
// AES (FIPS-197) with 128-, 192- or 256-bit keys in ECB or CBC (SP 800-38A) with PKCS#7 padding,
// over OpenSSL. CBC starts from the initialisation vector of init and chains within one call.
// The one-bit cipher-feedback mode can be selected but has no padded operation.
#include <cstdint>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace parlo {

class AesCipher
{
public:
    enum BlockMode { ECB = 0, CBC = 1, CFB1 = 2 };
    enum Direction { Encrypt = 0, Decrypt = 1 };
    enum KeyLength { Key128 = 0, Key192 = 1, Key256 = 2 };

    AesCipher();
    ~AesCipher();
    AesCipher(const AesCipher &) = delete;
    AesCipher &operator=(const AesCipher &) = delete;

    // 0, or -1 unknown block mode, -2 unknown direction, -3 unknown key length code, -4 no key.
    // A null iv is all zero.
    int init(int blockMode, int direction, const unsigned char *key, int keyLengthCode, const unsigned char *iv);
    // Output length (16 x (n / 16 + 1)), 0 for an empty input, -5 not initialised for encryption,
    // -1 a block mode without padding.
    int encryptPadded(const unsigned char *in, int length, unsigned char *out);
    // Plain length, 0 for an empty input, -5 not initialised, -6 initialised for encryption,
    // -7 corrupted input (length not a multiple of 16, bad padding), -1 a mode without padding.
    int decryptPadded(const unsigned char *in, int length, unsigned char *out);

private:
    int run(const unsigned char *in, int length, unsigned char *out);

    EVP_CIPHER_CTX *m_ctx;
    int m_mode = -1;
    int m_direction = -1;
    int m_keyBytes = 0;
    unsigned char m_key[32] = {};
    unsigned char m_iv[16] = {};
};

} // namespace parlo
