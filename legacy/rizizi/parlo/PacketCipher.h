#pragma once
// The body cipher by the frame's cipher mode: 1 AES-256-ECB, 2 AES-256-CBC with a zero IV, both
// PKCS#7; 3 and 4 select one-bit cipher feedback, which has no padded form, so they fail.
namespace parlo {

// Output length, or a negative value on failure. `out` must hold length + 16 bytes. A key
// shorter than 32 bytes is padded with zeros; the parser always passes 32.
int cipherEncrypt(int mode, const unsigned char *key, int keyLength, const unsigned char *in, int length,
                  unsigned char *out);
int cipherDecrypt(int mode, const unsigned char *key, int keyLength, const unsigned char *in, int length,
                  unsigned char *out);

} // namespace parlo
