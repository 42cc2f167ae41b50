#include "win32/deviceid/CSeqIDGen.h"

#include "win32/deviceid/DeviceFacts.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <cstring>
#include <utility>

namespace base {
namespace guid {

namespace detail {

const unsigned char kFallbackAddress[6] = {0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f};

namespace {

bool isPrintable(char c)
{
    return c >= 0x20 && c <= 0x7e;
}

bool isAlphaNumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Some drivers report the strings as hexadecimal text; false when this one is not such a text.
bool decodeHexText(const QByteArray &raw, QByteArray &decoded)
{
    decoded.clear();
    int value = 0;
    int digits = 0;
    for (char c : raw) {
        if (c == ' ')
            c = '0';
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
        if (++digits == 2) {
            if (value != 0 && !isPrintable(char(value)))
                return false;
            decoded.append(char(value));
            value = 0;
            digits = 0;
        }
    }
    // A decoded zero byte ends the text.
    const int end = decoded.indexOf('\0');
    if (end >= 0)
        decoded.truncate(end);
    return true;
}

// Words of ATA IDENTIFY data as text: high byte first; ends at a zero byte, trailing spaces cut.
QByteArray identifyString(const QByteArray &identify, int firstWord, int lastWord)
{
    QByteArray text;
    for (int word = firstWord; word <= lastWord; ++word) {
        text.append(identify.at(2 * word + 1));
        text.append(identify.at(2 * word));
    }
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    while (text.endsWith(' '))
        text.chop(1);
    return text;
}

// A drive counts when its serial number's first or twentieth character is a letter or digit.
bool serialCounts(const QByteArray &serial)
{
    return (!serial.isEmpty() && isAlphaNumeric(serial.at(0))) || (serial.size() > 19 && isAlphaNumeric(serial.at(19)));
}

} // namespace

QByteArray decodeDescriptorString(const QByteArray &raw, bool swapPairs)
{
    const int nul = raw.indexOf('\0');
    const QByteArray source = nul >= 0 ? raw.left(nul) : raw;
    QByteArray text;
    if (!decodeHexText(source, text)) {
        text.clear();
        for (char c : source) {
            if (!isPrintable(c))
                break;
            text.append(c);
        }
    }
    if (swapPairs) {
        char *data = text.data();
        for (int i = 0; i + 1 < text.size(); i += 2)
            std::swap(data[i], data[i + 1]);
    }
    return text.trimmed();
}

int adapterClass(const QString &adapterName)
{
    DWORD mediaSubType = 0;
    QString pnpInstanceId;
    if (!win32::queryAdapterConnection(adapterName, mediaSubType, pnpInstanceId))
        return 3;
    // The registry value is read into 260 characters.
    pnpInstanceId.truncate(259);
    if (mediaSubType == win32::kMediaSubTypeEthernet)
        return pnpInstanceId.startsWith(QLatin1String("PCI")) ? 0 : 2;
    if (mediaSubType == win32::kMediaSubTypeWireless)
        return 1;
    return 3;
}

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
        const bool hasDisk = probeDisk(serial, model, revision);
        const QByteArray digest = QCryptographicHash::hash(
            detail::identityText(hasDisk, serial, model, revision, m_address), QCryptographicHash::Md5);
        std::memcpy(m_digest, digest.constData(), sizeof m_digest);
        m_cached = true;
    }
    std::memcpy(out, m_digest, sizeof m_digest);
    return true;
}

void CSeqIDGen::probeHardwareAddress()
{
    // The system's second probe asks NetBIOS, which Linux does not have; the fixed address
    // follows the adapter probe directly.
    if (!probeAdapters())
        std::memcpy(m_address, detail::kFallbackAddress, sizeof m_address);
}

bool CSeqIDGen::probeAdapters()
{
    QList<win32::AdapterInfo> adapters;
    if (!win32::GetAdaptersInfo(adapters))
        return false;
    bool taken = false;
    int best = 3;
    for (const win32::AdapterInfo &adapter : adapters) {
        const int rank = detail::adapterClass(adapter.adapterName);
        const bool wiredOrDialUp = adapter.type == win32::MIB_IF_TYPE_ETHERNET || adapter.type == win32::MIB_IF_TYPE_PPP;
        if (taken && !(wiredOrDialUp && rank < best))
            continue;
        std::memset(m_address, 0, sizeof m_address);
        std::memcpy(m_address, adapter.address.constData(), size_t(qMin(adapter.address.size(), 6)));
        best = rank;
        taken = true;
    }
    return std::any_of(std::begin(m_address), std::end(m_address), [](unsigned char b) { return b != 0; });
}

bool CSeqIDGen::probeDisk(QByteArray &serial, QByteArray &model, QByteArray &revision) const
{
    for (int drive = 0; drive < win32::kMaxPhysicalDrives; ++drive) {
        win32::StorageDescriptor descriptor;
        if (!win32::queryStorageDescriptor(drive, descriptor))
            continue;
        const QByteArray driveSerial = detail::decodeDescriptorString(descriptor.serialNumber, true);
        if (!detail::serialCounts(driveSerial))
            continue;
        serial = driveSerial;
        model = detail::decodeDescriptorString(descriptor.productId, false);
        revision = detail::decodeDescriptorString(descriptor.productRevision, false);
        return true;
    }
    for (int drive = 0; drive < win32::kMaxPhysicalDrives; ++drive) {
        QByteArray identify;
        if (!win32::queryAtaIdentify(drive, identify) || identify.size() < 512)
            continue;
        serial = detail::identifyString(identify, 10, 19);
        revision = detail::identifyString(identify, 23, 26);
        model = detail::identifyString(identify, 27, 46);
        return true;
    }
    return false;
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
