#pragma once
// What the start report says about the machine: the Windows edition name by version and product
// type, the bitness, and the first adapter's hardware address. Shared by the main windows.
#include "mfc/CString.h"

#include "win32/sysinfo/SystemInfo.h"

namespace tessaly {

struct SystemInfo
{
    CString osName;
    int bits = 32;
    CString macAddress; // "00-1A-2B-3C-4D-5E"
};

// The edition name of a version record ("unknown windows OS" without one or for versions the
// table does not name).
CString windowsEditionName(const win32::OsVersionInfo *version, bool is64Bit, bool serverR2);
// True when both the OS name and the MAC address are known.
bool collectSystemInfo(SystemInfo &info);
// A report's value as one query value.
CString reportQueryValue(const CString &text);
// The start report: program, version, system name and MAC address to the statistics host.
CString appLoginReportUrl();
// The page view report of the side panel's page 1 ("ChatView") or 2 ("UserList"); empty for others.
CString pageViewReportUrl(int page);

} // namespace tessaly
