#include "win32/deviceid/CMacFetcher.h"

#include "win32/deviceid/DeviceFacts.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace base {
namespace guid {

namespace detail {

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

} // namespace detail

bool CMacFetcher::fetch(unsigned char address[6]) const
{
    // Every listed adapter is ranked: a list cut off at a fixed buffer's worth of adapters would
    // give a machine with many virtual adapters the fallback address, which all such machines share.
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
        std::memset(address, 0, 6);
        std::memcpy(address, adapter.address.constData(), size_t(qMin(adapter.address.size(), 6)));
        best = rank;
        taken = true;
    }
    return std::any_of(address, address + 6, [](unsigned char b) { return b != 0; });
}

} // namespace guid
} // namespace base
