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

} // namespace win32
