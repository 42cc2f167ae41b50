/*
 * Holds one process-wide pointer to the client's host in an atomic and falls back to a static base
 * object, so reportHost() returns a usable reference even before setReportHost() is called.
 */
#include "report/ReportHost.h"

#include <atomic>

namespace {

std::atomic<ReportHost *> g_host{nullptr};

} // namespace

bool ReportHost::currentDeviceNames(DeviceNames &) const
{
    return false;
}

ReportHost &reportHost()
{
    ReportHost *host = g_host.load(std::memory_order_acquire);
    // A null pointer, whether never set or set back to null, selects the base object, whose
    // currentDeviceNames answers false and leaves the names untouched.
    if (host)
        return *host;
    static ReportHost noClient;
    return noClient;
}

void setReportHost(ReportHost *host)
{
    g_host.store(host, std::memory_order_release);
}
