#include "win32/deviceid/Md5.h"

#include <QByteArray>

#include <cstring>

void md5OfBuffer(const void *bytes, std::size_t length, unsigned char out[16])
{
    Md5Context context;
    if (bytes)
        context.update(bytes, length);
    context.finish(out);
}

Md5Context::Md5Context() : m_hash(QCryptographicHash::Md5) {}

void Md5Context::update(const void *bytes, std::size_t length)
{
    // QCryptographicHash takes int lengths; feed large runs in pieces.
    const char *p = static_cast<const char *>(bytes);
    while (length > 0) {
        const int n = int(qMin<std::size_t>(length, 1u << 30));
        m_hash.addData(p, n);
        p += n;
        length -= std::size_t(n);
    }
}

void Md5Context::finish(unsigned char out[16])
{
    const QByteArray digest = m_hash.result();
    std::memcpy(out, digest.constData(), 16);
}
