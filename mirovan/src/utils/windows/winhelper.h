#pragma once
// The machine and process facts the client needs and Qt does not give: file versions, bitness,
// memory, processor and computer model, processes by executable name, monitors, connectivity,
// top-most windows, and the CPU and memory figures of CpuRate.
#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace winhelper {

// The file's version as four decimal numbers joined by "."; empty without version data.
QString getFileVersion(const QString &filePath);
// getFileVersion of the running executable, kept once it is not empty.
QString getAppFileVersion();

// 2 on a 64-bit (x64 or Itanium) machine, else 1; false when the machine cannot be asked.
bool getOsBits(int &bits);
// Total and available physical memory in whole MiB; false when unknown.
bool getPhysicalMemoryMb(int &totalMb, int &availableMb);
// The processor's name ("ProcessorNameString"); empty when unknown.
QString getCpuName();

// Ends one other process with that executable name in this runtime folder: 1 ended, 2 failure,
// 3 nothing to do.
int KillProcess(const QString &exeName);

// Index of the first monitor containing the point (edges included), 0 when none.
int getScreenIndexAt(const QPoint &point);
// Size of that monitor; (0, 0) for an index out of range.
QSize getScreenSize(int index);

// The two addresses of the connection check: the settings "internetCheckUrl1" and
// "internetCheckUrl2", each a well-known web site when not set.
QStringList internetCheckUrls();
// A forced connection to one of the two addresses succeeds.
bool checkInternetConnection();
// Whether the system reports a connection to the internet: 0 answered, -1 not.
int isConnectedToInternet(bool &connected);

// The machine's CPU load in percent and the client's working set in MiB, from CpuRate.
int getCpuUsage();
int getProcessMemoryMb();
// The process's available virtual address space in MiB; 10000 when unknown.
int getAvailableVirtualMemoryMb();

// Manufacturer and product name from the firmware's system-information table; empty on failure.
QString getComputerModel();

// Enables the debug privilege of the process token; true when that succeeded.
bool enableDebugPrivilege();

// Puts the widget's window above all others as top-most, or takes that away, without moving it.
int setWindowTopMost(QWidget *widget);
int cancelWindowTopMost(QWidget *widget);

namespace detail {
// The computer model read from a raw SMBIOS buffer as the firmware-table call returns it (an
// 8-byte header whose bytes 4 to 7 hold the table length, then the table).
QString computerModelFromFirmwareTable(const QByteArray &raw);
} // namespace detail

} // namespace winhelper

// The id of a running process with that executable name (letter case ignored) in this runtime
// folder (this session), 0 when none.
int isProcessRunning(const QString &exeName);
