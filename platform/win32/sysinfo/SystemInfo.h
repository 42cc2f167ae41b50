#pragma once
// Machine facts in the shape of the Windows calls that give them (GetSystemTimes,
// GlobalMemoryStatusEx, the working set, the native processor architecture, the processor
// name, the raw SMBIOS firmware table), read from /proc, /sys and uname.
#include "win32/Win32Types.h"

#include <QString>

namespace win32 {

// The sysfs root, $QOR_SYSFS_ROOT or "/sys" (tests point it at a prepared folder).
QString sysfsRoot();

// Idle, kernel and user time of all processors since boot in 100 ns units; as on Windows the
// kernel time includes the idle time.
bool GetSystemTimes(quint64 *idleTime, quint64 *kernelTime, quint64 *userTime);

struct MemoryStatus
{
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
    quint64 totalVirtual = 0; // the process's user address space
    quint64 availVirtual = 0; // of it, not yet reserved by the process
};
bool GlobalMemoryStatusEx(MemoryStatus *status);

// Working set (resident size) of the current process in bytes.
bool GetProcessWorkingSetSize(quint64 *bytes);

// A PROCESSOR_ARCHITECTURE_* value of the machine; false when it cannot be asked.
bool GetNativeProcessorArchitecture(WORD *architecture);

// What the registry value "ProcessorNameString" holds: the processor's model name.
QString processorNameString();

// Raw SMBIOS data (provider 'RSMB', table 0): an 8-byte header (calling method, major and minor
// version, DMI revision, 32-bit table length) and the table. Returns the size needed; copies it
// when `size` suffices; 0 when the machine gives no table. Without access to the raw table the
// system-information structure (type 1) is built from the firmware facts in sysfs.
UINT GetSystemFirmwareTable(DWORD provider, DWORD tableId, void *buffer, DWORD size);
constexpr DWORD kFirmwareProviderRsmb = 0x52534D42; // 'RSMB'

// The extended version record GetVersionExW fills (OSVERSIONINFOEXW's fields the callers read).
struct OsVersionInfo
{
    DWORD majorVersion = 0;
    DWORD minorVersion = 0;
    DWORD buildNumber = 0;
    std::uint8_t productType = 0; // 1 workstation, 2 domain controller, 3 server
};
constexpr std::uint8_t VER_NT_WORKSTATION = 1;
constexpr std::uint8_t VER_NT_SERVER = 3;
// What the system reports: here always a current Windows workstation (10.0), the version the
// programs were last built against, unless a test put another answer in. False when the
// answer put in is "fails".
bool GetVersionExW(OsVersionInfo *info);
// Tests: the answer of GetVersionExW, or (null) a failing call; resetVersionForTesting goes back.
void setVersionForTesting(const OsVersionInfo *info);
void resetVersionForTesting();
// GetSystemMetrics(SM_SERVERR2): never an R2 server here.
inline int serverR2() { return 0; }

} // namespace win32
