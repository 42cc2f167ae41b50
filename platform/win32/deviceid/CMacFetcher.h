#pragma once
// The hardware address of the preferred network adapter: wired adapters on the PCI bus first,
// then wireless, then other wired ones, among the adapters the system lists.
#include <QString>

namespace base {
namespace guid {

class CMacFetcher
{
public:
    // The 6-byte address; false when no adapter gives a non-zero one.
    bool fetch(unsigned char address[6]) const;
};

namespace detail {

// Rank of an adapter's connection (lower is preferred): 0 wired on the PCI bus, 1 wireless,
// 2 wired elsewhere, 3 anything else or unknown.
int adapterClass(const QString &adapterName);

} // namespace detail

} // namespace guid
} // namespace base
