/*
 * Encrypts or decrypts a buffer with AES under a 256-bit key, in a mode chosen by number. Both
 * entry points differ only in the direction they give to run, which sets up a local cipher object
 * for each call.
 */
#include "PacketCipher.h"

#include "AesCipher.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace parlo {

namespace {

int run(int mode, int direction, const unsigned char *key, int keyLength, const unsigned char *in, int length,
        unsigned char *out)
{
    if (mode < 1 || mode > 4 || !key || keyLength < 0)
        return -1;
    // A shorter key is followed by zeros and a longer one is cut: 40 bytes use the first 32. The
    // check above keeps a negative length from becoming a huge size here.
    unsigned char fullKey[32] = {};
    std::memcpy(fullKey, key, std::size_t(std::min(keyLength, 32)));
    // Modes 3 and 4 both select CFB1.
    const int blockMode = mode == 1 ? AesCipher::ECB : mode == 2 ? AesCipher::CBC : AesCipher::CFB1;
    AesCipher aes;
    const int init = aes.init(blockMode, direction, fullKey, AesCipher::Key256, nullptr);
    // Comes before the check so that the key copy is wiped on failure too; a plain memset could be
    // optimised away.
    OPENSSL_cleanse(fullKey, sizeof(fullKey));
    if (init != 0)
        return init;
    return direction == AesCipher::Encrypt ? aes.encryptPadded(in, length, out) : aes.decryptPadded(in, length, out);
}

} // namespace

int cipherEncrypt(int mode, const unsigned char *key, int keyLength, const unsigned char *in, int length,
                  unsigned char *out)
{
    return run(mode, AesCipher::Encrypt, key, keyLength, in, length, out);
}

int cipherDecrypt(int mode, const unsigned char *key, int keyLength, const unsigned char *in, int length,
                  unsigned char *out)
{
    return run(mode, AesCipher::Decrypt, key, keyLength, in, length, out);
}

} // namespace parlo
