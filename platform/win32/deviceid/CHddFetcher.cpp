#include "win32/deviceid/CHddFetcher.h"

#include "win32/deviceid/DeviceFacts.h"

#include <utility>

namespace base {
namespace guid {

namespace detail {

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

// Words of ATA IDENTIFY data as text: high byte first; trailing spaces cut. A zero byte ends the
// text, as it ends the descriptor's strings, so the identity text never holds one.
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

} // namespace detail

bool CHddFetcher::fetch(QByteArray &serial, QByteArray &model, QByteArray &revision) const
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
