#pragma once
// The device id: MD5 of the first answering disk's serial, model and revision, one network
// adapter's hardware address and a fixed tag; the same on every run on the same hardware.
#include <QByteArray>
#include <QString>

#include <mutex>

namespace base {
namespace guid {

class CSeqIDGen
{
public:
    // The process-wide generator, created on the first request and destroyed at exit.
    static CSeqIDGen &instance();

    CSeqIDGen();
    virtual ~CSeqIDGen();
    CSeqIDGen(const CSeqIDGen &) = delete;
    CSeqIDGen &operator=(const CSeqIDGen &) = delete;

    // The 16-byte digest; the first call probes the hardware, later ones return the cached
    // digest even when the hardware changed. Always true.
    bool generate(unsigned char out[16]);

private:
    void probeHardwareAddress();
    bool probeAdapters();
    // serial, model and revision of the first disk that answers; false when none does.
    bool probeDisk(QByteArray &serial, QByteArray &model, QByteArray &revision) const;

    // The first request may come from any thread (the system information is read from several).
    std::mutex m_mutex;
    bool m_cached = false;
    unsigned char m_digest[16] = {};
    unsigned char m_address[6] = {};
};

namespace detail {

// The hardware address used when no adapter gives one.
extern const unsigned char kFallbackAddress[6];

// A descriptor string as the identity uses it: read as hexadecimal when it is such a text (two
// digits a byte, spaces as "0", up to a zero byte), else its printable characters up to the first
// unprintable one; then, for a serial number, each pair of characters swapped; white space
// trimmed at both ends.
QByteArray decodeDescriptorString(const QByteArray &raw, bool swapPairs);

// Rank of an adapter's connection (lower is preferred): 0 wired on the PCI bus, 1 wireless,
// 2 wired elsewhere, 3 anything else or unknown.
int adapterClass(const QString &adapterName);

// serial#model#revision# (only with a disk), the address as 12 lowercase hexadecimal digits, "#QOR".
QByteArray identityText(bool hasDisk, const QByteArray &serial, const QByteArray &model, const QByteArray &revision,
                        const unsigned char address[6]);

} // namespace detail

} // namespace guid
} // namespace base

// Writes the device id (32 lowercase hexadecimal digits and a zero byte) into a zeroed buffer
// and returns 1; returns 0 without writing when the buffer is null or holds 32 bytes or fewer.
int getDeviceGuid(char *buffer, unsigned int length);
