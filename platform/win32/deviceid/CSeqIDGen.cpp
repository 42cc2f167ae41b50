#include "win32/deviceid/CSeqIDGen.h"

#include "win32/deviceid/Md5.h"

#include <cstring>

namespace base {
namespace guid {

namespace detail {

const unsigned char kFallbackAddress[6] = {0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f};

QByteArray identityText(bool hasDisk, const QByteArray &serial, const QByteArray &model, const QByteArray &revision,
                        const unsigned char address[6])
{
    QByteArray text;
    if (hasDisk)
        text = serial + '#' + model + '#' + revision + '#';
    text += QByteArray(reinterpret_cast<const char *>(address), 6).toHex();
    text += "#QOR";
    return text;
}

} // namespace detail

CSeqIDGen &CSeqIDGen::instance()
{
    static CSeqIDGen generator;
    return generator;
}

CSeqIDGen::CSeqIDGen() = default;

CSeqIDGen::~CSeqIDGen() = default;

bool CSeqIDGen::generate(unsigned char out[16])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_cached) {
        probeHardwareAddress();
        QByteArray serial;
        QByteArray model;
        QByteArray revision;
        const bool hasDisk = CHddFetcher().fetch(serial, model, revision);
        const QByteArray text = detail::identityText(hasDisk, serial, model, revision, m_address);
        md5OfBuffer(text.constData(), std::size_t(text.size()), m_digest);
        m_cached = true;
    }
    std::memcpy(out, m_digest, sizeof m_digest);
    return true;
}

void CSeqIDGen::probeHardwareAddress()
{
    // The system's second probe asks NetBIOS, which Linux does not have; the fixed address
    // follows the adapter probe directly.
    if (!CMacFetcher().fetch(m_address))
        std::memcpy(m_address, detail::kFallbackAddress, sizeof m_address);
}

} // namespace guid
} // namespace base

int getDeviceGuid(char *buffer, unsigned int length)
{
    if (!buffer || length <= 32)
        return 0;
    unsigned char digest[16];
    base::guid::CSeqIDGen::instance().generate(digest);
    std::memset(buffer, 0, length);
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex();
    std::memcpy(buffer, hex.constData(), size_t(hex.size()));
    return 1;
}
