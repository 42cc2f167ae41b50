#pragma once
// Serial number, model and firmware revision of the first physical drive that answers, by its
// storage descriptor, else by its ATA IDENTIFY data.
#include <QByteArray>

namespace base {
namespace guid {

class CHddFetcher
{
public:
    // False when no drive answers.
    bool fetch(QByteArray &serial, QByteArray &model, QByteArray &revision) const;
};

namespace detail {

// A descriptor string as the identity uses it: read as hexadecimal when it is such a text (two
// digits a byte, spaces as "0", up to a zero byte), else its printable characters up to the first
// unprintable one; then, for a serial number, each pair of characters swapped; white space
// trimmed at both ends.
QByteArray decodeDescriptorString(const QByteArray &raw, bool swapPairs);

} // namespace detail

} // namespace guid
} // namespace base
