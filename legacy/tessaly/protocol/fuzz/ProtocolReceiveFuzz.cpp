// Received bytes through the classroom protocol client's framing, reassembly and dispatch. The
// first byte chooses how the rest is cut into receives (1 to 256 bytes each), so frames split
// and merged at every place are tried; nothing may read past what arrived.
#include "protocol/CProtocolMgr.h"

#include <QDir>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The client's log goes to a folder of its own.
    qputenv("XDG_DATA_HOME", QDir::temp().filePath(QStringLiteral("fuzz_legacy_protocol")).toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunk = int(data[0]) + 1;
    tessaly::CProtocolMgr protocol;
    for (size_t at = 1; at < size;) {
        const int n = int(std::min<size_t>(size_t(chunk), size - at));
        if (!protocol.consumeReceived(data + at, n))
            break;
        at += size_t(n);
    }
    return 0;
}
