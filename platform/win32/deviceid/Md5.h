#pragma once
// MD5 (RFC 1321) of a byte run, whole or in pieces; the device id and the bug reporter's
// fingerprints use it.
#include <QCryptographicHash>

#include <cstddef>

// The digest of length bytes; a null pointer digests nothing (the digest of no bytes).
void md5OfBuffer(const void *bytes, std::size_t length, unsigned char out[16]);

// The incremental form: any number of update calls, then finish, which pads and appends the
// bit count.
class Md5Context
{
public:
    Md5Context();
    void update(const void *bytes, std::size_t length);
    void finish(unsigned char out[16]);

private:
    QCryptographicHash m_hash;
};
