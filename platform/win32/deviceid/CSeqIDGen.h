#pragma once
// The device id: MD5 of the first answering disk's serial, model and revision, one network
// adapter's hardware address and a fixed tag; the same on every run on the same hardware.
#include "win32/deviceid/CHddFetcher.h"
#include "win32/deviceid/CMacFetcher.h"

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

    // The first request may come from any thread (the system information is read from several).
    std::mutex m_mutex;
    bool m_cached = false;
    unsigned char m_digest[16] = {};
    unsigned char m_address[6] = {};
};

namespace detail {

// The hardware address used when no adapter gives one.
extern const unsigned char kFallbackAddress[6];

// serial#model#revision# (only with a disk), the address as 12 lowercase hexadecimal digits, "#QOR".
QByteArray identityText(bool hasDisk, const QByteArray &serial, const QByteArray &model, const QByteArray &revision,
                        const unsigned char address[6]);

} // namespace detail

} // namespace guid
} // namespace base

// Writes the device id (32 lowercase hexadecimal digits and a zero byte) into a zeroed buffer
// and returns 1; returns 0 without writing when the buffer is null or holds 32 bytes or fewer.
int getDeviceGuid(char *buffer, unsigned int length);
